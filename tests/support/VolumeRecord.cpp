#include "tests/support/VolumeRecord.h"

#include "recovery/DiskManager/tagDriveInfo.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

void MakeVolumeRecord(tagDriveInfo& drive, const QString& image, long long sectors, uint8_t fileSystem,
                      QTemporaryDir& links)
{
    const int room = static_cast<int>(sizeof drive.wszDevicePath / sizeof drive.wszDevicePath[0]);
    QString path = QFileInfo(image).absoluteFilePath();
    if (path.size() > room) {
        const QString link = links.filePath(QStringLiteral("v.img"));
        QFile::remove(link);
        QFile::link(path, link);
        path = link;
    }
    drive.bFileSystem = fileSystem;
    drive.dwParentId = 1;
    drive.llStartSector = 0;
    drive.llSectorCount = sectors;
    std::memset(drive.wszDevicePath, 0, sizeof drive.wszDevicePath);
    std::memcpy(drive.wszDevicePath, path.utf16(), static_cast<size_t>(qMin(path.size(), room)) * 2);
    drive.dwDevicePathLength = static_cast<uint32_t>(qMin(path.size(), room) * 2);
}
