<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>BrowseRepair</name>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Riparazione foto</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleziona tutto</translation>
    </message>
    <message>
        <source>Show Thumbnail</source>
        <translation>Mostra miniatura</translation>
    </message>
    <message>
        <source>Repairing Selected photos</source>
        <translation>Riparazione delle foto selezionate</translation>
    </message>
    <message>
        <source>Repair process completed.</source>
        <translation>Riparazione completata.</translation>
    </message>
    <message>
        <source>&amp;About Zuderaz Repair for Photo</source>
        <translation>&amp;Informazioni su Zuderaz Riparazione foto</translation>
    </message>
    <message>
        <source>&amp;Help Topics</source>
        <translation>&amp;Argomenti della guida</translation>
    </message>
    <message>
        <source>&amp;Email to Zuderaz Support</source>
        <translation>&amp;E-mail al supporto Zuderaz</translation>
    </message>
    <message>
        <source>&amp;View Knowledgebase Articles</source>
        <translation>&amp;Visualizza la knowledge base</translation>
    </message>
    <message>
        <source>&amp;KTJPG</source>
        <translation>&amp;KTJPG</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Guida</translation>
    </message>
    <message>
        <source>&amp;Update Wizard...</source>
        <translation>Procedura guidata di &amp;aggiornamento...</translation>
    </message>
    <message>
        <source>Ctrl+U</source>
        <translation>Ctrl+U</translation>
    </message>
    <message>
        <source>&amp;View Support Section</source>
        <translation>&amp;Visualizza la sezione supporto</translation>
    </message>
    <message>
        <source>Submit Enquiry</source>
        <translation>Invia una richiesta</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Guida</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aggiorna</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Aggiungi file</translation>
    </message>
    <message>
        <source>Remove Files</source>
        <translation>Rimuovi file</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>More Tools</source>
        <translation>Altri strumenti</translation>
    </message>
    <message>
        <source>Recover Photo</source>
        <translation>Recupera foto</translation>
    </message>
    <message>
        <source>Repair Video</source>
        <translation>Ripara video</translation>
    </message>
    <message>
        <source> File Name</source>
        <translation> Nome file</translation>
    </message>
    <message>
        <source> Path</source>
        <translation> Percorso</translation>
    </message>
    <message>
        <source> Size (KB)</source>
        <translation> Dimensione (KB)</translation>
    </message>
    <message>
        <source> Modified Date</source>
        <translation> Data modifica</translation>
    </message>
    <message>
        <source> Created Date</source>
        <translation> Data creazione</translation>
    </message>
    <message>
        <source>  File Name</source>
        <translation>  Nome file</translation>
    </message>
    <message>
        <source>  Status</source>
        <translation>  Stato</translation>
    </message>
    <message>
        <source>  Path</source>
        <translation>  Percorso</translation>
    </message>
    <message>
        <source>  Size</source>
        <translation>  Dimensione</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Save Repaired Files</source>
        <translation>Salva i file riparati</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Interrompi</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Ripara</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>Lingue</translation>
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
        <source>This may take a while, depending on the number of photos and their file size. Please wait while the process is completed.</source>
        <translation>L'operazione può richiedere un po' di tempo, secondo il numero e la dimensione delle foto. Attendere il completamento.</translation>
    </message>
    <message>
        <source>File name already added to list.</source>
        <translation>Nome file già presente nell'elenco.</translation>
    </message>
    <message>
        <source>Select one or more files to open</source>
        <translation>Selezionate uno o più file da aprire</translation>
    </message>
    <message>
        <source>Add File</source>
        <translation>Aggiungi file</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Versione</translation>
    </message>
    <message>
        <source>Checking for updates is not available in this build.</source>
        <translation>La ricerca di aggiornamenti non è disponibile in questa versione.</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>Miniatura</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Arresto in corso...</translation>
    </message>
    <message>
        <source>Not repaired</source>
        <translation>Non riparato</translation>
    </message>
    <message>
        <source>Advanced Repair</source>
        <translation>Riparazione avanzata</translation>
    </message>
    <message>
        <source>Advanced repair</source>
        <translation>Riparazione avanzata</translation>
    </message>
    <message>
        <source>Aborted</source>
        <translation>Interrotto</translation>
    </message>
    <message>
        <source>Click on the 'Save Repaired Files' to save all your repaired photos. Click the file to preview it. </source>
        <translation>Fate clic su "Salva file riparati" per salvare tutte le foto riparate. Fate clic su un file per vederne l'anteprima. </translation>
    </message>
    <message>
        <source>Click on "Add File" to add corrupt JPEG files for repair.You can also simply "Drag &amp; Drop" them in space above.</source>
        <translation>Fate clic su "Aggiungi file" per aggiungere i file JPEG danneggiati da riparare. Potete anche trascinarli nello spazio qui sopra.</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Volete davvero uscire?</translation>
    </message>
    <message>
        <source>Repairing file </source>
        <translation>Riparazione del file </translation>
    </message>
    <message>
        <source>of</source>
        <translation>di</translation>
    </message>
    <message>
        <source>Repaired</source>
        <translation>Riparato</translation>
    </message>
    <message>
        <source>Header repaired, picture data still damaged</source>
        <translation>Intestazione riparata, dati dell'immagine ancora danneggiati</translation>
    </message>
    <message>
        <source>Extracted</source>
        <translation>Estratto</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>Seleziona cartella</translation>
    </message>
    <message>
        <source>Selected destination path is read-only (restricted by the operating system).</source>
        <translation>Il percorso di destinazione scelto è di sola lettura (limitato dal sistema operativo).</translation>
    </message>
    <message>
        <source>Select a different location to proceed.</source>
        <translation>Scegliete un altro percorso per continuare.</translation>
    </message>
    <message>
        <source>%1 of %2 image(s) saved.</source>
        <translation>%1 di %2 immagini salvate.</translation>
    </message>
    <message>
        <source>These folders could not be made:</source>
        <translation>Non è stato possibile creare queste cartelle:</translation>
    </message>
    <message>
        <source>These files could not be saved:</source>
        <translation>Non è stato possibile salvare questi file:</translation>
    </message>
    <message>
        <source>About Zuderaz Repair for Photo</source>
        <translation>Informazioni su Zuderaz Riparazione foto</translation>
    </message>
    <message>
        <source>Header repaired, picture data still damaged: %1</source>
        <translation>Intestazione riparata, dati dell'immagine ancora danneggiati: %1</translation>
    </message>
    <message>
        <source>Saved, picture data still damaged: %1</source>
        <translation>Salvate, dati dell'immagine ancora danneggiati: %1</translation>
    </message>
    <message>
        <source>No damage found</source>
        <translation>Nessun danno trovato</translation>
    </message>
    <message>
        <source>No damage found, nothing rebuilt: %1</source>
        <translation>Nessun danno trovato, nulla ricostruito: %1</translation>
    </message>
    <message>
        <source>Not repaired: %1</source>
        <translation>Non riparato: %1</translation>
    </message>
    <message>
        <source>Not repaired: picture data damaged</source>
        <translation>Non riparato: dati dell'immagine danneggiati</translation>
    </message>
    <message>
        <source>Not repaired: quantisation and Huffman tables damaged</source>
        <translation>Non riparato: tabelle di quantizzazione e di Huffman danneggiate</translation>
    </message>
    <message>
        <source>Not repaired: quantisation table damaged</source>
        <translation>Non riparato: tabella di quantizzazione danneggiata</translation>
    </message>
    <message>
        <source>Not repaired: Huffman table damaged</source>
        <translation>Non riparato: tabella di Huffman danneggiata</translation>
    </message>
    <message>
        <source>Header partly repaired, quantisation and Huffman tables still damaged</source>
        <translation>Intestazione riparata in parte, tabelle di quantizzazione e di Huffman ancora danneggiate</translation>
    </message>
    <message>
        <source>Header partly repaired, quantisation table still damaged</source>
        <translation>Intestazione riparata in parte, tabella di quantizzazione ancora danneggiata</translation>
    </message>
    <message>
        <source>Header partly repaired, Huffman table still damaged</source>
        <translation>Intestazione riparata in parte, tabella di Huffman ancora danneggiata</translation>
    </message>
    <message>
        <source>Header partly repaired, tables still damaged: %1</source>
        <translation>Intestazione riparata in parte, tabelle ancora danneggiate: %1</translation>
    </message>
    <message>
        <source>Saved, tables still damaged: %1</source>
        <translation>Salvate, tabelle ancora danneggiate: %1</translation>
    </message>
    <message>
        <source>Not saved, not repaired: %1</source>
        <translation>Non salvato, non riparato: %1</translation>
    </message>
    <message>
        <source>Not repaired: only tiled HEIC photos can be rebuilt</source>
        <translation>Non riparato: si possono ricostruire solo foto HEIC a riquadri</translation>
    </message>
    <message>
        <source>A repaired file could not be written: the disk is full or cannot be written.</source>
        <translation>Impossibile scrivere un file riparato: il disco è pieno o non scrivibile.</translation>
    </message>
    <message>
        <source>Repaired: %1 of %2 photos.</source>
        <translation>Riparate: %1 foto su %2.</translation>
    </message>
    <message>
        <source>Stopped before repair: %1</source>
        <translation>Interrotte prima della riparazione: %1</translation>
    </message>
    <message>
        <source>The help page could not be opened: no program to show it was found.</source>
        <translation>Impossibile aprire la pagina della guida: non è stato trovato alcun programma per visualizzarla.</translation>
    </message>
    <message>
        <source>The help pages are not installed.</source>
        <translation>Le pagine della guida non sono installate.</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>e altre %1</translation>
    </message>
</context>
<context>
    <name>AdvancedRepairDlg</name>
    <message>
        <source>Advanced Repair</source>
        <translation>Riparazione avanzata</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged JPEG. </source>
        <translation>Usate questa opzione per riparare JPEG gravemente danneggiati. </translation>
    </message>
    <message>
        <source>Click &amp;quot;Next&amp;quot; to add a 'sample JPEG' of the same format, shot using the same device.</source>
        <translation>Fate clic su &amp;quot;Avanti&amp;quot; per aggiungere un JPEG di esempio dello stesso formato, scattato con lo stesso dispositivo.</translation>
    </message>
    <message>
        <source>The sample and the damaged JPEG remain unchanged during repair process.</source>
        <translation>L'esempio e il JPEG danneggiato restano invariati durante la riparazione.</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Riparazione foto</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Avanti</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged JPEG. Click Next to add a 'sample JPEG' of the same format, shot using the same device. The sample and the damaged JPEGs remain unchanged during repair process.</source>
        <translation>Usate questa opzione per riparare JPEG gravemente danneggiati. Fate clic su Avanti per aggiungere un JPEG di esempio dello stesso formato, scattato con lo stesso dispositivo. L'esempio e i JPEG danneggiati restano invariati durante la riparazione.</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged HEIC. Click Next to add a 'sample HEIC %1' of the same format. The sample and the damaged HEIC remain unchanged during repair process.</source>
        <translation>Usate questa opzione per riparare HEIC gravemente danneggiati. Fate clic su Avanti per aggiungere un HEIC di esempio '%1' dello stesso formato. L'esempio e l'HEIC danneggiato restano invariati durante la riparazione.</translation>
    </message>
</context>
<context>
    <name>AlreadyExistFileDlg</name>
    <message>
        <source>File Exists</source>
        <translation>Il file esiste</translation>
    </message>
    <message>
        <source>File Name :</source>
        <translation>Nome file:</translation>
    </message>
    <message>
        <source>Rename to :</source>
        <translation>Rinomina in:</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rinomina</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Sovrascrivi</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Salta</translation>
    </message>
    <message>
        <source>Rename All</source>
        <translation>Rinomina tutti</translation>
    </message>
    <message>
        <source>Overwrite All</source>
        <translation>Sovrascrivi tutti</translation>
    </message>
    <message>
        <source>Skip All</source>
        <translation>Salta tutti</translation>
    </message>
</context>
<context>
    <name>BackApplicationDlg</name>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Riparazione foto</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>This action will clear repair results.
Do you want to go back to previous screen?</source>
        <translation>Questa azione cancellerà i risultati della riparazione.
Volete tornare alla schermata precedente?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sì</translation>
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
        <translation>Esci</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Volete davvero uscire?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sì</translation>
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
        <translation>Riparazione completata</translation>
    </message>
    <message>
        <source>Repair process completed.

Thumbnails are listed as 'filename_Tx' if available.
Thumbnails are small sized images of large JPEGs.</source>
        <translation>Riparazione completata.

Le miniature disponibili sono elencate come 'nomefile_Tx'.
Le miniature sono piccole immagini di JPEG grandi.</translation>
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
        <translation>La cartella esiste</translation>
    </message>
    <message>
        <source>Folder Exist</source>
        <translation>La cartella esiste</translation>
    </message>
    <message>
        <source>Folder Name : </source>
        <translation>Nome cartella: </translation>
    </message>
    <message>
        <source>Rename to : </source>
        <translation>Rinomina in: </translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rinomina</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Sovrascrivi</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Exit</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Riparazione foto</translation>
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
        <translation>Volete davvero uscire?</translation>
    </message>
</context>
<context>
    <name>QLicenseAgreement</name>
    <message>
        <source>License Agreement</source>
        <translation>Contratto di licenza</translation>
    </message>
    <message>
        <source>Disagree</source>
        <translation>Rifiuto</translation>
    </message>
    <message>
        <source>I Agree</source>
        <translation>Accetto</translation>
    </message>
</context>
<context>
    <name>ReferenceFileDlg</name>
    <message>
        <source>Add a sample JPEG :</source>
        <translation>Aggiungi un JPEG di esempio:</translation>
    </message>
    <message>
        <source>Add a sample HEIC :</source>
        <translation>Aggiungi un HEIC di esempio:</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Riparazione foto</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Sfoglia</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Ripara</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source> Apply to all files of same format.</source>
        <translation> Applica a tutti i file dello stesso formato.</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>Important marker missing. File can't repaire.</source>
        <translation>Manca un marcatore importante. Il file non può essere riparato.</translation>
    </message>
    <message>
        <source>(Invalid File)</source>
        <translation>(File non valido)</translation>
    </message>
</context>
<context>
    <name>SavingFinishDlg</name>
    <message>
        <source>Saving Complete</source>
        <translation>Salvataggio completato</translation>
    </message>
    <message>
        <source>Image(s) saved successfully.</source>
        <translation>Immagini salvate correttamente.</translation>
    </message>
    <message>
        <source>Click here</source>
        <translation>Fate clic qui</translation>
    </message>
    <message>
        <source>to open containing folder.</source>
        <translation>per aprire la cartella.</translation>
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
        <translation>Interrompi riparazione</translation>
    </message>
</context>
<context>
    <name>StopDlg</name>
    <message>
        <source>Stop Repair</source>
        <translation>Interrompi riparazione</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Video</source>
        <translation>Zuderaz Riparazione video</translation>
    </message>
    <message>
        <source>Do you want to stop the current process?</source>
        <translation>Volete interrompere l'operazione in corso?</translation>
    </message>
    <message>
        <source>You can't resume the process from this point. All the changes will be discarded. </source>
        <translation>Non sarà possibile riprendere l'operazione da questo punto. Tutte le modifiche andranno perse. </translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sì</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
</context>
</TS>
