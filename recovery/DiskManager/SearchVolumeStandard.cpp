#include "recovery/DiskManager/FoundVolume.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/MbrWalk.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"

#include <QObject>
#include <QVector>

#include <cstring>

namespace {

constexpr long long kAreaSectors = 1000;

} // namespace

void GetVol::SearchVolumeStandard(void* diskRecord)
{
    auto* disk = static_cast<tagDriveInfo*>(diskRecord);
    FreeFoundVolumes();
    if (SearchApplePartitionMap(disk))
        return;

    const unsigned int unit = SectorUnit(disk);
    QVector<unsigned char> area(static_cast<int>(kAreaSectors * unit), 0);
    QString path = DevicePathOf(disk);
    const int got = _ReadDisk(disk->dwSectorMultiplier, path.data(), 0, area.data(),
                              static_cast<unsigned int>(area.size()));
    const long long areaBytes = got > 0 ? got : 0;
    const unsigned char* sector0 = area.constData();

    if (sector0[510] != 0x55 || sector0[511] != 0xAA) {
        // No MBR and no GPT: an APFS container at sector 0 (the image of a
        // Mac's APFS partition) or one volume spanning the disk.
        if (got != -1 && memcmp(sector0 + 32, "NXSB", 4) == 0)
            AddApfsContainerAtStart(disk);
        else if (got != -1)
            AddWholeDiskVolume(disk);
    } else {
        bool found = false;
        if (memcmp(sector0 + unit, "EFI PART", 8) == 0)
            found = SearchGuidPartitionTable(disk, sector0, areaBytes);
        if (!found) {
            dwSectorNo = 0;
            dwFirstExtendedOffset = 0;
            myExtended = 0;
            DriveCounter = 1;
            if (!ReturnLogicalDrivesInfo(disk->dwSectorMultiplier, path.data(), 0))
                SearchBootSectorVolume(disk, sector0, areaBytes);
        }
    }
    ConvertFoundVolumes(disk);
    FreeFoundVolumes();
}

void GetVol::AddApfsContainerAtStart(tagDriveInfo* disk)
{
    tagFoundVolume* container = AppendFoundVolume();
    if (!container)
        return;
    container->bApfsContainer = 1;
    container->dwEndSector = static_cast<unsigned long long>(qMax<int64_t>(disk->llDiskSize, 0)) / SectorUnit(disk);
}

void GetVol::ConvertFoundVolumes(tagDriveInfo* disk)
{
    for (const tagFoundVolume* found = StartEfs; found; found = found->pNext) {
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
        if (found->bFreeSpace)
            record->llSectorCount = static_cast<int64_t>(found->dwByteLength / 512);
        else if (found->bMapKind == 2)
            record->llSectorCount = static_cast<int64_t>(found->dwEndSector - found->dwStartSector + 1);
        else
            record->llSectorCount = static_cast<int64_t>(found->dwEndSector - found->dwStartSector);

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
