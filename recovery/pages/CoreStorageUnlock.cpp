/*
 * Unlocks a Core Storage volume with diskutil and turns the tool's output into an answer.
 * RunUnlockTool runs the command, ReadCoreStorageAnswer judges the exit code and the printed
 * lines, and the two public unlock functions differ in the result type they return.
 * UnlockCoreStorageVolume also tells a system without the feature apart from a failed attempt.
 */
#include "recovery/pages/CoreStorageUnlock.h"

#include "platform/tools/ToolRunner.h"
#include "recovery/DiskManager/tagDriveInfo.h"

namespace {

// The passphrase goes to the tool on its standard input, never in an argument.
ToolOutput RunUnlockTool(const QString& logicalVolumeId, const QString& passphrase)
{
    return ToolRunner::Run(
        QStringLiteral("diskutil"),
        {QStringLiteral("corestorage"), QStringLiteral("unlockVolume"), logicalVolumeId, QStringLiteral("-stdinpassphrase")},
        passphrase.toUtf8() + '\n');
}

} // namespace

bool IsLockedCoreStorage(const tagDriveInfo* record)
{
    return record->bCoreStorage && !record->bLogicalVolumeAttached;
}

CoreStorageAnswer ReadCoreStorageAnswer(const ToolOutput& output)
{
    if (!output.started)
        return CoreStorageAnswer::NoAnswer;
    const QStringList lines = output.Lines();
    // Silence means a volume open already only from a tool that succeeded;
    // one that failed or crashed without a word unlocked nothing.
    if (lines.isEmpty())
        return output.exitCode == 0 ? CoreStorageAnswer::AlreadyUnlocked : CoreStorageAnswer::Failed;
    // Each line adds at most one hit, even if it holds both phrases. One success line gives 1 and
    // three give 3, and both count as failure, as does a count of 2 with a non-zero exit code.
    int hits = 0;
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("Logical Volume successfully unlocked"))
            || line.contains(QLatin1String("Logical Volume successfully attached as")))
            ++hits;
    }
    return hits == 2 && output.exitCode == 0 ? CoreStorageAnswer::Unlocked : CoreStorageAnswer::Failed;
}

bool CoreStorageUnlockSucceeded(const ToolOutput& output)
{
    return ReadCoreStorageAnswer(output) == CoreStorageAnswer::Unlocked;
}

bool CoreStorageUnlockUnavailable(const ToolOutput& output)
{
    return !output.started || QString::fromUtf8(output.text).contains(QLatin1String("is not available on this system"));
}

CoreStorageAnswer RunCoreStorageUnlock(const QString& logicalVolumeId, const QString& passphrase)
{
    return ReadCoreStorageAnswer(RunUnlockTool(logicalVolumeId, passphrase));
}

CoreStorageUnlockResult UnlockCoreStorageVolume(const QString& logicalVolumeId, const QString& passphrase)
{
    const ToolOutput output = RunUnlockTool(logicalVolumeId, passphrase);
    // Asked first, because the switch below would report a missing tool or an unsupported
    // operation as a plain failure.
    if (CoreStorageUnlockUnavailable(output))
        return CoreStorageUnlockResult::Unavailable;
    switch (ReadCoreStorageAnswer(output)) {
    case CoreStorageAnswer::Unlocked: return CoreStorageUnlockResult::Unlocked;
    case CoreStorageAnswer::AlreadyUnlocked: return CoreStorageUnlockResult::AlreadyUnlocked;
    default: return CoreStorageUnlockResult::Failed;
    }
}
