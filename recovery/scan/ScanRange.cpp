#include "recovery/scan/ScanRange.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"
#include "recovery/scan/SourceName.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace {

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

// The sector count stored in the trailer at the end of an opened image, in
// sectors of `sectorBytes`; never more than the body before the trailer holds.
bool ImageSectorCount(const QString& path, long long sectorBytes, long long& count)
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
    // A damaged count must not take a scan into the trailer or past the end
    // of the file, where it would read the trailer as disk data or nothing.
    const long long body = (image.size() - kImageTrailerSize) / sectorBytes;
    count = std::min(static_cast<long long>(value), body);
    return true;
}

}

bool GetSectorOfDrive(const tagDriveInfo* drive, ScanRange& range)
{
    if (!drive)
        return false;
    const QString devicePath = DevicePathOf(*drive);
    if (drive->dwParentId != 0) {
        const long long start = static_cast<long long>(drive->llStartSector);
        range = {start, start + drive->llSectorCount, devicePath};
        return true;
    }
    if (drive->dwDiskType == static_cast<uint32_t>(DiskType::BlockStorage)) {
        const uint32_t multiplier = drive->dwSectorMultiplier;   // packed: copied before use
        const long long unit = static_cast<long long>(multiplier ? multiplier : 1) * 512;
        range = {0, drive->llDiskSize / unit, devicePath};
        return true;
    }
    if (IsOpenedImage(drive->dwDiskType)) {
        const QString image = DisplayNameOf(*drive);
        const uint32_t multiplier = drive->dwSectorMultiplier;   // packed: copied before use
        long long count = 0;
        if (!ImageSectorCount(image, static_cast<long long>(multiplier ? multiplier : 1) * 512, count))
            return false;
        range = {0, count, devicePath};
        return true;
    }
    return false;
}
