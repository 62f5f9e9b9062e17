/*
 * Turns an APFS volume UUID into the volume's BSD name by asking diskutil about the entries of the
 * APFS drive list one after another, and hands two hardware questions on to the environment
 * probes. The lookup starts one diskutil run per named entry until a UUID matches, so its cost
 * grows with the list.
 */
#include "platform/ToolRunner.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/EnvironmentProbes.h"
#include "recovery/DiskManager/GetVol.h"

QString GetVol::GetAPFSIdentifier(QString uuid)
{
    if (uuid.isEmpty())
        return QString();
    for (const tagAPFSDrive* drive = pAPFS_DRIVEStart; drive; drive = drive->pNext) {
        const QString volume = QString::fromLatin1(drive->szVolume, static_cast<int>(strnlen(drive->szVolume, 24)));
        if (volume.isEmpty())
            continue;
        const QStringList lines = ToolRunner::Run(QStringLiteral("diskutil"), {QStringLiteral("info"), volume})
                                      .Lines()
                                      .filter(QStringLiteral("Volume UUID:"));
        if (lines.isEmpty())
            continue;
        QString rest = lines.first();
        rest = rest.remove(QStringLiteral("Volume UUID:"), Qt::CaseInsensitive).trimmed().remove(QLatin1Char('-'));
        if (rest.isEmpty())
            continue;
        // The reader keeps UUIDs free of zero bytes by writing each as 0x11.
        QString comparison;
        // Both sides must be in the reader's form to compare equal: "A000" becomes "A011". Pairs
        // are taken at even positions, so the dashes have to be gone by now.
        for (int i = 0; i < 32; i += 2) {
            const QString pair = rest.mid(i, 2);
            comparison += pair == QLatin1String("00") ? QStringLiteral("11") : pair;
        }
        if (comparison.compare(uuid, Qt::CaseInsensitive) == 0)
            return volume;
    }
    return QString();
}

bool GetVol::IsHardwareEncryption(QString identifier)
{
    return IsHardwareEncryptionDisk(identifier);
}

bool GetVol::IsAppleM1Chip()
{
    return IsAppleM1ChipMachine();
}
