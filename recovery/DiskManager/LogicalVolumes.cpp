/*
 * Builds the volume records of one drive-list build and links them behind the disks. Each
 * block-storage disk is either searched through its own partition map or, when it holds the
 * running system and direct reading is not the chosen route, listed from diskutil. Both ways
 * collect into the pending list of GetVol, which is joined to the drive list only after the last
 * disk; the name and identifier passes then run over the joined list.
 */
#include "recovery/DiskManager/DiskSizeText.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DrivePageFilter.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/ToolQuery.h"
#include "recovery/DiskManager/VolumeEnumeration.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"

#include <QCoreApplication>

#include <cstring>

// Set while a disk is handled by a tool route and cleared again for the next such disk, so after
// the loop it still tells about the last one.
unsigned char bAPFSContainerOfDisk = 0;

namespace {

// The fields a listing query takes: the last blank-separated part of every
// line that names a slice of `text`, each once.
QStringList ListingIdentifiers(const QString& text)
{
    QStringList taken;
    if (text.isEmpty())
        return taken;
    // The added "s" keeps disk1 from also matching disk10s1. An empty text has to be turned away
    // above, or the pattern would be a bare "s".
    for (const QString& line : QueryLines(QStringLiteral("diskutil"), {QStringLiteral("list")}, text + QLatin1Char('s'))) {
        const QStringList parts = SplitBlanks(line);
        if (!parts.isEmpty() && !taken.contains(parts.last()))
            taken << parts.last();
    }
    return taken;
}

unsigned int SectorSizeOf(const tagDriveInfo* disk)
{
    // A multiplier of 0 counts as 1, giving 512 bytes; 8 gives 4096. The result is never zero, so
    // callers may divide by it.
    return (disk->dwSectorMultiplier ? disk->dwSectorMultiplier : 1) * 512;
}

} // namespace

void RefreshBooterDisk()
{
    const QString line = DiskutilInfoFirstLine(QStringLiteral("/"), QStringLiteral("Booter Disk:"));
    // When diskutil gives no answer, the value from an earlier call stays in place.
    if (!line.isEmpty())
        strBooterDisk_Main = CutMarker(line, QStringLiteral("Booter Disk:"));
}

QString RecordVolumeName(const QString& name)
{
    // The suffix goes before the empty test, so "Macintosh HD - Data" is stored as "Macintosh HD"
    // and a name that is nothing but the suffix becomes the untitled one.
    QString stored = name;
    stored.remove(QStringLiteral(" - Data"));
    if (stored.isEmpty())
        stored = QCoreApplication::translate("GetVol", "Untitled Volume");
    return stored;
}

tagDriveInfo* AppendPendingRecord(tagDriveInfo*& head, tagDriveInfo*& tail)
{
    // Zero-filled, so fields a caller leaves alone read as 0 or empty. On failure the list is
    // unchanged. Head and tail must be reset together, because a set tail alone decides where the
    // record goes.
    auto* record = static_cast<tagDriveInfo*>(calloc(1, sizeof(tagDriveInfo)));
    if (!record)
        return nullptr;
    if (tail)
        tail->pNext = record;
    else
        head = record;
    tail = record;
    return record;
}

namespace {

// One record per identifier of the running system's disk, whatever its page says.
void AddRouteVolume(GetVol* vol, tagDriveInfo* disk, const QString& identifier, VolumeRoute route)
{
    // The personality is asked for only on the restricted route, the one that takes the
    // file-system name and code from the description below.
    DescriptionRules rules;
    rules.readPersonality = route == VolumeRoute::Restricted;
    rules.enumerationRules = true;
    rules.recoveryBoot = pApp.m_nBootMode == 32;
    VolumeDescription volume = ReadVolumeDescription(DiskutilInfoLines(identifier), rules);

    if (volume.data)
        MarkRunningSystemData(volume);

    tagDriveInfo* record = AppendPendingRecord(vol->pVolumeListStart, vol->pVolumeListEnd);
    if (!record)
        return;
    const QString name = RecordVolumeName(volume.name);
    record->dwNameLength = PutUtf16(record->wszVolumeName, 128, name);
    // The length serves as a byte count here; whatever lies behind it stays zero from the
    // allocation.
    memcpy(record->wszDisplayName, record->wszVolumeName, record->dwNameLength);
    if (!volume.mountPoint.isEmpty())
        record->dwMountPointLength = PutUtf16(record->wszMountPoint, 260, volume.mountPoint);
    // Points at the raw node: disk0s2 becomes /dev/rdisk0s2.
    const QString path = QStringLiteral("/dev/r") + identifier;
    record->dwDevicePathLength = PutUtf16(record->wszDevicePath, 64, path);
    memcpy(record->szSerialNumber, disk->szSerialNumber, sizeof(record->szSerialNumber));
    PutLatin1(record->szVolumeIdentifier, 24, path);

    const unsigned int sectorSize = SectorSizeOf(disk);
    const bool restricted = route == VolumeRoute::Restricted;
    // A restricted record describes the volume itself, with its own size. The hardware-encrypted
    // routes instead record the extent of the whole disk: 500107862016 bytes at 512 per sector
    // give 976773168 sectors. They also mark the disk with the same encryption kind, 16 for Apple
    // silicon and 32 for T2.
    if (restricted) {
        PutLatin1(record->szFileSystemName, 15, FileSystemNameOf(volume));
        record->bFileSystem = FileSystemCodeOf(volume);
        record->llSectorCount = volume.size / sectorSize;
        record->bSIPRestricted = 1;
    } else {
        PutLatin1(record->szFileSystemName, 15, QStringLiteral("APFS"));
        record->bFileSystem = static_cast<uint8_t>(DriveFsCode::T2M1);
        record->llSectorCount = disk->llDiskSize / sectorSize;
        record->bSIPRestricted = pApp.m_bSIPEnabled;
        record->bHardwareEncryption = route == VolumeRoute::AppleSilicon ? 16 : 32;
        disk->bHardwareEncryption = record->bHardwareEncryption;
    }
    disk->bSIPRestricted = record->bSIPRestricted;
    GetSizeString(record->llSectorCount, reinterpret_cast<unsigned char*>(record->szSizeText), sectorSize);

    // Both counters advance only after a record exists, so a failed allocation uses up no number.
    // The parent id ties the volume to its disk.
    record->dwVolumeIndex = vol->nVolumeIndex;
    record->dwId = dwGlobalId;
    record->dwParentId = disk->dwId;
    record->bRemovable = volume.removable;
    if (record->bRemovable)
        record->bIPod = disk->bIPod;
    record->bHidden = volume.notListed;
    record->bBootVolume = volume.boot;
    record->bSystemArea = volume.system;
    record->bMounted = volume.mounted;
    record->dwSectorMultiplier = disk->dwSectorMultiplier;
    ++vol->nVolumeIndex;
    ++dwGlobalId;
}

} // namespace

void GetVol::GetLogicalVolumes()
{
    // May be replaced further down by the whole disk of the booter volume, and then holds for the
    // remaining disks as well.
    QString bootWhole = RunningSystemWholeDisk();
    RefreshBooterDisk();
    pVolumeListStart = nullptr;
    pVolumeListEnd = nullptr;
    nVolumeIndex = 1;
    bAPFSContainerOfDisk = 0;
    // Matters only for disks that are neither on Apple silicon nor behind a T2 chip; those take a
    // tool route whatever this says.
    const bool restricted = pApp.m_bSIPEnabled && !pApp.m_bKextAllowed;

    for (tagDriveInfo* disk = pDriveListStart; disk; disk = disk->pNext) {
        if (disk->dwDiskType != 1)
            continue;
        const QString bsd = BsdNameOfRecord(disk);
        VolumeRoute route;
        if (IsAppleM1Chip()) {
            route = VolumeRoute::AppleSilicon;
        } else if (IsT2ChipDrive(bsd)) {
            route = VolumeRoute::T2;
        } else if (!restricted) {
            SearchVolumeStandard(disk);
            continue;
        } else {
            route = VolumeRoute::Restricted;
        }

        // Only the disk of the running system is listed from the tool.
        RefreshBooterDisk();
        bAPFSContainerOfDisk = 0;
        const QByteArray booter = strBooterDisk_Main.toUtf8();
        const QByteArray bsdBytes = bsd.toUtf8();
        QStringList search;
        for (tagAPFSDrive* entry = pAPFS_DRIVEStart; entry; entry = entry->pNext) {
            // The disk must be the physical store of the very volume the system booted from. The
            // empty tests come first because strcmp would call two empty names equal.
            if (!booter.isEmpty() && !bsdBytes.isEmpty() && strcmp(entry->szVolume, booter.constData()) == 0
                && strcmp(entry->szStoreWholeDisk, bsdBytes.constData()) == 0) {
                bAPFSContainerOfDisk = 1;
                search << Latin1Text(entry->szStoreWholeDisk, 24);
                break;
            }
        }
        if (!bAPFSContainerOfDisk) {
            // Without an APFS match the whole disk is derived from the booter name: disk3s1s1
            // loses "disk", is cut at the first "s" and becomes disk3.
            if (!strBooterDisk_Main.isEmpty() && strBooterDisk_Main.contains(QLatin1String("disk"), Qt::CaseInsensitive)
                && strBooterDisk_Main.compare(bootWhole, Qt::CaseInsensitive) != 0) {
                QString rest = strBooterDisk_Main;
                rest.remove(QStringLiteral("disk"));
                const int s = rest.indexOf(QLatin1Char('s'));
                bootWhole = QStringLiteral("disk") + (s >= 0 ? rest.left(s) : rest);
            }
            // A disk that does not hold the running system is read directly after all, even if a
            // tool route was chosen for it above.
            if (bsd != bootWhole) {
                SearchVolumeStandard(disk);
                continue;
            }
        }

        QStringList identifiers;
        if (bAPFSContainerOfDisk) {
            // The APFS volumes themselves come from the APFS update.
            QStringList excluded;
            // Gathers the containers stored on this disk as further listings to take, and their
            // volumes as names to leave out. For store disk0, container disk3 and volume disk3s1,
            // both disks are listed; disk0s1 is kept and disk3s1 dropped.
            for (tagAPFSDrive* entry = pAPFS_DRIVEStart; entry; entry = entry->pNext) {
                if (strcmp(entry->szStoreWholeDisk, bsdBytes.constData()) != 0)
                    continue;
                excluded << Latin1Text(entry->szVolume, 24);
                const QString container = Latin1Text(entry->szContainer, 24);
                if (!search.contains(container))
                    search << container;
            }
            for (const QString& text : qAsConst(search)) {
                for (const QString& field : ListingIdentifiers(text)) {
                    if (!excluded.contains(field))
                        identifiers << field;
                }
            }
        } else {
            identifiers = ListingIdentifiers(bsd);
        }
        for (const QString& identifier : qAsConst(identifiers))
            AddRouteVolume(this, disk, identifier, route);
    }

    // Runs before the join, while the pending list is still separate from the disks.
    UpdateAPFSVolumeInDriveList();
    if (pDriveListStart) {
        tagDriveInfo* last = pDriveListStart;
        while (last->pNext)
            last = last->pNext;
        last->pNext = pVolumeListStart;
    } else {
        pDriveListStart = pVolumeListStart;
    }
    // The records now belong to the drive list; keeping these pointers would let a later append
    // write into it from here.
    pVolumeListStart = nullptr;
    pVolumeListEnd = nullptr;
    GetCorrectNames();
    FillIdentifierIntoList();
    ReplaceCorrectNames();
    UpdateRecoveryEFSVolumeInDriveList();
}
