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
</TS>
