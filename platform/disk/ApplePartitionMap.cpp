/*
 * Walks an Apple partition map entry by entry, seeking to each one. Block 0 suggests the spacing
 * of the entries, and the first entry tells how many to expect. The out parameters are written
 * only on success.
 */
#include "platform/disk/ApplePartitionMap.h"

#include <QFile>

namespace {

quint32 BE32(const QByteArray& bytes, int at)
{
    // Checks no bounds: the caller must make sure that four bytes exist from `at` on.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

QString Text(const QByteArray& field)
{
    const int end = field.indexOf('\0');
    return QString::fromLatin1(end >= 0 ? field.left(end) : field);
}

} // namespace

bool ReadApplePartitionMap(const QString& node, unsigned int* blockSize, QList<ApplePartitionEntry>* entries)
{
    QFile file(node);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray block0 = file.read(512);
    if (block0.size() < 4 || !block0.startsWith("ER"))
        return false;
    unsigned int size = (quint8(block0[2]) << 8) | quint8(block0[3]);
    // Only a power of two passes the last test: 2048 & 2047 is 0, but 3000 & 2999 is not, so 3000
    // becomes 512.
    if (size < 512 || size > 4096 || (size & (size - 1)))
        size = 512;
    // Some maps declare a larger block but keep their entries 512 bytes apart.
    for (unsigned int entrySize : {size, 512u}) {
        QList<ApplePartitionEntry> found;
        quint32 count = 1;
        for (quint32 index = 1; index <= count && index < 256; ++index) {
            if (!file.seek(qint64(index) * entrySize))
                break;
            const QByteArray entry = file.read(512);
            if (entry.size() != 512 || !entry.startsWith("PM"))
                break;
            // Until entry 1 has been read, count is 1; its own field then lengthens the running
            // loop.
            if (index == 1)
                count = BE32(entry, 4);
            ApplePartitionEntry parsed;
            parsed.index = int(index);
            parsed.start = BE32(entry, 8);
            parsed.blocks = BE32(entry, 12);
            parsed.name = Text(entry.mid(16, 32));
            parsed.type = Text(entry.mid(48, 32));
            found << parsed;
        }
        // A walk cut short still succeeds with the entries read before the break.
        if (!found.isEmpty()) {
            *blockSize = entrySize;
            *entries = found;
            return true;
        }
    }
    return false;
}
