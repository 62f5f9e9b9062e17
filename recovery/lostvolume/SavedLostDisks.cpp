/*
 * Finds where the disks of a saved scan file are now and rewrites the device paths of their
 * records in place. Each parentless record is handled in turn: an image counts as present if its
 * file exists, while a real disk is compared with the global drive list. When several listed disks
 * fit, the sectors at the saved lost volumes' starts are read to choose between them. The first
 * disk that can't be placed ends the work, so records handled before it may already carry new
 * paths.
 */
#include "recovery/lostvolume/SavedLostDisks.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/scaninfo/ScanInfoDriveCheck.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <cstring>

namespace {

bool IsImageDisk(const tagDriveInfo& disk)
{
    const uint32_t type = disk.dwDiskType;
    return type == 5 || type == 7 || type == 8 || type == 9 || type == 16;
}

// Whether the start of a lost volume on `path` still shows the kind of
// volume the search found there. A volume found through what was left of it
// (a rebuilt directory, a backup boot sector) may show nothing.
bool ShowsVolume(const QString& path, const tagDriveInfo& volume)
{
    // A multiplier of 0 counts as 1. With 8, a sector is 4096 bytes, so start sector 100 is read
    // at byte 409600.
    const unsigned long long sector = 512ull * (volume.dwSectorMultiplier ? volume.dwSectorMultiplier : 1);
    unsigned char bytes[2048] = {};
    // A short read counts as showing nothing, so the checks below can index the whole buffer.
    if (ReadSourceBytes(path, volume.llStartSector * sector, bytes, sizeof bytes) < static_cast<long long>(sizeof bytes))
        return false;
    const QString kind = Latin1Text(volume.szFileSystemName, sizeof volume.szFileSystemName);
    const bool bootSignature = bytes[510] == 0x55 && bytes[511] == 0xAA;
    if (kind == QLatin1String("NTFS"))
        return bootSignature && std::memcmp(bytes + 3, "NTFS    ", 8) == 0;
    if (kind == QLatin1String("ExFAT"))
        return bootSignature && std::memcmp(bytes + 3, "EXFAT   ", 8) == 0;
    if (kind.startsWith(QLatin1String("FAT")))
        return bootSignature && (bytes[0] == 0xEB || bytes[0] == 0xE9);
    // The HFS+ volume header lies 1024 bytes into the volume, so one boot sector would not be
    // enough to read.
    if (kind == QLatin1String("HFS+"))
        return bytes[1024] == 'H' && (bytes[1025] == '+' || bytes[1025] == 'X');
    if (kind == QLatin1String("APFS"))
        return std::memcmp(bytes + 32, "NXSB", 4) == 0;
    return false;
}

QString NameOf(const tagDriveInfo& disk)
{
    const QString hint = DriveHintName(disk);
    return hint.isEmpty() ? DevicePathOf(&disk) : hint;
}

}  // namespace

SavedDisksPlaced PlaceSavedDisks(std::vector<tagDriveInfo*>& records, QString* name)
{
    // Held until return, because fitting and found point straight at records of the global list.
    QMutexLocker locker(&DriveListBuildLock());
    for (tagDriveInfo* disk : records) {
        if (disk->dwParentId != 0)
            continue;
        const QString stored = DevicePathOf(disk);
        QString now;
        if (IsImageDisk(*disk)) {
            // An image file is named by its path, which stays its own.
            if (!QFileInfo(stored).isFile()) {
                *name = NameOf(*disk);
                return SavedDisksPlaced::Missing;
            }
            now = stored;
        } else {
            QVector<const tagDriveInfo*> fitting;
            for (const tagDriveInfo* listed = pDriveListStart; listed; listed = listed->pNext)
                if (listed->dwParentId == 0 && SameDriveRecord(*disk, *listed))
                    fitting << listed;
            const tagDriveInfo* found = fitting.size() == 1 ? fitting.first() : nullptr;
            if (fitting.size() > 1) {
                // The disk whose lost volumes still show where they were found.
                int best = 0;
                int bestCount = 0;
                for (const tagDriveInfo* candidate : qAsConst(fitting)) {
                    int shown = 0;
                    for (const tagDriveInfo* volume : records)
                        if (volume->dwParentId == disk->dwId && ShowsVolume(DevicePathOf(candidate), *volume))
                            ++shown;
                    // With scores 2, 3, 3 the second disk takes the lead and the third raises
                    // bestCount to 2, so the result is Ambiguous. Scores of 0 throughout decide
                    // nothing either.
                    if (shown > best) {
                        best = shown;
                        bestCount = 1;
                        found = candidate;
                    } else if (shown == best) {
                        ++bestCount;
                    }
                }
                if (best == 0 || bestCount > 1) {
                    *name = NameOf(*disk);
                    return SavedDisksPlaced::Ambiguous;
                }
            }
            if (!found) {
                *name = NameOf(*disk);
                return SavedDisksPlaced::Missing;
            }
            now = DevicePathOf(found);
        }
        if (now == stored)
            continue;
        // The parent id keeps swapped names apart: if disk2 became disk3 and disk3 became disk2,
        // each disk moves just its own volumes. Comparing with the copy in stored still works
        // after the disk's own path has changed.
        for (tagDriveInfo* record : records) {
            if (record == disk || (record->dwParentId == disk->dwId && DevicePathOf(record) == stored))
                record->dwDevicePathLength = PutUtf16(record->wszDevicePath, 64, now);
        }
    }
    return SavedDisksPlaced::Placed;
}
