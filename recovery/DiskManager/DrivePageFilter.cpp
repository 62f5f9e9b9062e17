/*
 * Decides which drive-list records are offered, from their flags, names and parent ids.
 * HiddenFromDrivePage applies ShownOnDrivePage to one disk's volumes, walking the global list
 * without taking a lock itself, so the list must not be rebuilt meanwhile.
 */
#include "recovery/DiskManager/DrivePageFilter.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/ToolQuery.h"
#include "recovery/core/GlobalApp.h"

bool ShownOnDrivePage(const tagDriveInfo& volume)
{
    if (volume.dwParentId == 0 || volume.bHidden)
        return false;
    const bool lockedCoreStorage = volume.bCoreStorage == 1 && volume.bLogicalVolumeAttached == 0;
    if (volume.bSystemArea && !lockedCoreStorage)
        return false;
    const QString name = Utf16Text(volume.wszDisplayName, volume.dwNameLength, 128);
    return name.compare(pApp.m_strProductName, Qt::CaseInsensitive) != 0;
}

QString RunningSystemWholeDisk()
{
    return CutMarker(DiskutilInfoFirstLine(QStringLiteral("/"), QStringLiteral("Part of Whole:")),
                     QStringLiteral("Part of Whole:"));
}

bool HiddenFromDrivePage(const tagDriveInfo& disk, const QString& systemDisk)
{
    // An unknown system disk hides nothing, and neither does a volume record.
    if (disk.dwParentId != 0 || systemDisk.isEmpty() || BsdNameOfRecord(&disk) != systemDisk)
        return false;
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwParentId == disk.dwId && ShownOnDrivePage(*record))
            return false;
    }
    // Also reached when the list holds no volume of this disk at all.
    return true;
}
