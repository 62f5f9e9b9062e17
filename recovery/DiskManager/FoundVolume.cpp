/*
 * Keeps the volumes a search finds in one global list held by its two ends, StartEfs and Efs, and
 * fills in the name and NTFS fields of its records.
 */
#include "recovery/DiskManager/FoundVolume.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/RecordList.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"
#include "recovery/core/UnitText.h"

#include <cstdlib>
#include <cstring>

tagFoundVolume* StartEfs = nullptr;
tagFoundVolume* Efs = nullptr;

tagFoundVolume* AppendFoundVolume()
{
    auto* volume = NewListRecord<tagFoundVolume>();
    if (volume)
        AppendListRecord(StartEfs, Efs, volume);
    return volume;
}

void FreeFoundVolumes()
{
    FreeList(StartEfs, Efs);
}

void SetFoundVolumeName(tagFoundVolume* volume, const QString& name)
{
    // Clearing first leaves no old units behind a shorter name; a name of 64 units or more fills
    // the field and has no terminator.
    memset(volume->szName, 0, sizeof(volume->szName));
    const int units = qMin(name.size(), 64);
    memcpy(volume->szName, name.utf16(), static_cast<size_t>(units) * 2);
}

QString FoundVolumeName(const tagFoundVolume* volume)
{
    int units = 0;
    // The bound is tested first, since a full 64-unit name has no zero to stop at.
    while (units < 64 && volume->szName[units] != 0)
        ++units;
    return UnitText(volume->szName, units);
}

void TakeNtfsBootSector(tagFoundVolume* volume, const unsigned char* boot)
{
    volume->bFsKind = static_cast<uint8_t>(FoundFsKind::Ntfs);
    volume->bSectorsPerCluster = boot[13];
    volume->dwMftSector = LoadLE64(boot + 48) * Ntfs::BootClusterSectors(boot[13]);
}
