#pragma once

#include <QString>

// Names read from a disk become path components only through SafeName: the
// result holds no "/" and no NUL, is never "." or "..", never empty, and fits
// the 255 bytes a Linux file name may take, keeping a short extension when it
// has to be cut.
QString SafeName(const QString& name);

// Bytes a saved name may take.
constexpr int kMaxSavedNameBytes = 255;
