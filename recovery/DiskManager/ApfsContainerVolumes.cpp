/*
 * Turns the volumes of one APFS container into volume records for the drive list. The shared
 * APFSVol object is reset, checks the container's superblocks at its start sector, and then offers
 * its volumes as a linked list that is walked to make the records. Containers in disk images take
 * a shorter path of their own, while those on real disks also ask diskutil for mount points, names
 * and encryption. Both paths number the container from a shared counter, which must advance only
 * after its last volume is done, and finish by filling the volume superblock list.
 */
#include "platform/tools/ToolRunner.h"
#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/DiskManager/EnvironmentProbes.h"
#include "recovery/DiskManager/FoundVolume.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"

#include <QObject>

#include <cstring>

namespace {

// Roles are compared for equality, not tested as bits, so an entry whose role combines one of
// these with another bit does not match.
constexpr uint16_t kRoleSystem = 0x01;
constexpr uint16_t kRoleData = 0x40;
constexpr uint16_t kRoleBackup = 0x180;

// Takes the first line that contains the marker and cuts the marker and its colon out: "   Mount
// Point:   /" gives "/". The filter is case-sensitive, and an empty result stands for both no line
// and no value.
QString FirstValue(const QString& identifierOrPath, const QString& marker)
{
    const QStringList lines = ToolRunner::Run(QStringLiteral("diskutil"), {QStringLiteral("info"), identifierOrPath})
                                  .Lines()
                                  .filter(marker);
    if (lines.isEmpty())
        return QString();
    QString line = lines.first();
    return line.remove(marker + QLatin1Char(':'), Qt::CaseInsensitive).trimmed();
}

bool DiskHasHardwareAes(const QString& bsdName)
{
    const QStringList lines = ToolRunner::Run(QStringLiteral("diskutil"), {QStringLiteral("info"), bsdName})
                                  .Lines()
                                  .filter(QStringLiteral("Hardware AES Support:"));
    return !lines.isEmpty() && IsHardwareAesLine(lines.first());
}

QString EntryName(const _APFSVolumeEntry* entry)
{
    // The name field may fill its array with no terminator, so the length is bounded by the
    // array's size.
    return QString::fromUtf8(entry->szVolumeName, static_cast<int>(strnlen(entry->szVolumeName, sizeof(entry->szVolumeName))));
}

// The system volume of the entry's volume group, when the list has one.
const _APFSVolumeEntry* GroupSystemVolume(const _APFSVolumeEntry* head, const _APFSVolumeEntry* member)
{
    for (const _APFSVolumeEntry* entry = head; entry; entry = entry->pNext) {
        // The whole group id must match, so a system volume of another group in the same container
        // is passed over.
        if (entry->wRole == kRoleSystem && memcmp(entry->abyGroupId, member->abyGroupId, 17) == 0)
            return entry;
    }
    return nullptr;
}

// Gives two lower-case hex digits per byte and stops at the first zero byte. GetAPFSIdentifier
// therefore changes zero bytes on its side before comparing. A zero first byte gives empty text,
// which the callers take as "no UUID" and skip the lookup.
QString UuidText(const _APFSVolumeEntry* entry)
{
    const int length = static_cast<int>(strnlen(reinterpret_cast<const char*>(entry->abyVolumeUuid), 17));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(entry->abyVolumeUuid), length).toHex());
}

// The field must hold 24 bytes. At most 23 are copied after clearing it, so the text stays
// terminated.
void SetIdentifier(char* field, const QString& identifier)
{
    memset(field, 0, 24);
    const QByteArray bytes = identifier.toUtf8().left(23);
    memcpy(field, bytes.constData(), static_cast<size_t>(bytes.size()));
}

void SetMountPoint(tagDriveInfo* record, const QString& mountPoint)
{
    memset(record->wszMountPoint, 0, sizeof(record->wszMountPoint));
    if (mountPoint.isEmpty())
        return;
    const int units = qMin(mountPoint.size(), 260);
    memcpy(record->wszMountPoint, mountPoint.utf16(), static_cast<size_t>(units) * 2);
    // The length is in bytes, not characters: "/Volumes/A" has 10 UTF-16 units and gives 20.
    record->dwMountPointLength = static_cast<uint32_t>(units * 2);
}

// Whether the system calls the image file ejectable; no answer counts as no.
bool ImageIsEjectable(const QString& imagePath)
{
    const QStringList lines = ToolRunner::Run(QStringLiteral("diskutil"), {QStringLiteral("info"), imagePath}).Lines();
    for (const QString& line : lines) {
        if (!line.contains(QLatin1String("Ejectable: ")))
            continue;
        const QStringList parts = line.split(QStringLiteral(": "), Qt::SkipEmptyParts);
        // A line with the label but no value splits into one piece; the search goes on to later
        // lines.
        if (parts.size() < 2)
            continue;
        const QString value = QString(parts.at(1)).remove(QStringLiteral("  "));
        if (value.contains(QLatin1String("Yes")))
            return true;
        if (value.contains(QLatin1String("No")))
            return false;
    }
    return false;
}

} // namespace

// Adds a record for each listed volume of a container inside a disk image. Unlike the path for
// real disks, it makes the mount point from the volume's own name and does not look for a boot
// volume or a group's system volume.
void GetVol::AddImageApfsVolumes(tagDriveInfo* image, const tagFoundVolume* container)
{
    APFSVol& apfs = pApp.m_apfsVol;
    QString path = DevicePathOf(image);
    apfs.InitNXSBList(image->dwSectorMultiplier);
    // Leaving here uses up no container number, since the counter advances only at the end.
    if (!apfs.ValidateContainerSuperBlocks(path.data(), static_cast<long long>(container->dwStartSector)))
        return;

    const unsigned int unit = SectorUnit(image);
    const bool chipEncrypted = ChipEncrypted(*image);
    for (_APFSVolumeEntry* entry = apfs.m_pVolumeEntryHead; entry; entry = entry->pNext) {
        // Volumes with other roles, the system volume among them, get no record.
        if (entry->wRole != 0 && entry->wRole != kRoleData && entry->wRole != kRoleBackup)
            continue;
        // Set before the entry is copied into the record below, so that the copy carries the
        // container number too.
        entry->dwContainerId = apfs.m_nContainerCounter;
        tagDriveInfo* record = NewVolumeRecord(image);
        // Leaves the loop rather than the method, so the counter still advances past the number
        // already given to earlier records.
        if (!record)
            break;
        record->dwVolumeKind = static_cast<uint32_t>(VolumeKind::FoundInImage);
        record->dwAPFSContainer = apfs.m_nContainerCounter;
        record->dwAPFSVolume = entry->dwVolumeIndex;
        record->bAPFSVolume = 1;
        memcpy(&record->APFSVolumeEntry, entry, sizeof(_APFSVolumeEntry));
        record->llStartSector = container->dwStartSector;
        record->llHFSBaseSector = record->llStartSector;
        // Volumes share their container's space, so each record gets the size of the whole
        // container. For example, 1000 blocks of 4096 bytes with a unit of 512 give 8000 sectors.
        record->llSectorCount = static_cast<int64_t>(static_cast<unsigned long long>(entry->dwBlockSize) * apfs.m_qwBlockCount / unit);

        // An image's volume is its own: a volume group's data volume keeps its
        // name rather than taking the system volume's.
        const QString name = EntryName(entry);
        SetMountPoint(record, QStringLiteral("/Volumes/") + name);
        SetVolumeName(record, name.isEmpty() ? QObject::tr("Untitled Volume") : name);
        CopyNameToDisplayName(record);
        const QString uuid = UuidText(entry);
        const QString identifier = uuid.isEmpty() ? QString() : GetAPFSIdentifier(uuid);
        if (!identifier.isEmpty())
            SetIdentifier(record->szAPFSIdentifier, identifier);

        record->bFileVault = entry->bEncrypted;
        record->bHardwareEncryption = image->bHardwareEncryption;
        record->bMounted = 1;
        record->bFileSystem = static_cast<uint8_t>(chipEncrypted ? DriveFsCode::T2M1 : DriveFsCode::Apfs);
        SetFileSystemName(record, "APFS");
        SetSizeText(record);
        // The image record's own removable byte says how it was made, not
        // whether the file sits on a medium that can be ejected.
        record->bRemovable = ImageIsEjectable(path) ? 1 : 0;
        record->bIPod = 0;
    }
    // One step per container, after the loop, keeps its volumes under one number and gives the
    // next container another.
    ++apfs.m_nContainerCounter;
    apfs.FillVolumeSuperBlockList();
}

// Handles containers on real disks and hands disk types from ImageFixedDisk upward to
// AddImageApfsVolumes. It may also write to the disk's own record, whose hardware encryption value
// is raised when one of its volumes turns out to be encrypted by hardware.
void GetVol::AddApfsContainerVolumes(tagDriveInfo* disk, const tagFoundVolume* container)
{
    if (disk->dwDiskType >= static_cast<uint32_t>(DiskType::ImageFixedDisk)) {
        AddImageApfsVolumes(disk, container);
        return;
    }
    APFSVol& apfs = pApp.m_apfsVol;
    QString path = DevicePathOf(disk);
    apfs.InitNXSBList(disk->dwSectorMultiplier);
    if (!apfs.ValidateContainerSuperBlocks(path.data(), static_cast<long long>(container->dwStartSector)))
        return;

    const unsigned int unit = SectorUnit(disk);
    // diskutil is asked by the bare name, so "/dev/rdisk2" becomes "disk2".
    const QString bsdName = QString(path).remove(QStringLiteral("/dev/r"));
    const bool recoveryBoot = pApp.m_nBootMode == 32;
    auto containerSectors = [&](const _APFSVolumeEntry* entry) {
        return static_cast<int64_t>(static_cast<unsigned long long>(entry->dwBlockSize) * apfs.m_qwBlockCount / unit);
    };
    // A T2 or Apple-silicon volume is read through the system as a whole disk.
    auto makeChipVolume = [&](tagDriveInfo* record) {
        // The value 7 also tells the file system switch further down to leave this record alone,
        // so this must run before that switch.
        record->bFileSystem = 7;
        record->bHardwareEncryption = IsAppleM1Chip() ? 16 : 32;
        disk->bHardwareEncryption = record->bHardwareEncryption;
        record->llStartSector = 0;
        record->llHFSBaseSector = 0;
        // A negative disk size counts as zero. This replaces the container's size set earlier.
        record->llSectorCount = qMax<int64_t>(disk->llDiskSize, 0) / unit;
    };

    for (_APFSVolumeEntry* entry = apfs.m_pVolumeEntryHead; entry; entry = entry->pNext) {
        // An entry with fusion role 2 is not listed whatever its volume role. It is still kept as
        // a hidden record if bFusion is set; with bFusion at zero it is dropped.
        const bool listed = (entry->wRole == 0 || entry->wRole == kRoleData || entry->wRole == kRoleBackup)
                            && entry->bFusionRole != 2;
        const bool fusionSecond = !listed && entry->bFusion != 0 && entry->bFusionRole == 2;
        if (!listed && !fusionSecond)
            continue;
        entry->dwContainerId = apfs.m_nContainerCounter;

        tagDriveInfo* record = NewVolumeRecord(disk);
        if (!record)
            break;
        // A snapshot of the entry: later changes to the list entry do not reach the record.
        memcpy(&record->APFSVolumeEntry, entry, sizeof(_APFSVolumeEntry));
        record->llStartSector = container->dwStartSector;
        record->llHFSBaseSector = record->llStartSector;
        record->bAPFSListed = 1;
        record->llSectorCount = containerSectors(entry);

        if (fusionSecond) {
            // The second device of a Fusion pair: kept, but not shown.
            record->bHidden = 1;
            // Hidden records settle their file system here, because the continue below skips the
            // naming, the mount point and the switch on bKind.
            if (recoveryBoot && DiskHasHardwareAes(bsdName))
                makeChipVolume(record);
            else if (entry->bKind == 5)
                record->bFileSystem = 6;
            SetFileSystemName(record, "APFS");
            SetSizeText(record);
            continue;
        }

        record->bAPFSVolume = 1;
        record->dwAPFSVolume = entry->dwVolumeIndex;
        record->dwAPFSContainer = apfs.m_nContainerCounter;
        const QString uuid = UuidText(entry);
        const QString identifier = uuid.isEmpty() ? QString() : GetAPFSIdentifier(uuid);
        if (!identifier.isEmpty()) {
            // A volume that GetAPFSIdentifier cannot match keeps both identifier fields as
            // NewVolumeRecord left them.
            SetIdentifier(record->szAPFSIdentifier, identifier);
            SetIdentifier(record->szVolumeIdentifier, identifier);
        }

        QString mountPoint = FirstValue(identifier, QStringLiteral("Mount Point"));
        QString name = EntryName(entry);
        // Looked up once for both branches that may borrow the system volume's name; null when the
        // entry is in no group or the list holds no system volume for it.
        const _APFSVolumeEntry* system = entry->bGroupMember == 1 ? GroupSystemVolume(apfs.m_pVolumeEntryHead, entry) : nullptr;
        if (mountPoint == QLatin1String("/")) {
            record->bBootVolume = 1;
        } else if (mountPoint == QLatin1String("/System/Volumes/Data")) {
            record->bBootVolume = 1;
            // The running system's data volume is presented as the root. A group with system
            // volume "Main" and data volume "Main - Data" thus shows as "Main" at "/", although
            // the record describes the data volume.
            mountPoint = QStringLiteral("/");
            if (entry->bGroupMember == 1) {
                if (system)
                    name = EntryName(system);
            } else {
                // With no group to search, the name is taken from whatever is mounted at the root;
                // the volume's own name stays if diskutil gives none.
                const QString rootName = FirstValue(QStringLiteral("/"), QStringLiteral("Volume Name"));
                if (!rootName.isEmpty())
                    name = rootName;
            }
        } else {
            record->bBootVolume = 0;
            if (system)
                name = EntryName(system);
            // The mount point is built from the chosen name, not taken from diskutil, so it must
            // come after the system volume's name has been applied. A data volume "Ext - Data" of
            // system "Ext" gets "/Volumes/Ext".
            mountPoint = QStringLiteral("/Volumes/") + name;
        }
        SetVolumeName(record, name.isEmpty() ? QObject::tr("Untitled Volume") : name);
        CopyNameToDisplayName(record);
        record->bFileVault = entry->bEncrypted;
        record->bHardwareEncryption = 0;
        if (!identifier.isEmpty() && IsHardwareEncryption(identifier)) {
            record->bHardwareEncryption = 32;
            disk->bHardwareEncryption = 32;
        }
        // Comes after the check above because it may replace 32 with 16 on an Apple-silicon
        // machine, in both the record and the disk.
        if (recoveryBoot && DiskHasHardwareAes(bsdName))
            makeChipVolume(record);
        record->bMounted = 1;
        SetMountPoint(record, mountPoint);

        if (record->bFileSystem == 7) {
            SetFileSystemName(record, "APFS");
        } else {
            // Maps the entry's kind to a name and a file system code. Kind 1 and the default share
            // code 0 and both clear the partition type, so only the name separates HFSX from HFS+.
            // An unlisted kind is taken as HFS+.
            switch (entry->bKind) {
            case 5: SetFileSystemName(record, "APFS"); record->bFileSystem = 6; break;
            case 1: SetFileSystemName(record, "HFSX"); record->bFileSystem = 0; record->bPartitionType = 0; break;
            case 2:
                // The FAT variant comes from the partition type: 0x0B gives "FAT32", 0x04 gives
                // "FAT16" and others plain "FAT".
                SetFileSystemName(record, record->bPartitionType == 0x0B   ? "FAT32"
                                          : record->bPartitionType == 0x04 ? "FAT16"
                                                                           : "FAT");
                record->bFileSystem = 2;
                break;
            case 3: SetFileSystemName(record, "ExFAT"); record->bFileSystem = 3; break;
            case 4: SetFileSystemName(record, "NTFS"); record->bFileSystem = 4; break;
            default: SetFileSystemName(record, "HFS+"); record->bFileSystem = 0; record->bPartitionType = 0; break;
            }
        }
        // Placed after makeChipVolume, which may have changed the sector count.
        SetSizeText(record);
    }
    ++apfs.m_nContainerCounter;
    apfs.FillVolumeSuperBlockList();
}
