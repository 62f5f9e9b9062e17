/*
 * Walks the list at pDriveListStart and returns the first record whose identifying fields all
 * equal those of a copy. A nonzero dwParentId in the copy selects the volume test, a zero one the
 * whole-disk test, and the helpers normalise the text fields before they are compared.
 */
#include "recovery/DiskManager/RecordAgain.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/FsCodes.h"

namespace {

QString NodeOf(const tagDriveInfo& record)
{
    QString text = Latin1Text(record.szVolumeIdentifier, sizeof record.szVolumeIdentifier);
    // Dropping the raw-device prefix lets "/dev/rdisk2s1" and "disk2s1" compare equal.
    if (text.startsWith(QLatin1String("/dev/r")))
        text.remove(0, 6);
    return text;
}

QString VolumeNameOf(const tagDriveInfo& record)
{
    return Utf16Text(record.wszVolumeName, record.dwNameLength, 128);
}

QString DisplayNameOf(const tagDriveInfo& record)
{
    return Utf16Text(record.wszDisplayName, record.dwNameLength, 128).trimmed();
}

} // namespace

tagDriveInfo* FindRecordAgain(const tagDriveInfo& copy)
{
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        // The place and size are the medium's too: a record of another
        // disk that came to carry the same names is never taken for it.
        if (copy.dwParentId != 0) {
            if (record->dwParentId != 0 && NodeOf(*record) == NodeOf(copy)
                && VolumeNameOf(*record) == VolumeNameOf(copy) && record->llStartSector == copy.llStartSector
                && record->llSectorCount == copy.llSectorCount)
                return record;
        } else if (copy.dwDiskType == static_cast<uint32_t>(DiskType::BlockStorage)) {
            if (record->dwParentId == 0 && DevicePathText(record) == DevicePathText(&copy)
                && DisplayNameOf(*record) == DisplayNameOf(copy) && record->llDiskSize == copy.llDiskSize)
                return record;
        }
    }
    // A copy with no parent whose type is not BlockStorage always ends here, since neither test
    // applies to it.
    return nullptr;
}
