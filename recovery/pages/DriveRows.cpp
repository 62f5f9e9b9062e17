/*
 * Flattens the linked list of drive records into value rows while holding the build lock, so the
 * result keeps no pointer into the list.
 */
#include "recovery/pages/DriveRows.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/RecordFields.h"

#include <mutex>


bool CopyDriveRows(QList<DriveRow>* rows)
{
    // Trying rather than waiting keeps the caller from blocking for a whole build; the lock is
    // held until return, so it covers the entire walk.
    std::unique_lock<QMutex> lock(DriveListBuildLock(), std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    rows->clear();
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        DriveRow row;
        row.id = record->dwId;
        row.parentId = record->dwParentId;
        row.name = Utf16Text(record->wszDisplayName, record->dwNameLength, 128);
        row.sizeText = Latin1Text(record->szSizeText, 32).trimmed();
        row.fileSystem = Latin1Text(record->szFileSystemName, 16);
        row.identifier = Latin1Text(record->szVolumeIdentifier, 24);
        row.removable = record->bRemovable;
        row.mounted = record->bMounted;
        row.hidden = record->bHidden;
        *rows << row;
    }
    return true;
}
