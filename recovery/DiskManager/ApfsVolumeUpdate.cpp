/*
 * Adds a volume record for each APFS entry marked as boot disk whose store lies on a listed disk,
 * provided the Mac has an Apple chip, the drive is a T2 one, or SIP is on without an allowed kext.
 * The drive list and the APFS list must be filled beforehand, since the walk pairs them by
 * whole-disk name. The route chosen for a pair decides where size and file system come from: the
 * volume description on the restricted route, the disk record and fixed values on the others.
 */
#include "recovery/DiskManager/DiskSizeText.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/ToolQuery.h"
#include "recovery/DiskManager/VolumeEnumeration.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"

#include <cstring>

namespace {

unsigned char FileVaultByte(const QString& state)
{
    auto has = [&state](const char* word) { return state.contains(QLatin1String(word), Qt::CaseInsensitive); };
    // No is tested first, so a state holding both No and Yes gives 0, as does text without the
    // FileVault: marker.
    if (has("FileVault:") && has("No"))
        return 0;
    if (has("FileVault:") && has("Yes") && (has("Unlocked") || has("Locked")))
        return 1;
    return 0;
}

QString RestrictedFileSystemName(const VolumeDescription& volume, const tagDriveInfo* record)
{
    if (volume.kind != VolumeDescription::Fat)
        return FileSystemNameOf(volume);
    if (record->bPartitionType == 11)
        return QStringLiteral("FAT32");
    if (record->bPartitionType == 4)
        return QStringLiteral("FAT16");
    return QStringLiteral("FAT");
}

} // namespace

void GetVol::UpdateAPFSVolumeInDriveList()
{
    const bool restrictedAccess = pApp.m_bSIPEnabled && !pApp.m_bKextAllowed;
    for (tagDriveInfo* disk = pDriveListStart; disk; disk = disk->pNext) {
        const QString bsd = BsdNameOfRecord(disk);
        const QByteArray bsdBytes = bsd.toUtf8();
        for (tagAPFSDrive* entry = pAPFS_DRIVEStart; entry; entry = entry->pNext) {
            if (strcmp(entry->szStoreWholeDisk, bsdBytes.constData()) != 0 || !entry->bBootDisk)
                continue;
            VolumeRoute route;
            // The chip tests come first: with SIP on, an Apple chip still takes its own route, not
            // the restricted one. A pair that fits no route gets no record here.
            if (IsAppleM1Chip())
                route = VolumeRoute::AppleSilicon;
            else if (IsT2ChipDrive(bsd))
                route = VolumeRoute::T2;
            else if (restrictedAccess)
                route = VolumeRoute::Restricted;
            else
                continue;

            const QString volumeName = Latin1Text(entry->szVolume, 24);
            DescriptionRules rules;
            rules.readPersonality = route == VolumeRoute::Restricted;
            rules.recoveryBoot = pApp.m_nBootMode == 32;
            VolumeDescription volume = ReadVolumeDescription(DiskutilInfoLines(volumeName), rules);
            if (volume.data)
                MarkRunningSystemData(volume);

            tagDriveInfo* record = AppendPendingRecord(pVolumeListStart, pVolumeListEnd);
            // Without a record the whole update stops; the ones added so far stay in the list.
            if (!record)
                return;
            record->bBootVolume = volume.boot;
            record->bSystemArea = volume.system;
            record->bHidden = volume.notListed;
            // With SIP on, the boot flag taken from the description is overridden with 1, so this
            // block must follow that assignment.
            if (pApp.m_bSIPEnabled) {
                disk->bSIPRestricted = 1;
                record->bSIPRestricted = 1;
                record->bBootVolume = 1;
            }
            record->bAPFSListed = 1;
            disk->bAPFSListed = 1;

            // A multiplier of 0 counts as 1. With multiplier 8 the unit is 4096 bytes, and a disk
            // of 1,000,000,000,000 bytes gives 244,140,625 sectors outside the restricted route.
            const unsigned int factor = disk->dwSectorMultiplier ? disk->dwSectorMultiplier : 1;
            unsigned int unit = factor * 512;
            if (route == VolumeRoute::Restricted) {
                record->llSectorCount = volume.size / 512;
                unit = 512;
            } else {
                record->llSectorCount = disk->llDiskSize / static_cast<long long>(unit);
            }
            const QString name = RecordVolumeName(volume.name);
            record->dwNameLength = PutUtf16(record->wszVolumeName, 128, name);
            // dwNameLength is a byte count, so it serves directly as the copy length; the name has
            // to be written first.
            memcpy(record->wszDisplayName, record->wszVolumeName, record->dwNameLength);
            record->dwParentId = disk->dwId;
            record->dwId = dwGlobalId;
            record->dwVolumeIndex = nVolumeIndex;
            record->dwSectorMultiplier = disk->dwSectorMultiplier;
            PutLatin1(record->szVolumeIdentifier, 24, QStringLiteral("/dev/r") + volumeName);
            if (!volumeName.isEmpty())
                PutLatin1(record->szAPFSIdentifier, 24, volumeName);
            record->bFileVault = FileVaultByte(GetAPFSEcryptedInfo(volumeName));
            memcpy(record->szStoreDisk, entry->szStoreWholeDisk, sizeof(record->szStoreDisk));
            record->bRemovable = volume.removable;
            if (record->bRemovable)
                record->bIPod = disk->bIPod;
            ++nVolumeIndex;
            memcpy(record->szSerialNumber, disk->szSerialNumber, sizeof(record->szSerialNumber));
            record->dwVolumeKind = 0;
            // The unit has to be the one llSectorCount was computed with, or the text shows a
            // wrong size.
            GetSizeString(record->llSectorCount, reinterpret_cast<unsigned char*>(record->szSizeText), unit);
            if (!volume.mountPoint.isEmpty())
                record->dwMountPointLength = PutUtf16(record->wszMountPoint, 260, volume.mountPoint);
            // The device path names the physical store, while szVolumeIdentifier names the volume
            // itself.
            record->dwDevicePathLength = PutUtf16(record->wszDevicePath, 64,
                                                  QStringLiteral("/dev/r") + Latin1Text(entry->szPhysicalStore, 24));

            if (route == VolumeRoute::Restricted) {
                record->bFileSystem = FileSystemCodeOf(volume);
                PutLatin1(record->szFileSystemName, 15, RestrictedFileSystemName(volume, record));
            } else {
                record->bFileSystem = static_cast<uint8_t>(DriveFsCode::T2M1);
                PutLatin1(record->szFileSystemName, 15, QStringLiteral("APFS"));
                // ChipEncrypted tests for these two values, so ReadsDeciphered answers false for
                // the record; the disk record gets the same value.
                record->bHardwareEncryption = route == VolumeRoute::AppleSilicon ? 16 : 32;
                disk->bHardwareEncryption = record->bHardwareEncryption;
            }
            ++dwGlobalId;
        }
    }
}
