<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>QWaitClass</name>
    <message>
        <source>Photo Recovery</source>
        <translation>Recupero foto</translation>
    </message>
    <message>
        <source>Data Recovery</source>
        <translation>Recupero dati</translation>
    </message>
</context>
</TS>
