/*
 * Takes an AppleDouble file apart in memory by walking its entry table and copying out the two
 * parts the tests compare.
 */
#include "tests/support/AppleDouble.h"

#include <QtEndian>

// The header is 26 bytes, big-endian, with the entry count at byte 24; entries of 12 bytes (id,
// offset, length) follow, so two entries end at byte 50. A part the table does not list leaves its
// output untouched.
bool ReadAppleDouble(const QByteArray& file, QByteArray* finderInfo, QByteArray* resource)
{
    const auto* at = reinterpret_cast<const uchar*>(file.constData());
    if (file.size() < 26 || qFromBigEndian<quint32>(at) != 0x00051607)
        return false;
    const int entries = qFromBigEndian<quint16>(at + 24);
    // The second condition ends the walk where the file ends, so a count larger than the table
    // present reads nothing behind the data.
    for (int i = 0; i < entries && 26 + 12 * (i + 1) <= file.size(); ++i) {
        const uchar* d = at + 26 + 12 * i;
        const quint32 id = qFromBigEndian<quint32>(d), offset = qFromBigEndian<quint32>(d + 4),
                      length = qFromBigEndian<quint32>(d + 8);
        if (offset + length > static_cast<quint32>(file.size()))
            return false;
        if (id == 9)
            *finderInfo = file.mid(int(offset), int(length));
        else if (id == 2)
            *resource = file.mid(int(offset), int(length));
    }
    return true;
}
