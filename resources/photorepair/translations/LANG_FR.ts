<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>BrowseRepair</name>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Réparation de photos</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>Show Thumbnail</source>
        <translation>Afficher la miniature</translation>
    </message>
    <message>
        <source>Repairing Selected photos</source>
        <translation>Réparation des photos sélectionnées</translation>
    </message>
    <message>
        <source>Repair process completed.</source>
        <translation>Réparation terminée.</translation>
    </message>
    <message>
        <source>&amp;About Zuderaz Repair for Photo</source>
        <translation>À &amp;propos de Zuderaz Réparation de photos</translation>
    </message>
    <message>
        <source>&amp;Help Topics</source>
        <translation>&amp;Rubriques d'aide</translation>
    </message>
    <message>
        <source>&amp;Email to Zuderaz Support</source>
        <translation>&amp;Écrire au support Zuderaz</translation>
    </message>
    <message>
        <source>&amp;View Knowledgebase Articles</source>
        <translation>&amp;Consulter la base de connaissances</translation>
    </message>
    <message>
        <source>&amp;KTJPG</source>
        <translation>&amp;KTJPG</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Update Wizard...</source>
        <translation>Assistant de &amp;mise à jour...</translation>
    </message>
    <message>
        <source>Ctrl+U</source>
        <translation>Ctrl+U</translation>
    </message>
    <message>
        <source>&amp;View Support Section</source>
        <translation>&amp;Consulter la section support</translation>
    </message>
    <message>
        <source>Submit Enquiry</source>
        <translation>Envoyer une demande</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mise à jour</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Ajouter des fichiers</translation>
    </message>
    <message>
        <source>Remove Files</source>
        <translation>Retirer des fichiers</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>More Tools</source>
        <translation>Plus d'outils</translation>
    </message>
    <message>
        <source>Recover Photo</source>
        <translation>Récupérer des photos</translation>
    </message>
    <message>
        <source>Repair Video</source>
        <translation>Réparer une vidéo</translation>
    </message>
    <message>
        <source> File Name</source>
        <translation> Nom du fichier</translation>
    </message>
    <message>
        <source> Path</source>
        <translation> Chemin</translation>
    </message>
    <message>
        <source> Size (KB)</source>
        <translation> Taille (Ko)</translation>
    </message>
    <message>
        <source> Modified Date</source>
        <translation> Date de modification</translation>
    </message>
    <message>
        <source> Created Date</source>
        <translation> Date de création</translation>
    </message>
    <message>
        <source>  File Name</source>
        <translation>  Nom du fichier</translation>
    </message>
    <message>
        <source>  Status</source>
        <translation>  État</translation>
    </message>
    <message>
        <source>  Path</source>
        <translation>  Chemin</translation>
    </message>
    <message>
        <source>  Size</source>
        <translation>  Taille</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Save Repaired Files</source>
        <translation>Enregistrer les fichiers réparés</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Réparer</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>Langues</translation>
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
        <source>This may take a while, depending on the number of photos and their file size. Please wait while the process is completed.</source>
        <translation>Cela peut prendre un moment selon le nombre et la taille des photos. Veuillez patienter jusqu'à la fin de l'opération.</translation>
    </message>
    <message>
        <source>File name already added to list.</source>
        <translation>Ce nom de fichier est déjà dans la liste.</translation>
    </message>
    <message>
        <source>Select one or more files to open</source>
        <translation>Sélectionnez un ou plusieurs fichiers à ouvrir</translation>
    </message>
    <message>
        <source>Add File</source>
        <translation>Ajouter un fichier</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Checking for updates is not available in this build.</source>
        <translation>La recherche de mises à jour n'est pas disponible dans cette version.</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>Miniature</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Arrêt en cours...</translation>
    </message>
    <message>
        <source>Not repaired</source>
        <translation>Non réparé</translation>
    </message>
    <message>
        <source>Advanced Repair</source>
        <translation>Réparation avancée</translation>
    </message>
    <message>
        <source>Advanced repair</source>
        <translation>Réparation avancée</translation>
    </message>
    <message>
        <source>Aborted</source>
        <translation>Interrompu</translation>
    </message>
    <message>
        <source>Click on the 'Save Repaired Files' to save all your repaired photos. Click the file to preview it. </source>
        <translation>Cliquez sur « Enregistrer les fichiers réparés » pour enregistrer toutes vos photos réparées. Cliquez sur un fichier pour l'afficher. </translation>
    </message>
    <message>
        <source>Click on "Add File" to add corrupt JPEG files for repair.You can also simply "Drag &amp; Drop" them in space above.</source>
        <translation>Cliquez sur « Ajouter un fichier » pour ajouter des fichiers JPEG endommagés à réparer. Vous pouvez aussi simplement les glisser-déposer dans la zone ci-dessus.</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Voulez-vous vraiment quitter ?</translation>
    </message>
    <message>
        <source>Repairing file </source>
        <translation>Réparation du fichier </translation>
    </message>
    <message>
        <source>of</source>
        <translation>sur</translation>
    </message>
    <message>
        <source>Repaired</source>
        <translation>Réparé</translation>
    </message>
    <message>
        <source>Header repaired, picture data still damaged</source>
        <translation>En-tête réparé, données d'image encore endommagées</translation>
    </message>
    <message>
        <source>Extracted</source>
        <translation>Extrait</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>Sélectionner un dossier</translation>
    </message>
    <message>
        <source>Selected destination path is read-only (restricted by the operating system).</source>
        <translation>Le chemin de destination choisi est en lecture seule (restreint par le système d'exploitation).</translation>
    </message>
    <message>
        <source>Select a different location to proceed.</source>
        <translation>Choisissez un autre emplacement pour continuer.</translation>
    </message>
    <message>
        <source>%1 of %2 image(s) saved.</source>
        <translation>%1 image(s) sur %2 enregistrée(s).</translation>
    </message>
    <message>
        <source>These folders could not be made:</source>
        <translation>Ces dossiers n'ont pas pu être créés :</translation>
    </message>
    <message>
        <source>These files could not be saved:</source>
        <translation>Ces fichiers n'ont pas pu être enregistrés :</translation>
    </message>
    <message>
        <source>About Zuderaz Repair for Photo</source>
        <translation>À propos de Zuderaz Réparation de photos</translation>
    </message>
    <message>
        <source>Header repaired, picture data still damaged: %1</source>
        <translation>En-tête réparé, données d'image encore endommagées : %1</translation>
    </message>
    <message>
        <source>Saved, picture data still damaged: %1</source>
        <translation>Enregistrée(s), données d'image encore endommagées : %1</translation>
    </message>
    <message>
        <source>No damage found</source>
        <translation>Aucun dommage trouvé</translation>
    </message>
    <message>
        <source>No damage found, nothing rebuilt: %1</source>
        <translation>Aucun dommage trouvé, rien n'a été reconstruit : %1</translation>
    </message>
    <message>
        <source>Not repaired: %1</source>
        <translation>Non réparé : %1</translation>
    </message>
    <message>
        <source>Not repaired: picture data damaged</source>
        <translation>Non réparé : données d'image endommagées</translation>
    </message>
    <message>
        <source>Not repaired: quantisation and Huffman tables damaged</source>
        <translation>Non réparé : tables de quantification et de Huffman endommagées</translation>
    </message>
    <message>
        <source>Not repaired: quantisation table damaged</source>
        <translation>Non réparé : table de quantification endommagée</translation>
    </message>
    <message>
        <source>Not repaired: Huffman table damaged</source>
        <translation>Non réparé : table de Huffman endommagée</translation>
    </message>
    <message>
        <source>Header partly repaired, quantisation and Huffman tables still damaged</source>
        <translation>En-tête réparé en partie, tables de quantification et de Huffman encore endommagées</translation>
    </message>
    <message>
        <source>Header partly repaired, quantisation table still damaged</source>
        <translation>En-tête réparé en partie, table de quantification encore endommagée</translation>
    </message>
    <message>
        <source>Header partly repaired, Huffman table still damaged</source>
        <translation>En-tête réparé en partie, table de Huffman encore endommagée</translation>
    </message>
    <message>
        <source>Header partly repaired, tables still damaged: %1</source>
        <translation>En-tête réparé en partie, tables encore endommagées : %1</translation>
    </message>
    <message>
        <source>Saved, tables still damaged: %1</source>
        <translation>Enregistrée(s), tables encore endommagées : %1</translation>
    </message>
    <message>
        <source>Not saved, not repaired: %1</source>
        <translation>Non enregistré, non réparé : %1</translation>
    </message>
    <message>
        <source>Not repaired: only tiled HEIC photos can be rebuilt</source>
        <translation>Non réparé : seules les photos HEIC en tuiles peuvent être reconstruites</translation>
    </message>
    <message>
        <source>A repaired file could not be written: the disk is full or cannot be written.</source>
        <translation>Un fichier réparé n&apos;a pas pu être écrit : le disque est plein ou protégé en écriture.</translation>
    </message>
    <message>
        <source>Repaired: %1 of %2 photos.</source>
        <translation>Réparées : %1 photos sur %2.</translation>
    </message>
    <message>
        <source>Stopped before repair: %1</source>
        <translation>Arrêtées avant réparation : %1</translation>
    </message>
    <message>
        <source>The help page could not be opened: no program to show it was found.</source>
        <translation>La page d'aide n'a pas pu être ouverte : aucun programme pour l'afficher n'a été trouvé.</translation>
    </message>
    <message>
        <source>The help pages are not installed.</source>
        <translation>Les pages d'aide ne sont pas installées.</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>et %1 de plus</translation>
    </message>
</context>
<context>
    <name>AdvancedRepairDlg</name>
    <message>
        <source>Advanced Repair</source>
        <translation>Réparation avancée</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged JPEG. </source>
        <translation>Utilisez cette option pour réparer des JPEG gravement endommagés. </translation>
    </message>
    <message>
        <source>Click &amp;quot;Next&amp;quot; to add a 'sample JPEG' of the same format, shot using the same device.</source>
        <translation>Cliquez sur &amp;quot;Suivant&amp;quot; pour ajouter un JPEG exemple du même format, pris avec le même appareil.</translation>
    </message>
    <message>
        <source>The sample and the damaged JPEG remain unchanged during repair process.</source>
        <translation>L'exemple et le JPEG endommagé restent inchangés pendant la réparation.</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Réparation de photos</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged JPEG. Click Next to add a 'sample JPEG' of the same format, shot using the same device. The sample and the damaged JPEGs remain unchanged during repair process.</source>
        <translation>Utilisez cette option pour réparer des JPEG gravement endommagés. Cliquez sur Suivant pour ajouter un JPEG exemple du même format, pris avec le même appareil. L'exemple et les JPEG endommagés restent inchangés pendant la réparation.</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged HEIC. Click Next to add a 'sample HEIC %1' of the same format. The sample and the damaged HEIC remain unchanged during repair process.</source>
        <translation>Utilisez cette option pour réparer des HEIC gravement endommagés. Cliquez sur Suivant pour ajouter un HEIC exemple '%1' du même format. L'exemple et le HEIC endommagé restent inchangés pendant la réparation.</translation>
    </message>
</context>
<context>
    <name>AlreadyExistFileDlg</name>
    <message>
        <source>File Exists</source>
        <translation>Le fichier existe</translation>
    </message>
    <message>
        <source>File Name :</source>
        <translation>Nom du fichier :</translation>
    </message>
    <message>
        <source>Rename to :</source>
        <translation>Renommer en :</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Ignorer</translation>
    </message>
    <message>
        <source>Rename All</source>
        <translation>Tout renommer</translation>
    </message>
    <message>
        <source>Overwrite All</source>
        <translation>Tout remplacer</translation>
    </message>
    <message>
        <source>Skip All</source>
        <translation>Tout ignorer</translation>
    </message>
</context>
<context>
    <name>BackApplicationDlg</name>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Réparation de photos</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>This action will clear repair results.
Do you want to go back to previous screen?</source>
        <translation>Cette action effacera les résultats de la réparation.
Voulez-vous revenir à l'écran précédent ?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
</context>
<context>
    <name>CloseDlg</name>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Voulez-vous vraiment quitter ?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
</context>
<context>
    <name>CompletionMsg</name>
    <message>
        <source>Repair Complete</source>
        <translation>Réparation terminée</translation>
    </message>
    <message>
        <source>Repair process completed.

Thumbnails are listed as 'filename_Tx' if available.
Thumbnails are small sized images of large JPEGs.</source>
        <translation>Réparation terminée.

Les miniatures disponibles sont listées sous la forme 'nomfichier_Tx'.
Les miniatures sont de petites images de grands JPEG.</translation>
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
        <translation>Le dossier existe</translation>
    </message>
    <message>
        <source>Folder Exist</source>
        <translation>Le dossier existe</translation>
    </message>
    <message>
        <source>Folder Name : </source>
        <translation>Nom du dossier : </translation>
    </message>
    <message>
        <source>Rename to : </source>
        <translation>Renommer en : </translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Réparation de photos</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Voulez-vous vraiment quitter ?</translation>
    </message>
</context>
<context>
    <name>QLicenseAgreement</name>
    <message>
        <source>License Agreement</source>
        <translation>Contrat de licence</translation>
    </message>
    <message>
        <source>Disagree</source>
        <translation>Refuser</translation>
    </message>
    <message>
        <source>I Agree</source>
        <translation>J'accepte</translation>
    </message>
</context>
<context>
    <name>ReferenceFileDlg</name>
    <message>
        <source>Add a sample JPEG :</source>
        <translation>Ajouter un JPEG exemple :</translation>
    </message>
    <message>
        <source>Add a sample HEIC :</source>
        <translation>Ajouter un HEIC exemple :</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Réparation de photos</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Réparer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source> Apply to all files of same format.</source>
        <translation> Appliquer à tous les fichiers du même format.</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>Important marker missing. File can't repaire.</source>
        <translation>Un marqueur important manque. Le fichier ne peut pas être réparé.</translation>
    </message>
    <message>
        <source>(Invalid File)</source>
        <translation>(Fichier non valide)</translation>
    </message>
</context>
<context>
    <name>SavingFinishDlg</name>
    <message>
        <source>Saving Complete</source>
        <translation>Enregistrement terminé</translation>
    </message>
    <message>
        <source>Image(s) saved successfully.</source>
        <translation>Image(s) enregistrée(s) avec succès.</translation>
    </message>
    <message>
        <source>Click here</source>
        <translation>Cliquez ici</translation>
    </message>
    <message>
        <source>to open containing folder.</source>
        <translation>pour ouvrir le dossier.</translation>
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
        <translation>Arrêter la réparation</translation>
    </message>
</context>
<context>
    <name>StopDlg</name>
    <message>
        <source>Stop Repair</source>
        <translation>Arrêter la réparation</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Video</source>
        <translation>Zuderaz Réparation de vidéos</translation>
    </message>
    <message>
        <source>Do you want to stop the current process?</source>
        <translation>Voulez-vous arrêter l'opération en cours ?</translation>
    </message>
    <message>
        <source>You can't resume the process from this point. All the changes will be discarded. </source>
        <translation>L'opération ne pourra pas reprendre à partir de ce point. Toutes les modifications seront perdues. </translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
</context>
</TS>
