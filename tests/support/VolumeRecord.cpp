#include "tests/support/VolumeRecord.h"

#include "recovery/DiskManager/tagDriveInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// A record's device path field keeps room for its end mark.
constexpr int kRecordPathUnits = 63;

}

QString RecordPathTo(const QString& image, QTemporaryDir& links)
{
    const QFileInfo info(image);
    const QString path = info.absoluteFilePath();
    if (path.size() <= kRecordPathUnits)
        return path;
    const QString link = links.filePath(info.dir().dirName() + QLatin1Char('-') + info.fileName());
    QFile::remove(link);
    if (!QFile::link(path, link) || link.size() > kRecordPathUnits)
        return QString();
    return link;
}

void MakeVolumeRecord(tagDriveInfo& drive, const QString& image, long long sectors, uint8_t fileSystem,
                      QTemporaryDir& links)
{
    const QString path = RecordPathTo(image, links);
    drive.bFileSystem = fileSystem;
    drive.dwParentId = 1;
    drive.llStartSector = 0;
    drive.llSectorCount = sectors;
    std::memset(drive.wszDevicePath, 0, sizeof drive.wszDevicePath);
    std::memcpy(drive.wszDevicePath, path.utf16(), static_cast<size_t>(path.size()) * 2);
    drive.dwDevicePathLength = static_cast<uint32_t>(path.size() * 2);
}
