<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>QWaitClass</name>
    <message>
        <source>Photo Recovery</source>
        <translation>Recuperación de fotos</translation>
    </message>
    <message>
        <source>Data Recovery</source>
        <translation>Recuperación de datos</translation>
    </message>
</context>
</TS>
