/*
 * Reads the name an HFS-family volume stores in itself, straight from the disk's sectors. The 512
 * bytes at offset 1024 decide the path: a classic volume has its name right there, while HFS+ and
 * HFSX need the catalog tree followed from its header node to its first leaf. Each read goes
 * through one helper that turns volume byte offsets into sector reads, and a failed read or check
 * ends in an empty name.
 */
#include "recovery/DiskManager/HfsVolumeName.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/ReadDisk.h"

#include <QVector>

namespace {

constexpr long long kHeaderOffset = 1024;
constexpr int kHeaderBytes = 512;
constexpr uint32_t kRootParentId = 1;

// `bytes` bytes at a byte offset of the volume; empty when they cannot be read.
QVector<unsigned char> ReadVolumeBytes(const tagDriveInfo* disk, unsigned long long startSector, long long offset,
                                       int bytes)
{
    // The disk is read in whole sectors, so the range is widened to sector bounds and cut back
    // afterwards. With 4096-byte sectors, offset 1024 and 512 bytes give first 0, skip 1024 and
    // one sector to read.
    if (offset < 0)
        return {};
    const unsigned int unit = SectorUnit(disk);
    const long long first = offset / unit;
    const long long skip = offset % unit;
    const long long sectors = (skip + bytes + unit - 1) / unit;
    QVector<unsigned char> buffer(static_cast<int>(sectors * unit));   // zeroed in one go, not a byte at a time
    QString path = DevicePathOf(disk);
    if (_ReadDisk(disk->dwSectorMultiplier, path.data(), static_cast<long long>(startSector) + first, buffer.data(),
                  static_cast<unsigned int>(buffer.size()))
        < skip + bytes)
        return {};
    return buffer.mid(static_cast<int>(skip), bytes);
}

QString ClassicName(const unsigned char* mdb)
{
    // The name is a length byte at 36 followed by up to 27 characters; the cap keeps a damaged
    // length from running into the next fields.
    const int length = qMin<int>(mdb[36], 27);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(mdb + 37), length));
}

QString HfsPlusName(const tagDriveInfo* disk, unsigned long long startSector, const unsigned char* header)
{
    const uint32_t blockSize = LoadBE32(header + 40);
    // The catalog file's fork: its extents from byte 288 of the header.
    const unsigned char* extents = header + 288;
    // Also rejects zero, which would make every extent empty.
    if (blockSize < 512 || blockSize % 512 != 0)
        return {};
    // Maps an offset in the catalog file to one in the volume by walking the header's eight
    // extents. With 4096-byte blocks and extents of 2 blocks at 100 and 4 blocks at 500, file
    // offset 12288 passes the first 8192 bytes and lands at 500 * 4096 + 4096 = 2052096. An offset
    // beyond these extents gives -1.
    auto catalogOffset = [&](unsigned long long fileOffset) -> long long {
        for (int i = 0; i < 8; ++i) {
            const unsigned long long start = LoadBE32(extents + i * 8);
            const unsigned long long bytes = static_cast<unsigned long long>(LoadBE32(extents + i * 8 + 4)) * blockSize;
            if (fileOffset < bytes)
                return static_cast<long long>(start * blockSize + fileOffset);
            fileOffset -= bytes;
        }
        return -1;
    };
    const long long headerNode = catalogOffset(0);
    if (headerNode < 0)
        return {};
    const QVector<unsigned char> node0 = ReadVolumeBytes(disk, startSector, headerNode, 512);
    if (node0.isEmpty())
        return {};
    // The B-tree header record follows the 14-byte node descriptor. 512 bytes are enough to reach
    // it, and the real node size is only known from here on.
    const uint32_t firstLeaf = LoadBE32(node0.constData() + 14 + 10);
    const uint16_t nodeSize = LoadBE16(node0.constData() + 14 + 18);
    if (firstLeaf == 0 || nodeSize < 512 || nodeSize % 512 != 0)
        return {};
    const long long leafOffset = catalogOffset(static_cast<unsigned long long>(firstLeaf) * nodeSize);
    if (leafOffset < 0)
        return {};
    const QVector<unsigned char> leaf = ReadVolumeBytes(disk, startSector, leafOffset, nodeSize);
    // Kind -1 marks a leaf node; one without records has no key to read.
    if (leaf.isEmpty() || static_cast<signed char>(leaf[8]) != -1 || LoadBE16(leaf.constData() + 10) == 0)
        return {};
    // The first record's key: its length, the parent id and the name.
    const uint16_t record = LoadBE16(leaf.constData() + nodeSize - 2);
    // Record offsets are stored backwards from the node's end, so the last two bytes locate record
    // 0. It must lie behind the descriptor and leave room for the 8 fixed key bytes.
    if (record < 14 || record + 8 > nodeSize)
        return {};
    const unsigned char* key = leaf.constData() + record;
    // Keys sort by parent id first, so the root folder, whose parent is 1, leads the first leaf.
    if (LoadBE32(key + 2) != kRootParentId)
        return {};
    const int units = LoadBE16(key + 6);
    if (units > 255 || record + 8 + units * 2 > nodeSize)
        return {};
    QString name;
    for (int i = 0; i < units; ++i)
        name += QChar(LoadBE16(key + 8 + i * 2));
    return name;
}

} // namespace

QString HfsVolumeNameAt(const tagDriveInfo* disk, unsigned long long startSector)
{
    const QVector<unsigned char> header = ReadVolumeBytes(disk, startSector, kHeaderOffset, kHeaderBytes);
    if (header.isEmpty())
        return {};
    if (header[0] == 'B' && header[1] == 'D')
        return ClassicName(header.constData());
    if (header[0] == 'H' && (header[1] == '+' || header[1] == 'X'))
        return HfsPlusName(disk, startSector, header.constData());
    return {};
}
