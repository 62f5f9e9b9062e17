#pragma once

#include <QString>

// An image whose copy ended before the last sector is no image of the source:
// it is renamed so that its name says so ("name (incomplete).dmg", a number
// added while that name is held by anything, a link included) and the
// known-image list follows the new name. Where the destination refuses the
// rename the file stays under its own name: what was read is never thrown
// away. Returns the path the part now has; empty when no file was made.
QString SetAsideIncompleteImage(const QString& path);
