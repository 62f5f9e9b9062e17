// The drive-information figures of an APFS volume: its container's space is
// shared by every volume, some with a reserve or a quota, so the sizes come
// from the volume entries the drive list keeps, not from the system.
#include "recovery/about/DriveInformationDlg.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/about/DriveInfoText.h"

#include <QLabel>
#include <QTextEdit>

using namespace DriveInfoText;

namespace {

const tagDriveInfo* Selected(void* record)
{
    return static_cast<const tagDriveInfo*>(record);
}

// A parent id of zero marks a record that is not a volume; GetDriveDetails makes the same test.
bool IsVolume(const tagDriveInfo* r)
{
    return r->dwParentId != 0;
}

bool InContainer(const tagDriveInfo* r, const tagDriveInfo* x)
{
    return IsVolume(r) && r->APFSVolumeEntry.dwContainerId == x->dwAPFSContainer;
}

bool IsSelectedEntry(const tagDriveInfo* r, const tagDriveInfo* x)
{
    return InContainer(r, x) && r->APFSVolumeEntry.dwVolumeIndex == x->dwAPFSVolume;
}

// Sharing needs both figures to be zero and Reserved needs both to be set, so an entry can never
// be in the two groups at once.
bool Sharing(const _APFSVolumeEntry& e)
{
    return e.qwQuotaBlocks == 0 && e.qwReserveBlocks == 0;
}

bool Reserved(const _APFSVolumeEntry& e)
{
    return e.qwQuotaBlocks != 0 && e.qwReserveBlocks != 0;
}

// The result is signed because callers subtract sizes from each other and may go below zero.
// 262144 blocks of 4096 bytes give 1073741824.
long long Bytes(const _APFSVolumeEntry& e, uint64_t blocks)
{
    return static_cast<long long>(uint64_t(e.dwBlockSize) * blocks);
}

// The last reserved-volume entry of the selected volume, in list order.
const _APFSVolumeEntry* CurrentReserved(const tagDriveInfo* x)
{
    const _APFSVolumeEntry* found = nullptr;
    // The loop runs on after a match, so a later entry replaces an earlier one. The pointer
    // returned leads into the list itself and is good only as long as that record is.
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext) {
        if (IsSelectedEntry(r, x) && Reserved(r->APFSVolumeEntry))
            found = &r->APFSVolumeEntry;
    }
    return found;
}

QString FileSystemName(const tagDriveInfo* x)
{
    // The partition type matters for value 2 alone: 4 gives FAT16, 11 gives FAT32, anything else
    // plain FAT. File system values not listed fall through to HFS+.
    switch (x->bFileSystem) {
    case 2: return x->bPartitionType == 4 ? QStringLiteral("FAT16")
                   : x->bPartitionType == 11 ? QStringLiteral("FAT32") : QStringLiteral("FAT");
    case 3: return QStringLiteral("ExFAT");
    case 4: return QStringLiteral("NTFS");
    case 6: return QStringLiteral("APFS");
    default: return QStringLiteral("HFS+");
    }
}

}  // namespace

// Adds up the reserve of the container's volumes, the selected one included. A result of zero
// tells GetContainerVolumeDetails that no space is set aside.
long long DriveInformationDlg::GetTotalReservedSize(void* record)
{
    const tagDriveInfo* x = Selected(record);
    long long total = 0;
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext) {
        if (InContainer(r, x))
            total += Bytes(r->APFSVolumeEntry, r->APFSVolumeEntry.qwReserveBlocks);
    }
    return total;
}

long long DriveInformationDlg::GetTotalSharingVolumeOccupiedSize(void* record)
{
    const tagDriveInfo* x = Selected(record);
    long long total = 0;
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext) {
        if (IsVolume(r) && r->dwAPFSContainer == x->dwAPFSContainer && Sharing(r->APFSVolumeEntry))
            total += Bytes(r->APFSVolumeEntry, r->APFSVolumeEntry.qwAllocBlocks);
    }
    return total;
}

bool DriveInformationDlg::SharingVolumeSelected(void* record)
{
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext) {
        if (IsSelectedEntry(r, Selected(record)) && Sharing(r->APFSVolumeEntry))
            return true;
    }
    return false;
}

bool DriveInformationDlg::ReservedVolumeSelected(void* record)
{
    return CurrentReserved(Selected(record)) != nullptr;
}

// This and the next two methods read the same entry through CurrentReserved, so their figures
// belong together. Each gives 0 when the selected volume has no such entry.
long long DriveInformationDlg::GetCurrentQuotaSize(void* record)
{
    const _APFSVolumeEntry* e = CurrentReserved(Selected(record));
    return e ? Bytes(*e, e->qwQuotaBlocks) : 0;
}

long long DriveInformationDlg::GetCurrentOccupiedSize(void* record)
{
    const _APFSVolumeEntry* e = CurrentReserved(Selected(record));
    return e ? Bytes(*e, e->qwAllocBlocks) : 0;
}

long long DriveInformationDlg::GetCurrentReservedSize(void* record)
{
    const _APFSVolumeEntry* e = CurrentReserved(Selected(record));
    return e ? Bytes(*e, e->qwReserveBlocks) : 0;
}

// Takes one of three ways to work out the sizes, depending on whether the container has a reserve
// and which kind of volume is selected, then adds the volume's own counts and a few lines of the
// diskutil text.
void DriveInformationDlg::GetContainerVolumeDetails(void* record)
{
    const tagDriveInfo* x = Selected(record);
    // The multiplier counts units of 512 bytes: 8 gives 4096, and 0 is taken as 1.
    const uint32_t sectorSize = qMax<uint32_t>(1, uint32_t(x->dwSectorMultiplier)) * 512u;
    const long long capacity = x->llSectorCount * static_cast<long long>(sectorSize);

    const QString name = Utf16(x->wszDisplayName, 128);
    DriveNameLabel->setText(name + QStringLiteral("\n(") + QString::fromLatin1(x->szSizeText) + QLatin1Char(')'));
    DriveNameLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 14));
    // GetVolumeDetails hides these when the free space is unknown, so they have to be brought back
    // here.
    for (QWidget* w : {Label1, Label2, Label3, Label4, GraphLabel})
        w->show();
    const QString info = DiskutilInfo(x);
    ClearDetails();
    WriteEntry(textEdit1, Tr("Volume Name : "), name);

    // Multiplying before dividing keeps the whole percent, rounded down: 1 of 3 gives 33. An empty
    // whole gives 0 and avoids a division by zero.
    const auto percent = [](long long part, long long whole) { return whole > 0 ? int(part * 100 / whole) : 0; };
    const long long reserved = GetTotalReservedSize(record);
    int p = 0;
    if (reserved == 0) {
        // Without a reserve the volumes draw on the same space, so what they all occupy counts as
        // used. With a capacity of 500 and volumes of 120 and 80, 300 is available and the bar
        // shows 40 percent.
        long long used = 0;
        for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext) {
            if (InContainer(r, x))
                used += Bytes(r->APFSVolumeEntry, r->APFSVolumeEntry.qwAllocBlocks);
        }
        WriteEntry(textEdit1, Tr("Drive Capacity : "), GetSize(capacity));
        WriteEntry(textEdit1, Tr("Available Space : "), GetSize(capacity - used));
        p = percent(used, capacity);
    } else if (SharingVolumeSelected(record)) {
        // Reserved space counts as taken even where it is still empty, since a sharing volume
        // cannot use it. Capacity 500, sharing 200 and reserved 100 leave 200, and the bar shows
        // 60 percent.
        const long long sharing = GetTotalSharingVolumeOccupiedSize(record);
        WriteEntry(textEdit1, Tr("Drive Capacity : "), GetSize(capacity));
        WriteEntry(textEdit1, Tr("Available Space : "), GetSize(capacity - sharing - reserved));
        p = percent(sharing + reserved, capacity);
    } else if (ReservedVolumeSelected(record)) {
        // The volume is limited by its quota or by the pool, whichever is smaller. Capacity 500,
        // reserved 100 and sharing 200 make a pool of 200; with a quota of 150 and 40 occupied,
        // 110 is available. The bar is measured against the quota: 40 of 150 gives 26 percent.
        const long long pool = capacity - reserved - GetTotalSharingVolumeOccupiedSize(record);
        const long long quota = GetCurrentQuotaSize(record);
        const long long occupied = GetCurrentOccupiedSize(record);
        WriteEntry(textEdit1, Tr("Capacity : "), GetSize(quota));
        WriteEntry(textEdit1, Tr("Available Space : "), GetSize(qMin(pool, quota) - occupied));
        WriteEntry(textEdit1, Tr("Used Space : "), GetSize(occupied));
        WriteEntry(textEdit1, Tr("Reserved Space : "), GetSize(GetCurrentReservedSize(record)));
        p = capacity > 0 ? percent(occupied, quota) : 0;
    }
    DrawUsage(p);

    WriteEntry(textEdit1, Tr("File System : "), FileSystemName(x));
    const _APFSVolumeEntry& own = x->APFSVolumeEntry;
    // The index counts from zero, the number shown from one.
    WriteEntry(textEdit1, Tr("Volume Number : "), QString::number(own.dwVolumeIndex + 1u));
    WriteEntry(textEdit2, Tr("No Of Files : "), QString::number(static_cast<long long>(own.qwNumFiles)));
    WriteEntry(textEdit2, Tr("No Of Folders : "), QString::number(static_cast<long long>(own.qwNumDirectories)));
    WriteEntry(textEdit2, Tr("Block Size : "), QString::number(own.dwBlockSize));
    WriteEntry(textEdit2, Tr("Volume ID : "), QString::number(own.dwVolumeOid));

    // With no diskutil text the split yields one empty line, which matches nothing, so these
    // entries are simply left out.
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        const QString value = ValueOf(line);
        if (line.contains(QLatin1String("Partition Type:"))) {
            if (!value.isEmpty())
                WriteEntry(textEdit2, Tr("Partition Type : "), value);
        } else if (line.contains(QLatin1String("Protocol:"))) {
            if (!value.isEmpty())
                WriteEntry(textEdit2, Tr("Protocol : "), value);
        } else if (line.contains(QLatin1String("Ejectable: "))) {
            WriteEjectable(textEdit2, value);
        }
    }
}
