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
<context>
    <name>ScanResults</name>
    <message>
        <source>Scanning</source>
        <translation>Scansione</translation>
    </message>
    <message>
        <source>Scan Progress</source>
        <translation>Avanzamento scansione</translation>
    </message>
    <message>
        <source>Phase 1 of 1</source>
        <translation>Fase 1 di 1</translation>
    </message>
    <message>
        <source>Looking In:</source>
        <translation>Ricerca in:</translation>
    </message>
    <message>
        <source>Scanning Status:</source>
        <translation>Stato scansione:</translation>
    </message>
    <message>
        <source>Files Found:</source>
        <translation>File trovati:</translation>
    </message>
    <message>
        <source>Time Elapsed:</source>
        <translation>Tempo trascorso:</translation>
    </message>
    <message>
        <source>Time Left:</source>
        <translation>Tempo rimanente:</translation>
    </message>
    <message>
        <source>Scanning under progress, please wait...</source>
        <translation>Scansione in corso, attendere...</translation>
    </message>
    <message>
        <source>Scanning for files &amp; folders...</source>
        <translation>Ricerca di file e cartelle...</translation>
    </message>
    <message>
        <source>Calculating...</source>
        <translation>Calcolo in corso...</translation>
    </message>
    <message>
        <source>Turn On Preview</source>
        <translation>Attiva anteprima</translation>
    </message>
    <message>
        <source>Turn Off Preview</source>
        <translation>Disattiva anteprima</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Interrompi</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>Recupera</translation>
    </message>
    <message>
        <source>Deep Scan</source>
        <translation>Scansione approfondita</translation>
    </message>
    <message>
        <source>Classic List</source>
        <translation>Elenco classico</translation>
    </message>
    <message>
        <source>File List</source>
        <translation>Elenco file</translation>
    </message>
    <message>
        <source>Deleted List</source>
        <translation>Elenco eliminati</translation>
    </message>
    <message>
        <source>Software is looking for your recoverable files.</source>
        <translation>Il software sta cercando i file recuperabili.</translation>
    </message>
    <message>
        <source>This may take some time depending on the size and condition of your storage media.</source>
        <translation>L'operazione può richiedere del tempo a seconda delle dimensioni e delle condizioni del supporto.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Avanti</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferenze</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Guida</translation>
    </message>
    <message>
        <source>Perform tasks with the selected item</source>
        <translation>Esegui operazioni sull'elemento selezionato</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Impostazioni...</translation>
    </message>
    <message>
        <source>Update...</source>
        <translation>Aggiorna...</translation>
    </message>
    <message>
        <source>Save Scan</source>
        <translation>Salva scansione</translation>
    </message>
    <message>
        <source>Load Scan</source>
        <translation>Carica scansione</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>Crea immagine</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>Carica immagine</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Inglese</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Tedesco</translation>
    </message>
    <message>
        <source>French</source>
        <translation>Francese</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>Spagnolo</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Giapponese</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Cinese</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Nome file</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Dimensione</translation>
    </message>
    <message>
        <source>Creation Date</source>
        <translation>Data di creazione</translation>
    </message>
    <message>
        <source>Modification Date</source>
        <translation>Data di modifica</translation>
    </message>
    <message>
        <source>Show items in icon view</source>
        <translation>Mostra elementi come icone</translation>
    </message>
    <message>
        <source>Show items in details view</source>
        <translation>Mostra elementi con dettagli</translation>
    </message>
    <message>
        <source>Show items in list view</source>
        <translation>Mostra elementi come elenco</translation>
    </message>
    <message>
        <source>Show items in cover flow view</source>
        <translation>Mostra elementi in Cover Flow</translation>
    </message>
    <message>
        <source>Stop showing items</source>
        <translation>Interrompi la visualizzazione</translation>
    </message>
    <message>
        <source>No deleted data found...</source>
        <translation>Nessun dato eliminato trovato...</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Avvia</translation>
    </message>
    <message>
        <source>Scan cannot be resumed from the current stage.</source>
        <translation>La scansione non potrà riprendere da questo punto.</translation>
    </message>
    <message>
        <source>Do you wish to abort the scan?</source>
        <translation>Interrompere la scansione?</translation>
    </message>
    <message>
        <source>Application Running.</source>
        <translation>Applicazione in esecuzione.</translation>
    </message>
    <message>
        <source>Please halt the current process to Exit.</source>
        <translation>Interrompere il processo in corso per uscire.</translation>
    </message>
    <message>
        <source>Scan aborted.</source>
        <translation>Scansione interrotta.</translation>
    </message>
    <message>
        <source>files found in</source>
        <translation>file trovati in</translation>
    </message>
    <message>
        <source>folders</source>
        <translation>cartelle</translation>
    </message>
    <message>
        <source>of Data Recoverable.</source>
        <translation>di dati recuperabili.</translation>
    </message>
    <message>
        <source>Deep Scan results will report all data found.</source>
        <translation>I risultati della scansione approfondita riportano tutti i dati trovati.</translation>
    </message>
    <message>
        <source>In case you do not find what you are looking for, please click on &apos;Deep Scan&apos; at the bottom of the results window for better results.</source>
        <translation>Se non trovate ciò che cercate, fate clic su &apos;Scansione approfondita&apos; in fondo alla finestra dei risultati per ottenere risultati migliori.</translation>
    </message>
</context>
<context>
    <name>ScanResultsWin</name>
    <message>
        <source>Click here</source>
        <translation>Fai clic qui</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>Recupera</translation>
    </message>
</context>
<context>
    <name>MsgDlg</name>
    <message>
        <source>Scanning Completed Successfully!</source>
        <translation>Scansione completata correttamente!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
