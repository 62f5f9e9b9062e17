/*
 * Turns the entries of an Apple partition map into volume records and works out the file system of
 * each. The map's own entry gives the number of blocks to walk and the size of a map block; then
 * HFS, free space, FAT32 and NTFS entries get a record, with place and count converted to device
 * sectors. For HFS entries the volume header is read as well and may move the start, change the
 * count and replace the name, so the size text is made last.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/HfsHeaderConversion.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/filesystems/hfs/HfsVolumeStructures.h"

#include <QObject>
#include <QVector>

#include <cstring>

namespace {

// Entry layout (big-endian): "PM" at 0, entry count at 4, first block at 8,
// block count at 12, name at 16 and type at 48 (32 bytes each).
constexpr int kNameOffset = 16;
constexpr int kTypeOffset = 48;
constexpr int kTextBytes = 32;

bool HasPrefix(const unsigned char* bytes, const char* prefix)
{
    return memcmp(bytes, prefix, strlen(prefix)) == 0;
}

QString TextUpToZero(const unsigned char* bytes, int maxBytes)
{
    int length = 0;
    while (length < maxBytes && bytes[length] != 0)
        ++length;
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes), length);
}

struct MapGeometry
{
    unsigned long long entries = 0; // N: blocks 0..N are walked
    unsigned int factor = 1;        // sectors per map block
};

// The map's own entry says how many entries there are; a damaged count is
// held to the map's own size and to the disk.
MapGeometry ReadGeometry(const unsigned char* buffer, int got, unsigned int unit, const tagDriveInfo* disk)
{
    MapGeometry map;
    const unsigned char* own = nullptr;
    // The read began at sector 1. The map's own entry at the front means that map block 1 is
    // sector 1 (factor 1); one sector further on, block 1 is sector 2, hence factor 2.
    if (got > 0 && HasPrefix(buffer + kTypeOffset, "Apple_partition_map")) {
        own = buffer;
    } else if (got > 0 && static_cast<unsigned int>(got) >= unit + 64
               && HasPrefix(buffer + unit + kTypeOffset, "Apple_partition_map")) {
        own = buffer + unit;
        map.factor = 2;
    }
    // Without the map's own entry the count stays 0, and the caller then looks at block 0 alone.
    if (!own)
        return map;
    map.entries = GetDword(const_cast<unsigned char*>(own + 4));
    const unsigned long long mapBlocks = GetDword(const_cast<unsigned char*>(own + 12));
    if (map.entries > mapBlocks)
        map.entries = mapBlocks;
    // The highest block number is one below the number of blocks: on a disk of 1000 map blocks, a
    // count of 5000 becomes 999. A disk size of 0 or less skips this limit.
    if (disk->llDiskSize > 0) {
        const unsigned long long diskBlocks = static_cast<unsigned long long>(disk->llDiskSize) / (unit * map.factor);
        if (map.entries >= diskBlocks)
            map.entries = diskBlocks ? diskBlocks - 1 : 0;
    }
    return map;
}

} // namespace

bool GetVol::SearchApplePartitionMap(tagDriveInfo* disk)
{
    const unsigned int unit = SectorUnit(disk);
    QString path = DevicePathOf(disk);
    QVector<unsigned char> buffer(static_cast<int>(2 * unit), 0);
    const int got = _ReadDisk(disk->dwSectorMultiplier, path.data(), 1, buffer.data(), 2 * unit);
    const MapGeometry map = ReadGeometry(buffer.constData(), got, unit, disk);

    bool appended = false;
    int freeSpaceCounter = 0;
    for (unsigned long long block = 0; block <= map.entries; ++block) {
        // Cleared each time so that a short read can't leave bytes of the block before to be taken
        // for an entry. The buffer's two sectors are enough for either factor.
        buffer.fill(0);
        const int read = _ReadDisk(disk->dwSectorMultiplier, path.data(),
                                   static_cast<long long>(block * map.factor), buffer.data(), map.factor * unit);
        if (read == 0)
            break; // the end of the source: no later block can hold an entry
        // A negative result, unlike 0, lands here: that block is passed over and the walk goes on,
        // as it does for blocks without the PM signature.
        if (read < 64 || buffer[0] != 'P' || buffer[1] != 'M')
            continue;
        unsigned char* entry = buffer.data();
        const unsigned char* type = entry + kTypeOffset;
        const bool hfs = HasPrefix(type, "Apple_HFS");
        const bool freeSpace = HasPrefix(type, "Apple_Free");
        const bool fat32 = HasPrefix(type, "DOS_FAT_32");
        const bool ntfs = HasPrefix(type, "Windows_NTFS");
        if (!hfs && !freeSpace && !fat32 && !ntfs)
            continue;

        tagDriveInfo* record = NewVolumeRecord(disk);
        if (!record)
            break;
        appended = true;
        record->llMapEntryCount = GetDword(entry + 4);
        // The map counts in its own blocks, the record in device sectors: with factor 2, first
        // block 32 becomes sector 64.
        record->llStartSector = GetDword(entry + 8) * map.factor;
        record->llSectorCount = static_cast<int64_t>(GetDword(entry + 12) * map.factor);
        // Provisional, and needed before IdentifyHfsVolume, which tests it when it finds no
        // signature. The branches that recognise FAT32, exFAT, NTFS or a bare HFS+ volume reset it
        // to 0.
        record->llHFSBaseSector = record->llStartSector;
        record->bMapKind = 1;

        if (freeSpace) {
            // Numbered from 0 in map order. The length below is in bytes, two per UTF-16 unit: an
            // untranslated FreeSpace0 gives 20.
            const QString display = QObject::tr("FreeSpace") + QString::number(freeSpaceCounter++);
            memcpy(record->wszDisplayName, display.utf16(), static_cast<size_t>(qMin(display.size(), 128)) * 2);
            record->dwNameLength = static_cast<uint32_t>(qMin(display.size(), 128) * 2);
            record->bSystemArea = 1;
            SetSizeText(record);
            continue;
        }
        SetVolumeName(record, TextUpToZero(entry + kNameOffset, kTextBytes));
        record->bSystemArea = 0;

        if (fat32) {
            record->bFileSystem = 2;
            record->llHFSBaseSector = 0;
            CopyNameToDisplayName(record);
            SetFileSystemName(record, "FAT32");
        } else if (ntfs) {
            // One map type covers both exFAT and NTFS, so the name at byte 3 of the boot sector
            // decides. When the read fails or neither name is there, the record stays listed
            // without a file system set here.
            QVector<unsigned char> boot(static_cast<int>(unit), 0);
            if (_ReadDisk(disk->dwSectorMultiplier, path.data(), static_cast<long long>(record->llStartSector),
                          boot.data(), unit) > 0) {
                if (memcmp(boot.constData() + 3, "EXFAT", 5) == 0) {
                    record->bFileSystem = 3;
                    record->llHFSBaseSector = 0;
                    CopyNameToDisplayName(record);
                    SetFileSystemName(record, "ExFAT");
                } else if (memcmp(boot.constData() + 3, "NTFS", 4) == 0) {
                    record->bFileSystem = 4;
                    record->llHFSBaseSector = 0;
                    CopyNameToDisplayName(record);
                    SetFileSystemName(record, "NTFS");
                }
            }
        } else {
            IdentifyHfsVolume(disk, record);
        }
        SetSizeText(record);
    }
    return appended;
}

void GetVol::IdentifyHfsVolume(const tagDriveInfo* disk, tagDriveInfo* record)
{
    // The master directory block or volume header lies 1024 bytes into the
    // volume, whatever the disk's sector size.
    const unsigned int unit = SectorUnit(disk);
    // With 512-byte sectors the header is 2 sectors in and skip is 0; with 4096-byte sectors it is
    // in sector 0 and skip is 1024.
    const long long headerSectors = kHfsHeaderOffset / unit;
    const unsigned int skip = kHfsHeaderOffset % unit;
    QString path = DevicePathOf(disk);
    QVector<unsigned char> sector(static_cast<int>(qMax(unit, 512u)), 0);
    if (_ReadDisk(disk->dwSectorMultiplier, path.data(), static_cast<long long>(record->llStartSector) + headerSectors,
                  sector.data(), unit) <= 0)
        return;
    const unsigned char* block = sector.constData() + skip;

    // BD marks an HFS master directory block. A copy of it is converted, after which its fields
    // can be loaded in host order.
    if (block[0] == 'B' && block[1] == 'D') {
        unsigned char mdb[kMdbConvertedSize];
        memcpy(mdb, block, sizeof(mdb));
        Convert_MDB(mdb);
        uint16_t embeddedSignature;
        uint16_t embeddedStart;
        uint32_t blockSize;
        uint16_t firstBlockSector;
        memcpy(&embeddedSignature, mdb + 124, 2);
        memcpy(&embeddedStart, mdb + 126, 2);
        memcpy(&blockSize, mdb + 20, 4);
        memcpy(&firstBlockSector, mdb + 28, 2);
        // The first allocation block is counted in 512-byte sectors.
        const unsigned long long firstBlock = static_cast<unsigned long long>(firstBlockSector) * 512 / unit;
        if (embeddedSignature == (('H' << 8) | '+')) {
            // An HFS+ volume inside an HFS wrapper: the wrapper's name, the
            // embedded volume's place and size.
            SetVolumeName(record, TextUpToZero(mdb + 37, 27));
            // On 512-byte sectors, partition start 64, embedded start 10, 4096-byte blocks and
            // first block 16 give 64 + 80 + 16 = 160.
            const unsigned long long start = record->llStartSector
                                             + (static_cast<unsigned long long>(embeddedStart) * blockSize) / unit
                                             + firstBlock;
            QVector<unsigned char> header(static_cast<int>(qMax(unit, 512u)), 0);
            // Without the embedded header there is no size to give the volume.
            if (_ReadDisk(disk->dwSectorMultiplier, path.data(), static_cast<long long>(start) + headerSectors,
                          header.data(), unit) < static_cast<int>(skip) + kHfsPlusHeaderSize) {
                // The record keeps the map's start and count, under the wrapper's name.
                CopyNameToDisplayName(record);
                return;
            }
            unsigned char* plus = header.data() + skip;
            Convert_Vib(plus);
            uint32_t totalBlocks;
            uint32_t plusBlockSize;
            memcpy(&totalBlocks, plus + 44, 4);
            memcpy(&plusBlockSize, plus + 40, 4);
            // Moved only once the header has been read. llHFSBaseSector stays at the partition's
            // start, so the record still tells where the wrapper begins.
            record->llStartSector = start;
            record->llSectorCount = static_cast<int64_t>(totalBlocks) * (plusBlockSize / unit);
            record->bFileSystem = 0;
            CopyNameToDisplayName(record);
            SetFileSystemName(record, "HFS+");
        } else {
            record->bFileSystem = 1;
            CopyNameToDisplayName(record);
            SetFileSystemName(record, "HFS");
            // The volume keeps its end: what lies before the first
            // allocation block is left out of its count.
            const unsigned long long kept = qMin<unsigned long long>(
                firstBlock, static_cast<unsigned long long>(qMax<int64_t>(record->llSectorCount, 0)));
            // With first block 16 and a count of 1000, the start moves on by 16 and the count
            // drops to 984. The minimum above keeps a small count from going below 0.
            record->llStartSector += kept;
            record->llSectorCount -= static_cast<int64_t>(kept);
        }
    } else if (block[0] == 'H' && (block[1] == '+' || block[1] == 'X')) {
        record->bFileSystem = 0;
        record->llHFSBaseSector = 0;
        CopyNameToDisplayName(record);
        SetFileSystemName(record, block[1] == '+' ? "HFS+" : "HFSX");
    } else {
        CopyNameToDisplayName(record);
        // No known signature. The caller set llHFSBaseSector to the partition's start, so an
        // Apple_HFS entry that starts past sector 0 is still listed as HFS+.
        if (record->llHFSBaseSector != 0) {
            record->bFileSystem = 0;
            SetFileSystemName(record, "HFS+");
        }
    }
}
