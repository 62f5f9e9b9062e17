#include "recovery/DiskManager/FoundVolume.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/MbrWalk.h"
#include "recovery/DiskManager/PartitionContents.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/filesystems/apfs/ApfsSuperblockCopies.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"

#include <QObject>
#include <QVector>

#include <algorithm>
#include <cstring>

namespace {

constexpr long long kAreaSectors = 1000;

// Where partitioning tools begin a disk's first partition, whatever its
// sector size.
constexpr uint64_t kFirstPartitionBytes = 1 << 20;

// Where FAT32 and exFAT keep the copy of their boot sector, in the volume's
// sectors (device sectors of 512 bytes here: larger ones hold both at once).
constexpr long long kFat32BackupSector = 6;
constexpr long long kExFatBackupSector = 12;

struct StartArea
{
    long long bytes = 0;            // up to the end of the last sector read
    bool firstUnreadable = false;   // sector 0 could not be read
};

// Reads the disk's first sectors into `area`. One unreadable sector fails a
// large request whole on many devices, which would take the disk's volumes
// off the list: such a request is read again sector by sector, and what
// cannot be read stays zero.
StartArea ReadStartArea(const tagDriveInfo* disk, QVector<unsigned char>& area)
{
    const unsigned int unit = SectorUnit(disk);
    QString path = DevicePathOf(disk);
    StartArea read;
    const int got = _ReadDisk(disk->dwSectorMultiplier, path.data(), 0, area.data(), static_cast<unsigned int>(area.size()));
    if (got == area.size() || got == 0)
        return {got, false};
    const long long sectors = area.size() / unit;
    long long sector = got > 0 ? got / unit : 0;
    read.bytes = sector * unit;
    read.firstUnreadable = sector == 0;
    for (; sector < sectors; ++sector) {
        unsigned char* at = area.data() + sector * unit;
        const int one = _ReadDisk(disk->dwSectorMultiplier, path.data(), sector, at, unit);
        if (one == 0)
            break;   // the end of the source
        if (one < 0) {
            std::fill_n(at, unit, 0);
            continue;
        }
        read.bytes = (sector + 1) * unit;
    }
    return read;
}

// A container whose block 0 cannot be read (it reads as zeros here) or was
// wiped is still known by the superblock copies of its checkpoint area,
// which follows block 0 within the start area.
bool ApfsCopiesInStartArea(const QVector<unsigned char>& area, long long areaBytes, unsigned int unit)
{
    const auto blank = [](unsigned char b) { return b == 0; };
    if (areaBytes < unit || !std::all_of(area.constData(), area.constData() + unit, blank))
        return false;
    return !CheckpointSuperblockCopy([&area, areaBytes](uint64_t offset, unsigned char* buffer, unsigned int size) {
                if (offset + size > static_cast<uint64_t>(areaBytes))
                    return -1;
                std::copy_n(area.constData() + offset, size, buffer);
                return static_cast<int>(size);
            }).isEmpty();
}

bool IsBootSector(const unsigned char* sector)
{
    const bool jump = sector[0] == 0xEB || sector[0] == 0xE9;
    return jump && sector[510] == 0x55 && sector[511] == 0xAA;
}

// The sectors of a found volume that lie on the disk, in `count`; false when
// none does. A damaged table, or one copied from a larger disk, can claim a
// volume past the disk's end, or (GPT) one that ends before it starts:
// scanning what is not there takes the time of every failed read, and a
// negative length never ends. A volume running past the end is cut there and
// `cut` says so; a disk of unknown size cuts nothing.
bool SectorsOnDisk(const tagDriveInfo* disk, const tagFoundVolume* found, int64_t& count, bool& cut)
{
    cut = false;
    // A GPT entry names its last sector, the others the first one after.
    const uint64_t end = found->dwEndSector + (found->bMapKind == 2 ? 1 : 0);
    if (found->bFreeSpace)
        count = static_cast<int64_t>(found->dwByteLength / 512);
    else if (end < found->dwStartSector && end != 0)
        return false;
    else
        count = static_cast<int64_t>(end - found->dwStartSector);
    if (disk->llDiskSize <= 0)
        return count >= 0;
    // A disk shorter than one sector holds no partition.
    const uint64_t diskSectors = static_cast<uint64_t>(disk->llDiskSize) / SectorUnit(disk);
    if (found->dwStartSector >= diskSectors)
        return false;
    const uint64_t room = diskSectors - found->dwStartSector;
    if (count < 0 || static_cast<uint64_t>(count) > room) {
        count = static_cast<int64_t>(room);
        cut = true;
    }
    return true;
}

} // namespace

// An unreadable boot sector of a volume spanning the disk: its copy (FAT32 at
// 6, exFAT at 12, NTFS in the last sector) stands in for it.
void GetVol::TakeBackupBootSector(const tagDriveInfo* disk, QVector<unsigned char>& area, long long& areaBytes)
{
    const unsigned int unit = SectorUnit(disk);
    for (long long backup : {kFat32BackupSector, kExFatBackupSector}) {
        const unsigned char* copy = area.constData() + backup * unit;
        if ((backup + 1) * static_cast<long long>(unit) <= areaBytes && IsBootSector(copy)) {
            std::copy_n(copy, unit, area.data());
            return;
        }
    }
    const long long diskSectors = disk->llDiskSize / unit;
    if (diskSectors <= 1)
        return;
    QVector<unsigned char> last(static_cast<int>(unit), 0);
    QString path = DevicePathOf(disk);
    if (_ReadDisk(disk->dwSectorMultiplier, path.data(), diskSectors - 1, last.data(), unit) == static_cast<int>(unit)
        && IsBootSector(last.constData()) && std::memcmp(last.constData() + 3, "NTFS", 4) == 0) {
        std::copy_n(last.constData(), unit, area.data());
        areaBytes = std::max<long long>(areaBytes, unit);
    }
}

void GetVol::SearchVolumeStandard(void* diskRecord)
{
    auto* disk = static_cast<tagDriveInfo*>(diskRecord);
    FreeFoundVolumes();
    if (SearchApplePartitionMap(disk))
        return;

    const unsigned int unit = SectorUnit(disk);
    // Sized alone, the vector is zeroed in one go; given a value to fill with,
    // it is filled a byte at a time, half a megabyte for every disk listed.
    QVector<unsigned char> area(static_cast<int>(kAreaSectors * unit));
    QString path = DevicePathOf(disk);
    const StartArea read = ReadStartArea(disk, area);
    long long areaBytes = read.bytes;
    if (read.firstUnreadable)
        TakeBackupBootSector(disk, area, areaBytes);
    // -1: nothing could be read; 0: the source is empty.
    const int got = areaBytes > 0 ? static_cast<int>(areaBytes) : read.firstUnreadable ? -1 : 0;
    const unsigned char* sector0 = area.constData();
    // A GPT's header and entries stand without the protective MBR before them.
    const bool gptHeader = areaBytes >= 2 * static_cast<long long>(unit) && memcmp(sector0 + unit, "EFI PART", 8) == 0;
    const bool mbrLost = read.firstUnreadable && gptHeader;

    if ((sector0[510] != 0x55 || sector0[511] != 0xAA) && !mbrLost) {
        // No MBR and no GPT: an APFS container at sector 0 (the image of a
        // Mac's APFS partition) or one volume spanning the disk.
        if (got != -1 && (memcmp(sector0 + 32, "NXSB", 4) == 0 || ApfsCopiesInStartArea(area, areaBytes, unit)))
            AddApfsContainerAt(disk, 0);
        else if (got != -1)
            AddWholeDiskOffer(disk);
    } else {
        bool found = false;
        if (gptHeader)
            found = SearchGuidPartitionTable(disk, sector0, areaBytes);
        if (!found) {
            dwSectorNo = 0;
            dwFirstExtendedOffset = 0;
            myExtended = 0;
            DriveCounter = 1;
            if (!ReturnLogicalDrivesInfo(disk->dwSectorMultiplier, path.data(), 0))
                SearchBootSectorVolume(disk, sector0, areaBytes);
        }
        // A table that yields no volume (a GPT's protective MBR whose headers
        // are gone, entries of no type read here) leaves the disk itself to
        // be offered, as a disk without any table is.
        if (!StartEfs && got != -1)
            AddWholeDiskOffer(disk);
    }
    ConvertFoundVolumes(disk);
    FreeFoundVolumes();
}

void GetVol::AddApfsContainerAt(tagDriveInfo* disk, uint64_t start)
{
    tagFoundVolume* container = AppendFoundVolume();
    if (!container)
        return;
    container->bApfsContainer = 1;
    container->dwStartSector = start;
    container->dwEndSector = static_cast<unsigned long long>(qMax<int64_t>(disk->llDiskSize, 0)) / SectorUnit(disk);
}

void GetVol::AddWholeDiskOffer(tagDriveInfo* disk)
{
    AddWholeDiskVolume(disk);
    // The whole disk is scanned by engines that read no APFS: an APFS
    // container left where the lost table began its first partition is
    // offered beside the disk, with its volumes, as that partition was.
    tagFoundVolume probe{};
    probe.dwStartSector = kFirstPartitionBytes / SectorUnit(disk);
    QString path = DevicePathOf(disk);
    if (TakePartitionContents(disk->dwSectorMultiplier, path.data(), &probe) && probe.bApfsContainer == 1)
        AddApfsContainerAt(disk, probe.dwStartSector);
}

void GetVol::ConvertFoundVolumes(tagDriveInfo* disk)
{
    for (const tagFoundVolume* found = StartEfs; found; found = found->pNext) {
        int64_t count = 0;
        bool cut = false;
        if (!SectorsOnDisk(disk, found, count, cut))
            continue;
        if (found->bApfsContainer == 1) {
            AddApfsContainerVolumes(disk, found);
            continue;
        }
        tagDriveInfo* record = NewVolumeRecord(disk);
        if (!record)
            return;
        record->bSystemArea = found->bFreeSpace;
        record->bMapKind = found->bMapKind;
        record->bPartitionType = found->bPartitionType;
        record->llStartSector = found->dwStartSector;
        record->llHFSBaseSector = record->llStartSector;
        record->bCoreStorage = 0;
        record->llSectorCount = count;
        record->bCutToDisk = cut ? 1 : 0;

        const QString name = FoundVolumeName(found);
        SetVolumeName(record, name.isEmpty() ? QObject::tr("Untitled Volume") : name);
        CopyNameToDisplayName(record);
        memcpy(record->szVolumeIdentifier, found->szIdentifier, sizeof(record->szVolumeIdentifier));

        switch (static_cast<FoundFsKind>(found->bFsKind)) {
        case FoundFsKind::ExFat:
            SetFileSystemName(record, "ExFAT");
            record->bFileSystem = 3;
            break;
        case FoundFsKind::Fat:
            SetFileSystemName(record, record->bPartitionType == 0x0B   ? "FAT32"
                                      : record->bPartitionType == 0x04 ? "FAT16"
                                                                       : "FAT");
            record->bFileSystem = 2;
            break;
        case FoundFsKind::Ntfs:
            SetFileSystemName(record, "NTFS");
            record->bFileSystem = 4;
            record->wSectorsPerCluster = static_cast<uint16_t>(Ntfs::BootClusterSectors(found->bSectorsPerCluster));
            record->llMFTSector = found->dwMftSector;
            break;
        case FoundFsKind::None:
            // The HFS+ engine's deep scan carves it; no file system is named.
            SetFileSystemName(record, "");
            record->bFileSystem = 0;
            record->bPartitionType = 0;
            break;
        case FoundFsKind::Hfsx:
            SetFileSystemName(record, "HFSX");
            record->bFileSystem = 0;
            record->bPartitionType = 0;
            break;
        default:
            SetFileSystemName(record, "HFS+");
            record->bFileSystem = 0;
            record->bPartitionType = 0;
            // A volume spanning the disk may be classic HFS or wrap HFS+.
            if (found->bMapKind == 0)
                IdentifyHfsVolume(disk, record);
            break;
        }
        SetSizeText(record);
    }
}
