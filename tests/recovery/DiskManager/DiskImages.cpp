/*
 * Builds disk records over image files, runs the volume search on them, and reads the same images
 * with mmls, blkid and fsstat for comparison. A test makes a record with NewDiskRecord, passes it
 * to SearchVolumes, and releases the results with FreeVolumes. The readers all go through RunTool
 * and turn its text into rows or single values, so a tool that cannot start looks like one that
 * reported nothing.
 */
#include "tests/recovery/DiskManager/DiskImages.h"

#include "recovery/DiskManager/GetVol.h"
#include "tests/support/TestDiskNames.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cstdlib>
#include <cstring>

QString ImagePath(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/partition-maps/") + name;
}

// The caller owns the record and releases it with free(), as it comes from calloc. The zero fill
// also ends the copied strings and leaves the links null.
tagDriveInfo* NewDiskRecord(const QString& path, const QString& bsdName, unsigned int multiplier)
{
    RegisterTestDisk(bsdName, path);
    auto* disk = static_cast<tagDriveInfo*>(calloc(1, sizeof(tagDriveInfo)));
    const QString devicePath = QStringLiteral("/dev/r") + bsdName;
    memcpy(disk->wszDevicePath, devicePath.utf16(), static_cast<size_t>(devicePath.size()) * 2);
    // Lengths are kept in bytes: "/dev/rdisk9" has 11 characters and gives 22.
    disk->dwDevicePathLength = static_cast<uint32_t>(devicePath.size() * 2);
    disk->llDiskSize = QFileInfo(path).size();
    disk->dwSectorMultiplier = multiplier;
    disk->dwDiskType = 1;
    disk->dwId = 1;
    strcpy(disk->szSerialNumber, "SERIAL-1");
    return disk;
}

// Collects the pointers while the local GetVol still exists; the records themselves outlive it and
// pass to the caller.
QList<tagDriveInfo*> SearchVolumes(tagDriveInfo* disk)
{
    GetVol vol;
    vol.SearchVolumeStandard(disk);
    QList<tagDriveInfo*> volumes;
    for (tagDriveInfo* record = vol.pVolumeListStart; record; record = record->pNext)
        volumes << record;
    return volumes;
}

// Goes by the list and not by pNext, so no freed record is read. Clearing it makes a second call
// harmless.
void FreeVolumes(QList<tagDriveInfo*>& volumes)
{
    for (tagDriveInfo* record : volumes)
        free(record);
    volumes.clear();
}

QString VolumeName(const tagDriveInfo* record)
{
    return QString::fromUtf16(record->wszVolumeName, static_cast<int>(record->dwNameLength / 2));
}

// Uses the same dwNameLength as VolumeName; the record has one length for both texts.
QString DisplayName(const tagDriveInfo* record)
{
    return QString::fromUtf16(record->wszDisplayName, static_cast<int>(record->dwNameLength / 2));
}

// Waits at most 30 seconds and does not report failure: the result is whatever standard output
// holds by then, empty if the program did not start. Error output is left out.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Only rows with a numeric slot match, which drops the headings and the rows for metadata and
// unallocated space. From the sample below it keeps start 2048, length 8192 and "EFI System"; the
// end sector is matched but not used.
QList<MmlsRow> MmlsPartitions(const QString& image)
{
    // "004:  000       0000002048   0000010239   0000008192   EFI System"
    static const QRegularExpression row(
        QStringLiteral("^\\d+:\\s+(\\d+(?::\\d+)?)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(.*)$"));
    QList<MmlsRow> rows;
    for (const QString& line : RunTool(QStringLiteral("mmls"), {image}).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = row.match(line.trimmed());
        if (match.hasMatch())
            rows << MmlsRow{match.captured(2).toLongLong(), match.captured(4).toLongLong(), match.captured(5).trimmed()};
    }
    return rows;
}

QString BlkidValue(const QString& image, long long byteOffset, const QString& key)
{
    const QString out = RunTool(QStringLiteral("blkid"),
                                {QStringLiteral("-p"), QStringLiteral("-o"), QStringLiteral("export"),
                                 QStringLiteral("--offset"), QString::number(byteOffset), image});
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        // The "=" belongs to the match, so that LABEL does not also accept a longer key such as
        // LABEL_FATBOOT.
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return QString();
}

// The offset is in sectors here but in bytes for BlkidValue: sector 2048 is byte 1048576 there.
// The first line that starts with the key and a colon wins.
QString FsstatValue(const QString& image, long long sector, const QString& key)
{
    const QString out = RunTool(QStringLiteral("fsstat"), {QStringLiteral("-o"), QString::number(sector), image});
    const QString prefix = key + QLatin1Char(':');
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return QString();
}

QString FsstatVolumeName(const QString& image, long long sector)
{
    return FsstatValue(image, sector, QStringLiteral("Volume Name"));
}
