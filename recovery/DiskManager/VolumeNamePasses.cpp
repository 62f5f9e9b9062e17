/*
 * Passes over the drive list that match volumes with what the system knows of them. One pass
 * builds a list of labels by BSD name, one finds identifiers and refreshes the status that depends
 * on them, and one joins the two on the identifier. ReplaceCorrectNames therefore needs both the
 * name list and the identifiers filled before it. The last pass puts an encrypted volume's logical
 * disk in place of its physical slice, starting from the identifiers already in the records.
 */
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DiskSizeText.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/ToolQuery.h"
#include "recovery/DiskManager/VolumeStatus.h"
#include "recovery/core/GlobalApp.h"

#include <cstring>

namespace {

// A record without a parent is not a volume of a disk. Restricted, APFS-listed and system-area
// records are left out too, so the loops that ask here pass them over.
bool IsPartitionMapVolume(const tagDriveInfo* record)
{
    return record->dwParentId != 0 && !record->bSIPRestricted && !record->bAPFSListed && !record->bSystemArea;
}

QString MountPointOf(const QString& identifier)
{
    return CutMarker(DiskutilInfoFirstLine(identifier, QStringLiteral("Mount Point")), QStringLiteral("Mount Point:"));
}

} // namespace

// The names the system shows for its media: the disk facts stand in for
// the media registry and the disk-arbitration descriptions.
int GetVol::GetCorrectNames()
{
    // The old list goes first, so a repeated call does not enter the names twice.
    FreeList(pVolumeNameStart, pVolumeNameEnd);
    for (const DiskFact& fact : DiskFacts::Current()) {
        // Five characters or fewer, such as "disk0", cannot name a slice; "disk0s1" has seven and
        // stays, and so does "disk10" with six.
        if (fact.bsdName.size() < 6)
            continue;
        auto* record = NewListRecord<tagVolumeName>();
        // A failed allocation ends the list early; the names gathered so far stay and the result
        // is still 0.
        if (!record)
            break;
        PutName(record->szBsdName, fact.bsdName);
        if (!fact.label.isEmpty())
            record->dwNameLength = PutUtf16(record->wszVolumeName, 128, fact.label);
        AppendListRecord(pVolumeNameStart, pVolumeNameEnd, record);
    }
    return 0;
}

void GetVol::FillIdentifierIntoList()
{
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (!IsPartitionMapVolume(record))
            continue;
        const QString path = DevicePathText(record);
        // Only GPT (2) and APM (1) volumes are looked up by start sector; one of another map kind
        // keeps an empty identifier through this loop.
        QString identifier;
        if (record->bMapKind == 2)
            identifier = GetGPTIdentifier(static_cast<long long>(record->llStartSector), path);
        else if (record->bMapKind == 1)
            identifier = GetAPMVolumeIdentifier(static_cast<long long>(record->llStartSector), path, record->bIPod);
        // Set before the status refresh, which can only clear it. A volume without an identifier
        // skips the refresh and stays marked as mounted.
        record->bMounted = 1;
        // An identifier from an earlier run must not outlive a lookup that finds nothing, or the
        // volume could take another slice's name.
        memset(record->szVolumeIdentifier, 0, sizeof(record->szVolumeIdentifier));
        if (identifier.isEmpty())
            continue;
        PutLatin1(record->szVolumeIdentifier, 24, identifier);
        RefreshVolumeStatus(this, record, identifier, true);
    }
    GetMBRSectorList();
}

void GetVol::ReplaceCorrectNames()
{
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (!IsPartitionMapVolume(record) || record->llStartSector == 0 || record->bMapKind == 0)
            continue;
        const QByteArray identifier = Latin1Text(record->szVolumeIdentifier, 24).toLatin1();
        for (tagVolumeName* name = pVolumeNameStart; name; name = name->pNext) {
            if (strcmp(name->szBsdName, identifier.constData()) != 0)
                continue;
            // A name record without a label still ends the search, and the volume keeps the name
            // it had.
            if (name->dwNameLength) {
                const QString text = Utf16Text(name->wszVolumeName, name->dwNameLength, 128);
                record->dwNameLength = PutUtf16(record->wszDisplayName, 128, text);
                PutUtf16(record->wszVolumeName, 128, text);
            }
            break;
        }
    }
}

void GetVol::UpdateRecoveryEFSVolumeInDriveList()
{
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        for (tagEFSDrive* entry = pEFS_DRIVEStart; entry; entry = entry->pNext) {
            const bool firstCase = record->bSIPRestricted == 1 && record->dwParentId != 0;
            bool match;
            if (firstCase) {
                // "/dev/rdisk0s2" becomes "disk0s2" before it is compared, without regard to case.
                QString identifier = Latin1Text(record->szVolumeIdentifier, 24);
                identifier.remove(QStringLiteral("/dev/r"), Qt::CaseInsensitive);
                match = identifier.trimmed().compare(Latin1Text(entry->szPhysicalVolumeDisk, 24), Qt::CaseInsensitive) == 0;
            } else {
                // All 24 bytes count here, those behind the final zero too, so both fields must be
                // padded alike to match.
                match = memcmp(record->szVolumeIdentifier, entry->szPhysicalVolumeDisk, 24) == 0;
            }
            if (!match)
                continue;
            const QString name = Utf16Text(entry->wszName, entry->dwNameLength, 128);
            const QString logicalDisk = Latin1Text(entry->szLogicalVolumeDisk, 24);
            // Without a logical disk there is no other device to point at: the record keeps its
            // path, identifier and size and is marked as not attached.
            if (logicalDisk.isEmpty()) {
                memcpy(record->szLogicalVolumeUUID, entry->szLogicalVolumeUUID, sizeof(record->szLogicalVolumeUUID));
                if (!name.isEmpty())
                    record->dwNameLength = PutUtf16(record->wszDisplayName, 128, name);
                record->bCoreStorage = 1;
                record->bLogicalVolumeAttached = 0;
                continue;
            }
            const QString mountPoint = MountPointOf(logicalDisk);
            if (firstCase && mountPoint == QLatin1String("/"))
                record->bBootVolume = 1;
            // From here on the record goes by its logical disk, and the entries still to come in
            // the inner loop are compared with this new identifier.
            memcpy(record->szVolumeIdentifier, entry->szLogicalVolumeDisk, sizeof(record->szVolumeIdentifier));
            if (!name.isEmpty())
                record->dwNameLength = PutUtf16(record->wszDisplayName, 128, name);
            if (firstCase) {
                PutUtf16(record->wszPhysicalDevicePath, 64,
                         QStringLiteral("/dev/r") + WholeDiskOfSlice(Latin1Text(entry->szPhysicalVolumeDisk, 24)));
            } else {
                // The path in use is saved before the next statement overwrites it with the
                // logical disk's.
                memcpy(record->wszPhysicalDevicePath, record->wszDevicePath, sizeof(record->wszPhysicalDevicePath));
            }
            record->dwDevicePathLength = PutUtf16(record->wszDevicePath, 64, QStringLiteral("/dev/r") + logicalDisk);
            // The logical disk is a device of its own, so the volume starts at its sector 0. A
            // size of 1048576 bytes gives 2048 sectors.
            record->llSectorCount = entry->llSize / 512;
            record->llStartSector = 0;
            if (firstCase)
                GetSizeString(record->llSectorCount, reinterpret_cast<unsigned char*>(record->szSizeText), 512);
            record->bCoreStorage = 1;
            record->bLogicalVolumeAttached = 1;
            memcpy(record->szLogicalVolumeUUID, entry->szLogicalVolumeUUID, sizeof(record->szLogicalVolumeUUID));
            // Four bytes are compared, so a longer name that begins this way is replaced as well.
            // The new text begins with "Encrypted" and so does not match again on a later pass.
            if (memcmp(record->szFileSystemName, "HFS+", 4) == 0)
                PutLatin1(record->szFileSystemName, 15, QStringLiteral("Encrypted HFS+"));
            else if (memcmp(record->szFileSystemName, "HFSX", 4) == 0)
                PutLatin1(record->szFileSystemName, 15, QStringLiteral("Encrypted HFSX"));
        }
    }
    // Sent once, after the last record, and also when the list is empty.
    emit OnLoadingFinish();
}
