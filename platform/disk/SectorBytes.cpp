/*
 * Decodes little-endian integers out of a byte array, tests ranges of it for zero and fetches
 * bytes from an open file. The fixed-width readers share one bounds-checked loader, so a short
 * read shows up as zero fields instead of an access past the end.
 */
#include "platform/disk/SectorBytes.h"

#include <QFile>

namespace {

quint64 LoadLE(const QByteArray& bytes, int at, int count)
{
    if (at < 0 || at + count > bytes.size())
        return 0;
    quint64 value = 0;
    // Starts from the highest byte: the bytes 34 12 give 0x12 first, then 0x1234.
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

} // namespace

namespace Sector {

quint16 LE16(const QByteArray& bytes, int at)
{
    return static_cast<quint16>(LoadLE(bytes, at, 2));
}

quint32 LE32(const QByteArray& bytes, int at)
{
    return static_cast<quint32>(LoadLE(bytes, at, 4));
}

quint64 LE64(const QByteArray& bytes, int at)
{
    return LoadLE(bytes, at, 8);
}

bool AllZero(const QByteArray& bytes, int at, int count)
{
    if (at < 0 || at + count > bytes.size())
        return false;
    for (int i = at; i < at + count; ++i) {
        if (bytes[i] != '\0')
            return false;
    }
    return true;
}

QByteArray ReadAt(QFile& file, long long offset, int length)
{
    if (offset < 0 || length <= 0 || !file.seek(offset))
        return QByteArray();
    return file.read(length);
}

} // namespace Sector
