#pragma once

#include <QString>

// An image whose copy ended before the last sector is no image of the source:
// it is renamed so that its name says so ("name (incomplete).dmg", a number
// added while that name is taken) and the known-image list follows the new
// name. Where the rename fails the file is removed. Returns the path the part
// now has; empty when nothing is left (no file was made, or it was removed).
QString SetAsideIncompleteImage(const QString& path);
