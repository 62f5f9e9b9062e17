#include "recovery/scaninfo/ScanInfoDriveCheck.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/core/UnitText.h"
#include "recovery/scaninfo/ScanInfoVolumeCheck.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QVector>

#include <cstring>

namespace {

bool IsImageKind(const tagDriveInfo& r)
{
    const uint32_t type = r.dwDiskType;
    if (type == 5 || type == 7 || type == 8 || type == 9 || type == 16 || r.dwVolumeKind == 2)
        return true;
    // A volume of an image opened through Load Image: its record names the
    // image file itself, which no listed disk is, and the list it was
    // chosen from holds it no more.
    return r.dwParentId != 0 && r.dwVolumeKind == 0 && QFileInfo(DevicePathOf(&r)).isFile();
}

// A fixed 8-bit text field compared as a C string, never past its end.
bool SameCText(const char* a, const char* b, std::size_t width)
{
    return strncmp(a, b, width) == 0;
}

QString Utf16Field(const char16_t* text, uint32_t bytes, std::size_t fieldBytes)
{
    const uint32_t units = static_cast<uint32_t>(qMin<std::size_t>(bytes, fieldBytes) / 2);
    uint32_t n = 0;
    while (n < units && text[n] != 0)
        ++n;
    return UnitText(text, static_cast<int>(n));
}

QString DisplayName(const tagDriveInfo& r)
{
    return Utf16Field(r.wszDisplayName, r.dwNameLength, sizeof r.wszDisplayName);
}


}  // namespace

bool SameDriveRecord(const tagDriveInfo& r, const tagDriveInfo& l)
{
    if (r.dwParentId != 0) {
        if (l.dwParentId == 0)
            return false;
        if (r.dwVolumeKind == 0 && l.dwVolumeKind == 0)
            return SameCText(r.szSerialNumber, l.szSerialNumber, sizeof r.szSerialNumber)
                   && r.llStartSector == l.llStartSector && r.llSectorCount == l.llSectorCount;
        return DisplayName(r) == DisplayName(l) && r.llSectorCount == l.llSectorCount;
    }
    if (r.dwDiskType != 1 || l.dwParentId != 0)
        return false;
    if (r.bRemovable == 0)
        return SameCText(r.szMediaName, l.szMediaName, sizeof r.szMediaName) && r.llDiskSize == l.llDiskSize
               && SameCText(r.szSerialNumber, l.szSerialNumber, sizeof r.szSerialNumber);
    if (r.bRemovable == 1 && r.bIPod <= 1)
        return DisplayName(r) == DisplayName(l) && r.llDiskSize == l.llDiskSize
               && SameCText(r.szSerialNumber, l.szSerialNumber, sizeof r.szSerialNumber);
    return false;
}

SourceFound FindScannedSource(const tagDriveInfo& stored, const RecordedVolume& volume, QString* path)
{
    if (IsImageKind(stored)) {
        const QString file = DevicePathOf(&stored);
        const QFileInfo info(file);
        // A regular file only: a stored path to a device or a folder is no
        // image; nor is another image put in its place.
        if (file.isEmpty() || !info.isFile())
            return SourceFound::Missing;
        const VolumeMatch match = volume.On(nullptr, info.absoluteFilePath());
        if (match == VolumeMatch::Other || match == VolumeMatch::Foreign)
            return SourceFound::Missing;
        *path = info.absoluteFilePath();
        return SourceFound::Found;
    }
    QMutexLocker locker(&DriveListBuildLock());
    // Every listed drive that fits the stored record, then what each holds.
    QVector<const tagDriveInfo*> same, unknown;
    int fitting = 0;
    const QString storedPath = DevicePathOf(&stored);
    for (const tagDriveInfo* l = pDriveListStart; l; l = l->pNext) {
        // A lost volume of the search: its disk must still be listed under
        // the same device path.
        const bool fits = stored.dwVolumeKind == 1
                              ? l->dwParentId == 0 && !storedPath.isEmpty() && DevicePathOf(l) == storedPath
                              : SameDriveRecord(stored, *l);
        if (!fits)
            continue;
        // A device with another kind of file system fits only by its size
        // and place: it is not counted among the drives there are.
        switch (volume.On(l, DevicePathOf(l))) {
        case VolumeMatch::Same: same << l; break;
        case VolumeMatch::Unknown: unknown << l; break;
        case VolumeMatch::Other: break;
        case VolumeMatch::Foreign: continue;
        }
        ++fitting;
    }
    const tagDriveInfo* found = nullptr;
    if (same.size() == 1)
        found = same.first();
    else if (same.isEmpty() && fitting == 1 && unknown.size() == 1)
        found = unknown.first();   // the one drive there is, and nothing kept to tell by
    if (found) {
        *path = DevicePathOf(found);
        return SourceFound::Found;
    }
    return same.size() > 1 || !unknown.isEmpty() ? SourceFound::Ambiguous : SourceFound::Missing;
}

QString DriveHintName(const tagDriveInfo& r)
{
    if (r.dwParentId != 0)
        return r.bRemovable == 1 ? DisplayName(r) : Utf16Field(r.wszVolumeName, r.dwNameLength, sizeof r.wszVolumeName);
    switch (r.dwDiskType) {
    case 1:
        if (r.bRemovable == 1 && r.bIPod <= 1)
            return DisplayName(r);
        if (r.bRemovable == 0)
            return QString::fromLatin1(r.szMediaName, static_cast<int>(strnlen(r.szMediaName, sizeof r.szMediaName)));
        return QString();
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: return DisplayName(r);
    default: return QString();
    }
}
