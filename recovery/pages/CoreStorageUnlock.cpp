#include "recovery/pages/CoreStorageUnlock.h"

#include "platform/ToolRunner.h"
#include "recovery/DiskManager/tagDriveInfo.h"

bool IsLockedCoreStorage(const tagDriveInfo* record)
{
    return record->bCoreStorage && !record->bLogicalVolumeAttached;
}

bool CoreStorageUnlockSucceeded(const ToolOutput& output)
{
    if (!output.started || output.exitCode != 0)
        return false;
    int hits = 0;
    for (const QString& line : output.Lines()) {
        if (line.contains(QLatin1String("Logical Volume successfully unlocked"))
            || line.contains(QLatin1String("Logical Volume successfully attached as")))
            ++hits;
    }
    return hits == 2;
}

bool CoreStorageUnlockUnavailable(const ToolOutput& output)
{
    return !output.started || QString::fromUtf8(output.text).contains(QLatin1String("is not available on this system"));
}

CoreStorageUnlockResult UnlockCoreStorageVolume(const QString& logicalVolumeId, const QString& passphrase)
{
    const ToolOutput output = ToolRunner::Run(
        QStringLiteral("diskutil"),
        {QStringLiteral("corestorage"), QStringLiteral("unlockVolume"), logicalVolumeId, QStringLiteral("-stdinpassphrase")},
        passphrase.toUtf8() + '\n');
    if (CoreStorageUnlockSucceeded(output))
        return CoreStorageUnlockResult::Unlocked;
    return CoreStorageUnlockUnavailable(output) ? CoreStorageUnlockResult::Unavailable : CoreStorageUnlockResult::Failed;
}
