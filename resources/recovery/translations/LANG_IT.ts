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
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Add File Type</source>
        <translation>Aggiungi tipo di file</translation>
    </message>
    <message>
        <source>Edit File Type</source>
        <translation>Modifica tipo di file</translation>
    </message>
    <message>
        <source>Edit Size</source>
        <translation>Modifica dimensione</translation>
    </message>
    <message>
        <source>Exclude these files only</source>
        <translation>Escludi solo questi file</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filtro</translation>
    </message>
    <message>
        <source>I don&apos;t know how to add file type</source>
        <translation>Non so come aggiungere un tipo di file</translation>
    </message>
    <message>
        <source>I know how to add file type</source>
        <translation>So come aggiungere un tipo di file</translation>
    </message>
    <message>
        <source>Include these files only</source>
        <translation>Includi solo questi file</translation>
    </message>
    <message>
        <source>Put New Average Size</source>
        <translation>Inserisci la nuova dimensione media</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>Remove Filter</source>
        <translation>Rimuovi filtro</translation>
    </message>
    <message>
        <source>Specify file filter while saving selected data. If not present in the list, put your file extensions delimited by comma in below editbox (e.g.  *.jpg,*.bmp,*.tiff)</source>
        <translation>Specificate un filtro dei file per il salvataggio dei dati selezionati. Se non è presente nell&apos;elenco, inserite le estensioni separate da virgole nella casella qui sotto (ad es. *.jpg,*.bmp,*.tiff)</translation>
    </message>
    <message>
        <source>Using &apos;Edit Size&apos; button, edit the average size of a file type if listed here. Not applicable to file types that support exact file size recovery.</source>
        <translation>Con il pulsante &apos;Modifica dimensione&apos; si cambia la dimensione media di un tipo di file dell&apos;elenco. Non vale per i tipi di file di cui si recupera la dimensione esatta.</translation>
    </message>
    <message>
        <source>You can delete user defined file types using &apos;Remove&apos; button.</source>
        <translation>Con il pulsante &apos;Rimuovi&apos; si eliminano i tipi di file definiti dall&apos;utente.</translation>
    </message>
</context>
<context>
    <name>AdvancedAddHeader</name>
    <message>
        <source>Add</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Put  Average File Size:</source>
        <translation>Dimensione media del file:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reimposta</translation>
    </message>
    <message>
        <source>Select Group:</source>
        <translation>Seleziona gruppo:</translation>
    </message>
    <message>
        <source>To add a new file type add 10 or more sample files using &apos;Add&apos; button. The software will identify the file signature for you.</source>
        <translation>Per aggiungere un nuovo tipo di file, aggiungete 10 o più file di esempio con il pulsante &apos;Aggiungi&apos;. Il software ne individua la firma.</translation>
    </message>
</context>
<context>
    <name>CreateImage</name>
    <message>
        <source>Advanced Settings</source>
        <translation>Impostazioni avanzate</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>Crea immagine</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>File system</translation>
    </message>
    <message>
        <source>Media Name</source>
        <translation>Nome supporto</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Avanti</translation>
    </message>
    <message>
        <source>Refreshing list...</source>
        <translation>Aggiornamento elenco...</translation>
    </message>
    <message>
        <source>Select the drive or volume to create a sector by sector image. This is useful in case your drive or volume has bad sectors. Once the image has been created successfully, it will be listed automatically in the list and can be used for data recovery.</source>
        <translation>Selezionate l&apos;unità o il volume di cui creare un&apos;immagine settore per settore. È utile se l&apos;unità o il volume ha settori danneggiati. Una volta creata, l&apos;immagine compare automaticamente nell&apos;elenco e può essere usata per il recupero dei dati.</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Dimensione</translation>
    </message>
</context>
<context>
    <name>FileListSettings</name>
    <message>
        <source>Audio formats</source>
        <translation>Formati audio</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Estensione</translation>
    </message>
    <message>
        <source>File Type</source>
        <translation>Tipo di file</translation>
    </message>
    <message>
        <source>For faster scanning and better recovery results, select only those file types that are to be recovered (applicable in &apos;Deep Scan&apos; only).</source>
        <translation>Per una scansione più rapida e risultati migliori, selezionate solo i tipi di file da recuperare (vale solo per la scansione approfondita).</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Photo formats</source>
        <translation>Formati foto</translation>
    </message>
    <message>
        <source>Size(KB)</source>
        <translation>Dimensione (KB)</translation>
    </message>
    <message>
        <source>Video formats</source>
        <translation>Formati video</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsWdgt</name>
    <message>
        <source>Hide partitions with size less than or equal to</source>
        <translation>Nascondi le partizioni di dimensione fino a</translation>
    </message>
    <message>
        <source>Preview raw formats/corrupt files in safe mode</source>
        <translation>Anteprima sicura di RAW/file danneggiati</translation>
    </message>
    <message>
        <source>Show file preview instead of file icon</source>
        <translation>Mostra l&apos;anteprima invece dell&apos;icona</translation>
    </message>
    <message>
        <source>Show message before displaying preview of large files</source>
        <translation>Avvisa prima dell&apos;anteprima di file grandi</translation>
    </message>
    <message>
        <source>Show preview of photos files found during scanning</source>
        <translation>Anteprima delle foto trovate durante la scansione</translation>
    </message>
    <message>
        <source>This option shows preview of raw formats/corrupt files in safe mode. It takes some additional time in processing.</source>
        <translation>Mostra RAW e file danneggiati in modalità sicura. Richiede un po&apos; più di tempo.</translation>
    </message>
    <message>
        <source>This will show preview of files in thumbnail view instead of associated file icon. This may result in slower performance.</source>
        <translation>Le miniature mostrano l&apos;anteprima dei file invece dell&apos;icona. Può rallentare la visualizzazione.</translation>
    </message>
    <message>
        <source>This will show preview of photos found during scanning. This may result in slower scanning process. Corrupted files may impact recovery results also.</source>
        <translation>Le foto trovate durante la scansione vengono mostrate in anteprima. La scansione può rallentare. I file danneggiati possono influire anche sui risultati.</translation>
    </message>
    <message>
        <source>While searching for lost/deleted partitions, a number of small size lost/deleted partitions are listed.</source>
        <translation>La ricerca di partizioni perse/eliminate elenca anche molte partizioni piccole.</translation>
    </message>
</context>
<context>
    <name>ImageScanPage</name>
    <message>
        <source>Date &amp; Time</source>
        <translation>Data e ora</translation>
    </message>
    <message>
        <source>Deep Scan</source>
        <translation>Scansione approfondita</translation>
    </message>
    <message>
        <source>Enable in case of a severe corruption for a thorough scan</source>
        <translation>Attivate in caso di danni gravi per una scansione completa</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>File system</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Scansiona</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Dimensione</translation>
    </message>
</context>
<context>
    <name>LoadImageWindow</name>
    <message>
        <source>It is not a valid image file.</source>
        <translation>Non è un file immagine valido.</translation>
    </message>
    <message>
        <source>To recover data from an image made by another program, such as an .iso file, attach it read-only as a loop device: %1. Its volumes then appear on the drive page.</source>
        <translation>Per recuperare i dati da un'immagine creata da un altro programma, come un file .iso, collegarla in sola lettura come dispositivo loop: %1. I suoi volumi compaiono quindi nella pagina delle unità.</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>Carica immagine</translation>
    </message>
    <message>
        <source>Refreshing list...</source>
        <translation>Aggiornamento elenco...</translation>
    </message>
    <message>
        <source>Select a previously saved image file to recover data from it.</source>
        <translation>Selezionate un file immagine salvato in precedenza per recuperarne i dati.</translation>
    </message>
</context>
<context>
    <name>MainWindowFrame</name>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>Crea immagine</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Avanti</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aiuto</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>Carica immagine</translation>
    </message>
    <message>
        <source>Load Scan</source>
        <translation>Carica scansione</translation>
    </message>
    <message>
        <source>Perform tasks with the selected item</source>
        <translation>Esegui operazioni sull&apos;elemento selezionato</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferenze</translation>
    </message>
    <message>
        <source>Save Scan</source>
        <translation>Salva scansione</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Impostazioni...</translation>
    </message>
    <message>
        <source>Update...</source>
        <translation>Aggiornamento...</translation>
    </message>
</context>
<context>
    <name>ManuallyAddHeader</name>
    <message>
        <source>Also specify its corresponding offset (between 0 and 511) in decimal format.</source>
        <translation>Specificate anche l&apos;offset corrispondente (tra 0 e 511) in formato decimale.</translation>
    </message>
    <message>
        <source>At offset (in decimal)</source>
        <translation>All&apos;offset (decimale)</translation>
    </message>
    <message>
        <source>File Extension</source>
        <translation>Estensione del file</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppo</translation>
    </message>
    <message>
        <source>Header (in hexadecimal)</source>
        <translation>Intestazione (esadecimale)</translation>
    </message>
    <message>
        <source>Max File Size</source>
        <translation>Dimensione massima</translation>
    </message>
    <message>
        <source>Software Name</source>
        <translation>Nome del software</translation>
    </message>
    <message>
        <source>Specify signature by entering header (maximum of 8 bytes - Ex: 01 ff 0c d1 f4 00 03 05) in hexadecimal format.</source>
        <translation>Specificate la firma inserendo l&apos;intestazione in formato esadecimale (al massimo 8 byte, es. 01 ff 0c d1 f4 00 03 05).</translation>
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
        <translation>Foto</translation>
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
        <translation>Aggiungi tipo di file</translation>
    </message>
    <message>
        <source>Advanced Options</source>
        <translation>Opzioni avanzate</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Anteprima</translation>
    </message>
    <message>
        <source>Set Filter</source>
        <translation>Imposta filtro</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>Supported File Types</source>
        <translation>Tipi di file</translation>
    </message>
</context>
<context>
    <name>SelectRegionDlg</name>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Ending Sector</source>
        <translation>Settore finale</translation>
    </message>
    <message>
        <source>Range Selection Scale</source>
        <translation>Scala di selezione</translation>
    </message>
    <message>
        <source>Select Range to Create Image.</source>
        <translation>Selezionate l&apos;intervallo dell&apos;immagine.</translation>
    </message>
    <message>
        <source>Select Region</source>
        <translation>Seleziona area</translation>
    </message>
    <message>
        <source>Select Starting &amp;amp; Ending Sector OR Select Range on Scale below.</source>
        <translation>Selezionate i settori iniziale e finale OPPURE un intervallo sulla scala qui sotto.</translation>
    </message>
    <message>
        <source>Starting Sector</source>
        <translation>Settore iniziale</translation>
    </message>
</context>
<context>
    <name>UpdatePreference</name>
    <message>
        <source>Check for Updates </source>
        <translation>Cerca aggiornamenti </translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Cerca aggiornamenti automaticamente</translation>
    </message>
    <message>
        <source>Click on &apos;Check for Updates&apos; below to check for new updates for Zuderaz Photo Recovery. An active internet connection is required.</source>
        <translation>Fate clic su &apos;Cerca aggiornamenti&apos; qui sotto per cercare nuovi aggiornamenti di Zuderaz Photo Recovery. È necessaria una connessione Internet.</translation>
    </message>
    <message>
        <source>Click on &apos;Check for Updates&apos; below to check for new updates for Zuderaz Data Recovery. An active internet connection is required.</source>
        <translation>Fate clic su &apos;Cerca aggiornamenti&apos; qui sotto per cercare nuovi aggiornamenti di Zuderaz Data Recovery. È necessaria una connessione Internet.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Ogni giorno</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Ogni mese</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aggiornamento</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Ogni settimana</translation>
    </message>
</context>
</TS>
