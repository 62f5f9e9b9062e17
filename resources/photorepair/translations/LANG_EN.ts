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
        <source>&amp;KTJPG</source>
        <translation>&amp;KTJPG</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Update Wizard...</source>
        <translation>&amp;Update Wizard...</translation>
    </message>
    <message>
        <source>Ctrl+U</source>
        <translation>Ctrl+U</translation>
    </message>
    <message>
        <source>&amp;View Support Section</source>
        <translation>&amp;View Support Section</translation>
    </message>
    <message>
        <source>Submit Enquiry</source>
        <translation>Submit Enquiry</translation>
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
    <message>
        <source>Select one or more files to open</source>
        <translation>Select one or more files to open</translation>
    </message>
    <message>
        <source>Add File</source>
        <translation>Add File</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Checking for updates is not available in this build.</source>
        <translation>Checking for updates is not available in this build.</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>Thumbnail</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Stopping...</translation>
    </message>
    <message>
        <source>Not repaired</source>
        <translation>Not repaired</translation>
    </message>
    <message>
        <source>Advanced Repair</source>
        <translation>Advanced Repair</translation>
    </message>
    <message>
        <source>Advanced repair</source>
        <translation>Advanced repair</translation>
    </message>
    <message>
        <source>Aborted</source>
        <translation>Aborted</translation>
    </message>
    <message>
        <source>Click on the 'Save Repaired Files' to save all your repaired photos. Click the file to preview it. </source>
        <translation>Click on the 'Save Repaired Files' to save all your repaired photos. Click the file to preview it. </translation>
    </message>
    <message>
        <source>Click on "Add File" to add corrupt JPEG files for repair.You can also simply "Drag &amp; Drop" them in space above.</source>
        <translation>Click on "Add File" to add corrupt JPEG files for repair.You can also simply "Drag &amp; Drop" them in space above.</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Are you sure you want to exit?</translation>
    </message>
    <message>
        <source>Repairing file </source>
        <translation>Repairing file </translation>
    </message>
    <message>
        <source>of</source>
        <translation>of</translation>
    </message>
    <message>
        <source>Repaired</source>
        <translation>Repaired</translation>
    </message>
    <message>
        <source>Header repaired, picture data still damaged</source>
        <translation>Header repaired, picture data still damaged</translation>
    </message>
    <message>
        <source>Extracted</source>
        <translation>Extracted</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>Select Folder</translation>
    </message>
    <message>
        <source>Selected destination path is read-only (restricted by the operating system).</source>
        <translation>Selected destination path is read-only (restricted by the operating system).</translation>
    </message>
    <message>
        <source>Select a different location to proceed.</source>
        <translation>Select a different location to proceed.</translation>
    </message>
    <message>
        <source>%1 of %2 image(s) saved.</source>
        <translation>%1 of %2 image(s) saved.</translation>
    </message>
    <message>
        <source>These folders could not be made:</source>
        <translation>These folders could not be made:</translation>
    </message>
    <message>
        <source>These files could not be saved:</source>
        <translation>These files could not be saved:</translation>
    </message>
    <message>
        <source>About Zuderaz Repair for Photo</source>
        <translation>About Zuderaz Repair for Photo</translation>
    </message>
    <message>
        <source>Header repaired, picture data still damaged: %1</source>
        <translation>Header repaired, picture data still damaged: %1</translation>
    </message>
    <message>
        <source>Saved, picture data still damaged: %1</source>
        <translation>Saved, picture data still damaged: %1</translation>
    </message>
    <message>
        <source>No damage found</source>
        <translation>No damage found</translation>
    </message>
    <message>
        <source>No damage found, nothing rebuilt: %1</source>
        <translation>No damage found, nothing rebuilt: %1</translation>
    </message>
    <message>
        <source>Not repaired: %1</source>
        <translation>Not repaired: %1</translation>
    </message>
    <message>
        <source>Not repaired: picture data damaged</source>
        <translation>Not repaired: picture data damaged</translation>
    </message>
    <message>
        <source>Not repaired: quantisation and Huffman tables damaged</source>
        <translation>Not repaired: quantisation and Huffman tables damaged</translation>
    </message>
    <message>
        <source>Not repaired: quantisation table damaged</source>
        <translation>Not repaired: quantisation table damaged</translation>
    </message>
    <message>
        <source>Not repaired: Huffman table damaged</source>
        <translation>Not repaired: Huffman table damaged</translation>
    </message>
    <message>
        <source>Header partly repaired, quantisation and Huffman tables still damaged</source>
        <translation>Header partly repaired, quantisation and Huffman tables still damaged</translation>
    </message>
    <message>
        <source>Header partly repaired, quantisation table still damaged</source>
        <translation>Header partly repaired, quantisation table still damaged</translation>
    </message>
    <message>
        <source>Header partly repaired, Huffman table still damaged</source>
        <translation>Header partly repaired, Huffman table still damaged</translation>
    </message>
    <message>
        <source>Header partly repaired, tables still damaged: %1</source>
        <translation>Header partly repaired, tables still damaged: %1</translation>
    </message>
    <message>
        <source>Saved, tables still damaged: %1</source>
        <translation>Saved, tables still damaged: %1</translation>
    </message>
    <message>
        <source>Not saved, not repaired: %1</source>
        <translation>Not saved, not repaired: %1</translation>
    </message>
    <message>
        <source>Not repaired: only tiled HEIC photos can be rebuilt</source>
        <translation>Not repaired: only tiled HEIC photos can be rebuilt</translation>
    </message>
    <message>
        <source>A repaired file could not be written: the disk is full or cannot be written.</source>
        <translation>A repaired file could not be written: the disk is full or cannot be written.</translation>
    </message>
    <message>
        <source>Repaired: %1 of %2 photos.</source>
        <translation>Repaired: %1 of %2 photos.</translation>
    </message>
    <message>
        <source>Stopped before repair: %1</source>
        <translation>Stopped before repair: %1</translation>
    </message>
    <message>
        <source>The help page could not be opened: no program to show it was found.</source>
        <translation>The help page could not be opened: no program to show it was found.</translation>
    </message>
    <message>
        <source>The help pages are not installed.</source>
        <translation>The help pages are not installed.</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>and %1 more</translation>
    </message>
</context>
<context>
    <name>AdvancedRepairDlg</name>
    <message>
        <source>Advanced Repair</source>
        <translation>Advanced Repair</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged JPEG. </source>
        <translation>Use this option to repair severely damaged JPEG. </translation>
    </message>
    <message>
        <source>Click &amp;quot;Next&amp;quot; to add a 'sample JPEG' of the same format, shot using the same device.</source>
        <translation>Click &amp;quot;Next&amp;quot; to add a 'sample JPEG' of the same format, shot using the same device.</translation>
    </message>
    <message>
        <source>The sample and the damaged JPEG remain unchanged during repair process.</source>
        <translation>The sample and the damaged JPEG remain unchanged during repair process.</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Repair for Photo</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged JPEG. Click Next to add a 'sample JPEG' of the same format, shot using the same device. The sample and the damaged JPEGs remain unchanged during repair process.</source>
        <translation>Use this option to repair severely damaged JPEG. Click Next to add a 'sample JPEG' of the same format, shot using the same device. The sample and the damaged JPEGs remain unchanged during repair process.</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged HEIC. Click Next to add a 'sample HEIC %1' of the same format. The sample and the damaged HEIC remain unchanged during repair process.</source>
        <translation>Use this option to repair severely damaged HEIC. Click Next to add a 'sample HEIC %1' of the same format. The sample and the damaged HEIC remain unchanged during repair process.</translation>
    </message>
</context>
<context>
    <name>AlreadyExistFileDlg</name>
    <message>
        <source>File Exists</source>
        <translation>File Exists</translation>
    </message>
    <message>
        <source>File Name :</source>
        <translation>File Name :</translation>
    </message>
    <message>
        <source>Rename to :</source>
        <translation>Rename to :</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>Rename All</source>
        <translation>Rename All</translation>
    </message>
    <message>
        <source>Overwrite All</source>
        <translation>Overwrite All</translation>
    </message>
    <message>
        <source>Skip All</source>
        <translation>Skip All</translation>
    </message>
</context>
<context>
    <name>BackApplicationDlg</name>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Repair for Photo</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>This action will clear repair results.
Do you want to go back to previous screen?</source>
        <translation>This action will clear repair results.
Do you want to go back to previous screen?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>CloseDlg</name>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Are you sure you want to exit?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>CompletionMsg</name>
    <message>
        <source>Repair Complete</source>
        <translation>Repair Complete</translation>
    </message>
    <message>
        <source>Repair process completed.

Thumbnails are listed as 'filename_Tx' if available.
Thumbnails are small sized images of large JPEGs.</source>
        <translation>Repair process completed.

Thumbnails are listed as 'filename_Tx' if available.
Thumbnails are small sized images of large JPEGs.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>FolderExist</name>
    <message>
        <source>Folder Exists</source>
        <translation>Folder Exists</translation>
    </message>
    <message>
        <source>Folder Exist</source>
        <translation>Folder Exist</translation>
    </message>
    <message>
        <source>Folder Name : </source>
        <translation>Folder Name : </translation>
    </message>
    <message>
        <source>Rename to : </source>
        <translation>Rename to : </translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Repair for Photo</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Are you sure you want to exit?</translation>
    </message>
</context>
<context>
    <name>QLicenseAgreement</name>
    <message>
        <source>License Agreement</source>
        <translation>License Agreement</translation>
    </message>
    <message>
        <source>Disagree</source>
        <translation>Disagree</translation>
    </message>
    <message>
        <source>I Agree</source>
        <translation>I Agree</translation>
    </message>
</context>
<context>
    <name>ReferenceFileDlg</name>
    <message>
        <source>Add a sample JPEG :</source>
        <translation>Add a sample JPEG :</translation>
    </message>
    <message>
        <source>Add a sample HEIC :</source>
        <translation>Add a sample HEIC :</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Repair for Photo</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Repair</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source> Apply to all files of same format.</source>
        <translation> Apply to all files of same format.</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>Important marker missing. File can't repaire.</source>
        <translation>Important marker missing. File can't repaire.</translation>
    </message>
    <message>
        <source>(Invalid File)</source>
        <translation>(Invalid File)</translation>
    </message>
</context>
<context>
    <name>SavingFinishDlg</name>
    <message>
        <source>Saving Complete</source>
        <translation>Saving Complete</translation>
    </message>
    <message>
        <source>Image(s) saved successfully.</source>
        <translation>Image(s) saved successfully.</translation>
    </message>
    <message>
        <source>Click here</source>
        <translation>Click here</translation>
    </message>
    <message>
        <source>to open containing folder.</source>
        <translation>to open containing folder.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>StopDialog</name>
    <message>
        <source>Stop Repair</source>
        <translation>Stop Repair</translation>
    </message>
</context>
<context>
    <name>StopDlg</name>
    <message>
        <source>Stop Repair</source>
        <translation>Stop Repair</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Video</source>
        <translation>Zuderaz Repair for Video</translation>
    </message>
    <message>
        <source>Do you want to stop the current process?</source>
        <translation>Do you want to stop the current process?</translation>
    </message>
    <message>
        <source>You can't resume the process from this point. All the changes will be discarded. </source>
        <translation>You can't resume the process from this point. All the changes will be discarded. </translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
</context>
</TS>
