/*
 * Turns a stored UTF-16 path of bounded length into a QString, cut at its first zero.
 */
#include "recovery/filesystems/common/ScanFilePath.h"
#include "recovery/core/UnitText.h"

QString ScanFilePath(const unsigned char* header, unsigned int at, unsigned int bytes, unsigned int limit)
{
    // An odd last byte is dropped: 7 becomes 6, three units.
    bytes = qMin(bytes, limit) & ~1u;
    QString path = UnitText(reinterpret_cast<const char16_t*>(header + at), static_cast<int>(bytes / 2));
    const int end = path.indexOf(QChar(0));
    return end >= 0 ? path.left(end) : path;
}
