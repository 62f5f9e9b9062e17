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
</TS>
