<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>QWaitClass</name>
    <message>
        <source>Photo Recovery</source>
        <translation>Fotowiederherstellung</translation>
    </message>
    <message>
        <source>Data Recovery</source>
        <translation>Datenwiederherstellung</translation>
    </message>
</context>
</TS>
