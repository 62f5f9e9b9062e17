<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BrowseRepair</name>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Repair for Photo</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Show Thumbnail</source>
        <translation>Show Thumbnail</translation>
    </message>
    <message>
        <source>Repairing Selected photos</source>
        <translation>Repairing Selected photos</translation>
    </message>
    <message>
        <source>Repair process completed.</source>
        <translation>Repair process completed.</translation>
    </message>
    <message>
        <source>&amp;About Zuderaz Repair for Photo</source>
        <translation>&amp;About Zuderaz Repair for Photo</translation>
    </message>
    <message>
        <source>&amp;Help Topics</source>
        <translation>&amp;Help Topics</translation>
    </message>
    <message>
        <source>&amp;Email to Zuderaz Support</source>
        <translation>&amp;Email to Zuderaz Support</translation>
    </message>
    <message>
        <source>&amp;View Knowledgebase Articles</source>
        <translation>&amp;View Knowledgebase Articles</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Add Files</translation>
    </message>
    <message>
        <source>Remove Files</source>
        <translation>Remove Files</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>More Tools</source>
        <translation>More Tools</translation>
    </message>
    <message>
        <source>Recover Photo</source>
        <translation>Recover Photo</translation>
    </message>
    <message>
        <source>Repair Video</source>
        <translation>Repair Video</translation>
    </message>
    <message>
        <source> File Name</source>
        <translation> File Name</translation>
    </message>
    <message>
        <source> Path</source>
        <translation> Path</translation>
    </message>
    <message>
        <source> Size (KB)</source>
        <translation> Size (KB)</translation>
    </message>
    <message>
        <source> Modified Date</source>
        <translation> Modified Date</translation>
    </message>
    <message>
        <source> Created Date</source>
        <translation> Created Date</translation>
    </message>
    <message>
        <source>  File Name</source>
        <translation>  File Name</translation>
    </message>
    <message>
        <source>  Status</source>
        <translation>  Status</translation>
    </message>
    <message>
        <source>  Path</source>
        <translation>  Path</translation>
    </message>
    <message>
        <source>  Size</source>
        <translation>  Size</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Save Repaired Files</source>
        <translation>Save Repaired Files</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Repair</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>Languages</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>German</source>
        <translation>German</translation>
    </message>
    <message>
        <source>French</source>
        <translation>French</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italian</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>Spanish</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>This may take a while, depending on the number of photos and their file size. Please wait while the process is completed.</source>
        <translation>This may take a while, depending on the number of photos and their file size. Please wait while the process is completed.</translation>
    </message>
    <message>
        <source>File name already added to list.</source>
        <translation>File name already added to list.</translation>
    </message>
</context>
</TS>
