#include "ScanInfoTestSupport.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/support/VolumeRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>

QList<SavedEntry> SavedEntries(unsigned long long rootId)
{
    QList<SavedEntry> out;
    for (const FoundItem& item : FoundItems(rootId)) {
        SavedEntry e;
        e.path = item.path;
        e.id = item.record ? item.record->qwEntryId : 0;
        e.size = item.size;
        e.folder = item.folder;
        e.deleted = item.deleted;
        out.append(e);
    }
    std::sort(out.begin(), out.end());
    return out;
}

QString Describe(const QList<SavedEntry>& entries)
{
    QStringList lines;
    for (const SavedEntry& e : entries)
        lines << QStringLiteral("%1 id=%2 size=%3%4%5")
                     .arg(e.path)
                     .arg(e.id)
                     .arg(e.size)
                     .arg(e.folder ? QStringLiteral(" folder") : QString())
                     .arg(e.deleted ? QStringLiteral(" deleted") : QString());
    return lines.join(QLatin1Char('\n'));
}

void DescribeImage(tagDriveInfo* drive, const QString& image)
{
    PutRecordPath(*drive, image);
    const QString name = QFileInfo(image).fileName();
    std::memset(drive->wszDisplayName, 0, sizeof drive->wszDisplayName);
    std::memcpy(drive->wszDisplayName, name.utf16(), 2u * static_cast<unsigned>(name.size()));
    drive->dwNameLength = 2u * static_cast<unsigned>(name.size());
    drive->dwDiskType = 5;
    drive->bFileSystem = 2;
}

QJsonObject DecodeWithPython(const QString& file)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(SUITE_SOURCE_DIR "/tests/recovery/scaninfo/decode_scan_info.py"), file});
    python.waitForFinished(-1);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QString ScratchPath(const QString& name)
{
    const QString dir = QStringLiteral(SUITE_FIXTURE_DIR "/scaninfo-scratch");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}
