#include "recovery/pages/CoreStorageUnlock.h"

#include "platform/ToolRunner.h"

CoreStorageAnswer ReadCoreStorageAnswer(const ToolOutput& output)
{
    if (!output.started)
        return CoreStorageAnswer::NoAnswer;
    const QStringList lines = output.Lines();
    if (lines.isEmpty())
        return CoreStorageAnswer::AlreadyUnlocked;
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

CoreStorageAnswer RunCoreStorageUnlock(const QString& logicalVolumeId, const QString& passphrase)
{
    const ToolOutput output = ToolRunner::Run(
        QStringLiteral("diskutil"),
        {QStringLiteral("corestorage"), QStringLiteral("unlockVolume"), logicalVolumeId, QStringLiteral("-stdinpassphrase")},
        passphrase.toUtf8() + '\n');
    return ReadCoreStorageAnswer(output);
}

bool UnlockCoreStorageVolume(const QString& logicalVolumeId, const QString& passphrase)
{
    return RunCoreStorageUnlock(logicalVolumeId, passphrase) == CoreStorageAnswer::Unlocked;
}
