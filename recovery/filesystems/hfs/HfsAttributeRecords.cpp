/*
 * Decodes the big-endian records of one attributes leaf node. Each record passes through key, name
 * and data in turn, and every length is checked against the node before the bytes behind it are
 * read.
 */
#include "recovery/filesystems/hfs/HfsAttributeRecords.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/common/HfsBTreeNode.h"

#include <QString>

namespace {

constexpr uint32_t kInlineData = 0x10;
constexpr uint32_t kForkData = 0x20;
// Key: length, padding, file id, start block, name length, name.
constexpr uint32_t kKeyFixedBytes = 14;

} // namespace

bool ReadAttributeLeaf(const unsigned char* node, uint32_t nodeSize, std::vector<HfsAttributeRecord>& records)
{
    BTreeNodeDescriptor descriptor;
    if (!ReadNodeDescriptor(node, nodeSize, descriptor) || descriptor.kind != kLeafNode)
        return false;
    for (uint32_t i = 0; i < descriptor.records; ++i) {
        const uint32_t at = RecordOffset(node, nodeSize, i);
        // Offset 0 is where the node descriptor lies, so no record can start there.
        if (at == 0 || at + kKeyFixedBytes > nodeSize)
            continue;
        const unsigned char* key = node + at;
        const uint32_t keyLength = LoadBE16(key);
        const uint32_t nameUnits = LoadBE16(key + 12);
        // The key length leaves out its own two bytes: a name of 5 units needs at least 12 + 10 =
        // 22.
        if (keyLength < kKeyFixedBytes - 2 + 2 * nameUnits || at + kKeyFixedBytes + 2 * nameUnits > nodeSize)
            continue;
        HfsAttributeRecord record;
        record.fileId = LoadBE32(key + 4);
        QString name;
        name.reserve(static_cast<int>(nameUnits));
        for (uint32_t u = 0; u < nameUnits; ++u)
            name.append(QChar(LoadBE16(key + kKeyFixedBytes + 2 * u)));
        record.name = name.toUtf8();
        // The data follows the key at an even offset.
        const uint32_t dataAt = (at + 2 + keyLength + 1) & ~1u;
        // For a record at 14, a key length of 22 puts the data at 38, and 23 puts it at 40.
        if (dataAt + 4 > nodeSize)
            continue;
        const unsigned char* data = node + dataAt;
        const uint32_t type = LoadBE32(data);
        if (type == kInlineData) {
            if (dataAt + 16 > nodeSize)
                continue;
            const uint32_t size = LoadBE32(data + 12);
            // Compared by subtraction because adding a damaged size could wrap around 32 bits. The
            // check above keeps the difference from going below zero.
            if (size > nodeSize - dataAt - 16)
                continue;
            record.value = QByteArray(reinterpret_cast<const char*>(data + 16), static_cast<int>(size));
        } else if (type == kForkData) {
            if (dataAt + 8 + 80 > nodeSize)
                continue;
            record.inFork = true;
            const unsigned char* fork = data + 8;
            record.fork.logicalSize = LoadBE64(fork);
            record.fork.totalBlocks = LoadBE32(fork + 12);
            // The eight extents fill bytes 16 to 79 of the 80-byte fork checked above.
            for (int e = 0; e < 8; ++e)
                record.fork.extents[e] = {LoadBE32(fork + 16 + 8 * e), LoadBE32(fork + 20 + 8 * e)};
        } else {
            // Records holding a fork's further extents end here too, so a fork keeps only its
            // first eight.
            continue;
        }
        records.push_back(std::move(record));
    }
    return true;
}
