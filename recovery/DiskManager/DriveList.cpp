/*
 * Holds the drive list and the side-list globals. Disks and volumes share one chain through pNext,
 * and a volume names its disk by id, not by pointer, so FindParentDrive searches the chain that
 * AppendToDriveList extends and FreeDriveList empties.
 */
#include "recovery/DiskManager/DriveList.h"

#include "recovery/DiskManager/VolumeFragments.h"

tagDriveInfo* pDriveListStart = nullptr;
tagDriveInfo* pDriveListEnd = nullptr;
uint32_t dwGlobalId = 1;

tagModelSerial* pModelSerialStart = nullptr;
tagModelSerial* pModelSerialEnd = nullptr;
tagAPFSDrive* pAPFS_DRIVEStart = nullptr;
tagAPFSDrive* pAPFS_DRIVEEnd = nullptr;
tagEFSDrive* pEFS_DRIVEStart = nullptr;
tagEFSDrive* pEFS_DRIVEEnd = nullptr;
tagVolumeName* pVolumeNameStart = nullptr;
tagVolumeName* pVolumeNameEnd = nullptr;
tagMBRIdentifier* pMBRStart = nullptr;
tagMBRIdentifier* pMBREnd = nullptr;

void FreeDriveList()
{
    tagDriveInfo* record = pDriveListStart;
    while (record) {
        // The link is read before free releases the record, and ForgetVolumeRecord gets it while
        // it is still whole.
        tagDriveInfo* next = record->pNext;
        ForgetVolumeRecord(record);
        free(record->pAttachedData);
        free(record);
        record = next;
    }
    pDriveListStart = nullptr;
    pDriveListEnd = nullptr;
}

void AppendToDriveList(tagDriveInfo* record)
{
    // A stale link would drag foreign records into the chain. The tail is found by walking, and
    // pDriveListEnd stays untouched.
    record->pNext = nullptr;
    if (!pDriveListStart) {
        pDriveListStart = record;
        return;
    }
    tagDriveInfo* last = pDriveListStart;
    while (last->pNext)
        last = last->pNext;
    last->pNext = record;
}

tagDriveInfo* FindParentDrive(const tagDriveInfo* volume)
{
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwId == volume->dwParentId)
            return record;
    }
    return nullptr;
}
