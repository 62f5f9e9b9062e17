<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QWaitClass</name>
    <message>
        <source>Photo Recovery</source>
        <translation>Photo Recovery</translation>
    </message>
    <message>
        <source>Data Recovery</source>
        <translation>Data Recovery</translation>
    </message>
</context>
</TS>
