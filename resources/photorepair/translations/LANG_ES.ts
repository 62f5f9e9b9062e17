<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>BrowseRepair</name>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Reparación de fotos</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleccionar todo</translation>
    </message>
    <message>
        <source>Show Thumbnail</source>
        <translation>Mostrar miniatura</translation>
    </message>
    <message>
        <source>Repairing Selected photos</source>
        <translation>Reparando las fotos seleccionadas</translation>
    </message>
    <message>
        <source>Repair process completed.</source>
        <translation>Reparación finalizada.</translation>
    </message>
    <message>
        <source>&amp;About Zuderaz Repair for Photo</source>
        <translation>&amp;Acerca de Zuderaz Reparación de fotos</translation>
    </message>
    <message>
        <source>&amp;Help Topics</source>
        <translation>&amp;Temas de ayuda</translation>
    </message>
    <message>
        <source>&amp;Email to Zuderaz Support</source>
        <translation>&amp;Correo al soporte de Zuderaz</translation>
    </message>
    <message>
        <source>&amp;View Knowledgebase Articles</source>
        <translation>&amp;Ver la base de conocimientos</translation>
    </message>
    <message>
        <source>&amp;KTJPG</source>
        <translation>&amp;KTJPG</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Ay&amp;uda</translation>
    </message>
    <message>
        <source>&amp;Update Wizard...</source>
        <translation>Asistente de &amp;actualización...</translation>
    </message>
    <message>
        <source>Ctrl+U</source>
        <translation>Ctrl+U</translation>
    </message>
    <message>
        <source>&amp;View Support Section</source>
        <translation>&amp;Ver la sección de soporte</translation>
    </message>
    <message>
        <source>Submit Enquiry</source>
        <translation>Enviar consulta</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Añadir archivos</translation>
    </message>
    <message>
        <source>Remove Files</source>
        <translation>Quitar archivos</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>More Tools</source>
        <translation>Más herramientas</translation>
    </message>
    <message>
        <source>Recover Photo</source>
        <translation>Recuperar fotos</translation>
    </message>
    <message>
        <source>Repair Video</source>
        <translation>Reparar vídeo</translation>
    </message>
    <message>
        <source> File Name</source>
        <translation> Nombre de archivo</translation>
    </message>
    <message>
        <source> Path</source>
        <translation> Ruta</translation>
    </message>
    <message>
        <source> Size (KB)</source>
        <translation> Tamaño (KB)</translation>
    </message>
    <message>
        <source> Modified Date</source>
        <translation> Fecha de modificación</translation>
    </message>
    <message>
        <source> Created Date</source>
        <translation> Fecha de creación</translation>
    </message>
    <message>
        <source>  File Name</source>
        <translation>  Nombre de archivo</translation>
    </message>
    <message>
        <source>  Status</source>
        <translation>  Estado</translation>
    </message>
    <message>
        <source>  Path</source>
        <translation>  Ruta</translation>
    </message>
    <message>
        <source>  Size</source>
        <translation>  Tamaño</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Save Repaired Files</source>
        <translation>Guardar archivos reparados</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Reparar</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>Idiomas</translation>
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
        <source>This may take a while, depending on the number of photos and their file size. Please wait while the process is completed.</source>
        <translation>Puede tardar un poco, según el número y el tamaño de las fotos. Espere hasta que termine el proceso.</translation>
    </message>
    <message>
        <source>File name already added to list.</source>
        <translation>El nombre de archivo ya está en la lista.</translation>
    </message>
    <message>
        <source>Select one or more files to open</source>
        <translation>Seleccione uno o varios archivos para abrir</translation>
    </message>
    <message>
        <source>Add File</source>
        <translation>Añadir archivo</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Versión</translation>
    </message>
    <message>
        <source>Checking for updates is not available in this build.</source>
        <translation>La búsqueda de actualizaciones no está disponible en esta versión.</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>Miniatura</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Deteniendo...</translation>
    </message>
    <message>
        <source>Not repaired</source>
        <translation>No reparado</translation>
    </message>
    <message>
        <source>Advanced Repair</source>
        <translation>Reparación avanzada</translation>
    </message>
    <message>
        <source>Advanced repair</source>
        <translation>Reparación avanzada</translation>
    </message>
    <message>
        <source>Aborted</source>
        <translation>Interrumpido</translation>
    </message>
    <message>
        <source>Click on the 'Save Repaired Files' to save all your repaired photos. Click the file to preview it. </source>
        <translation>Haga clic en "Guardar archivos reparados" para guardar todas las fotos reparadas. Haga clic en un archivo para verlo. </translation>
    </message>
    <message>
        <source>Click on "Add File" to add corrupt JPEG files for repair.You can also simply "Drag &amp; Drop" them in space above.</source>
        <translation>Haga clic en "Añadir archivo" para añadir los archivos JPEG dañados que desea reparar. También puede arrastrarlos y soltarlos en el espacio de arriba.</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>¿Seguro que desea salir?</translation>
    </message>
    <message>
        <source>Repairing file </source>
        <translation>Reparando archivo </translation>
    </message>
    <message>
        <source>of</source>
        <translation>de</translation>
    </message>
    <message>
        <source>Repaired</source>
        <translation>Reparado</translation>
    </message>
    <message>
        <source>Header repaired, picture data still damaged</source>
        <translation>Encabezado reparado, datos de imagen aún dañados</translation>
    </message>
    <message>
        <source>Extracted</source>
        <translation>Extraído</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>Seleccionar carpeta</translation>
    </message>
    <message>
        <source>Selected destination path is read-only (restricted by the operating system).</source>
        <translation>La ruta de destino elegida es de solo lectura (restringida por el sistema operativo).</translation>
    </message>
    <message>
        <source>Select a different location to proceed.</source>
        <translation>Elija otra ubicación para continuar.</translation>
    </message>
    <message>
        <source>%1 of %2 image(s) saved.</source>
        <translation>%1 de %2 imagen(es) guardada(s).</translation>
    </message>
    <message>
        <source>These folders could not be made:</source>
        <translation>No se pudieron crear estas carpetas:</translation>
    </message>
    <message>
        <source>These files could not be saved:</source>
        <translation>No se pudieron guardar estos archivos:</translation>
    </message>
    <message>
        <source>About Zuderaz Repair for Photo</source>
        <translation>Acerca de Zuderaz Reparación de fotos</translation>
    </message>
    <message>
        <source>Header repaired, picture data still damaged: %1</source>
        <translation>Encabezado reparado, datos de imagen aún dañados: %1</translation>
    </message>
    <message>
        <source>Saved, picture data still damaged: %1</source>
        <translation>Guardada(s), datos de imagen aún dañados: %1</translation>
    </message>
    <message>
        <source>No damage found</source>
        <translation>No se encontraron daños</translation>
    </message>
    <message>
        <source>No damage found, nothing rebuilt: %1</source>
        <translation>No se encontraron daños, nada reconstruido: %1</translation>
    </message>
    <message>
        <source>Not repaired: %1</source>
        <translation>No reparado: %1</translation>
    </message>
    <message>
        <source>Not repaired: picture data damaged</source>
        <translation>No reparado: datos de imagen dañados</translation>
    </message>
    <message>
        <source>Not repaired: quantisation and Huffman tables damaged</source>
        <translation>No reparado: tablas de cuantificación y de Huffman dañadas</translation>
    </message>
    <message>
        <source>Not repaired: quantisation table damaged</source>
        <translation>No reparado: tabla de cuantificación dañada</translation>
    </message>
    <message>
        <source>Not repaired: Huffman table damaged</source>
        <translation>No reparado: tabla de Huffman dañada</translation>
    </message>
    <message>
        <source>Header partly repaired, quantisation and Huffman tables still damaged</source>
        <translation>Encabezado reparado en parte, tablas de cuantificación y de Huffman aún dañadas</translation>
    </message>
    <message>
        <source>Header partly repaired, quantisation table still damaged</source>
        <translation>Encabezado reparado en parte, tabla de cuantificación aún dañada</translation>
    </message>
    <message>
        <source>Header partly repaired, Huffman table still damaged</source>
        <translation>Encabezado reparado en parte, tabla de Huffman aún dañada</translation>
    </message>
    <message>
        <source>Header partly repaired, tables still damaged: %1</source>
        <translation>Encabezado reparado en parte, tablas aún dañadas: %1</translation>
    </message>
    <message>
        <source>Saved, tables still damaged: %1</source>
        <translation>Guardada(s), tablas aún dañadas: %1</translation>
    </message>
    <message>
        <source>Not saved, not repaired: %1</source>
        <translation>No guardado, no reparado: %1</translation>
    </message>
    <message>
        <source>Not repaired: only tiled HEIC photos can be rebuilt</source>
        <translation>No reparado: solo se pueden reconstruir fotos HEIC en mosaico</translation>
    </message>
    <message>
        <source>A repaired file could not be written: the disk is full or cannot be written.</source>
        <translation>No se pudo escribir un archivo reparado: el disco está lleno o no se puede escribir en él.</translation>
    </message>
    <message>
        <source>Repaired: %1 of %2 photos.</source>
        <translation>Reparadas: %1 de %2 fotos.</translation>
    </message>
    <message>
        <source>Stopped before repair: %1</source>
        <translation>Detenidas antes de la reparación: %1</translation>
    </message>
    <message>
        <source>The help page could not be opened: no program to show it was found.</source>
        <translation>No se pudo abrir la página de ayuda: no se encontró ningún programa para mostrarla.</translation>
    </message>
    <message>
        <source>The help pages are not installed.</source>
        <translation>Las páginas de ayuda no están instaladas.</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>y %1 más</translation>
    </message>
</context>
<context>
    <name>AdvancedRepairDlg</name>
    <message>
        <source>Advanced Repair</source>
        <translation>Reparación avanzada</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged JPEG. </source>
        <translation>Use esta opción para reparar archivos JPEG muy dañados. </translation>
    </message>
    <message>
        <source>Click &amp;quot;Next&amp;quot; to add a 'sample JPEG' of the same format, shot using the same device.</source>
        <translation>Haga clic en &amp;quot;Siguiente&amp;quot; para añadir un JPEG de muestra del mismo formato, tomado con el mismo dispositivo.</translation>
    </message>
    <message>
        <source>The sample and the damaged JPEG remain unchanged during repair process.</source>
        <translation>La muestra y el JPEG dañado no se modifican durante la reparación.</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Reparación de fotos</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged JPEG. Click Next to add a 'sample JPEG' of the same format, shot using the same device. The sample and the damaged JPEGs remain unchanged during repair process.</source>
        <translation>Use esta opción para reparar archivos JPEG muy dañados. Haga clic en Siguiente para añadir un JPEG de muestra del mismo formato, tomado con el mismo dispositivo. La muestra y los JPEG dañados no se modifican durante la reparación.</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged HEIC. Click Next to add a 'sample HEIC %1' of the same format. The sample and the damaged HEIC remain unchanged during repair process.</source>
        <translation>Use esta opción para reparar archivos HEIC muy dañados. Haga clic en Siguiente para añadir un HEIC de muestra '%1' del mismo formato. La muestra y el HEIC dañado no se modifican durante la reparación.</translation>
    </message>
</context>
<context>
    <name>AlreadyExistFileDlg</name>
    <message>
        <source>File Exists</source>
        <translation>El archivo existe</translation>
    </message>
    <message>
        <source>File Name :</source>
        <translation>Nombre de archivo:</translation>
    </message>
    <message>
        <source>Rename to :</source>
        <translation>Cambiar nombre a:</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Cambiar nombre</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Sobrescribir</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Omitir</translation>
    </message>
    <message>
        <source>Rename All</source>
        <translation>Cambiar nombre a todos</translation>
    </message>
    <message>
        <source>Overwrite All</source>
        <translation>Sobrescribir todos</translation>
    </message>
    <message>
        <source>Skip All</source>
        <translation>Omitir todos</translation>
    </message>
</context>
<context>
    <name>BackApplicationDlg</name>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Reparación de fotos</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>This action will clear repair results.
Do you want to go back to previous screen?</source>
        <translation>Esta acción borrará los resultados de la reparación.
¿Desea volver a la pantalla anterior?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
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
        <translation>Salir</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>¿Seguro que desea salir?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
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
        <translation>Reparación completada</translation>
    </message>
    <message>
        <source>Repair process completed.

Thumbnails are listed as 'filename_Tx' if available.
Thumbnails are small sized images of large JPEGs.</source>
        <translation>Reparación completada.

Las miniaturas disponibles aparecen como 'nombrearchivo_Tx'.
Las miniaturas son imágenes pequeñas de JPEG grandes.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>FolderExist</name>
    <message>
        <source>Folder Exists</source>
        <translation>La carpeta existe</translation>
    </message>
    <message>
        <source>Folder Exist</source>
        <translation>La carpeta existe</translation>
    </message>
    <message>
        <source>Folder Name : </source>
        <translation>Nombre de carpeta: </translation>
    </message>
    <message>
        <source>Rename to : </source>
        <translation>Cambiar nombre a: </translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Cambiar nombre</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Sobrescribir</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Reparación de fotos</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>¿Seguro que desea salir?</translation>
    </message>
</context>
<context>
    <name>QLicenseAgreement</name>
    <message>
        <source>License Agreement</source>
        <translation>Acuerdo de licencia</translation>
    </message>
    <message>
        <source>Disagree</source>
        <translation>No acepto</translation>
    </message>
    <message>
        <source>I Agree</source>
        <translation>Acepto</translation>
    </message>
</context>
<context>
    <name>ReferenceFileDlg</name>
    <message>
        <source>Add a sample JPEG :</source>
        <translation>Añadir un JPEG de muestra:</translation>
    </message>
    <message>
        <source>Add a sample HEIC :</source>
        <translation>Añadir un HEIC de muestra:</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz Reparación de fotos</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Examinar</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Reparar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source> Apply to all files of same format.</source>
        <translation> Aplicar a todos los archivos del mismo formato.</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>Important marker missing. File can't repaire.</source>
        <translation>Falta un marcador importante. No se puede reparar el archivo.</translation>
    </message>
    <message>
        <source>(Invalid File)</source>
        <translation>(Archivo no válido)</translation>
    </message>
</context>
<context>
    <name>SavingFinishDlg</name>
    <message>
        <source>Saving Complete</source>
        <translation>Guardado completado</translation>
    </message>
    <message>
        <source>Image(s) saved successfully.</source>
        <translation>Imagen(es) guardada(s) correctamente.</translation>
    </message>
    <message>
        <source>Click here</source>
        <translation>Haga clic aquí</translation>
    </message>
    <message>
        <source>to open containing folder.</source>
        <translation>para abrir la carpeta.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>StopDialog</name>
    <message>
        <source>Stop Repair</source>
        <translation>Detener reparación</translation>
    </message>
</context>
<context>
    <name>StopDlg</name>
    <message>
        <source>Stop Repair</source>
        <translation>Detener reparación</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Video</source>
        <translation>Zuderaz Reparación de vídeos</translation>
    </message>
    <message>
        <source>Do you want to stop the current process?</source>
        <translation>¿Desea detener el proceso actual?</translation>
    </message>
    <message>
        <source>You can't resume the process from this point. All the changes will be discarded. </source>
        <translation>No podrá reanudar el proceso desde este punto. Se descartarán todos los cambios. </translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
</context>
</TS>
