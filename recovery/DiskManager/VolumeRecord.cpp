/*
 * Fills the basic fields of drive and volume records: names, size text and what a volume takes
 * over from its disk. NewVolumeRecord makes a record and puts it in the volume list, and the small
 * setters can then fill in the rest. Text lengths are kept in bytes, two for each UTF-16 unit.
 */
#include "recovery/DiskManager/DiskSizeText.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/core/UnitText.h"

#include <cstring>

unsigned int SectorUnit(const tagDriveInfo* disk)
{
    // A block size below 512 (or none recorded) is taken as 512.
    return (disk->dwSectorMultiplier == 0 ? 1u : disk->dwSectorMultiplier) * 512u;
}

QString DevicePathOf(const tagDriveInfo* disk)
{
    // A path that fills all 64 units has no final zero, so the count ends there too.
    int units = 0;
    while (units < 64 && disk->wszDevicePath[units] != 0)
        ++units;
    return UnitText(disk->wszDevicePath, units);
}

void SetVolumeName(tagDriveInfo* record, const QString& name)
{
    memset(record->wszVolumeName, 0, sizeof(record->wszVolumeName));
    // Longer names are cut to 128 units, which leaves no final zero. "Data" gives a length of 8.
    const int units = qMin(name.size(), 128);
    memcpy(record->wszVolumeName, name.utf16(), static_cast<size_t>(units) * 2);
    record->dwNameLength = static_cast<uint32_t>(units * 2);
}

void CopyNameToDisplayName(tagDriveInfo* record)
{
    // SetVolumeName has to come first, as its length decides how much is copied. Bytes behind the
    // name stay as they were.
    memcpy(record->wszDisplayName, record->wszVolumeName, qMin<size_t>(record->dwNameLength, 256));
}

void SetFileSystemName(tagDriveInfo* record, const char* name)
{
    memset(record->szFileSystemName, 0, sizeof(record->szFileSystemName));
    // The last byte keeps the zero set above, so a long name is cut but still ends.
    strncpy(record->szFileSystemName, name, sizeof(record->szFileSystemName) - 1);
}

void SetSizeText(tagDriveInfo* record)
{
    GetSizeString(record->llSectorCount, reinterpret_cast<unsigned char*>(record->szSizeText), SectorUnit(record));
}

tagDriveInfo* GetVol::NewVolumeRecord(const tagDriveInfo* disk)
{
    auto* record = NewListRecord<tagDriveInfo>();
    if (!record)
        return nullptr;
    const int pathUnits = DevicePathOf(disk).size();
    memcpy(record->wszDevicePath, disk->wszDevicePath, static_cast<size_t>(pathUnits) * 2);
    record->dwDevicePathLength = static_cast<uint32_t>(pathUnits * 2);
    memcpy(record->szSerialNumber, disk->szSerialNumber, sizeof(record->szSerialNumber));
    // The counters move only once the record exists, so a failed allocation uses up no number.
    record->dwVolumeIndex = nVolumeIndex++;
    record->dwId = dwGlobalId++;
    // Ties the volume to its disk by id, so the disk needs its own id before this call.
    record->dwParentId = disk->dwId;
    record->dwVolumeKind = 0;
    record->bRemovable = disk->bRemovable;
    if (disk->bRemovable == 1)
        record->bIPod = disk->bIPod;
    record->dwSectorMultiplier = disk->dwSectorMultiplier;
    // The list holds the record from here on, so the caller fills it in but must not free it
    // alone.
    AppendListRecord(pVolumeListStart, pVolumeListEnd, record);
    return record;
}
