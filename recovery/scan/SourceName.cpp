/*
 * Reads names out of a drive record's fixed UTF-16 fields and picks the one shown for a scan. The
 * accessors share one helper, which ends the text at the stored length, the field's capacity or
 * the first zero unit, whichever comes first.
 */
#include "recovery/scan/SourceName.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/UnitText.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString Utf16(const char16_t* text, uint32_t byteLength, int capacity)
{
    // The stored length is in bytes, two to a unit: 20 bytes give 10 units.
    const int length = std::min<int>(static_cast<int>(byteLength / 2), capacity);
    QString value = UnitText(text, length);
    const int end = value.indexOf(QChar(0));
    return end < 0 ? value : value.left(end);
}

}

QString DisplayNameOf(const tagDriveInfo& drive)
{
    return Utf16(drive.wszDisplayName, drive.dwNameLength, 128);
}

QString DevicePathOf(const tagDriveInfo& drive)
{
    return Utf16(drive.wszDevicePath, drive.dwDevicePathLength, 64);
}

QString T2M1VolumePathOf(const tagDriveInfo& drive)
{
    // The volume path of a T2/M1 record is its mount point.
    return Utf16(drive.wszMountPoint, drive.dwMountPointLength, 260);
}

QString SourceNameOf(const tagDriveInfo& drive, const QString& previous)
{
    // The disk type matters only for a record without a parent.
    if (drive.dwParentId != 0)
        return DisplayNameOf(drive);
    switch (drive.dwDiskType) {
    case 1: return DisplayNameOf(drive);
    case 5:
    case 7:
    case 8:
    case 9:
    case 16: return QFileInfo(DisplayNameOf(drive)).fileName();
    default: return previous;
    }
}
