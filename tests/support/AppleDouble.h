#pragma once

#include <QByteArray>

// Reads an AppleDouble file: its Finder information (entry 9) and resource
// fork (entry 2); false when the file is no AppleDouble file.
bool ReadAppleDouble(const QByteArray& file, QByteArray* finderInfo, QByteArray* resource);
