#include "recovery/scan/ScanRange.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace {

QString Utf16Field(const char16_t* text, uint32_t byteLength, int capacity)
{
    const int length = std::min<int>(static_cast<int>(byteLength / 2), capacity);
    QString value = QString::fromUtf16(text, length);
    const int end = value.indexOf(QChar(0));
    return end < 0 ? value : value.left(end);
}

bool IsOpenedImage(uint32_t kind)
{
    switch (static_cast<DiskType>(kind)) {
    case DiskType::ImageFixedDisk:
    case DiskType::ImageSingleVolume:
    case DiskType::ImageRemovableDisk:
    case DiskType::ImageIPodDisk:
    case DiskType::ImageIPodVolume:
        return true;
    default:
        return false;
    }
}

// The sector count stored in the trailer at the end of an opened image.
bool ImageSectorCount(const QString& path, long long& count)
{
    QFile image(path);
    if (!image.open(QIODevice::ReadOnly) || image.size() < kImageTrailerSize)
        return false;
    if (!image.seek(image.size() - kImageTrailerSize))
        return false;
    const QByteArray trailer = image.read(kImageTrailerSize);
    if (trailer.size() != kImageTrailerSize)
        return false;
    const bool little = static_cast<unsigned char>(trailer[kImageTrailerByteOrderOffset]) == 1;
    unsigned long long value = 0;
    for (int i = 0; i < 8; ++i) {
        const unsigned long long byte = static_cast<unsigned char>(trailer[little ? 7 - i : i]);
        value = (value << 8) | byte;
    }
    if (value > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        return false;
    count = static_cast<long long>(value);
    return true;
}

}

bool GetSectorOfDrive(const tagDriveInfo* drive, ScanRange& range)
{
    if (!drive)
        return false;
    const QString devicePath = Utf16Field(drive->wszDevicePath, drive->dwDevicePathLength, 64);
    if (drive->dwParentId != 0) {
        const long long start = static_cast<long long>(drive->llStartSector);
        range = {start, start + drive->llSectorCount, devicePath};
        return true;
    }
    if (drive->dwDiskType == static_cast<uint32_t>(DiskType::BlockStorage)) {
        const long long unit = static_cast<long long>(std::max<uint32_t>(drive->dwSectorMultiplier, 1)) * 512;
        range = {0, drive->llDiskSize / unit, devicePath};
        return true;
    }
    if (IsOpenedImage(drive->dwDiskType)) {
        const QString image = Utf16Field(drive->wszDisplayName, drive->dwNameLength, 128);
        long long count = 0;
        if (!ImageSectorCount(image, count))
            return false;
        range = {0, count, devicePath};
        return true;
    }
    return false;
}
