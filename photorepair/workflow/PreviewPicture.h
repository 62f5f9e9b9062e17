#pragma once

#include <QImage>
#include <QString>

// The picture of a repaired output as the preview shows it. JPEG outputs
// are decoded quietly, as far as their data goes (a repaired photo's data
// may still be cut); a rebuilt HEIC, which the interface library
// cannot decode, is decoded by `heif-convert` into `scratchFolder` and read
// from there (the decoded copy is removed at once). A null image when the
// file does not decode.
QImage LoadPreviewPicture(const QString& path, const QString& scratchFolder);
