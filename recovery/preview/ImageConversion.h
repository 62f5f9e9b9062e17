#pragma once

#include <QString>

// Converts an extracted photo that Qt cannot decode into a JPEG file beside
// it: camera RAW through dcraw's embedded preview, other pictures through
// ImageMagick. Pictures Qt decodes itself (JPEG, PNG, BMP, GIF, TIFF) are
// returned unchanged. The input is removed only once the output exists; when
// the conversion fails the input's own path is returned, so the caller still
// has the original picture to try.
QString ConvertIntoOtherExtension(QString path);

// The programs the conversion runs; tests point them elsewhere.
struct ConversionTools
{
    QString dcraw = QStringLiteral("dcraw");
    QString convert = QStringLiteral("convert");
    int timeoutMs = 30000;
};
ConversionTools& ConversionToolsInUse();
