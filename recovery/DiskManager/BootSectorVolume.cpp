#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/FoundVolume.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/VolumeLabels.h"
#include "recovery/filesystems/common/VolumeSectorSize.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"

#include <QVector>

#include <cstring>

namespace {

QString Latin1UpToZero(const unsigned char* bytes, int maxBytes)
{
    int length = 0;
    while (length < maxBytes && bytes[length] != 0)
        ++length;
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes), length);
}

// Any power of two up to 128: small cards and FAT12 volumes use 1 or 2.
bool IsClusterSize(unsigned char sectors)
{
    return sectors != 0 && (sectors & (sectors - 1)) == 0;
}

// `count` sectors of the volume's own `volumeBytes` (0: unknown, taken as the
// device's) in the device's sectors, a last part-filled one counted.
uint64_t InDeviceSectors(const tagDriveInfo* disk, uint64_t count, unsigned int volumeBytes)
{
    const unsigned int unit = SectorUnit(disk);
    if (volumeBytes == 0 || volumeBytes == unit)
        return count;
    return (count * volumeBytes + unit - 1) / unit;
}

// Total sectors of a FAT boot sector, in the device's sectors: the 32-bit
// count, or the 16-bit one at 19 that small volumes use instead (the 32-bit
// one is then 0), of the boot sector's own sector size.
uint64_t FatTotalSectors(const tagDriveInfo* disk, const unsigned char* boot)
{
    const uint32_t large = LoadLE32(boot + 32);
    return InDeviceSectors(disk, large != 0 ? large : LoadLE16(boot + 19), Ntfs::BootSectorBytes(boot));
}

// The name in the $Volume record (MFT record 3), read at the MFT's byte `mftByte`.
QString NtfsVolumeName(const tagDriveInfo* disk, uint64_t mftByte, unsigned int recordBytes)
{
    const unsigned int unit = 1024;
    QVector<unsigned char> record(static_cast<int>(unit), 0);
    QString path = DevicePathOf(disk);
    const int got = _ReadDisk(1, path.data(), static_cast<long long>((mftByte + 3ull * recordBytes) / 512),
                              record.data(), unit);
    if (got < 24)
        return QString();
    return NtfsVolumeNameIn(record.constData(), got);
}

// The label an exFAT volume at the disk's start carries: the label entry
// (type 0x83) of its root folder's first cluster. Empty when it has none.
QString ExFatVolumeLabel(const tagDriveInfo* disk, const unsigned char* boot)
{
    const unsigned int sectorBytes = ExFatBootSectorBytes(boot) ? ExFatBootSectorBytes(boot) : SectorUnit(disk);
    const unsigned int clusterShift = boot[109];
    const uint32_t rootCluster = LoadLE32(boot + 96);
    if (clusterShift > 25 || rootCluster < 2)
        return QString();
    const uint64_t byte = (LoadLE32(boot + 88) + (static_cast<uint64_t>(rootCluster - 2) << clusterShift)) * sectorBytes;
    // The label entry comes first in practice; one cluster, at most 64 KiB, is looked at.
    const unsigned int bytes = static_cast<unsigned int>(qMin<uint64_t>(uint64_t(sectorBytes) << clusterShift, 65536));
    QVector<unsigned char> root(static_cast<int>(bytes));   // zeroed in one go, not a byte at a time
    QString path = DevicePathOf(disk);
    const int got = _ReadDisk(1, path.data(), static_cast<long long>(byte / 512), root.data(), bytes);
    return ExFatLabelIn(root.constData(), got);
}

} // namespace

void GetVol::SearchBootSectorVolume(tagDriveInfo* disk, const unsigned char* area, long long areaBytes)
{
    if (areaBytes < 512)
        return;
    const unsigned char* boot = area;
    // FAT12/16 root folders hold whole sectors of entries: 512 is usual, but
    // mkfs.fat gives a root of 32 KiB or larger clusters a whole cluster.
    // FAT32 and NTFS keep the count at 0.
    const bool fatLike = LoadLE16(boot + 17) % 16 == 0 && (boot[21] == 0xF0 || boot[21] == 0xF8);
    if (!fatLike) {
        if (memcmp(boot + 3, "EXFAT", 5) == 0) {
            tagFoundVolume* volume = AppendFoundVolume();
            if (!volume)
                return;
            volume->dwEndSector = InDeviceSectors(disk, LoadLE64(boot + 72), ExFatBootSectorBytes(boot));
            volume->bFsKind = static_cast<uint8_t>(FoundFsKind::ExFat);
            const QString label = ExFatVolumeLabel(disk, boot);
            SetFoundVolumeName(volume, label.isEmpty() ? QStringLiteral("Untitled-ExFAT") : label);
        }
        return;
    }
    const bool ntfs = memcmp(boot + 3, "NTFS", 4) == 0;
    if (ntfs ? Ntfs::BootClusterSectors(boot[13]) == 0 : !IsClusterSize(boot[13]))
        return;
    tagFoundVolume* volume = AppendFoundVolume();
    if (!volume)
        return;
    volume->bFsKind = static_cast<uint8_t>(FoundFsKind::Fat);
    if (memcmp(boot + 82, "FAT32", 5) == 0) {
        volume->dwEndSector = FatTotalSectors(disk, boot);
        volume->bPartitionType = 0x0B;
        SetFoundVolumeName(volume, Latin1UpToZero(boot + 71, 11).trimmed());
    } else if (memcmp(boot + 54, "FAT16", 5) == 0 || memcmp(boot + 54, "FAT12", 5) == 0) {
        volume->dwEndSector = FatTotalSectors(disk, boot);
        volume->bPartitionType = boot[58] == '6' ? 0x04 : 0x01;
        // The label's padding blanks are not part of the name.
        SetFoundVolumeName(volume, Latin1UpToZero(boot + 43, 11).trimmed());
    } else if (ntfs) {
        // The boot sector counts the volume's own sectors, which need not be the device's.
        const unsigned int sectorBytes = Ntfs::BootSectorBytes(boot) ? Ntfs::BootSectorBytes(boot) : SectorUnit(disk);
        volume->dwEndSector = InDeviceSectors(disk, LoadLE64(boot + 40) + 1, sectorBytes);
        TakeNtfsBootSector(volume, boot);
        const QString name = NtfsVolumeName(disk, volume->dwMftSector * sectorBytes, NtfsRecordBytes(boot, sectorBytes));
        SetFoundVolumeName(volume, name.isEmpty() ? QStringLiteral("Untitled-NT") : name);
    } else {
        volume->dwEndSector = FatTotalSectors(disk, boot);
        volume->bPartitionType = 0x0B;
    }
}
