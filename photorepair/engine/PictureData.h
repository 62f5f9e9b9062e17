#pragma once

#include <QString>

// Whether the picture data of a JPEG file decodes whole: the header rebuild
// mends tables and markers only, so a file can load and still show a picture
// whose scan data is cut or overwritten. False also for a file that does not
// decode at all.
bool JpegPictureDataIntact(const QString& path);

// Whether a JPEG file decodes to its end, as a picture viewer shows it, even
// with cut or damaged picture data. The decoder's warnings stay quiet, where
// Qt's reader prints each of them.
bool JpegDecodes(const QString& path);

// Whether the file holds a start-of-scan marker (FF DA). The repair with a
// sample takes the picture data from behind the photo's last one, so
// without it a sample cannot help.
bool JpegHasScanStart(const QString& path);
