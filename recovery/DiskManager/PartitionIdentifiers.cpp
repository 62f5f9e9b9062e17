/*
 * Finds the system's name for a partition (such as disk0s2) from its start sector, by matching
 * that sector against the text printed by pdisk, gpt, diskutil or fdisk. The APM and GPT lookups
 * answer for one sector and return an empty string when nothing matches. MBR names are made for
 * the whole drive list in a fixed order: GetMBRSectorList collects the starts in the list at
 * pMBRStart, FillMBRIdentifier names them disk by disk, and ReplaceMBRIdentifier copies the names
 * back to the drive records.
 */
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/ToolQuery.h"
#include "recovery/DiskManager/VolumeStatus.h"
#include "recovery/core/GlobalApp.h"

#include <QHash>

#include <cstring>

namespace {

// The partition numbered `number` in the tool's listing of a disk.
QString IdentifierOfNumber(const QString& diskName, int number)
{
    for (const QString& line : QueryLines(QStringLiteral("diskutil"), {QStringLiteral("list"), diskName})) {
        const QStringList parts = SplitBlanks(line);
        if (parts.size() < 2)
            continue;
        // Without the disk's name and the "s", "disk0s2" leaves "2". Text that is no number
        // converts to 0, so `number` has to be 1 or more.
        QString rest = parts.last();
        rest.remove(diskName).remove(QLatin1Char('s'));
        if (rest.toInt() == number)
            return parts.last();
    }
    return QString();
}

// Looks for the row of the gpt listing that starts at `sector`. A GPT row gives its own index; for
// another kind of row the partition right after it is taken, by its place among the GPT rows.
QString GptListingIdentifier(const QString& diskName, long long sector)
{
    const QStringList lines = QueryLines(QStringLiteral("gpt"), {QStringLiteral("-r"), QStringLiteral("show"), diskName});
    int count = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.contains(QLatin1String("MBR part")))
            continue;
        const QStringList parts = SplitBlanks(line);
        const bool gptPart = line.contains(QLatin1String("GPT part"));
        if (!parts.isEmpty() && parts.first().toLongLong() == sector) {
            // The index column names the partition (Mac OS X 10.6 and later
            // print it; no earlier system runs this program).
            if (gptPart && parts.size() >= 4)
                return IdentifierOfNumber(diskName, parts.at(2).toInt());
            // With one GPT row already passed, `count` is 1 and the following row is partition 2.
            // That row must start beyond `sector`; on the last line, value() yields an empty
            // string and nothing matches.
            if (!gptPart) {
                const QString next = lines.value(i + 1);
                const QStringList nextParts = SplitBlanks(next);
                if (nextParts.size() >= 3 && nextParts.first().toLongLong() > sector
                    && next.contains(QLatin1String("GPT part")))
                    return IdentifierOfNumber(diskName, count + 1);
            }
        }
        if (gptPart && parts.size() >= 3)
            ++count;
    }
    return QString();
}

// Gets the same answer from diskutil alone: first the names of the partitions listed, then the
// offset of each in turn until one equals `sector`.
QString GptDiskutilIdentifier(const QString& diskName, long long sector)
{
    QStringList candidates;
    for (const QString& line : QueryLines(QStringLiteral("diskutil"), {QStringLiteral("list")}, diskName + QLatin1Char('s'))) {
        const QStringList parts = SplitBlanks(line);
        // Partition rows begin with a number and a colon, as in "1:", and end with the identifier.
        if (!parts.isEmpty() && parts.first().contains(QLatin1Char(':')))
            candidates << parts.last();
    }
    const QString marker = QStringLiteral("Partition Offset:");
    for (const QString& candidate : qAsConst(candidates)) {
        for (const QString& line : DiskutilInfoLines(candidate, marker)) {
            // The sector count is the first word after the bracket: "20480 Bytes (40
            // 512-Byte-Device-Blocks)" gives 40.
            const QStringList pieces = line.split(QLatin1Char('('), Qt::SkipEmptyParts);
            if (pieces.size() >= 2 && SplitBlanks(pieces.at(1)).value(0).toLongLong() == sector)
                return candidate;
        }
    }
    return QString();
}

// A parsed fdisk row: entry number, start and the two word pairs of its type.
struct FdiskRow
{
    QString numberText;
    long long start = 0;
    QStringList parts;

    bool HasPair(const char* first, const char* second) const
    {
        // The type's words follow the bracketed start and size. They begin at word 12 when the
        // bracket is joined to the start ("[2048") and at word 13 when blanks part the two.
        for (int at : {12, 13}) {
            if (parts.size() > at + 1 && parts.at(at).compare(QLatin1String(first), Qt::CaseInsensitive) == 0
                && parts.at(at + 1).compare(QLatin1String(second), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
};

QList<FdiskRow> ParseFdisk(const QStringList& lines)
{
    QList<FdiskRow> rows;
    // The first five lines are skipped as heading. The later check for 11 words keeps indexes 9
    // and 10 valid below.
    for (int i = 5; i < lines.size(); ++i) {
        const QStringList parts = SplitBlanks(lines.at(i));
        if (parts.size() < 11)
            continue;
        FdiskRow row;
        row.parts = parts;
        // An active entry is marked with a star, so "*1:" becomes "1".
        row.numberText = QString(parts.at(0)).remove(QLatin1Char(':')).remove(QLatin1Char('*'));
        // A lone "[" at word 9 means the start is word 10; otherwise "[2048" loses its first
        // character.
        row.start = (parts.at(9).size() == 1 ? parts.at(10) : parts.at(9).mid(1)).toLongLong();
        rows << row;
    }
    return rows;
}

} // namespace

QString GetVol::GetAPMVolumeIdentifier(long long sector, QString devicePath, unsigned char blockNode)
{
    if (blockNode)
        devicePath.remove(QLatin1Char('r'));
    // Turns "/dev/disk1" or "/dev/rdisk1" into "disk1"; a name that IsBsdName refuses ends the
    // lookup before a tool is run.
    const QString diskName = devicePath.mid(blockNode ? 5 : 6);
    if (!IsBsdName(diskName))
        return QString();
    const QString match = QString::number(sector);
    // Also accepts a base counted in units twice as large: a volume at sector 128 matches base 64
    // as well as 128.
    const QString half = QString::number(sector / 2);
    for (const QString& line : QueryLines(QStringLiteral("pdisk"), {devicePath, QStringLiteral("-dump")})) {
        // Only the base column, after the "@", is a start: a length that
        // equals the volume's start names another partition.
        const QStringList parts = SplitBlanks(line);
        // The last "@" is used, so one standing earlier in the row, for instance in a partition's
        // name, is not mistaken for the separator.
        const int at = parts.lastIndexOf(QStringLiteral("@"));
        const QString base = at >= 0 ? parts.value(at + 1) : QString();
        if (!base.isEmpty() && (base == match || base == half))
            return diskName + QLatin1Char('s') + QString(parts.first()).remove(QLatin1Char(':'));
    }
    return QString();
}

QString GetVol::GetGPTIdentifier(long long sector, QString devicePath)
{
    const QString diskName = devicePath.mid(6);
    if (!IsBsdName(diskName))
        return QString();
    bool listing = !pApp.m_bSIPEnabled;
    if (!listing) {
        // The partition tool reads the disk itself: only a readable disk
        // gets its answer.
        const int fd = OpenDisk(devicePath);
        // The disk is opened only to learn whether it can be, and closed at once; if it cannot,
        // diskutil is asked instead.
        listing = fd > 0;
        if (listing)
            CloseDisk(fd);
    }
    return listing ? GptListingIdentifier(diskName, sector) : GptDiskutilIdentifier(diskName, sector);
}

void GetVol::GetMBRSectorList()
{
    // Entries of an earlier run are dropped first, so that their starts cannot match again.
    FreeList(pMBRStart, pMBREnd);
    QHash<QString, uint64_t> lastStartOfDisk;
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->bSIPRestricted || record->bAPFSListed || !record->dwParentId || record->bSystemArea
            || record->bMapKind != 3)
            continue;
        auto* entry = NewListRecord<tagMBRIdentifier>();
        // Running out of memory ends the collecting only; the entries made so far are still named.
        if (!entry)
            break;
        entry->llStartSector = record->llStartSector;
        memcpy(entry->wszDevicePath, record->wszDevicePath, sizeof(entry->wszDevicePath));
        entry->dwDevicePathLength = record->dwDevicePathLength;
        AppendListRecord(pMBRStart, pMBREnd, entry);
        // Inserting again under the same path overwrites, so each disk appears once, with the
        // start of its last record, and fdisk is queried once per disk.
        lastStartOfDisk.insert(DevicePathText(record), record->llStartSector);
    }
    if (lastStartOfDisk.isEmpty())
        return;
    for (auto it = lastStartOfDisk.cbegin(); it != lastStartOfDisk.cend(); ++it) {
        // A disk whose last collected start is 0 needs no fdisk listing: ReplaceMBRIdentifier
        // names a volume at sector 0 after the disk itself.
        if (it.value() != 0)
            FillMBRIdentifier(it.key());
    }
    ReplaceMBRIdentifier();
}

// Names the collected entries of one disk from its fdisk rows. Rows before the first extended one
// keep their printed number; from there on, matched rows are numbered by a running count.
void GetVol::FillMBRIdentifier(QString devicePath)
{
    const QString diskName = devicePath.mid(6);
    if (!devicePath.startsWith(QLatin1String("/dev/r")) || !IsBsdName(diskName))
        return;
    const QList<FdiskRow> rows = ParseFdisk(QueryLines(QStringLiteral("fdisk"), {devicePath}));
    // Settled over all rows beforehand, because it decides how extended rows are counted below,
    // including those above the first LBA one.
    bool lbaDisk = false;
    for (const FdiskRow& row : rows) {
        if (row.HasPair("Extended", "LBA")) {
            lbaDisk = true;
            break;
        }
    }

    bool logical = false;
    int extendedCount = 0;
    unsigned int running = 0;
    unsigned int last = 0;
    for (const FdiskRow& row : rows) {
        if (row.HasPair("Extended", "DOS") || (lbaDisk && row.HasPair("Extended", "LBA"))) {
            if (extendedCount == 0) {
                // Counting goes on from the extended row's own number: if that is 2, the next two
                // matched rows become s3 and s4.
                running = row.numberText.toUInt();
                logical = true;
                extendedCount = 1;
            } else {
                ++extendedCount;
                // Once a logical row has matched, `last` equals `running` and this changes
                // nothing. Before that, the count goes back to the last primary number matched, or
                // to 0.
                if (lbaDisk)
                    running = last;
            }
        }
        // The list holds entries of several disks, so the path must match as well as the start. A
        // row without an entry uses up no number, and a row names at most one entry.
        for (tagMBRIdentifier* entry = pMBRStart; entry; entry = entry->pNext) {
            if (entry->llStartSector != static_cast<uint64_t>(row.start)
                || Utf16Text(entry->wszDevicePath, entry->dwDevicePathLength, 128) != devicePath)
                continue;
            unsigned int number;
            if (logical) {
                number = ++running;
            } else {
                number = row.numberText.toUInt();
            }
            last = number;
            PutLatin1(entry->szIdentifier, 24, diskName + QLatin1Char('s') + (logical ? QString::number(number) : row.numberText));
            break;
        }
    }
}

void GetVol::ReplaceMBRIdentifier()
{
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (!record->dwParentId || record->bSystemArea || record->bMapKind != 3)
            continue;
        // A volume at sector 0 fills the disk without a partition, so it takes the disk's name:
        // "/dev/rdisk2" gives "disk2".
        if (record->llStartSector == 0) {
            PutLatin1(record->szVolumeIdentifier, 24, DevicePathText(record).mid(6));
        } else {
            const QString path = DevicePathText(record);
            tagMBRIdentifier* found = nullptr;
            for (tagMBRIdentifier* entry = pMBRStart; entry && !found; entry = entry->pNext) {
                if (entry->llStartSector == record->llStartSector
                    && Utf16Text(entry->wszDevicePath, entry->dwDevicePathLength, 128) == path)
                    found = entry;
            }
            // A record without an entry keeps its identifier and mounted flag as they were.
            if (!found)
                continue;
            memcpy(record->szVolumeIdentifier, found->szIdentifier, sizeof(record->szVolumeIdentifier));
        }
        record->bMounted = 1;
        const QString identifier = Latin1Text(record->szVolumeIdentifier, 24);
        if (!identifier.isEmpty())
            RefreshVolumeStatus(this, record, identifier, false);
    }
}
