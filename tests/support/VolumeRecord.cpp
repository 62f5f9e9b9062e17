/*
 * Fills a drive record so that it stands for a volume held in an image file. MakeVolumeRecord sets
 * the volume's fields and leaves the path to PutRecordPath, which copies in what RecordPathTo
 * returns: the image's own path, or a short link when that is too long. Other fields of the record
 * keep what the caller put there.
 */
#include "tests/support/VolumeRecord.h"

#include "recovery/DiskManager/tagDriveInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <cstring>

namespace {

// A record's device path field keeps room for its end mark.
constexpr int kRecordPathUnits = 63;

}

QString RecordPathTo(const QString& image)
{
    const QFileInfo info(image);
    const QString path = info.absoluteFilePath();
    if (path.size() <= kRecordPathUnits)
        return path;
    static QTemporaryDir links(QStringLiteral("/tmp/rec-XXXXXX"));
    // The hash keeps images of the same name in different folders apart.
    const QString link = links.filePath(QString::number(qHash(path), 16) + QLatin1Char('-') + info.fileName());
    // A link from an earlier call is used again. Anything else under that name is removed first,
    // because QFile::link does not overwrite.
    if (QFileInfo(link).symLinkTarget() == path)
        return link;
    QFile::remove(link);
    // A long file name can still make the link too long: the folder, an eight-digit hash and the
    // dash take 25 units, leaving 38 for the name.
    if (!QFile::link(path, link) || link.size() > kRecordPathUnits)
        return QString();
    return link;
}

void PutRecordPath(tagDriveInfo& drive, const QString& image)
{
    const QString path = RecordPathTo(image);
    std::memset(drive.wszDevicePath, 0, sizeof drive.wszDevicePath);
    std::memcpy(drive.wszDevicePath, path.utf16(), static_cast<size_t>(path.size()) * 2);
    // The length is in bytes without the end mark, so a path of 10 units gives 20. An empty path
    // leaves a zeroed field and length 0.
    drive.dwDevicePathLength = static_cast<uint32_t>(path.size() * 2);
}

void MakeVolumeRecord(tagDriveInfo& drive, const QString& image, long long sectors, uint8_t fileSystem)
{
    drive.bFileSystem = fileSystem;
    drive.dwParentId = 1;
    drive.llStartSector = 0;
    drive.llSectorCount = sectors;
    PutRecordPath(drive, image);
}
