/*
 * Identifies what a partition holds by the signatures in its first sectors and records the answer
 * in its volume record. TakePartitionContents reads the first sector and tries the boot-sector
 * names, then an HFS+ header from a second read, then the APFS magic in the sector it already has;
 * the first match wins.
 */
#include "recovery/DiskManager/PartitionContents.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/filesystems/hfs/HfsVolumeStructures.h"

#include <QVector>

#include <cstring>

bool TakeBootSector(tagFoundVolume* volume, const unsigned char* boot, unsigned int unit)
{
    if (memcmp(boot + 3, "EXFAT", 5) == 0) {
        volume->bFsKind = static_cast<uint8_t>(FoundFsKind::ExFat);
        return true;
    }
    if (memcmp(boot + 3, "NTFS", 4) == 0) {
        TakeNtfsBootSector(volume, boot);
        return true;
    }
    // The text ends with the jump's target, byte boot[1] + 2, and is 8 bytes long, so it starts at
    // boot[1] - 6: a jump byte of 0x58 (88) puts it at byte 82. A value below 6 would point before
    // the buffer.
    if (boot[1] < 6 || boot[1] + 2u > unit)
        return false;
    // The jump skips the parameter block; the bytes before its target hold
    // the start of the file-system type text.
    const unsigned char* text = boot + (boot[1] - 6);
    if (memcmp(text, "FAT", 3) != 0)
        return false;
    volume->bFsKind = static_cast<uint8_t>(FoundFsKind::Fat);
    // Other FAT text, such as FAT12, leaves the type byte as it was.
    if (memcmp(text, "FAT32", 5) == 0)
        volume->bPartitionType = 0x0B;
    else if (memcmp(text, "FAT16", 5) == 0)
        volume->bPartitionType = 0x04;
    return true;
}

bool HfsHeaderAt(unsigned int multiplier, QChar* path, uint64_t start, bool* hfsx)
{
    const unsigned int unit = (multiplier == 0 ? 1u : multiplier) * 512u;
    QVector<unsigned char> block(static_cast<int>(unit), 0);
    // The header lies at byte 1024 of the volume, whatever the disk's sector size.
    if (_ReadDisk(multiplier, path, static_cast<long long>(start + kHfsHeaderOffset / unit), block.data(), unit) <= 0)
        return false;
    // With 512-byte sectors the header is byte 0 of sector start + 2; with 4096-byte sectors it is
    // byte 1024 of sector start.
    const unsigned char* header = block.constData() + kHfsHeaderOffset % unit;
    *hfsx = header[0] == 'H' && header[1] == 'X';
    return *hfsx || (header[0] == 'H' && header[1] == '+');
}

bool TakePartitionContents(unsigned int multiplier, QChar* path, tagFoundVolume* volume)
{
    const unsigned int unit = (multiplier == 0 ? 1u : multiplier) * 512u;
    QVector<unsigned char> first(static_cast<int>(unit), 0);
    if (_ReadDisk(multiplier, path, static_cast<long long>(volume->dwStartSector), first.data(), unit) <= 0)
        return false;
    if (TakeBootSector(volume, first.constData(), unit))
        return true;
    bool hfsx = false;
    if (HfsHeaderAt(multiplier, path, volume->dwStartSector, &hfsx)) {
        volume->bFsKind = static_cast<uint8_t>(hfsx ? FoundFsKind::Hfsx : FoundFsKind::HfsPlus);
        return true;
    }
    // The container superblock's magic, at byte 32 of its first block.
    if (memcmp(first.constData() + 32, "NXSB", 4) == 0) {
        // bFsKind stays as the caller set it.
        volume->bApfsContainer = 1;
        return true;
    }
    return false;
}
