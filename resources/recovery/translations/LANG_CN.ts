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
</TS>
