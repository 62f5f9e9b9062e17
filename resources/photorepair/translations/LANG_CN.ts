<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BrowseRepair</name>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz 照片修复</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Show Thumbnail</source>
        <translation>显示缩略图</translation>
    </message>
    <message>
        <source>Repairing Selected photos</source>
        <translation>正在修复所选照片</translation>
    </message>
    <message>
        <source>Repair process completed.</source>
        <translation>修复完成。</translation>
    </message>
    <message>
        <source>&amp;About Zuderaz Repair for Photo</source>
        <translation>关于 Zuderaz 照片修复(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Help Topics</source>
        <translation>帮助主题(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Email to Zuderaz Support</source>
        <translation>发邮件给 Zuderaz 支持(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;View Knowledgebase Articles</source>
        <translation>查看知识库文章(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;KTJPG</source>
        <translation>&amp;KTJPG</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Update Wizard...</source>
        <translation>更新向导(&amp;U)...</translation>
    </message>
    <message>
        <source>Ctrl+U</source>
        <translation>Ctrl+U</translation>
    </message>
    <message>
        <source>&amp;View Support Section</source>
        <translation>查看支持栏目(&amp;V)</translation>
    </message>
    <message>
        <source>Submit Enquiry</source>
        <translation>提交咨询</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>添加文件</translation>
    </message>
    <message>
        <source>Remove Files</source>
        <translation>移除文件</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>More Tools</source>
        <translation>更多工具</translation>
    </message>
    <message>
        <source>Recover Photo</source>
        <translation>恢复照片</translation>
    </message>
    <message>
        <source>Repair Video</source>
        <translation>修复视频</translation>
    </message>
    <message>
        <source> File Name</source>
        <translation> 文件名</translation>
    </message>
    <message>
        <source> Path</source>
        <translation> 路径</translation>
    </message>
    <message>
        <source> Size (KB)</source>
        <translation> 大小 (KB)</translation>
    </message>
    <message>
        <source> Modified Date</source>
        <translation> 修改日期</translation>
    </message>
    <message>
        <source> Created Date</source>
        <translation> 创建日期</translation>
    </message>
    <message>
        <source>  File Name</source>
        <translation>  文件名</translation>
    </message>
    <message>
        <source>  Status</source>
        <translation>  状态</translation>
    </message>
    <message>
        <source>  Path</source>
        <translation>  路径</translation>
    </message>
    <message>
        <source>  Size</source>
        <translation>  大小</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Save Repaired Files</source>
        <translation>保存已修复文件</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>修复</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英语</translation>
    </message>
    <message>
        <source>German</source>
        <translation>德语</translation>
    </message>
    <message>
        <source>French</source>
        <translation>法语</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>意大利语</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>西班牙语</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日语</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>This may take a while, depending on the number of photos and their file size. Please wait while the process is completed.</source>
        <translation>根据照片的数量和大小，这可能需要一些时间。请等待处理完成。</translation>
    </message>
    <message>
        <source>File name already added to list.</source>
        <translation>该文件名已在列表中。</translation>
    </message>
    <message>
        <source>Select one or more files to open</source>
        <translation>选择一个或多个要打开的文件</translation>
    </message>
    <message>
        <source>Add File</source>
        <translation>添加文件</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Checking for updates is not available in this build.</source>
        <translation>此版本不提供检查更新功能。</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>缩略图</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>正在停止...</translation>
    </message>
    <message>
        <source>Not repaired</source>
        <translation>未修复</translation>
    </message>
    <message>
        <source>Advanced Repair</source>
        <translation>高级修复</translation>
    </message>
    <message>
        <source>Advanced repair</source>
        <translation>高级修复</translation>
    </message>
    <message>
        <source>Aborted</source>
        <translation>已中止</translation>
    </message>
    <message>
        <source>Click on the 'Save Repaired Files' to save all your repaired photos. Click the file to preview it. </source>
        <translation>单击“保存修复的文件”保存所有修复的照片。单击文件可预览。</translation>
    </message>
    <message>
        <source>Click on "Add File" to add corrupt JPEG files for repair.You can also simply "Drag &amp; Drop" them in space above.</source>
        <translation>单击“添加文件”添加要修复的损坏 JPEG 文件。也可以直接将它们拖放到上方区域。</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>确定要退出吗？</translation>
    </message>
    <message>
        <source>Repairing file </source>
        <translation>正在修复文件 </translation>
    </message>
    <message>
        <source>of</source>
        <translation>/</translation>
    </message>
    <message>
        <source>Repaired</source>
        <translation>已修复</translation>
    </message>
    <message>
        <source>Header repaired, picture data still damaged</source>
        <translation>文件头已修复，图像数据仍然损坏</translation>
    </message>
    <message>
        <source>Extracted</source>
        <translation>已提取</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>选择文件夹</translation>
    </message>
    <message>
        <source>Selected destination path is read-only (restricted by the operating system).</source>
        <translation>所选目标路径为只读（受操作系统限制）。</translation>
    </message>
    <message>
        <source>Select a different location to proceed.</source>
        <translation>请选择其他位置以继续。</translation>
    </message>
    <message>
        <source>%1 of %2 image(s) saved.</source>
        <translation>已保存 %1/%2 个图像。</translation>
    </message>
    <message>
        <source>These folders could not be made:</source>
        <translation>无法创建以下文件夹：</translation>
    </message>
    <message>
        <source>These files could not be saved:</source>
        <translation>无法保存以下文件：</translation>
    </message>
    <message>
        <source>About Zuderaz Repair for Photo</source>
        <translation>关于 Zuderaz 照片修复</translation>
    </message>
    <message>
        <source>Header repaired, picture data still damaged: %1</source>
        <translation>文件头已修复，图像数据仍然损坏：%1</translation>
    </message>
    <message>
        <source>Saved, picture data still damaged: %1</source>
        <translation>已保存，图像数据仍然损坏：%1</translation>
    </message>
    <message>
        <source>No damage found</source>
        <translation>未发现损坏</translation>
    </message>
    <message>
        <source>No damage found, nothing rebuilt: %1</source>
        <translation>未发现损坏，未重建任何内容：%1</translation>
    </message>
    <message>
        <source>Not repaired: %1</source>
        <translation>未修复：%1</translation>
    </message>
    <message>
        <source>Not repaired: picture data damaged</source>
        <translation>未修复：图像数据已损坏</translation>
    </message>
    <message>
        <source>Not repaired: quantisation and Huffman tables damaged</source>
        <translation>未修复：量化表和哈夫曼表已损坏</translation>
    </message>
    <message>
        <source>Not repaired: quantisation table damaged</source>
        <translation>未修复：量化表已损坏</translation>
    </message>
    <message>
        <source>Not repaired: Huffman table damaged</source>
        <translation>未修复：哈夫曼表已损坏</translation>
    </message>
    <message>
        <source>Header partly repaired, quantisation and Huffman tables still damaged</source>
        <translation>文件头已部分修复，量化表和哈夫曼表仍然损坏</translation>
    </message>
    <message>
        <source>Header partly repaired, quantisation table still damaged</source>
        <translation>文件头已部分修复，量化表仍然损坏</translation>
    </message>
    <message>
        <source>Header partly repaired, Huffman table still damaged</source>
        <translation>文件头已部分修复，哈夫曼表仍然损坏</translation>
    </message>
    <message>
        <source>Header partly repaired, tables still damaged: %1</source>
        <translation>文件头已部分修复，表仍然损坏：%1</translation>
    </message>
    <message>
        <source>Saved, tables still damaged: %1</source>
        <translation>已保存，表仍然损坏：%1</translation>
    </message>
    <message>
        <source>Not saved, not repaired: %1</source>
        <translation>未保存，未修复：%1</translation>
    </message>
    <message>
        <source>Not repaired: only tiled HEIC photos can be rebuilt</source>
        <translation>未修复：只能重建分块的 HEIC 照片</translation>
    </message>
    <message>
        <source>A repaired file could not be written: the disk is full or cannot be written.</source>
        <translation>无法写入修复的文件：磁盘已满或无法写入。</translation>
    </message>
    <message>
        <source>Repaired: %1 of %2 photos.</source>
        <translation>已修复：%2 张照片中的 %1 张。</translation>
    </message>
    <message>
        <source>Stopped before repair: %1</source>
        <translation>修复前已停止：%1</translation>
    </message>
    <message>
        <source>The help page could not be opened: no program to show it was found.</source>
        <translation>无法打开帮助页面：未找到可显示它的程序。</translation>
    </message>
    <message>
        <source>The help pages are not installed.</source>
        <translation>未安装帮助页面。</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>以及另外 %1 个</translation>
    </message>
</context>
<context>
    <name>AdvancedRepairDlg</name>
    <message>
        <source>Advanced Repair</source>
        <translation>高级修复</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged JPEG. </source>
        <translation>使用此选项修复严重损坏的 JPEG。</translation>
    </message>
    <message>
        <source>Click &amp;quot;Next&amp;quot; to add a 'sample JPEG' of the same format, shot using the same device.</source>
        <translation>单击&amp;quot;下一步&amp;quot;添加一个用同一设备拍摄、格式相同的样本 JPEG。</translation>
    </message>
    <message>
        <source>The sample and the damaged JPEG remain unchanged during repair process.</source>
        <translation>修复过程中样本和损坏的 JPEG 都保持不变。</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz 照片修复</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged JPEG. Click Next to add a 'sample JPEG' of the same format, shot using the same device. The sample and the damaged JPEGs remain unchanged during repair process.</source>
        <translation>使用此选项修复严重损坏的 JPEG。单击“下一步”添加一个用同一设备拍摄、格式相同的样本 JPEG。修复过程中样本和损坏的 JPEG 都保持不变。</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged HEIC. Click Next to add a 'sample HEIC %1' of the same format. The sample and the damaged HEIC remain unchanged during repair process.</source>
        <translation>使用此选项修复严重损坏的 HEIC。单击“下一步”添加样本 HEIC '%1'（格式相同）。修复过程中样本和损坏的 HEIC 都保持不变。</translation>
    </message>
</context>
<context>
    <name>AlreadyExistFileDlg</name>
    <message>
        <source>File Exists</source>
        <translation>文件已存在</translation>
    </message>
    <message>
        <source>File Name :</source>
        <translation>文件名：</translation>
    </message>
    <message>
        <source>Rename to :</source>
        <translation>重命名为：</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>覆盖</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>跳过</translation>
    </message>
    <message>
        <source>Rename All</source>
        <translation>全部重命名</translation>
    </message>
    <message>
        <source>Overwrite All</source>
        <translation>全部覆盖</translation>
    </message>
    <message>
        <source>Skip All</source>
        <translation>全部跳过</translation>
    </message>
</context>
<context>
    <name>BackApplicationDlg</name>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz 照片修复</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>This action will clear repair results.
Do you want to go back to previous screen?</source>
        <translation>此操作将清除修复结果。
要返回上一个界面吗？</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
</context>
<context>
    <name>CloseDlg</name>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>确定要退出吗？</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
</context>
<context>
    <name>CompletionMsg</name>
    <message>
        <source>Repair Complete</source>
        <translation>修复完成</translation>
    </message>
    <message>
        <source>Repair process completed.

Thumbnails are listed as 'filename_Tx' if available.
Thumbnails are small sized images of large JPEGs.</source>
        <translation>修复完成。

如有缩略图，将以“文件名_Tx”列出。
缩略图是大 JPEG 的小尺寸图像。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>FolderExist</name>
    <message>
        <source>Folder Exists</source>
        <translation>文件夹已存在</translation>
    </message>
    <message>
        <source>Folder Exist</source>
        <translation>文件夹已存在</translation>
    </message>
    <message>
        <source>Folder Name : </source>
        <translation>文件夹名： </translation>
    </message>
    <message>
        <source>Rename to : </source>
        <translation>重命名为： </translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>覆盖</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz 照片修复</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>确定要退出吗？</translation>
    </message>
</context>
<context>
    <name>QLicenseAgreement</name>
    <message>
        <source>License Agreement</source>
        <translation>许可协议</translation>
    </message>
    <message>
        <source>Disagree</source>
        <translation>不同意</translation>
    </message>
    <message>
        <source>I Agree</source>
        <translation>我同意</translation>
    </message>
</context>
<context>
    <name>ReferenceFileDlg</name>
    <message>
        <source>Add a sample JPEG :</source>
        <translation>添加样本 JPEG：</translation>
    </message>
    <message>
        <source>Add a sample HEIC :</source>
        <translation>添加样本 HEIC：</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz 照片修复</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>修复</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source> Apply to all files of same format.</source>
        <translation> 应用于所有相同格式的文件。</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>Important marker missing. File can't repaire.</source>
        <translation>缺少重要标记。无法修复文件。</translation>
    </message>
    <message>
        <source>(Invalid File)</source>
        <translation>（无效文件）</translation>
    </message>
</context>
<context>
    <name>SavingFinishDlg</name>
    <message>
        <source>Saving Complete</source>
        <translation>保存完成</translation>
    </message>
    <message>
        <source>Image(s) saved successfully.</source>
        <translation>图像已成功保存。</translation>
    </message>
    <message>
        <source>Click here</source>
        <translation>单击此处</translation>
    </message>
    <message>
        <source>to open containing folder.</source>
        <translation>打开所在文件夹。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>StopDialog</name>
    <message>
        <source>Stop Repair</source>
        <translation>停止修复</translation>
    </message>
</context>
<context>
    <name>StopDlg</name>
    <message>
        <source>Stop Repair</source>
        <translation>停止修复</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Video</source>
        <translation>Zuderaz 视频修复</translation>
    </message>
    <message>
        <source>Do you want to stop the current process?</source>
        <translation>要停止当前过程吗？</translation>
    </message>
    <message>
        <source>You can't resume the process from this point. All the changes will be discarded. </source>
        <translation>无法从此处继续该过程。所有更改都将丢弃。</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
</context>
</TS>
