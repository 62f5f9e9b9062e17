/*
 * Parses the text of diskutil's APFS and CoreStorage listings into two global linked lists, and
 * answers lookups of a volume by UUID and of its FileVault state. One forward-only reader is
 * passed down from each listing loop to its helpers, so a line that a helper consumes is gone for
 * its caller, and the steps must follow the order of the listing. Searches are limited to a window
 * of lines so that a missing field does not run through the rest of the text. The APFS list must
 * be filled before the boot disk or a volume identifier is looked up, since both walk it.
 */
#include "recovery/DiskManager/DiskDiscovery.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/ToolQuery.h"

#include <cstring>
#include <functional>

namespace {

const QString kContainerReference = QStringLiteral("APFS Container Reference:");
const QString kPhysicalStore = QStringLiteral("APFS Physical Store Disk:");
const QString kVolumeRole = QStringLiteral("APFS Volume Disk (Role):");

bool Has(const QString& line, const QString& marker)
{
    return line.contains(marker, Qt::CaseInsensitive);
}

// The marker and every tree character cut out, trimmed.
QString TreeValue(QString line, const QString& marker)
{
    // "|   APFS Container Reference:   disk1" gives "disk1"; a line with nothing after the marker
    // gives an empty string.
    return line.remove(marker).remove(QLatin1Char('|')).trimmed();
}

// Reads the listing line by line; every read line is trimmed.
class LineReader
{
public:
    // Helpers take the reader by reference and move the same position. Next does no range check of
    // its own, so AtEnd must be tested before each call.
    explicit LineReader(QStringList lines) : m_lines(std::move(lines)) {}
    bool AtEnd() const { return m_next >= m_lines.size(); }
    QString Next() { return m_lines.at(m_next++).trimmed(); }

private:
    QStringList m_lines;
    int m_next = 0;
};

QStringList DiskutilLines(const QStringList& args)
{
    return QueryLines(QStringLiteral("diskutil"), args);
}

// The volume BSD name of a role line ("disk1s1 (System)" gives disk1s1).
QString RoleVolume(const QString& line)
{
    const QString rest = TreeValue(line, kVolumeRole);
    if (rest.isEmpty())
        return QString();
    return rest.split(QLatin1Char('('), Qt::SkipEmptyParts).value(0).trimmed();
}

// Makes one record per volume, so a container with three volumes repeats its container and store
// names in three records.
void AppendApfsRecord(const QString& container, const QString& store, const QString& volume)
{
    auto* record = NewListRecord<tagAPFSDrive>();
    if (!record)
        return;
    PutName(record->szContainer, container);
    PutName(record->szStoreWholeDisk, WholeDiskOfSlice(store));
    PutName(record->szPhysicalStore, store);
    PutName(record->szVolume, volume);
    AppendListRecord(pAPFS_DRIVEStart, pAPFS_DRIVEEnd, record);
}

// The physical store of a container, searched in the lines after its
// reference line; empty when none shows within the window.
QString FindPhysicalStore(LineReader& reader, bool fusion)
{
    QString store;
    // Ten lines bound the search, so a container without a store line does not read on through the
    // whole listing.
    for (int read = 0; read < 10 && !reader.AtEnd(); ++read) {
        const QString line = reader.Next();
        if (!Has(line, kPhysicalStore))
            continue;
        // Outside a Fusion pair the first store line with a value is the answer. In a pair, a line
        // tagged "(Main)" only starts the search for its secondary.
        if (!fusion || !line.contains(QLatin1String("(Main)"))) {
            const QString value = TreeValue(line, kPhysicalStore);
            if (!value.isEmpty())
                return value;
            continue;
        }
        // A Fusion container keeps the secondary store of its pair.
        for (int aux = 0; aux < 8 && !reader.AtEnd(); ++aux) {
            const QString auxLine = reader.Next();
            if (Has(auxLine, kPhysicalStore) && Has(auxLine, QStringLiteral("(Secondary, Designated Aux Use)"))) {
                const QString value = SplitBlanks(auxLine).value(6).trimmed();
                if (!value.isEmpty()) {
                    store = value;
                    break;
                }
            }
        }
    }
    return store;
}

void ReadContainer(LineReader& reader, const QString& referenceLine)
{
    const bool fusion = referenceLine.contains(QLatin1String("(Fusion)"), Qt::CaseInsensitive);
    // A Fusion reference line carries its tag after the name, which TreeValue would leave in, so
    // the name is picked out by its position among the blank-separated pieces.
    const QString reference = fusion ? SplitBlanks(referenceLine).value(4).trimmed()
                                     : TreeValue(referenceLine, kContainerReference);
    if (reference.isEmpty())
        return;
    const QString store = FindPhysicalStore(reader, fusion);
    // Without a store the container adds no records, and the outer loop carries on from where the
    // search stopped.
    if (store.isEmpty())
        return;
    for (int read = 0; read < 200 && !reader.AtEnd(); ++read) {
        const QString line = reader.Next();
        if (Has(line, kVolumeRole)) {
            const QString volume = RoleVolume(line);
            if (!volume.isEmpty())
                AppendApfsRecord(reference, store, volume);
        }
        // The heading of the next container ends this one. It is consumed here, which loses
        // nothing, because the outer loop waits for the reference line that follows it.
        if (Has(line, QStringLiteral("+-- Container disk")))
            break;
    }
}

// Finds the physical disk behind the running system in three steps: the booter volume matched to a
// listed volume, then the "Part of Whole" disk matched to a listed store's disk, then the booter's
// own whole disk. If the booter is disk1s2 and its record names disk0 as the store's disk, the
// answer is disk0.
QString BootHostDisk()
{
    const QString booter = CutMarker(QueryFirstLine(QStringLiteral("diskutil"), {QStringLiteral("info"), QStringLiteral("/")},
                                                    QStringLiteral("Booter Disk:")),
                                     QStringLiteral("Booter Disk:"));
    const QByteArray booterName = booter.toUtf8();
    // An empty booter name skips the loop, so it cannot match a record with an empty volume.
    for (tagAPFSDrive* record = pAPFS_DRIVEStart; record && !booter.isEmpty(); record = record->pNext) {
        if (strcmp(record->szVolume, booterName.constData()) == 0)
            return Latin1Text(record->szStoreWholeDisk, 24);
    }
    const QString whole = CutMarker(QueryFirstLine(QStringLiteral("diskutil"), {QStringLiteral("info"), QStringLiteral("/")},
                                                   QStringLiteral("Part of Whole:")),
                                    QStringLiteral("Part of Whole:"), Qt::CaseSensitive);
    const QByteArray wholeName = whole.toUtf8();
    for (tagAPFSDrive* record = pAPFS_DRIVEStart; record && !whole.isEmpty(); record = record->pNext) {
        if (strcmp(record->szStoreWholeDisk, wholeName.constData()) == 0)
            return whole;
    }
    return booter.isEmpty() ? QString() : WholeDiskOfSlice(booter);
}

// The next line holding a marker within a window of lines; empty when the
// window is used up.
QString Search(LineReader& reader, int window, const std::function<bool(const QString&)>& wanted)
{
    // After a hit the reader stands just past the matching line, so a following search starts
    // there and cannot find earlier lines.
    for (int read = 0; read < window && !reader.AtEnd(); ++read) {
        const QString line = reader.Next();
        if (wanted(line))
            return line;
    }
    return QString();
}

QString SecondColonPart(const QString& line)
{
    // "Disk:   disk0s2" gives "disk0s2"; a line without a second part gives an empty string.
    return line.split(QLatin1Char(':'), Qt::SkipEmptyParts).value(1).trimmed();
}

// Reads one CoreStorage group by a chain of searches: physical volume, its disk, the family, the
// encryption type, then the logical volume. Each must succeed before the next is tried.
void ReadLogicalVolumeGroup(LineReader& reader)
{
    auto has = [](const char* marker) {
        return [marker](const QString& line) { return line.contains(QLatin1String(marker), Qt::CaseInsensitive); };
    };
    if (Search(reader, 10, has("Physical Volume")).isEmpty())
        return;
    const QString diskLine = Search(reader, 10, has("Disk:"));
    if (diskLine.isEmpty())
        return;
    auto* record = NewListRecord<tagEFSDrive>();
    if (!record)
        return;
    // Appended before the remaining fields are read, so a group whose later lines are missing
    // still leaves a record with its physical disk.
    AppendListRecord(pEFS_DRIVEStart, pEFS_DRIVEEnd, record);
    PutName(record->szPhysicalVolumeDisk, SecondColonPart(diskLine));

    if (Search(reader, 10, has("Logical Volume Family")).isEmpty())
        return;
    // Only a type of AES-XTS or None lets the reading go on; with another type the record keeps
    // just the physical disk.
    const auto encryption = [](const QString& line) {
        return line.contains(QLatin1String("Encryption Type:"), Qt::CaseInsensitive)
               && (line.contains(QLatin1String("AES-XTS"), Qt::CaseInsensitive)
                   || line.contains(QLatin1String("None"), Qt::CaseInsensitive));
    };
    if (Search(reader, 10, encryption).isEmpty())
        return;
    // The group and family headings contain the same words, so they have to be ruled out.
    const auto logicalVolume = [](const QString& line) {
        return line.contains(QLatin1String("Logical Volume"), Qt::CaseInsensitive)
               && !line.contains(QLatin1String("Logical Volume Group"), Qt::CaseInsensitive)
               && !line.contains(QLatin1String("Logical Volume Family"), Qt::CaseInsensitive);
    };
    const QString volumeLine = Search(reader, 10, logicalVolume);
    if (volumeLine.isEmpty())
        return;
    // "+-> Logical Volume ABCD" splits into "+-> " and " ABCD", and the trimmed second piece is
    // stored.
    const QStringList uuidParts = volumeLine.split(QStringLiteral("Logical Volume"), Qt::SkipEmptyParts);
    if (uuidParts.size() >= 2)
        PutName(record->szLogicalVolumeUUID, uuidParts.at(1).trimmed());

    for (int read = 0; read < 8 && !reader.AtEnd(); ++read) {
        const QString line = reader.Next();
        if (line.contains(QLatin1String("Disk:"), Qt::CaseInsensitive)) {
            const QString disk = SecondColonPart(line);
            // A logical volume with no disk is listed as some form of "None", which must not be
            // stored as a device name.
            if (!disk.isEmpty() && !disk.contains(QLatin1String("None"), Qt::CaseInsensitive))
                PutName(record->szLogicalVolumeDisk, disk);
        } else if (line.contains(QLatin1String("LV Name:"), Qt::CaseInsensitive)) {
            const QStringList parts = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
            if (parts.size() >= 2)
                record->dwNameLength = PutUtf16(record->wszName, 128, parts.at(1).trimmed());
            // The name line ends the record, so a disk line counts only if it comes before the
            // name.
            return;
        }
    }
}

} // namespace

void GetAPFSDriveList()
{
    // The list is rebuilt from nothing; pointers to its old records must not be kept across a
    // call.
    FreeList(pAPFS_DRIVEStart, pAPFS_DRIVEEnd);
    LineReader reader(DiskutilLines({QStringLiteral("apfs"), QStringLiteral("list")}));
    while (!reader.AtEnd()) {
        const QString line = reader.Next();
        if (!line.isEmpty() && Has(line, kContainerReference))
            ReadContainer(reader, line);
    }

    // Has to follow the loop above, because the boot disk is found by searching the records just
    // added.
    const QByteArray host = BootHostDisk().toUtf8();
    if (host.isEmpty())
        return;
    for (tagAPFSDrive* record = pAPFS_DRIVEStart; record; record = record->pNext) {
        // Marks every record whose store lies on the boot disk, so several volumes can carry the
        // flag.
        if (strcmp(record->szStoreWholeDisk, host.constData()) == 0)
            record->bBootDisk = 1;
    }
}

void GetEFSDriveList()
{
    FreeList(pEFS_DRIVEStart, pEFS_DRIVEEnd);
    LineReader reader(DiskutilLines({QStringLiteral("cs"), QStringLiteral("list")}));
    while (!reader.AtEnd()) {
        const QString line = reader.Next();
        if (!line.isEmpty() && line.contains(QLatin1String("Logical Volume Group"), Qt::CaseInsensitive))
            ReadLogicalVolumeGroup(reader);
    }
}

// Asks diskutil for the UUID of one listed volume after another until one matches, which can mean
// a tool run per volume. The result is empty when the list is empty or nothing matches.
QString GetVol::GetAPFSIdentifier(QString uuid)
{
    if (uuid.isEmpty())
        return QString();
    for (tagAPFSDrive* record = pAPFS_DRIVEStart; record; record = record->pNext) {
        const QString volume = Latin1Text(record->szVolume, 24);
        if (volume.isEmpty())
            continue;
        const QString marker = QStringLiteral("Volume UUID:");
        const QString plain = CutMarker(DiskutilInfoFirstLine(volume, marker), marker).remove(QLatin1Char('-'));
        if (plain.isEmpty())
            continue;
        QString comparison;
        // Works on whole bytes, replacing 00 with 11 to fit the zero-free text that UuidText
        // gives. "1000AB" becomes "1011AB", while "1002" stays, since its zeros belong to two
        // different bytes.
        for (int at = 0; at < 32; at += 2) {
            const QString pair = plain.mid(at, 2);
            comparison += pair == QLatin1String("00") ? QStringLiteral("11") : pair;
        }
        // Case is ignored because UuidText writes lower-case hex and diskutil may not.
        if (comparison.compare(uuid, Qt::CaseInsensitive) == 0)
            return volume;
    }
    return QString();
}

// Returns the whole trimmed FileVault line, label included, so the caller still has to look for
// Yes or No in it. The volume is matched by its BSD name, such as disk1s1.
QString GetVol::GetAPFSEcryptedInfo(QString volume)
{
    if (volume.isEmpty())
        return QString();
    LineReader reader(DiskutilLines({QStringLiteral("apfs"), QStringLiteral("list")}));
    while (!reader.AtEnd()) {
        const QString line = reader.Next();
        if (!Has(line, kVolumeRole) || RoleVolume(line).compare(volume, Qt::CaseInsensitive) != 0)
            continue;
        // The state is expected within five lines of the role line; if it is not there, the outer
        // loop resumes from the line after them.
        for (int read = 0; read < 5 && !reader.AtEnd(); ++read) {
            const QString state = reader.Next();
            if (Has(state, QStringLiteral("FileVault:"))
                && (Has(state, QStringLiteral("Yes")) || Has(state, QStringLiteral("No"))))
                return state;
        }
    }
    // Not the last line read: that may be another volume's FileVault state.
    return QString();
}
