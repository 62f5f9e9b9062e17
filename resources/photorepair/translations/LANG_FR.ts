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
</context>
</TS>
