/*
 * Finds the byte offsets of single metadata records by reading raw volume images, without the
 * program's own parsers. The NTFS search scans the image for a record's mark and number; the HFS+
 * search follows the volume header to the catalog and looks through its nodes one by one.
 */
#include "tests/support/MetadataPlaces.h"

#include <QByteArray>
#include <QFile>

#include <cstring>

long long NtfsRecordOffset(const QString& image, unsigned long record)
{
    QFile file(image);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Reads 1 MiB at a time. That is a multiple of the 1024-byte step, so a record is found only
    // at a multiple of 1024 from the image's start and none is split between two chunks.
    for (long long at = 0; !file.atEnd(); at += 1 << 20) {
        const QByteArray chunk = file.read(1 << 20);
        // 0x30 bytes are enough for the mark and the number at 0x2C to 0x2F.
        for (int pos = 0; pos + 0x30 <= chunk.size(); pos += 1024) {
            const auto* p = reinterpret_cast<const uchar*>(chunk.constData() + pos);
            // The number is little-endian: record 5 reads 05 00 00 00. The cast keeps the shift of
            // the top byte unsigned. The first match in the image wins, which matters for the low
            // records that $MFTMirr holds a second time.
            if (memcmp(p, "FILE", 4) == 0 && (p[0x2C] | p[0x2D] << 8 | p[0x2E] << 16 | uint(p[0x2F]) << 24) == record)
                return at + pos;
        }
    }
    return -1;
}

QList<HfsFolderLeaf> HfsLeavesOfFolder(const QString& image, long long start, unsigned long folder)
{
    QList<HfsFolderLeaf> leaves;
    QFile file(image);
    // The HFS+ volume header lies 1024 bytes into the volume.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(start * 512 + 1024))
        return leaves;
    // Reads a big-endian number and stops at the end of the data, so a short read gives a smaller
    // value instead of an access behind the buffer.
    const auto be = [](const QByteArray& b, int at, int bytes) {
        unsigned long value = 0;
        for (int i = 0; i < bytes && at + i < b.size(); ++i)
            value = value << 8 | uchar(b[at + i]);
        return value;
    };
    const QByteArray header = file.read(512);
    // Byte 288 of the header is the first block of the catalog's first extent and byte 40 the
    // block size.
    const long long catalog = start * 512 + static_cast<long long>(be(header, 288, 4)) * be(header, 40, 4);
    if (!file.seek(catalog))
        return leaves;
    // The header node is node 0; the node size stands at byte 32 of it, behind the 14-byte node
    // descriptor.
    const int nodeSize = static_cast<int>(be(file.read(64), 32, 2));
    if (nodeSize <= 0)
        return leaves;
    // The catalog's total blocks times the block size, in nodes: 8 blocks of 4096 bytes with nodes
    // of 8192 give 4, and the loop visits 1 to 3, as node 0 is the header node.
    const long long nodes = static_cast<long long>(be(header, 272 + 12, 4) * be(header, 40, 4) / nodeSize);
    for (long long n = 1; n < nodes; ++n) {
        if (!file.seek(catalog + n * nodeSize))
            break;
        const QByteArray node = file.read(nodeSize);
        const int count = static_cast<int>(be(node, 10, 2));
        // Kind 0xFF (-1) marks a leaf. A leaf without records is left out, since `alone` would
        // stay true for it.
        if (node.size() < nodeSize || uchar(node[8]) != 0xFF || count == 0)
            continue;
        int files = 0;
        bool alone = true;
        for (int r = 0; r < count; ++r) {
            // The record offsets stand at the node's end in reverse: in a node of 8192 bytes,
            // record 0 has its offset at 8190 and record 1 at 8188.
            const int at = static_cast<int>(be(node, nodeSize - 2 * (r + 1), 2));
            // A record begins with a 2-byte key length and then the parent's id. The folder's own
            // thread record has the folder's id there too, so it does not spoil the match.
            alone &= be(node, at + 2, 4) == folder;
            // The data follows the key, that is 2 bytes plus the key length on; its first two
            // bytes are the record type, and 2 is a file.
            files += be(node, at + 2 + static_cast<int>(be(node, at, 2)), 2) == 2 ? 1 : 0;
        }
        if (alone)
            leaves.append({catalog + n * nodeSize, files});
    }
    return leaves;
}
