#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures read for the previews, the thumbnails and the cover flow. A found
// photo is often damaged (cut short, stray bytes between its segments): JPEG
// data is decoded here with an error manager of our own, so that such a fault
// never prints a line on the program's output. Other formats go to Qt's readers.
QImage ReadPictureFile(const QString& path);

// As ReadPictureFile, turned upright as the picture's EXIF orientation says
// (as Qt's reader turns it when asked to): for the preview of one picture.
QImage ReadUprightPicture(const QString& path);

// JPEG data decoded quietly: a null image when it cannot be decoded. With
// `orientation`, the picture's EXIF orientation (1 to 8; 1 is upright).
QImage DecodeJpeg(const QByteArray& data, int* orientation = nullptr);
