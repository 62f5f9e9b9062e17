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
</TS>
