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
<context>
    <name>ScanResults</name>
    <message>
        <source>Scanning</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>Scan Progress</source>
        <translation>Progression de l'analyse</translation>
    </message>
    <message>
        <source>Phase 1 of 1</source>
        <translation>Phase 1 sur 1</translation>
    </message>
    <message>
        <source>Looking In:</source>
        <translation>Recherche dans :</translation>
    </message>
    <message>
        <source>Scanning Status:</source>
        <translation>État de l'analyse :</translation>
    </message>
    <message>
        <source>Files Found:</source>
        <translation>Fichiers trouvés :</translation>
    </message>
    <message>
        <source>Time Elapsed:</source>
        <translation>Temps écoulé :</translation>
    </message>
    <message>
        <source>Time Left:</source>
        <translation>Temps restant :</translation>
    </message>
    <message>
        <source>Scanning under progress, please wait...</source>
        <translation>Analyse en cours, veuillez patienter...</translation>
    </message>
    <message>
        <source>Scanning for files &amp; folders...</source>
        <translation>Recherche de fichiers et dossiers...</translation>
    </message>
    <message>
        <source>Calculating...</source>
        <translation>Calcul en cours...</translation>
    </message>
    <message>
        <source>Turn On Preview</source>
        <translation>Activer l'aperçu</translation>
    </message>
    <message>
        <source>Turn Off Preview</source>
        <translation>Désactiver l'aperçu</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>Récupérer</translation>
    </message>
    <message>
        <source>Deep Scan</source>
        <translation>Analyse approfondie</translation>
    </message>
    <message>
        <source>Classic List</source>
        <translation>Liste classique</translation>
    </message>
    <message>
        <source>File List</source>
        <translation>Liste des fichiers</translation>
    </message>
    <message>
        <source>Deleted List</source>
        <translation>Liste supprimée</translation>
    </message>
    <message>
        <source>Software is looking for your recoverable files.</source>
        <translation>Le logiciel recherche vos fichiers récupérables.</translation>
    </message>
    <message>
        <source>This may take some time depending on the size and condition of your storage media.</source>
        <translation>Cela peut prendre du temps selon la taille et l'état de votre support de stockage.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Perform tasks with the selected item</source>
        <translation>Effectuer des tâches avec l'élément sélectionné</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Paramètres...</translation>
    </message>
    <message>
        <source>Update...</source>
        <translation>Mise à jour...</translation>
    </message>
    <message>
        <source>Save Scan</source>
        <translation>Enregistrer l'analyse</translation>
    </message>
    <message>
        <source>Load Scan</source>
        <translation>Charger l'analyse</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>Créer une image</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>Charger une image</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Anglais</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Allemand</translation>
    </message>
    <message>
        <source>French</source>
        <translation>Français</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italien</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>Espagnol</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japonais</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Chinois</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Nom du fichier</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Creation Date</source>
        <translation>Date de création</translation>
    </message>
    <message>
        <source>Modification Date</source>
        <translation>Date de modification</translation>
    </message>
    <message>
        <source>Show items in icon view</source>
        <translation>Afficher les éléments en icônes</translation>
    </message>
    <message>
        <source>Show items in details view</source>
        <translation>Afficher les éléments en détails</translation>
    </message>
    <message>
        <source>Show items in list view</source>
        <translation>Afficher les éléments en liste</translation>
    </message>
    <message>
        <source>Show items in cover flow view</source>
        <translation>Afficher les éléments en Cover Flow</translation>
    </message>
    <message>
        <source>Stop showing items</source>
        <translation>Arrêter l'affichage des éléments</translation>
    </message>
    <message>
        <source>No deleted data found...</source>
        <translation>Aucune donnée supprimée trouvée...</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Lancer</translation>
    </message>
    <message>
        <source>Scan cannot be resumed from the current stage.</source>
        <translation>L'analyse ne pourra pas reprendre à cette étape.</translation>
    </message>
    <message>
        <source>Do you wish to abort the scan?</source>
        <translation>Voulez-vous interrompre l'analyse ?</translation>
    </message>
    <message>
        <source>Application Running.</source>
        <translation>Application en cours d'exécution.</translation>
    </message>
    <message>
        <source>Please halt the current process to Exit.</source>
        <translation>Veuillez arrêter le processus en cours pour quitter.</translation>
    </message>
    <message>
        <source>Scan aborted.</source>
        <translation>Analyse interrompue.</translation>
    </message>
    <message>
        <source>files found in</source>
        <translation>fichiers trouvés dans</translation>
    </message>
    <message>
        <source>folders</source>
        <translation>dossiers</translation>
    </message>
    <message>
        <source>of Data Recoverable.</source>
        <translation>de données récupérables.</translation>
    </message>
    <message>
        <source>Deep Scan results will report all data found.</source>
        <translation>Les résultats de l&apos;analyse approfondie présentent toutes les données trouvées.</translation>
    </message>
    <message>
        <source>In case you do not find what you are looking for, please click on &apos;Deep Scan&apos; at the bottom of the results window for better results.</source>
        <translation>Si vous ne trouvez pas ce que vous cherchez, cliquez sur « Analyse approfondie » en bas de la fenêtre des résultats pour de meilleurs résultats.</translation>
    </message>
</context>
<context>
    <name>ScanResultsWin</name>
    <message>
        <source>Click here</source>
        <translation>Cliquez ici</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>Récupérer</translation>
    </message>
</context>
<context>
    <name>MsgDlg</name>
    <message>
        <source>Scanning Completed Successfully!</source>
        <translation>Analyse terminée avec succès !</translation>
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
        <translation>Ko</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>Mo</translation>
    </message>
</context>
<context>
    <name>AdvancePreference</name>
    <message>
        <source>KB</source>
        <translation>Ko</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>Mo</translation>
    </message>
</context>
<context>
    <name>AdvancePreferenceWdgt</name>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Add File Type</source>
        <translation>Ajouter un type de fichier</translation>
    </message>
    <message>
        <source>Edit File Type</source>
        <translation>Modifier le type de fichier</translation>
    </message>
    <message>
        <source>Edit Size</source>
        <translation>Modifier la taille</translation>
    </message>
    <message>
        <source>Exclude these files only</source>
        <translation>Exclure uniquement ces fichiers</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filtre</translation>
    </message>
    <message>
        <source>I don&apos;t know how to add file type</source>
        <translation>Je ne sais pas comment ajouter un type de fichier</translation>
    </message>
    <message>
        <source>I know how to add file type</source>
        <translation>Je sais comment ajouter un type de fichier</translation>
    </message>
    <message>
        <source>Include these files only</source>
        <translation>Inclure uniquement ces fichiers</translation>
    </message>
    <message>
        <source>Put New Average Size</source>
        <translation>Saisir la nouvelle taille moyenne</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Remove Filter</source>
        <translation>Supprimer le filtre</translation>
    </message>
    <message>
        <source>Specify file filter while saving selected data. If not present in the list, put your file extensions delimited by comma in below editbox (e.g.  *.jpg,*.bmp,*.tiff)</source>
        <translation>Indiquez un filtre de fichiers pour l&apos;enregistrement des données sélectionnées. S&apos;il ne figure pas dans la liste, saisissez vos extensions séparées par des virgules dans le champ ci-dessous (p. ex. *.jpg,*.bmp,*.tiff)</translation>
    </message>
    <message>
        <source>Using &apos;Edit Size&apos; button, edit the average size of a file type if listed here. Not applicable to file types that support exact file size recovery.</source>
        <translation>Le bouton « Modifier la taille » change la taille moyenne d&apos;un type de fichier de la liste. Sans effet sur les types dont la taille exacte est récupérée.</translation>
    </message>
    <message>
        <source>You can delete user defined file types using &apos;Remove&apos; button.</source>
        <translation>Le bouton « Supprimer » efface les types de fichier que vous avez définis.</translation>
    </message>
</context>
<context>
    <name>AdvancedAddHeader</name>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Put  Average File Size:</source>
        <translation>Taille moyenne du fichier :</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Select Group:</source>
        <translation>Choisir le groupe :</translation>
    </message>
    <message>
        <source>To add a new file type add 10 or more sample files using &apos;Add&apos; button. The software will identify the file signature for you.</source>
        <translation>Pour ajouter un type de fichier, ajoutez au moins 10 fichiers d&apos;exemple avec le bouton « Ajouter ». Le logiciel en déduit la signature.</translation>
    </message>
</context>
<context>
    <name>CreateImage</name>
    <message>
        <source>Advanced Settings</source>
        <translation>Paramètres avancés</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>Créer une image</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>Système de fichiers</translation>
    </message>
    <message>
        <source>Media Name</source>
        <translation>Nom du support</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Refreshing list...</source>
        <translation>Actualisation de la liste...</translation>
    </message>
    <message>
        <source>Select the drive or volume to create a sector by sector image. This is useful in case your drive or volume has bad sectors. Once the image has been created successfully, it will be listed automatically in the list and can be used for data recovery.</source>
        <translation>Choisissez le disque ou le volume dont créer une image secteur par secteur. C&apos;est utile si le disque ou le volume a des secteurs défectueux. Une fois créée, l&apos;image apparaît automatiquement dans la liste et peut servir à la récupération des données.</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
</context>
<context>
    <name>FileListSettings</name>
    <message>
        <source>Audio formats</source>
        <translation>Formats audio</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Extension</translation>
    </message>
    <message>
        <source>File Type</source>
        <translation>Type de fichier</translation>
    </message>
    <message>
        <source>For faster scanning and better recovery results, select only those file types that are to be recovered (applicable in &apos;Deep Scan&apos; only).</source>
        <translation>Pour une analyse plus rapide et de meilleurs résultats, ne sélectionnez que les types de fichier à récupérer (uniquement pour l&apos;analyse approfondie).</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Photo formats</source>
        <translation>Formats photo</translation>
    </message>
    <message>
        <source>Size(KB)</source>
        <translation>Taille (Ko)</translation>
    </message>
    <message>
        <source>Video formats</source>
        <translation>Formats vidéo</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsWdgt</name>
    <message>
        <source>Hide partitions with size less than or equal to</source>
        <translation>Masquer les partitions d&apos;une taille inférieure ou égale à</translation>
    </message>
    <message>
        <source>Preview raw formats/corrupt files in safe mode</source>
        <translation>Aperçu sûr des RAW/fichiers corrompus</translation>
    </message>
    <message>
        <source>Show file preview instead of file icon</source>
        <translation>Afficher un aperçu au lieu de l&apos;icône</translation>
    </message>
    <message>
        <source>Show message before displaying preview of large files</source>
        <translation>Prévenir avant l&apos;aperçu des gros fichiers</translation>
    </message>
    <message>
        <source>Show preview of photos files found during scanning</source>
        <translation>Aperçu des photos trouvées pendant l&apos;analyse</translation>
    </message>
    <message>
        <source>This option shows preview of raw formats/corrupt files in safe mode. It takes some additional time in processing.</source>
        <translation>Affiche les formats RAW et fichiers corrompus en mode sûr. Cela prend un peu plus de temps.</translation>
    </message>
    <message>
        <source>This will show preview of files in thumbnail view instead of associated file icon. This may result in slower performance.</source>
        <translation>Les vignettes montrent un aperçu des fichiers au lieu de leur icône. Cela peut ralentir l&apos;affichage.</translation>
    </message>
    <message>
        <source>This will show preview of photos found during scanning. This may result in slower scanning process. Corrupted files may impact recovery results also.</source>
        <translation>Les photos trouvées pendant l&apos;analyse sont affichées en aperçu. L&apos;analyse peut en être ralentie. Des fichiers corrompus peuvent aussi affecter les résultats.</translation>
    </message>
    <message>
        <source>While searching for lost/deleted partitions, a number of small size lost/deleted partitions are listed.</source>
        <translation>La recherche de partitions perdues/supprimées liste aussi de nombreuses petites partitions.</translation>
    </message>
</context>
<context>
    <name>ImageScanPage</name>
    <message>
        <source>Date &amp; Time</source>
        <translation>Date et heure</translation>
    </message>
    <message>
        <source>Deep Scan</source>
        <translation>Analyse approfondie</translation>
    </message>
    <message>
        <source>Enable in case of a severe corruption for a thorough scan</source>
        <translation>À activer en cas de corruption grave pour une analyse complète</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>Système de fichiers</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Analyser</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
</context>
<context>
    <name>LoadImageWindow</name>
    <message>
        <source>It is not a valid image file.</source>
        <translation>Ce n'est pas un fichier image valide.</translation>
    </message>
    <message>
        <source>To recover data from an image made by another program, such as an .iso file, attach it read-only as a loop device: %1. Its volumes then appear on the drive page.</source>
        <translation>Pour récupérer les données d'une image créée par un autre programme, comme un fichier .iso, attachez-la en lecture seule comme périphérique loop : %1. Ses volumes apparaissent alors sur la page des lecteurs.</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>Charger une image</translation>
    </message>
    <message>
        <source>Refreshing list...</source>
        <translation>Actualisation de la liste...</translation>
    </message>
    <message>
        <source>Select a previously saved image file to recover data from it.</source>
        <translation>Choisissez un fichier image enregistré auparavant pour en récupérer les données.</translation>
    </message>
</context>
<context>
    <name>MainWindowFrame</name>
    <message>
        <source>Back</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>Créer une image</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>Charger une image</translation>
    </message>
    <message>
        <source>Load Scan</source>
        <translation>Charger une analyse</translation>
    </message>
    <message>
        <source>Perform tasks with the selected item</source>
        <translation>Effectuer des tâches avec l&apos;élément sélectionné</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <source>Save Scan</source>
        <translation>Enregistrer l&apos;analyse</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Réglages...</translation>
    </message>
    <message>
        <source>Update...</source>
        <translation>Mise à jour...</translation>
    </message>
</context>
<context>
    <name>ManuallyAddHeader</name>
    <message>
        <source>Also specify its corresponding offset (between 0 and 511) in decimal format.</source>
        <translation>Indiquez aussi son décalage (entre 0 et 511) en décimal.</translation>
    </message>
    <message>
        <source>At offset (in decimal)</source>
        <translation>Au décalage (décimal)</translation>
    </message>
    <message>
        <source>File Extension</source>
        <translation>Extension du fichier</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Groupe</translation>
    </message>
    <message>
        <source>Header (in hexadecimal)</source>
        <translation>En-tête (hexadécimal)</translation>
    </message>
    <message>
        <source>Max File Size</source>
        <translation>Taille maximale</translation>
    </message>
    <message>
        <source>Software Name</source>
        <translation>Nom du logiciel</translation>
    </message>
    <message>
        <source>Specify signature by entering header (maximum of 8 bytes - Ex: 01 ff 0c d1 f4 00 03 05) in hexadecimal format.</source>
        <translation>Indiquez la signature en saisissant l&apos;en-tête en hexadécimal (8 octets au plus, p. ex. 01 ff 0c d1 f4 00 03 05).</translation>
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
        <translation>Ko</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
</context>
<context>
    <name>QPreferencesMainWindow</name>
    <message>
        <source>Add File Type</source>
        <translation>Ajouter un type de fichier</translation>
    </message>
    <message>
        <source>Advanced Options</source>
        <translation>Options avancées</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Set Filter</source>
        <translation>Définir le filtre</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Supported File Types</source>
        <translation>Types de fichier</translation>
    </message>
</context>
<context>
    <name>SelectRegionDlg</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Ending Sector</source>
        <translation>Secteur de fin</translation>
    </message>
    <message>
        <source>Range Selection Scale</source>
        <translation>Échelle de sélection</translation>
    </message>
    <message>
        <source>Select Range to Create Image.</source>
        <translation>Choisissez la plage de l&apos;image.</translation>
    </message>
    <message>
        <source>Select Region</source>
        <translation>Choisir la zone</translation>
    </message>
    <message>
        <source>Select Starting &amp;amp; Ending Sector OR Select Range on Scale below.</source>
        <translation>Choisissez les secteurs de début et de fin OU une plage sur l&apos;échelle ci-dessous.</translation>
    </message>
    <message>
        <source>Starting Sector</source>
        <translation>Secteur de début</translation>
    </message>
</context>
<context>
    <name>UpdatePreference</name>
    <message>
        <source>Check for Updates </source>
        <translation>Rechercher des mises à jour </translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Mises à jour automatiques</translation>
    </message>
    <message>
        <source>Click on &apos;Check for Updates&apos; below to check for new updates for Zuderaz Photo Recovery. An active internet connection is required.</source>
        <translation>Cliquez sur « Rechercher des mises à jour » ci-dessous pour chercher les nouvelles mises à jour de Zuderaz Photo Recovery. Une connexion Internet est nécessaire.</translation>
    </message>
    <message>
        <source>Click on &apos;Check for Updates&apos; below to check for new updates for Zuderaz Data Recovery. An active internet connection is required.</source>
        <translation>Cliquez sur « Rechercher des mises à jour » ci-dessous pour chercher les nouvelles mises à jour de Zuderaz Data Recovery. Une connexion Internet est nécessaire.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Tous les jours</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Tous les mois</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mise à jour</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Toutes les semaines</translation>
    </message>
</context>
</TS>
