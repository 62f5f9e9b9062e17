#pragma once

#include <QString>

// What the preview does with a found file, decided from its name alone.

// `extension` (without the dot, any case) is a photo: its picture is shown.
bool PreviewSupport(QString extension);
// The text after the last "." names a photo that the conversion setting converts.
bool CheckFormatToConvert(QString name);
// The file name of `path` has a picture extension.
bool GraphicsType(QString path);
// The file name of `path` has a text-document extension.
bool DocumentType(QString path);
// `name` holds a dotted photo extension anywhere, in any case.
bool OtherThanPhotoFiles(QString name);
// Qt decodes the extension's pictures itself, without a converter.
bool DecodedInProcess(const QString& extension);
