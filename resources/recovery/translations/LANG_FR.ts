<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>QWaitClass</name>
    <message>
        <source>Photo Recovery</source>
        <translation>Récupération de photos</translation>
    </message>
    <message>
        <source>Data Recovery</source>
        <translation>Récupération de données</translation>
    </message>
</context>
</TS>
