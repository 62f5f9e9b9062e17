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
</TS>
