#pragma once

#include "recovery/carving/SourceWindow.h"

#include <QByteArray>

// The bytes of a text field inside a window up to its first NUL; empty when
// the field does not lie wholly inside the window, so a text is never taken
// from beyond what was read.
inline QByteArray WindowText(const SourceWindow& w, uint64_t offset, uint64_t width)
{
    const unsigned char* p = w.At(offset, width);
    if (!p)
        return QByteArray();
    const QByteArray bytes(reinterpret_cast<const char*>(p), static_cast<int>(width));
    const int nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}
