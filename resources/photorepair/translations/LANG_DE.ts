<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BrowseRepair</name>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Reparatur für Fotos</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Show Thumbnail</source>
        <translation>Miniaturansicht zeigen</translation>
    </message>
    <message>
        <source>Repairing Selected photos</source>
        <translation>Ausgewählte Fotos werden repariert</translation>
    </message>
    <message>
        <source>Repair process completed.</source>
        <translation>Reparatur abgeschlossen.</translation>
    </message>
    <message>
        <source>&amp;About Zuderaz Repair for Photo</source>
        <translation>&amp;Über Zuderaz Reparatur für Fotos</translation>
    </message>
    <message>
        <source>&amp;Help Topics</source>
        <translation>&amp;Hilfethemen</translation>
    </message>
    <message>
        <source>&amp;Email to Zuderaz Support</source>
        <translation>&amp;E-Mail an den Zuderaz-Support</translation>
    </message>
    <message>
        <source>&amp;View Knowledgebase Articles</source>
        <translation>&amp;Wissensdatenbank anzeigen</translation>
    </message>
    <message>
        <source>&amp;KTJPG</source>
        <translation>&amp;KTJPG</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Update Wizard...</source>
        <translation>&amp;Aktualisierungsassistent...</translation>
    </message>
    <message>
        <source>Ctrl+U</source>
        <translation>Ctrl+U</translation>
    </message>
    <message>
        <source>&amp;View Support Section</source>
        <translation>&amp;Supportbereich anzeigen</translation>
    </message>
    <message>
        <source>Submit Enquiry</source>
        <translation>Anfrage senden</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Remove Files</source>
        <translation>Dateien entfernen</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>More Tools</source>
        <translation>Weitere Werkzeuge</translation>
    </message>
    <message>
        <source>Recover Photo</source>
        <translation>Fotos wiederherstellen</translation>
    </message>
    <message>
        <source>Repair Video</source>
        <translation>Video reparieren</translation>
    </message>
    <message>
        <source> File Name</source>
        <translation> Dateiname</translation>
    </message>
    <message>
        <source> Path</source>
        <translation> Pfad</translation>
    </message>
    <message>
        <source> Size (KB)</source>
        <translation> Größe (KB)</translation>
    </message>
    <message>
        <source> Modified Date</source>
        <translation> Geändert am</translation>
    </message>
    <message>
        <source> Created Date</source>
        <translation> Erstellt am</translation>
    </message>
    <message>
        <source>  File Name</source>
        <translation>  Dateiname</translation>
    </message>
    <message>
        <source>  Status</source>
        <translation>  Status</translation>
    </message>
    <message>
        <source>  Path</source>
        <translation>  Pfad</translation>
    </message>
    <message>
        <source>  Size</source>
        <translation>  Größe</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Save Repaired Files</source>
        <translation>Reparierte Dateien speichern</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Reparieren</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>Sprachen</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>French</source>
        <translation>Französisch</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italienisch</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>Spanisch</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japanisch</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Chinesisch</translation>
    </message>
    <message>
        <source>This may take a while, depending on the number of photos and their file size. Please wait while the process is completed.</source>
        <translation>Das kann je nach Anzahl und Größe der Fotos eine Weile dauern. Bitte warten Sie, bis der Vorgang abgeschlossen ist.</translation>
    </message>
    <message>
        <source>File name already added to list.</source>
        <translation>Dieser Dateiname ist bereits in der Liste.</translation>
    </message>
    <message>
        <source>Select one or more files to open</source>
        <translation>Eine oder mehrere Dateien zum Öffnen auswählen</translation>
    </message>
    <message>
        <source>Add File</source>
        <translation>Datei hinzufügen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Checking for updates is not available in this build.</source>
        <translation>Die Suche nach Aktualisierungen ist in dieser Ausgabe nicht verfügbar.</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>Miniatur</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Wird angehalten...</translation>
    </message>
    <message>
        <source>Not repaired</source>
        <translation>Nicht repariert</translation>
    </message>
    <message>
        <source>Advanced Repair</source>
        <translation>Erweiterte Reparatur</translation>
    </message>
    <message>
        <source>Advanced repair</source>
        <translation>Erweiterte Reparatur</translation>
    </message>
    <message>
        <source>Aborted</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Click on the 'Save Repaired Files' to save all your repaired photos. Click the file to preview it. </source>
        <translation>Klicken Sie auf „Reparierte Dateien speichern“, um alle reparierten Fotos zu speichern. Klicken Sie auf eine Datei, um sie anzusehen. </translation>
    </message>
    <message>
        <source>Click on "Add File" to add corrupt JPEG files for repair.You can also simply "Drag &amp; Drop" them in space above.</source>
        <translation>Klicken Sie auf „Datei hinzufügen“, um beschädigte JPEG-Dateien zur Reparatur hinzuzufügen. Sie können sie auch einfach in den Bereich oben ziehen.</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Möchten Sie das Programm wirklich beenden?</translation>
    </message>
    <message>
        <source>Repairing file </source>
        <translation>Datei wird repariert: </translation>
    </message>
    <message>
        <source>of</source>
        <translation>von</translation>
    </message>
    <message>
        <source>Repaired</source>
        <translation>Repariert</translation>
    </message>
    <message>
        <source>Header repaired, picture data still damaged</source>
        <translation>Kopfdaten repariert, Bilddaten weiterhin beschädigt</translation>
    </message>
    <message>
        <source>Extracted</source>
        <translation>Extrahiert</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Selected destination path is read-only (restricted by the operating system).</source>
        <translation>Der gewählte Zielpfad ist schreibgeschützt (vom Betriebssystem eingeschränkt).</translation>
    </message>
    <message>
        <source>Select a different location to proceed.</source>
        <translation>Wählen Sie einen anderen Ort, um fortzufahren.</translation>
    </message>
    <message>
        <source>%1 of %2 image(s) saved.</source>
        <translation>%1 von %2 Bild(ern) gespeichert.</translation>
    </message>
    <message>
        <source>These folders could not be made:</source>
        <translation>Diese Ordner konnten nicht angelegt werden:</translation>
    </message>
    <message>
        <source>These files could not be saved:</source>
        <translation>Diese Dateien konnten nicht gespeichert werden:</translation>
    </message>
    <message>
        <source>About Zuderaz Repair for Photo</source>
        <translation>Über Zuderaz Reparatur für Fotos</translation>
    </message>
    <message>
        <source>Header repaired, picture data still damaged: %1</source>
        <translation>Kopfdaten repariert, Bilddaten weiterhin beschädigt: %1</translation>
    </message>
    <message>
        <source>Saved, picture data still damaged: %1</source>
        <translation>Gespeichert, Bilddaten weiterhin beschädigt: %1</translation>
    </message>
    <message>
        <source>No damage found</source>
        <translation>Keine Beschädigung gefunden</translation>
    </message>
    <message>
        <source>No damage found, nothing rebuilt: %1</source>
        <translation>Keine Beschädigung gefunden, nichts neu aufgebaut: %1</translation>
    </message>
    <message>
        <source>Not repaired: %1</source>
        <translation>Nicht repariert: %1</translation>
    </message>
    <message>
        <source>Not repaired: picture data damaged</source>
        <translation>Nicht repariert: Bilddaten beschädigt</translation>
    </message>
    <message>
        <source>Not repaired: quantisation and Huffman tables damaged</source>
        <translation>Nicht repariert: Quantisierungs- und Huffman-Tabellen beschädigt</translation>
    </message>
    <message>
        <source>Not repaired: quantisation table damaged</source>
        <translation>Nicht repariert: Quantisierungstabelle beschädigt</translation>
    </message>
    <message>
        <source>Not repaired: Huffman table damaged</source>
        <translation>Nicht repariert: Huffman-Tabelle beschädigt</translation>
    </message>
    <message>
        <source>Header partly repaired, quantisation and Huffman tables still damaged</source>
        <translation>Kopfdaten teilweise repariert, Quantisierungs- und Huffman-Tabellen weiterhin beschädigt</translation>
    </message>
    <message>
        <source>Header partly repaired, quantisation table still damaged</source>
        <translation>Kopfdaten teilweise repariert, Quantisierungstabelle weiterhin beschädigt</translation>
    </message>
    <message>
        <source>Header partly repaired, Huffman table still damaged</source>
        <translation>Kopfdaten teilweise repariert, Huffman-Tabelle weiterhin beschädigt</translation>
    </message>
    <message>
        <source>Header partly repaired, tables still damaged: %1</source>
        <translation>Kopfdaten teilweise repariert, Tabellen weiterhin beschädigt: %1</translation>
    </message>
    <message>
        <source>Saved, tables still damaged: %1</source>
        <translation>Gespeichert, Tabellen weiterhin beschädigt: %1</translation>
    </message>
    <message>
        <source>Not saved, not repaired: %1</source>
        <translation>Nicht gespeichert, nicht repariert: %1</translation>
    </message>
    <message>
        <source>Not repaired: only tiled HEIC photos can be rebuilt</source>
        <translation>Nicht repariert: Nur gekachelte HEIC-Fotos können wiederhergestellt werden</translation>
    </message>
    <message>
        <source>A repaired file could not be written: the disk is full or cannot be written.</source>
        <translation>Eine reparierte Datei konnte nicht geschrieben werden: Der Datenträger ist voll oder nicht beschreibbar.</translation>
    </message>
    <message>
        <source>Repaired: %1 of %2 photos.</source>
        <translation>Repariert: %1 von %2 Fotos.</translation>
    </message>
    <message>
        <source>Stopped before repair: %1</source>
        <translation>Vor der Reparatur angehalten: %1</translation>
    </message>
    <message>
        <source>The help page could not be opened: no program to show it was found.</source>
        <translation>Die Hilfeseite konnte nicht geöffnet werden: Es wurde kein Programm gefunden, das sie anzeigen kann.</translation>
    </message>
    <message>
        <source>The help pages are not installed.</source>
        <translation>Die Hilfeseiten sind nicht installiert.</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
</context>
<context>
    <name>AdvancedRepairDlg</name>
    <message>
        <source>Advanced Repair</source>
        <translation>Erweiterte Reparatur</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged JPEG. </source>
        <translation>Verwenden Sie diese Option, um stark beschädigte JPEG-Dateien zu reparieren. </translation>
    </message>
    <message>
        <source>Click &amp;quot;Next&amp;quot; to add a 'sample JPEG' of the same format, shot using the same device.</source>
        <translation>Klicken Sie auf &amp;quot;Weiter&amp;quot;, um eine Beispiel-JPEG desselben Formats hinzuzufügen, aufgenommen mit demselben Gerät.</translation>
    </message>
    <message>
        <source>The sample and the damaged JPEG remain unchanged during repair process.</source>
        <translation>Die Beispieldatei und die beschädigte JPEG-Datei bleiben bei der Reparatur unverändert.</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Reparatur für Fotos</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged JPEG. Click Next to add a 'sample JPEG' of the same format, shot using the same device. The sample and the damaged JPEGs remain unchanged during repair process.</source>
        <translation>Verwenden Sie diese Option, um stark beschädigte JPEG-Dateien zu reparieren. Klicken Sie auf Weiter, um eine Beispiel-JPEG desselben Formats hinzuzufügen, aufgenommen mit demselben Gerät. Die Beispieldatei und die beschädigten JPEG-Dateien bleiben bei der Reparatur unverändert.</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged HEIC. Click Next to add a 'sample HEIC %1' of the same format. The sample and the damaged HEIC remain unchanged during repair process.</source>
        <translation>Verwenden Sie diese Option, um stark beschädigte HEIC-Dateien zu reparieren. Klicken Sie auf Weiter, um eine Beispiel-HEIC '%1' desselben Formats hinzuzufügen. Die Beispieldatei und die beschädigte HEIC-Datei bleiben bei der Reparatur unverändert.</translation>
    </message>
</context>
<context>
    <name>AlreadyExistFileDlg</name>
    <message>
        <source>File Exists</source>
        <translation>Datei vorhanden</translation>
    </message>
    <message>
        <source>File Name :</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>Rename to :</source>
        <translation>Umbenennen in:</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Rename All</source>
        <translation>Alle umbenennen</translation>
    </message>
    <message>
        <source>Overwrite All</source>
        <translation>Alle überschreiben</translation>
    </message>
    <message>
        <source>Skip All</source>
        <translation>Alle überspringen</translation>
    </message>
</context>
<context>
    <name>BackApplicationDlg</name>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Reparatur für Fotos</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>This action will clear repair results.
Do you want to go back to previous screen?</source>
        <translation>Dadurch werden die Reparaturergebnisse gelöscht.
Möchten Sie zur vorigen Ansicht zurückkehren?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>CloseDlg</name>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Möchten Sie das Programm wirklich beenden?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>CompletionMsg</name>
    <message>
        <source>Repair Complete</source>
        <translation>Reparatur abgeschlossen</translation>
    </message>
    <message>
        <source>Repair process completed.

Thumbnails are listed as 'filename_Tx' if available.
Thumbnails are small sized images of large JPEGs.</source>
        <translation>Reparatur abgeschlossen.

Vorhandene Miniaturen sind als 'Dateiname_Tx' aufgeführt.
Miniaturen sind kleine Bilder großer JPEG-Dateien.</translation>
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
        <translation>Ordner vorhanden</translation>
    </message>
    <message>
        <source>Folder Exist</source>
        <translation>Ordner vorhanden</translation>
    </message>
    <message>
        <source>Folder Name : </source>
        <translation>Ordnername: </translation>
    </message>
    <message>
        <source>Rename to : </source>
        <translation>Umbenennen in: </translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Reparatur für Fotos</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Möchten Sie das Programm wirklich beenden?</translation>
    </message>
</context>
<context>
    <name>QLicenseAgreement</name>
    <message>
        <source>License Agreement</source>
        <translation>Lizenzvereinbarung</translation>
    </message>
    <message>
        <source>Disagree</source>
        <translation>Ablehnen</translation>
    </message>
    <message>
        <source>I Agree</source>
        <translation>Ich stimme zu</translation>
    </message>
</context>
<context>
    <name>ReferenceFileDlg</name>
    <message>
        <source>Add a sample JPEG :</source>
        <translation>Beispiel-JPEG hinzufügen:</translation>
    </message>
    <message>
        <source>Add a sample HEIC :</source>
        <translation>Beispiel-HEIC hinzufügen:</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Reparatur für Fotos</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Reparieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source> Apply to all files of same format.</source>
        <translation> Auf alle Dateien desselben Formats anwenden.</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>Important marker missing. File can't repaire.</source>
        <translation>Wichtige Markierung fehlt. Die Datei kann nicht repariert werden.</translation>
    </message>
    <message>
        <source>(Invalid File)</source>
        <translation>(Ungültige Datei)</translation>
    </message>
</context>
<context>
    <name>SavingFinishDlg</name>
    <message>
        <source>Saving Complete</source>
        <translation>Speichern abgeschlossen</translation>
    </message>
    <message>
        <source>Image(s) saved successfully.</source>
        <translation>Bild(er) erfolgreich gespeichert.</translation>
    </message>
    <message>
        <source>Click here</source>
        <translation>Hier klicken</translation>
    </message>
    <message>
        <source>to open containing folder.</source>
        <translation>um den Ordner zu öffnen.</translation>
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
        <translation>Reparatur anhalten</translation>
    </message>
</context>
<context>
    <name>StopDlg</name>
    <message>
        <source>Stop Repair</source>
        <translation>Reparatur anhalten</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Video</source>
        <translation>Zuderaz Reparatur für Videos</translation>
    </message>
    <message>
        <source>Do you want to stop the current process?</source>
        <translation>Möchten Sie den laufenden Vorgang anhalten?</translation>
    </message>
    <message>
        <source>You can't resume the process from this point. All the changes will be discarded. </source>
        <translation>Der Vorgang kann an dieser Stelle nicht fortgesetzt werden. Alle Änderungen werden verworfen. </translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
</TS>
