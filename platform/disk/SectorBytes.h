#pragma once

#include <QByteArray>

class QFile;

namespace Sector {

// Little-endian fields of sectors read from a disk; a field past the end of
// the bytes reads as 0.
quint16 LE16(const QByteArray& bytes, int at);
quint32 LE32(const QByteArray& bytes, int at);
quint64 LE64(const QByteArray& bytes, int at);

// Whether `count` bytes from `at` are all zero (false past the end).
bool AllZero(const QByteArray& bytes, int at, int count);

// Up to `length` bytes of an open disk or image from `offset`; fewer at its
// end, none when the offset cannot be reached.
QByteArray ReadAt(QFile& file, long long offset, int length);

} // namespace Sector
