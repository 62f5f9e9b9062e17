<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QWaitClass</name>
    <message>
        <source>Photo Recovery</source>
        <translation>照片恢复</translation>
    </message>
    <message>
        <source>Data Recovery</source>
        <translation>数据恢复</translation>
    </message>
</context>
<context>
    <name>ScanResults</name>
    <message>
        <source>Scanning</source>
        <translation>正在扫描</translation>
    </message>
    <message>
        <source>Scan Progress</source>
        <translation>扫描进度</translation>
    </message>
    <message>
        <source>Phase 1 of 1</source>
        <translation>第 1 阶段，共 1 阶段</translation>
    </message>
    <message>
        <source>Looking In:</source>
        <translation>查找位置：</translation>
    </message>
    <message>
        <source>Scanning Status:</source>
        <translation>扫描状态：</translation>
    </message>
    <message>
        <source>Files Found:</source>
        <translation>找到的文件：</translation>
    </message>
    <message>
        <source>Time Elapsed:</source>
        <translation>已用时间：</translation>
    </message>
    <message>
        <source>Time Left:</source>
        <translation>剩余时间：</translation>
    </message>
    <message>
        <source>Scanning under progress, please wait...</source>
        <translation>正在扫描，请稍候...</translation>
    </message>
    <message>
        <source>Scanning for files &amp; folders...</source>
        <translation>正在搜索文件和文件夹...</translation>
    </message>
    <message>
        <source>Calculating...</source>
        <translation>正在计算...</translation>
    </message>
    <message>
        <source>Turn On Preview</source>
        <translation>打开预览</translation>
    </message>
    <message>
        <source>Turn Off Preview</source>
        <translation>关闭预览</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>Deep Scan</source>
        <translation>深度扫描</translation>
    </message>
    <message>
        <source>Classic List</source>
        <translation>经典列表</translation>
    </message>
    <message>
        <source>File List</source>
        <translation>文件列表</translation>
    </message>
    <message>
        <source>Deleted List</source>
        <translation>已删除列表</translation>
    </message>
    <message>
        <source>Software is looking for your recoverable files.</source>
        <translation>软件正在查找可恢复的文件。</translation>
    </message>
    <message>
        <source>This may take some time depending on the size and condition of your storage media.</source>
        <translation>根据存储介质的大小和状况，这可能需要一些时间。</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>前进</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>偏好设置</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Perform tasks with the selected item</source>
        <translation>对所选项目执行任务</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>设置...</translation>
    </message>
    <message>
        <source>Update...</source>
        <translation>更新...</translation>
    </message>
    <message>
        <source>Save Scan</source>
        <translation>保存扫描</translation>
    </message>
    <message>
        <source>Load Scan</source>
        <translation>加载扫描</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>创建映像</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>加载映像</translation>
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
        <source>File Name</source>
        <translation>文件名</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Creation Date</source>
        <translation>创建日期</translation>
    </message>
    <message>
        <source>Modification Date</source>
        <translation>修改日期</translation>
    </message>
    <message>
        <source>Show items in icon view</source>
        <translation>以图标视图显示项目</translation>
    </message>
    <message>
        <source>Show items in details view</source>
        <translation>以详细信息视图显示项目</translation>
    </message>
    <message>
        <source>Show items in list view</source>
        <translation>以列表视图显示项目</translation>
    </message>
    <message>
        <source>Show items in cover flow view</source>
        <translation>以 Cover Flow 视图显示项目</translation>
    </message>
    <message>
        <source>Stop showing items</source>
        <translation>停止显示项目</translation>
    </message>
    <message>
        <source>No deleted data found...</source>
        <translation>未找到已删除的数据...</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Scan cannot be resumed from the current stage.</source>
        <translation>无法从当前阶段继续扫描。</translation>
    </message>
    <message>
        <source>Do you wish to abort the scan?</source>
        <translation>是否中止扫描？</translation>
    </message>
    <message>
        <source>Application Running.</source>
        <translation>应用程序正在运行。</translation>
    </message>
    <message>
        <source>Please halt the current process to Exit.</source>
        <translation>请先停止当前进程再退出。</translation>
    </message>
    <message>
        <source>Scan aborted.</source>
        <translation>扫描已中止。</translation>
    </message>
    <message>
        <source>files found in</source>
        <translation>个文件，位于</translation>
    </message>
    <message>
        <source>folders</source>
        <translation>个文件夹中</translation>
    </message>
    <message>
        <source>of Data Recoverable.</source>
        <translation>数据可恢复。</translation>
    </message>
    <message>
        <source>Deep Scan results will report all data found.</source>
        <translation>深度扫描结果将列出找到的所有数据。</translation>
    </message>
    <message>
        <source>In case you do not find what you are looking for, please click on &apos;Deep Scan&apos; at the bottom of the results window for better results.</source>
        <translation>如果找不到所需内容，请单击结果窗口底部的“深度扫描”以获得更好的结果。</translation>
    </message>
</context>
<context>
    <name>ScanResultsWin</name>
    <message>
        <source>Click here</source>
        <translation>单击此处</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>恢复</translation>
    </message>
</context>
<context>
    <name>MsgDlg</name>
    <message>
        <source>Scanning Completed Successfully!</source>
        <translation>扫描已成功完成！</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>AddHeaderAdvancedWdgt</name>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
</context>
<context>
    <name>AdvancePreference</name>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
</context>
<context>
    <name>AdvancePreferenceWdgt</name>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Add File Type</source>
        <translation>添加文件类型</translation>
    </message>
    <message>
        <source>Edit File Type</source>
        <translation>编辑文件类型</translation>
    </message>
    <message>
        <source>Edit Size</source>
        <translation>编辑大小</translation>
    </message>
    <message>
        <source>Exclude these files only</source>
        <translation>仅排除这些文件</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>筛选</translation>
    </message>
    <message>
        <source>I don&apos;t know how to add file type</source>
        <translation>我不知道如何添加文件类型</translation>
    </message>
    <message>
        <source>I know how to add file type</source>
        <translation>我知道如何添加文件类型</translation>
    </message>
    <message>
        <source>Include these files only</source>
        <translation>仅包含这些文件</translation>
    </message>
    <message>
        <source>Put New Average Size</source>
        <translation>输入新的平均大小</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Remove Filter</source>
        <translation>删除筛选</translation>
    </message>
    <message>
        <source>Specify file filter while saving selected data. If not present in the list, put your file extensions delimited by comma in below editbox (e.g.  *.jpg,*.bmp,*.tiff)</source>
        <translation>指定保存所选数据时的文件筛选。如果列表中没有，请在下面的编辑框中输入以逗号分隔的文件扩展名（例如 *.jpg,*.bmp,*.tiff）</translation>
    </message>
    <message>
        <source>Using &apos;Edit Size&apos; button, edit the average size of a file type if listed here. Not applicable to file types that support exact file size recovery.</source>
        <translation>使用“编辑大小”按钮可编辑此处所列文件类型的平均大小。不适用于可按确切大小恢复的文件类型。</translation>
    </message>
    <message>
        <source>You can delete user defined file types using &apos;Remove&apos; button.</source>
        <translation>使用“删除”按钮可删除用户定义的文件类型。</translation>
    </message>
</context>
<context>
    <name>AdvancedAddHeader</name>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Put  Average File Size:</source>
        <translation>平均文件大小：</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Select Group:</source>
        <translation>选择组：</translation>
    </message>
    <message>
        <source>To add a new file type add 10 or more sample files using &apos;Add&apos; button. The software will identify the file signature for you.</source>
        <translation>要添加新的文件类型，请使用“添加”按钮添加 10 个或更多示例文件。软件将为您识别文件签名。</translation>
    </message>
</context>
<context>
    <name>CreateImage</name>
    <message>
        <source>Advanced Settings</source>
        <translation>高级设置</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>创建映像</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>文件系统</translation>
    </message>
    <message>
        <source>Media Name</source>
        <translation>介质名称</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>Refreshing list...</source>
        <translation>正在刷新列表...</translation>
    </message>
    <message>
        <source>Select the drive or volume to create a sector by sector image. This is useful in case your drive or volume has bad sectors. Once the image has been created successfully, it will be listed automatically in the list and can be used for data recovery.</source>
        <translation>选择要创建逐扇区映像的驱动器或卷。当驱动器或卷有坏扇区时，这很有用。映像创建成功后，会自动列在列表中，并可用于数据恢复。</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
</context>
<context>
    <name>FileListSettings</name>
    <message>
        <source>Audio formats</source>
        <translation>音频格式</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>扩展名</translation>
    </message>
    <message>
        <source>File Type</source>
        <translation>文件类型</translation>
    </message>
    <message>
        <source>For faster scanning and better recovery results, select only those file types that are to be recovered (applicable in &apos;Deep Scan&apos; only).</source>
        <translation>为加快扫描速度并获得更好的恢复结果，请仅选择要恢复的文件类型（仅适用于深度扫描）。</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Photo formats</source>
        <translation>照片格式</translation>
    </message>
    <message>
        <source>Size(KB)</source>
        <translation>大小 (KB)</translation>
    </message>
    <message>
        <source>Video formats</source>
        <translation>视频格式</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsWdgt</name>
    <message>
        <source>Hide partitions with size less than or equal to</source>
        <translation>隐藏大小不超过以下值的分区</translation>
    </message>
    <message>
        <source>Preview raw formats/corrupt files in safe mode</source>
        <translation>以安全模式预览 RAW 格式/损坏的文件</translation>
    </message>
    <message>
        <source>Show file preview instead of file icon</source>
        <translation>显示文件预览而非文件图标</translation>
    </message>
    <message>
        <source>Show message before displaying preview of large files</source>
        <translation>预览大文件前显示提示</translation>
    </message>
    <message>
        <source>Show preview of photos files found during scanning</source>
        <translation>扫描时预览找到的照片</translation>
    </message>
    <message>
        <source>This option shows preview of raw formats/corrupt files in safe mode. It takes some additional time in processing.</source>
        <translation>此选项以安全模式预览 RAW 格式和损坏的文件。处理需要一些额外时间。</translation>
    </message>
    <message>
        <source>This will show preview of files in thumbnail view instead of associated file icon. This may result in slower performance.</source>
        <translation>缩略图视图中将显示文件预览而非关联的文件图标。这可能会降低性能。</translation>
    </message>
    <message>
        <source>This will show preview of photos found during scanning. This may result in slower scanning process. Corrupted files may impact recovery results also.</source>
        <translation>扫描时将预览找到的照片。这可能会减慢扫描速度。损坏的文件也可能影响恢复结果。</translation>
    </message>
    <message>
        <source>While searching for lost/deleted partitions, a number of small size lost/deleted partitions are listed.</source>
        <translation>搜索丢失/已删除的分区时，会列出许多小分区。</translation>
    </message>
</context>
<context>
    <name>ImageScanPage</name>
    <message>
        <source>Date &amp; Time</source>
        <translation>日期和时间</translation>
    </message>
    <message>
        <source>Deep Scan</source>
        <translation>深度扫描</translation>
    </message>
    <message>
        <source>Enable in case of a severe corruption for a thorough scan</source>
        <translation>严重损坏时启用以进行彻底扫描</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>文件系统</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
</context>
<context>
    <name>LoadImageWindow</name>
    <message>
        <source>It is not a valid image file.</source>
        <translation>这不是有效的映像文件。</translation>
    </message>
    <message>
        <source>To recover data from an image made by another program, such as an .iso file, attach it read-only as a loop device: %1. Its volumes then appear on the drive page.</source>
        <translation>要从其他程序创建的映像 (例如 .iso 文件) 中恢复数据, 请将其以只读方式挂接为环回设备: %1。其卷随后会显示在驱动器页面上。</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>加载映像</translation>
    </message>
    <message>
        <source>Refreshing list...</source>
        <translation>正在刷新列表...</translation>
    </message>
    <message>
        <source>Select a previously saved image file to recover data from it.</source>
        <translation>选择以前保存的映像文件以从中恢复数据。</translation>
    </message>
</context>
<context>
    <name>MainWindowFrame</name>
    <message>
        <source>Back</source>
        <translation>后退</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>创建映像</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>前进</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>加载映像</translation>
    </message>
    <message>
        <source>Load Scan</source>
        <translation>加载扫描</translation>
    </message>
    <message>
        <source>Perform tasks with the selected item</source>
        <translation>对所选项目执行任务</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>偏好设置</translation>
    </message>
    <message>
        <source>Save Scan</source>
        <translation>保存扫描</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>设置...</translation>
    </message>
    <message>
        <source>Update...</source>
        <translation>更新...</translation>
    </message>
</context>
<context>
    <name>ManuallyAddHeader</name>
    <message>
        <source>Also specify its corresponding offset (between 0 and 511) in decimal format.</source>
        <translation>同时以十进制格式指定其对应的偏移量（0 到 511）。</translation>
    </message>
    <message>
        <source>At offset (in decimal)</source>
        <translation>偏移量（十进制）</translation>
    </message>
    <message>
        <source>File Extension</source>
        <translation>文件扩展名</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>组</translation>
    </message>
    <message>
        <source>Header (in hexadecimal)</source>
        <translation>文件头（十六进制）</translation>
    </message>
    <message>
        <source>Max File Size</source>
        <translation>最大文件大小</translation>
    </message>
    <message>
        <source>Software Name</source>
        <translation>软件名称</translation>
    </message>
    <message>
        <source>Specify signature by entering header (maximum of 8 bytes - Ex: 01 ff 0c d1 f4 00 03 05) in hexadecimal format.</source>
        <translation>以十六进制格式输入文件头来指定签名（最多 8 个字节，例如 01 ff 0c d1 f4 00 03 05）。</translation>
    </message>
</context>
<context>
    <name>ManuallyAddHeaderWdgt</name>
    <message>
        <source>Audio</source>
        <translation>音频</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>照片</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频</translation>
    </message>
</context>
<context>
    <name>QPreferencesMainWindow</name>
    <message>
        <source>Add File Type</source>
        <translation>添加文件类型</translation>
    </message>
    <message>
        <source>Advanced Options</source>
        <translation>高级选项</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Set Filter</source>
        <translation>设置筛选</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Supported File Types</source>
        <translation>文件类型</translation>
    </message>
</context>
<context>
    <name>SelectRegionDlg</name>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Ending Sector</source>
        <translation>结束扇区</translation>
    </message>
    <message>
        <source>Range Selection Scale</source>
        <translation>范围选择刻度</translation>
    </message>
    <message>
        <source>Select Range to Create Image.</source>
        <translation>选择要创建映像的范围。</translation>
    </message>
    <message>
        <source>Select Region</source>
        <translation>选择区域</translation>
    </message>
    <message>
        <source>Select Starting &amp;amp; Ending Sector OR Select Range on Scale below.</source>
        <translation>选择起始和结束扇区，或在下方刻度上选择范围。</translation>
    </message>
    <message>
        <source>Starting Sector</source>
        <translation>起始扇区</translation>
    </message>
</context>
<context>
    <name>UpdatePreference</name>
    <message>
        <source>Check for Updates </source>
        <translation>检查更新 </translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>自动检查更新</translation>
    </message>
    <message>
        <source>Click on &apos;Check for Updates&apos; below to check for new updates for Zuderaz Photo Recovery. An active internet connection is required.</source>
        <translation>单击下方的“检查更新”以检查 Zuderaz Photo Recovery 的新更新。需要有效的互联网连接。</translation>
    </message>
    <message>
        <source>Click on &apos;Check for Updates&apos; below to check for new updates for Zuderaz Data Recovery. An active internet connection is required.</source>
        <translation>单击下方的“检查更新”以检查 Zuderaz Data Recovery 的新更新。需要有效的互联网连接。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>每天</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>每月</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>每周</translation>
    </message>
</context>
</TS>
