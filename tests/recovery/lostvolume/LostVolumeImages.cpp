/*
 * Builds the inputs of the lost-volume tests and reads their results back. An image path becomes a
 * zeroed disk record that the caller puts into the global drive list. After a search, the same
 * list is walked for the records that count as lost volumes. The start sectors to compare them
 * with come from a listing saved beside the image.
 */
#include "tests/recovery/lostvolume/LostVolumeImages.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordFields.h"
#include "tests/support/VolumeRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdlib>

QString LostVolumeImage(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/lost-volumes/") + name;
}

tagDriveInfo* MakeDiskRecord(const QString& image, unsigned int id)
{
    // Zeroed memory matters: dwParentId stays 0, which keeps the disk itself out of LostRecords,
    // and pNext stays null.
    auto* disk = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    disk->dwNameLength = PutUtf16(disk->wszVolumeName, 128, QFileInfo(image).fileName());
    PutUtf16(disk->wszDisplayName, 128, QFileInfo(image).fileName());
    PutRecordPath(*disk, image);
    disk->llDiskSize = QFileInfo(image).size();
    disk->dwSectorMultiplier = 1;
    disk->dwDiskType = 1;
    disk->dwId = id;
    return disk;
}

std::vector<tagDriveInfo*> LostRecords()
{
    std::vector<tagDriveInfo*> records;
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwParentId != 0 && record->dwVolumeKind == 1)
            records.push_back(record);
    }
    return records;
}

QString NameOf(const tagDriveInfo* record)
{
    return Utf16Text(record->wszVolumeName, record->dwNameLength, 128);
}

QString FileSystemOf(const tagDriveInfo* record)
{
    return Latin1Text(record->szFileSystemName, sizeof record->szFileSystemName);
}

std::vector<long long> MmlsStarts(const QString& image)
{
    QFile file(image + QStringLiteral(".mmls"));
    std::vector<long long> starts;
    // A missing listing gives an empty vector, the same as a listing without volumes.
    if (!file.open(QIODevice::ReadOnly))
        return starts;
    // "002:  000:000   0000002048   0000133119   0000131072   DOS FAT16 (0x06)"
    static const QRegularExpression row(QStringLiteral("^\\d+:\\s+\\d+:\\d+\\s+(\\d+)\\s+\\d+\\s+\\d+\\s+(.*)$"));
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = row.match(QString::fromLatin1(line));
        // The sample row yields 2048; extended partitions are containers, not volumes, and are
        // skipped.
        if (match.hasMatch() && !match.captured(2).contains(QLatin1String("Extended")))
            starts.push_back(match.captured(1).toLongLong());
    }
    return starts;
}
