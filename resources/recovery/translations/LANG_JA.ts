<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>QWaitClass</name>
    <message>
        <source>Photo Recovery</source>
        <translation>写真の復元</translation>
    </message>
    <message>
        <source>Data Recovery</source>
        <translation>データの復元</translation>
    </message>
</context>
</TS>
