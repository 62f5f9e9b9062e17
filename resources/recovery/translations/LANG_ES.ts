<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>QWaitClass</name>
    <message>
        <source>Photo Recovery</source>
        <translation>Recuperación de fotos</translation>
    </message>
    <message>
        <source>Data Recovery</source>
        <translation>Recuperación de datos</translation>
    </message>
</context>
<context>
    <name>ScanResults</name>
    <message>
        <source>Scanning</source>
        <translation>Escaneando</translation>
    </message>
    <message>
        <source>Scan Progress</source>
        <translation>Progreso del escaneo</translation>
    </message>
    <message>
        <source>Phase 1 of 1</source>
        <translation>Fase 1 de 1</translation>
    </message>
    <message>
        <source>Looking In:</source>
        <translation>Buscando en:</translation>
    </message>
    <message>
        <source>Scanning Status:</source>
        <translation>Estado del escaneo:</translation>
    </message>
    <message>
        <source>Files Found:</source>
        <translation>Archivos encontrados:</translation>
    </message>
    <message>
        <source>Time Elapsed:</source>
        <translation>Tiempo transcurrido:</translation>
    </message>
    <message>
        <source>Time Left:</source>
        <translation>Tiempo restante:</translation>
    </message>
    <message>
        <source>Scanning under progress, please wait...</source>
        <translation>Escaneo en curso, espere...</translation>
    </message>
    <message>
        <source>Scanning for files &amp; folders...</source>
        <translation>Buscando archivos y carpetas...</translation>
    </message>
    <message>
        <source>Calculating...</source>
        <translation>Calculando...</translation>
    </message>
    <message>
        <source>Turn On Preview</source>
        <translation>Activar vista previa</translation>
    </message>
    <message>
        <source>Turn Off Preview</source>
        <translation>Desactivar vista previa</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>Recuperar</translation>
    </message>
    <message>
        <source>Deep Scan</source>
        <translation>Escaneo profundo</translation>
    </message>
    <message>
        <source>Classic List</source>
        <translation>Lista clásica</translation>
    </message>
    <message>
        <source>File List</source>
        <translation>Lista de archivos</translation>
    </message>
    <message>
        <source>Deleted List</source>
        <translation>Lista eliminada</translation>
    </message>
    <message>
        <source>Software is looking for your recoverable files.</source>
        <translation>El software está buscando sus archivos recuperables.</translation>
    </message>
    <message>
        <source>This may take some time depending on the size and condition of your storage media.</source>
        <translation>Esto puede tardar según el tamaño y el estado de su medio de almacenamiento.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Adelante</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferencias</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Perform tasks with the selected item</source>
        <translation>Realizar tareas con el elemento seleccionado</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Configuración...</translation>
    </message>
    <message>
        <source>Update...</source>
        <translation>Actualizar...</translation>
    </message>
    <message>
        <source>Save Scan</source>
        <translation>Guardar escaneo</translation>
    </message>
    <message>
        <source>Load Scan</source>
        <translation>Cargar escaneo</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>Crear imagen</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>Cargar imagen</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Inglés</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Alemán</translation>
    </message>
    <message>
        <source>French</source>
        <translation>Francés</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japonés</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Chino</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Nombre de archivo</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamaño</translation>
    </message>
    <message>
        <source>Creation Date</source>
        <translation>Fecha de creación</translation>
    </message>
    <message>
        <source>Modification Date</source>
        <translation>Fecha de modificación</translation>
    </message>
    <message>
        <source>Show items in icon view</source>
        <translation>Mostrar elementos como iconos</translation>
    </message>
    <message>
        <source>Show items in details view</source>
        <translation>Mostrar elementos con detalles</translation>
    </message>
    <message>
        <source>Show items in list view</source>
        <translation>Mostrar elementos como lista</translation>
    </message>
    <message>
        <source>Show items in cover flow view</source>
        <translation>Mostrar elementos en Cover Flow</translation>
    </message>
    <message>
        <source>Stop showing items</source>
        <translation>Dejar de mostrar elementos</translation>
    </message>
    <message>
        <source>No deleted data found...</source>
        <translation>No se encontraron datos eliminados...</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Ejecutar</translation>
    </message>
    <message>
        <source>Scan cannot be resumed from the current stage.</source>
        <translation>El escaneo no podrá reanudarse desde esta etapa.</translation>
    </message>
    <message>
        <source>Do you wish to abort the scan?</source>
        <translation>¿Desea cancelar el escaneo?</translation>
    </message>
    <message>
        <source>Application Running.</source>
        <translation>Aplicación en ejecución.</translation>
    </message>
    <message>
        <source>Please halt the current process to Exit.</source>
        <translation>Detenga el proceso actual para salir.</translation>
    </message>
    <message>
        <source>Scan aborted.</source>
        <translation>Escaneo cancelado.</translation>
    </message>
    <message>
        <source>files found in</source>
        <translation>archivos encontrados en</translation>
    </message>
    <message>
        <source>folders</source>
        <translation>carpetas</translation>
    </message>
    <message>
        <source>of Data Recoverable.</source>
        <translation>de datos recuperables.</translation>
    </message>
    <message>
        <source>Deep Scan results will report all data found.</source>
        <translation>Los resultados del escaneo profundo muestran todos los datos encontrados.</translation>
    </message>
    <message>
        <source>In case you do not find what you are looking for, please click on &apos;Deep Scan&apos; at the bottom of the results window for better results.</source>
        <translation>Si no encuentra lo que busca, haga clic en &apos;Escaneo profundo&apos; en la parte inferior de la ventana de resultados para obtener mejores resultados.</translation>
    </message>
</context>
<context>
    <name>ScanResultsWin</name>
    <message>
        <source>Click here</source>
        <translation>Haga clic aquí</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>Recuperar</translation>
    </message>
</context>
<context>
    <name>MsgDlg</name>
    <message>
        <source>Scanning Completed Successfully!</source>
        <translation>¡Escaneo completado correctamente!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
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
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Add File Type</source>
        <translation>Añadir tipo de archivo</translation>
    </message>
    <message>
        <source>Edit File Type</source>
        <translation>Editar tipo de archivo</translation>
    </message>
    <message>
        <source>Edit Size</source>
        <translation>Editar tamaño</translation>
    </message>
    <message>
        <source>Exclude these files only</source>
        <translation>Excluir solo estos archivos</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filtro</translation>
    </message>
    <message>
        <source>I don&apos;t know how to add file type</source>
        <translation>No sé cómo añadir un tipo de archivo</translation>
    </message>
    <message>
        <source>I know how to add file type</source>
        <translation>Sé cómo añadir un tipo de archivo</translation>
    </message>
    <message>
        <source>Include these files only</source>
        <translation>Incluir solo estos archivos</translation>
    </message>
    <message>
        <source>Put New Average Size</source>
        <translation>Introducir el nuevo tamaño medio</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Remove Filter</source>
        <translation>Quitar filtro</translation>
    </message>
    <message>
        <source>Specify file filter while saving selected data. If not present in the list, put your file extensions delimited by comma in below editbox (e.g.  *.jpg,*.bmp,*.tiff)</source>
        <translation>Especifique un filtro de archivos para guardar los datos seleccionados. Si no aparece en la lista, escriba sus extensiones separadas por comas en el cuadro inferior (p. ej. *.jpg,*.bmp,*.tiff)</translation>
    </message>
    <message>
        <source>Using &apos;Edit Size&apos; button, edit the average size of a file type if listed here. Not applicable to file types that support exact file size recovery.</source>
        <translation>Con el botón &apos;Editar tamaño&apos; se cambia el tamaño medio de un tipo de archivo de la lista. No se aplica a los tipos cuyo tamaño exacto se recupera.</translation>
    </message>
    <message>
        <source>You can delete user defined file types using &apos;Remove&apos; button.</source>
        <translation>Con el botón &apos;Quitar&apos; se eliminan los tipos de archivo definidos por el usuario.</translation>
    </message>
</context>
<context>
    <name>AdvancedAddHeader</name>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Put  Average File Size:</source>
        <translation>Tamaño medio del archivo:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Restablecer</translation>
    </message>
    <message>
        <source>Select Group:</source>
        <translation>Seleccionar grupo:</translation>
    </message>
    <message>
        <source>To add a new file type add 10 or more sample files using &apos;Add&apos; button. The software will identify the file signature for you.</source>
        <translation>Para añadir un nuevo tipo de archivo, añada 10 o más archivos de muestra con el botón &apos;Añadir&apos;. El software identificará la firma del archivo.</translation>
    </message>
</context>
<context>
    <name>CreateImage</name>
    <message>
        <source>Advanced Settings</source>
        <translation>Configuración avanzada</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>Crear imagen</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>Sistema de archivos</translation>
    </message>
    <message>
        <source>Media Name</source>
        <translation>Nombre del medio</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Refreshing list...</source>
        <translation>Actualizando la lista...</translation>
    </message>
    <message>
        <source>Select the drive or volume to create a sector by sector image. This is useful in case your drive or volume has bad sectors. Once the image has been created successfully, it will be listed automatically in the list and can be used for data recovery.</source>
        <translation>Seleccione la unidad o el volumen del que crear una imagen sector a sector. Es útil si la unidad o el volumen tiene sectores dañados. Una vez creada, la imagen aparece automáticamente en la lista y puede usarse para recuperar datos.</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamaño</translation>
    </message>
</context>
<context>
    <name>FileListSettings</name>
    <message>
        <source>Audio formats</source>
        <translation>Formatos de audio</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Extensión</translation>
    </message>
    <message>
        <source>File Type</source>
        <translation>Tipo de archivo</translation>
    </message>
    <message>
        <source>For faster scanning and better recovery results, select only those file types that are to be recovered (applicable in &apos;Deep Scan&apos; only).</source>
        <translation>Para un escaneo más rápido y mejores resultados, seleccione solo los tipos de archivo que desea recuperar (solo en el escaneo profundo).</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Photo formats</source>
        <translation>Formatos de foto</translation>
    </message>
    <message>
        <source>Size(KB)</source>
        <translation>Tamaño (KB)</translation>
    </message>
    <message>
        <source>Video formats</source>
        <translation>Formatos de vídeo</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsWdgt</name>
    <message>
        <source>Hide partitions with size less than or equal to</source>
        <translation>Ocultar particiones de tamaño igual o inferior a</translation>
    </message>
    <message>
        <source>Preview raw formats/corrupt files in safe mode</source>
        <translation>Vista previa segura de RAW/archivos dañados</translation>
    </message>
    <message>
        <source>Show file preview instead of file icon</source>
        <translation>Mostrar vista previa en lugar del icono</translation>
    </message>
    <message>
        <source>Show message before displaying preview of large files</source>
        <translation>Avisar antes de previsualizar archivos grandes</translation>
    </message>
    <message>
        <source>Show preview of photos files found during scanning</source>
        <translation>Vista previa de las fotos encontradas al escanear</translation>
    </message>
    <message>
        <source>This option shows preview of raw formats/corrupt files in safe mode. It takes some additional time in processing.</source>
        <translation>Muestra RAW y archivos dañados en modo seguro. Tarda algo más.</translation>
    </message>
    <message>
        <source>This will show preview of files in thumbnail view instead of associated file icon. This may result in slower performance.</source>
        <translation>Las miniaturas muestran una vista previa en lugar del icono. Puede ser más lento.</translation>
    </message>
    <message>
        <source>This will show preview of photos found during scanning. This may result in slower scanning process. Corrupted files may impact recovery results also.</source>
        <translation>Las fotos encontradas al escanear se muestran en vista previa. El escaneo puede ser más lento. Los archivos dañados también pueden afectar a los resultados.</translation>
    </message>
    <message>
        <source>While searching for lost/deleted partitions, a number of small size lost/deleted partitions are listed.</source>
        <translation>La búsqueda de particiones perdidas/eliminadas también muestra muchas particiones pequeñas.</translation>
    </message>
</context>
<context>
    <name>ImageScanPage</name>
    <message>
        <source>Date &amp; Time</source>
        <translation>Fecha y hora</translation>
    </message>
    <message>
        <source>Deep Scan</source>
        <translation>Escaneo profundo</translation>
    </message>
    <message>
        <source>Enable in case of a severe corruption for a thorough scan</source>
        <translation>Actívelo si hay daños graves para un escaneo exhaustivo</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>Sistema de archivos</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Escanear</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamaño</translation>
    </message>
</context>
<context>
    <name>LoadImageWindow</name>
    <message>
        <source>It is not a valid image file.</source>
        <translation>No es un archivo de imagen válido.</translation>
    </message>
    <message>
        <source>To recover data from an image made by another program, such as an .iso file, attach it read-only as a loop device: %1. Its volumes then appear on the drive page.</source>
        <translation>Para recuperar datos de una imagen creada por otro programa, como un archivo .iso, conéctela en modo de solo lectura como dispositivo loop: %1. Sus volúmenes aparecerán entonces en la página de unidades.</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>Cargar imagen</translation>
    </message>
    <message>
        <source>Refreshing list...</source>
        <translation>Actualizando la lista...</translation>
    </message>
    <message>
        <source>Select a previously saved image file to recover data from it.</source>
        <translation>Seleccione un archivo de imagen guardado anteriormente para recuperar sus datos.</translation>
    </message>
</context>
<context>
    <name>MainWindowFrame</name>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>Crear imagen</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Adelante</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>Cargar imagen</translation>
    </message>
    <message>
        <source>Load Scan</source>
        <translation>Cargar escaneo</translation>
    </message>
    <message>
        <source>Perform tasks with the selected item</source>
        <translation>Realizar tareas con el elemento seleccionado</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferencias</translation>
    </message>
    <message>
        <source>Save Scan</source>
        <translation>Guardar escaneo</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Configuración...</translation>
    </message>
    <message>
        <source>Update...</source>
        <translation>Actualización...</translation>
    </message>
</context>
<context>
    <name>ManuallyAddHeader</name>
    <message>
        <source>Also specify its corresponding offset (between 0 and 511) in decimal format.</source>
        <translation>Indique también su desplazamiento (entre 0 y 511) en formato decimal.</translation>
    </message>
    <message>
        <source>At offset (in decimal)</source>
        <translation>En el desplazamiento (decimal)</translation>
    </message>
    <message>
        <source>File Extension</source>
        <translation>Extensión del archivo</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Header (in hexadecimal)</source>
        <translation>Encabezado (hexadecimal)</translation>
    </message>
    <message>
        <source>Max File Size</source>
        <translation>Tamaño máximo</translation>
    </message>
    <message>
        <source>Software Name</source>
        <translation>Nombre del software</translation>
    </message>
    <message>
        <source>Specify signature by entering header (maximum of 8 bytes - Ex: 01 ff 0c d1 f4 00 03 05) in hexadecimal format.</source>
        <translation>Indique la firma escribiendo el encabezado en formato hexadecimal (máximo 8 bytes, p. ej. 01 ff 0c d1 f4 00 03 05).</translation>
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
        <translation>Vídeo</translation>
    </message>
</context>
<context>
    <name>QPreferencesMainWindow</name>
    <message>
        <source>Add File Type</source>
        <translation>Añadir tipo de archivo</translation>
    </message>
    <message>
        <source>Advanced Options</source>
        <translation>Opciones avanzadas</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>Set Filter</source>
        <translation>Establecer filtro</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Supported File Types</source>
        <translation>Tipos de archivo</translation>
    </message>
</context>
<context>
    <name>SelectRegionDlg</name>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Ending Sector</source>
        <translation>Sector final</translation>
    </message>
    <message>
        <source>Range Selection Scale</source>
        <translation>Escala de selección</translation>
    </message>
    <message>
        <source>Select Range to Create Image.</source>
        <translation>Seleccione el intervalo de la imagen.</translation>
    </message>
    <message>
        <source>Select Region</source>
        <translation>Seleccionar región</translation>
    </message>
    <message>
        <source>Select Starting &amp;amp; Ending Sector OR Select Range on Scale below.</source>
        <translation>Seleccione los sectores inicial y final O un intervalo en la escala inferior.</translation>
    </message>
    <message>
        <source>Starting Sector</source>
        <translation>Sector inicial</translation>
    </message>
</context>
<context>
    <name>UpdatePreference</name>
    <message>
        <source>Check for Updates </source>
        <translation>Buscar actualizaciones </translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Buscar actualizaciones automáticamente</translation>
    </message>
    <message>
        <source>Click on &apos;Check for Updates&apos; below to check for new updates for Zuderaz Photo Recovery. An active internet connection is required.</source>
        <translation>Haga clic en &apos;Buscar actualizaciones&apos; para buscar nuevas actualizaciones de Zuderaz Photo Recovery. Se necesita una conexión a Internet.</translation>
    </message>
    <message>
        <source>Click on &apos;Check for Updates&apos; below to check for new updates for Zuderaz Data Recovery. An active internet connection is required.</source>
        <translation>Haga clic en &apos;Buscar actualizaciones&apos; para buscar nuevas actualizaciones de Zuderaz Data Recovery. Se necesita una conexión a Internet.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Diariamente</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mensualmente</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Actualización</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Semanalmente</translation>
    </message>
</context>
</TS>
