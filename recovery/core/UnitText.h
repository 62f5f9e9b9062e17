#pragma once

#include <QString>

// UTF-16 text as a record stores it, unit for unit. QString::fromUtf16 takes a
// leading U+FEFF or U+FFFE for a byte-order mark: it drops the first and
// byte-swaps everything after the second, so a file whose name starts with
// either would be listed and saved under another name. `count` -1: the text
// ends at its first zero unit. A null pointer gives a null string.
template <typename Unit>
QString UnitText(const Unit* units, int count = -1)
{
    static_assert(sizeof(Unit) == sizeof(QChar), "UTF-16 code units");
    return units ? QString(reinterpret_cast<const QChar*>(units), count) : QString();
}
