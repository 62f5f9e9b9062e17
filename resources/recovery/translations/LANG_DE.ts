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
<context>
    <name>ScanResults</name>
    <message>
        <source>Scanning</source>
        <translation>Scannen</translation>
    </message>
    <message>
        <source>Scan Progress</source>
        <translation>Scanfortschritt</translation>
    </message>
    <message>
        <source>Phase 1 of 1</source>
        <translation>Phase 1 von 1</translation>
    </message>
    <message>
        <source>Looking In:</source>
        <translation>Suche in:</translation>
    </message>
    <message>
        <source>Scanning Status:</source>
        <translation>Scanstatus:</translation>
    </message>
    <message>
        <source>Files Found:</source>
        <translation>Gefundene Dateien:</translation>
    </message>
    <message>
        <source>Time Elapsed:</source>
        <translation>Verstrichene Zeit:</translation>
    </message>
    <message>
        <source>Time Left:</source>
        <translation>Verbleibende Zeit:</translation>
    </message>
    <message>
        <source>Scanning under progress, please wait...</source>
        <translation>Scan läuft, bitte warten...</translation>
    </message>
    <message>
        <source>Scanning for files &amp; folders...</source>
        <translation>Suche nach Dateien und Ordnern...</translation>
    </message>
    <message>
        <source>Calculating...</source>
        <translation>Wird berechnet...</translation>
    </message>
    <message>
        <source>Turn On Preview</source>
        <translation>Vorschau einschalten</translation>
    </message>
    <message>
        <source>Turn Off Preview</source>
        <translation>Vorschau ausschalten</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Deep Scan</source>
        <translation>Tiefenscan</translation>
    </message>
    <message>
        <source>Classic List</source>
        <translation>Klassische Liste</translation>
    </message>
    <message>
        <source>File List</source>
        <translation>Dateiliste</translation>
    </message>
    <message>
        <source>Deleted List</source>
        <translation>Gelöschte Liste</translation>
    </message>
    <message>
        <source>Software is looking for your recoverable files.</source>
        <translation>Die Software sucht nach Ihren wiederherstellbaren Dateien.</translation>
    </message>
    <message>
        <source>This may take some time depending on the size and condition of your storage media.</source>
        <translation>Dies kann je nach Größe und Zustand Ihres Speichermediums einige Zeit dauern.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Perform tasks with the selected item</source>
        <translation>Aufgaben mit dem gewählten Element ausführen</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <source>Update...</source>
        <translation>Aktualisieren...</translation>
    </message>
    <message>
        <source>Save Scan</source>
        <translation>Scan speichern</translation>
    </message>
    <message>
        <source>Load Scan</source>
        <translation>Scan laden</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>Abbild erstellen</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>Abbild laden</translation>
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
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Creation Date</source>
        <translation>Erstellungsdatum</translation>
    </message>
    <message>
        <source>Modification Date</source>
        <translation>Änderungsdatum</translation>
    </message>
    <message>
        <source>Show items in icon view</source>
        <translation>Objekte als Symbole anzeigen</translation>
    </message>
    <message>
        <source>Show items in details view</source>
        <translation>Objekte mit Details anzeigen</translation>
    </message>
    <message>
        <source>Show items in list view</source>
        <translation>Objekte als Liste anzeigen</translation>
    </message>
    <message>
        <source>Show items in cover flow view</source>
        <translation>Objekte im Cover Flow anzeigen</translation>
    </message>
    <message>
        <source>Stop showing items</source>
        <translation>Anzeige der Objekte beenden</translation>
    </message>
    <message>
        <source>No deleted data found...</source>
        <translation>Keine gelöschten Daten gefunden...</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Scan cannot be resumed from the current stage.</source>
        <translation>Der Scan kann nicht an dieser Stelle fortgesetzt werden.</translation>
    </message>
    <message>
        <source>Do you wish to abort the scan?</source>
        <translation>Möchten Sie den Scan abbrechen?</translation>
    </message>
    <message>
        <source>Application Running.</source>
        <translation>Anwendung läuft.</translation>
    </message>
    <message>
        <source>Please halt the current process to Exit.</source>
        <translation>Bitte beenden Sie den laufenden Vorgang, um das Programm zu schließen.</translation>
    </message>
    <message>
        <source>Scan aborted.</source>
        <translation>Scan abgebrochen.</translation>
    </message>
    <message>
        <source>files found in</source>
        <translation>Dateien gefunden in</translation>
    </message>
    <message>
        <source>folders</source>
        <translation>Ordnern</translation>
    </message>
    <message>
        <source>of Data Recoverable.</source>
        <translation>an Daten wiederherstellbar.</translation>
    </message>
    <message>
        <source>Deep Scan results will report all data found.</source>
        <translation>Die Ergebnisse des Tiefenscans zeigen alle gefundenen Daten.</translation>
    </message>
    <message>
        <source>In case you do not find what you are looking for, please click on &apos;Deep Scan&apos; at the bottom of the results window for better results.</source>
        <translation>Wenn Sie nicht finden, was Sie suchen, klicken Sie unten im Ergebnisfenster auf „Tiefenscan“, um bessere Ergebnisse zu erhalten.</translation>
    </message>
</context>
<context>
    <name>ScanResultsWin</name>
    <message>
        <source>Click here</source>
        <translation>Hier klicken</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>Wiederherstellen</translation>
    </message>
</context>
<context>
    <name>MsgDlg</name>
    <message>
        <source>Scanning Completed Successfully!</source>
        <translation>Scan erfolgreich abgeschlossen!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>AddHeaderAdvancedWdgt</name>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
</context>
<context>
    <name>AdvancePreference</name>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
</context>
<context>
    <name>AdvancePreferenceWdgt</name>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add File Type</source>
        <translation>Dateityp hinzufügen</translation>
    </message>
    <message>
        <source>Edit File Type</source>
        <translation>Dateityp bearbeiten</translation>
    </message>
    <message>
        <source>Edit Size</source>
        <translation>Größe bearbeiten</translation>
    </message>
    <message>
        <source>Exclude these files only</source>
        <translation>Nur diese Dateien ausschließen</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>I don&apos;t know how to add file type</source>
        <translation>Ich weiß nicht, wie man einen Dateityp hinzufügt</translation>
    </message>
    <message>
        <source>I know how to add file type</source>
        <translation>Ich weiß, wie man einen Dateityp hinzufügt</translation>
    </message>
    <message>
        <source>Include these files only</source>
        <translation>Nur diese Dateien einschließen</translation>
    </message>
    <message>
        <source>Put New Average Size</source>
        <translation>Neue Durchschnittsgröße eingeben</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove Filter</source>
        <translation>Filter entfernen</translation>
    </message>
    <message>
        <source>Specify file filter while saving selected data. If not present in the list, put your file extensions delimited by comma in below editbox (e.g.  *.jpg,*.bmp,*.tiff)</source>
        <translation>Legen Sie einen Dateifilter für das Speichern der ausgewählten Daten fest. Fehlt eine Erweiterung in der Liste, geben Sie Ihre Dateierweiterungen durch Kommas getrennt im Feld unten ein (z. B. *.jpg,*.bmp,*.tiff)</translation>
    </message>
    <message>
        <source>Using &apos;Edit Size&apos; button, edit the average size of a file type if listed here. Not applicable to file types that support exact file size recovery.</source>
        <translation>Mit der Schaltfläche „Größe bearbeiten“ ändern Sie die Durchschnittsgröße eines hier aufgeführten Dateityps. Gilt nicht für Dateitypen, deren genaue Größe wiederhergestellt wird.</translation>
    </message>
    <message>
        <source>You can delete user defined file types using &apos;Remove&apos; button.</source>
        <translation>Mit der Schaltfläche „Entfernen“ löschen Sie selbst definierte Dateitypen.</translation>
    </message>
</context>
<context>
    <name>AdvancedAddHeader</name>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Put  Average File Size:</source>
        <translation>Durchschnittliche Dateigröße:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Select Group:</source>
        <translation>Gruppe wählen:</translation>
    </message>
    <message>
        <source>To add a new file type add 10 or more sample files using &apos;Add&apos; button. The software will identify the file signature for you.</source>
        <translation>Um einen neuen Dateityp hinzuzufügen, fügen Sie mit „Hinzufügen“ 10 oder mehr Beispieldateien hinzu. Die Software ermittelt die Dateisignatur für Sie.</translation>
    </message>
</context>
<context>
    <name>CreateImage</name>
    <message>
        <source>Advanced Settings</source>
        <translation>Erweiterte Einstellungen</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>Image erstellen</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>Dateisystem</translation>
    </message>
    <message>
        <source>Media Name</source>
        <translation>Medienname</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Refreshing list...</source>
        <translation>Liste wird aktualisiert...</translation>
    </message>
    <message>
        <source>Select the drive or volume to create a sector by sector image. This is useful in case your drive or volume has bad sectors. Once the image has been created successfully, it will be listed automatically in the list and can be used for data recovery.</source>
        <translation>Wählen Sie das Laufwerk oder Volume, von dem ein sektorweises Image erstellt werden soll. Das ist nützlich, wenn das Laufwerk oder Volume fehlerhafte Sektoren hat. Ist das Image erstellt, erscheint es automatisch in der Liste und kann zur Datenwiederherstellung verwendet werden.</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
</context>
<context>
    <name>FileListSettings</name>
    <message>
        <source>Audio formats</source>
        <translation>Audioformate</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Erweiterung</translation>
    </message>
    <message>
        <source>File Type</source>
        <translation>Dateityp</translation>
    </message>
    <message>
        <source>For faster scanning and better recovery results, select only those file types that are to be recovered (applicable in &apos;Deep Scan&apos; only).</source>
        <translation>Für schnelleres Scannen und bessere Ergebnisse wählen Sie nur die Dateitypen, die wiederhergestellt werden sollen (gilt nur für den Tiefenscan).</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Photo formats</source>
        <translation>Fotoformate</translation>
    </message>
    <message>
        <source>Size(KB)</source>
        <translation>Größe (KB)</translation>
    </message>
    <message>
        <source>Video formats</source>
        <translation>Videoformate</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsWdgt</name>
    <message>
        <source>Hide partitions with size less than or equal to</source>
        <translation>Partitionen ausblenden mit einer Größe bis zu</translation>
    </message>
    <message>
        <source>Preview raw formats/corrupt files in safe mode</source>
        <translation>RAW/beschädigte Dateien sicher anzeigen</translation>
    </message>
    <message>
        <source>Show file preview instead of file icon</source>
        <translation>Dateivorschau statt Dateisymbol zeigen</translation>
    </message>
    <message>
        <source>Show message before displaying preview of large files</source>
        <translation>Vor der Vorschau großer Dateien nachfragen</translation>
    </message>
    <message>
        <source>Show preview of photos files found during scanning</source>
        <translation>Vorschau der beim Scannen gefundenen Fotos zeigen</translation>
    </message>
    <message>
        <source>This option shows preview of raw formats/corrupt files in safe mode. It takes some additional time in processing.</source>
        <translation>Zeigt RAW-Formate und beschädigte Dateien im sicheren Modus an. Das dauert etwas länger.</translation>
    </message>
    <message>
        <source>This will show preview of files in thumbnail view instead of associated file icon. This may result in slower performance.</source>
        <translation>Die Miniaturansicht zeigt eine Vorschau der Dateien statt ihres Symbols. Das kann langsamer sein.</translation>
    </message>
    <message>
        <source>This will show preview of photos found during scanning. This may result in slower scanning process. Corrupted files may impact recovery results also.</source>
        <translation>Beim Scannen gefundene Fotos werden in der Vorschau gezeigt. Das kann den Scan verlangsamen. Beschädigte Dateien können auch die Ergebnisse beeinflussen.</translation>
    </message>
    <message>
        <source>While searching for lost/deleted partitions, a number of small size lost/deleted partitions are listed.</source>
        <translation>Bei der Suche nach verlorenen/gelöschten Partitionen werden auch viele kleine Partitionen aufgeführt.</translation>
    </message>
</context>
<context>
    <name>ImageScanPage</name>
    <message>
        <source>Date &amp; Time</source>
        <translation>Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>Deep Scan</source>
        <translation>Tiefenscan</translation>
    </message>
    <message>
        <source>Enable in case of a severe corruption for a thorough scan</source>
        <translation>Bei schwerer Beschädigung für einen gründlichen Scan einschalten</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>Dateisystem</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Scannen</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
</context>
<context>
    <name>LoadImageWindow</name>
    <message>
        <source>It is not a valid image file.</source>
        <translation>Dies ist keine gültige Image-Datei.</translation>
    </message>
    <message>
        <source>To recover data from an image made by another program, such as an .iso file, attach it read-only as a loop device: %1. Its volumes then appear on the drive page.</source>
        <translation>Um Daten aus einem Image wiederherzustellen, das ein anderes Programm erstellt hat, etwa einer .iso-Datei, binden Sie es schreibgeschützt als Loop-Gerät ein: %1. Seine Volumes erscheinen dann auf der Laufwerksseite.</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>Image laden</translation>
    </message>
    <message>
        <source>Refreshing list...</source>
        <translation>Liste wird aktualisiert...</translation>
    </message>
    <message>
        <source>Select a previously saved image file to recover data from it.</source>
        <translation>Wählen Sie eine zuvor gespeicherte Image-Datei, um Daten daraus wiederherzustellen.</translation>
    </message>
</context>
<context>
    <name>MainWindowFrame</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>Image erstellen</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>Image laden</translation>
    </message>
    <message>
        <source>Load Scan</source>
        <translation>Scan laden</translation>
    </message>
    <message>
        <source>Perform tasks with the selected item</source>
        <translation>Aufgaben mit dem gewählten Element ausführen</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Save Scan</source>
        <translation>Scan speichern</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <source>Update...</source>
        <translation>Aktualisierung...</translation>
    </message>
</context>
<context>
    <name>ManuallyAddHeader</name>
    <message>
        <source>Also specify its corresponding offset (between 0 and 511) in decimal format.</source>
        <translation>Geben Sie auch den zugehörigen Offset (zwischen 0 und 511) als Dezimalzahl an.</translation>
    </message>
    <message>
        <source>At offset (in decimal)</source>
        <translation>Bei Offset (dezimal)</translation>
    </message>
    <message>
        <source>File Extension</source>
        <translation>Dateierweiterung</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Header (in hexadecimal)</source>
        <translation>Header (hexadezimal)</translation>
    </message>
    <message>
        <source>Max File Size</source>
        <translation>Maximale Dateigröße</translation>
    </message>
    <message>
        <source>Software Name</source>
        <translation>Name der Software</translation>
    </message>
    <message>
        <source>Specify signature by entering header (maximum of 8 bytes - Ex: 01 ff 0c d1 f4 00 03 05) in hexadecimal format.</source>
        <translation>Geben Sie die Signatur als Header im Hexadezimalformat ein (höchstens 8 Bytes, z. B. 01 ff 0c d1 f4 00 03 05).</translation>
    </message>
</context>
<context>
    <name>ManuallyAddHeaderWdgt</name>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>Fotos</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
</context>
<context>
    <name>QPreferencesMainWindow</name>
    <message>
        <source>Add File Type</source>
        <translation>Dateityp hinzufügen</translation>
    </message>
    <message>
        <source>Advanced Options</source>
        <translation>Erweiterte Optionen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Set Filter</source>
        <translation>Filter festlegen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Supported File Types</source>
        <translation>Dateitypen</translation>
    </message>
</context>
<context>
    <name>SelectRegionDlg</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Ending Sector</source>
        <translation>Endsektor</translation>
    </message>
    <message>
        <source>Range Selection Scale</source>
        <translation>Bereichsskala</translation>
    </message>
    <message>
        <source>Select Range to Create Image.</source>
        <translation>Bereich für das Image wählen.</translation>
    </message>
    <message>
        <source>Select Region</source>
        <translation>Bereich wählen</translation>
    </message>
    <message>
        <source>Select Starting &amp;amp; Ending Sector OR Select Range on Scale below.</source>
        <translation>Wählen Sie Start- und Endsektor ODER einen Bereich auf der Skala unten.</translation>
    </message>
    <message>
        <source>Starting Sector</source>
        <translation>Startsektor</translation>
    </message>
</context>
<context>
    <name>UpdatePreference</name>
    <message>
        <source>Check for Updates </source>
        <translation>Nach Updates suchen </translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Automatisch nach Updates suchen</translation>
    </message>
    <message>
        <source>Click on &apos;Check for Updates&apos; below to check for new updates for Zuderaz Photo Recovery. An active internet connection is required.</source>
        <translation>Klicken Sie unten auf „Nach Updates suchen“, um nach neuen Updates für Zuderaz Photo Recovery zu suchen. Dazu ist eine Internetverbindung nötig.</translation>
    </message>
    <message>
        <source>Click on &apos;Check for Updates&apos; below to check for new updates for Zuderaz Data Recovery. An active internet connection is required.</source>
        <translation>Klicken Sie unten auf „Nach Updates suchen“, um nach neuen Updates für Zuderaz Data Recovery zu suchen. Dazu ist eine Internetverbindung nötig.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Monatlich</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisierung</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Wöchentlich</translation>
    </message>
</context>
</TS>
