#include "recovery/pages/CoreStorageUnlock.h"

#include "platform/ToolRunner.h"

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

bool UnlockCoreStorageVolume(const QString& logicalVolumeId, const QString& passphrase)
{
    const ToolOutput output = ToolRunner::Run(
        QStringLiteral("diskutil"),
        {QStringLiteral("corestorage"), QStringLiteral("unlockVolume"), logicalVolumeId, QStringLiteral("-stdinpassphrase")},
        passphrase.toUtf8() + '\n');
    return CoreStorageUnlockSucceeded(output);
}
