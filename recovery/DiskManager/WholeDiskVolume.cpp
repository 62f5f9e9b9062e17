/*
 * Lists a disk as one volume covering all of it, with a name and a file-system kind worked out
 * from the disk tool's answer. ReadFacts gathers the answer line by line, and AddWholeDiskVolume
 * then settles the name: the one the tool gives, the running system's, the one in an HFS header,
 * or the device name. A disk marked hidden adds nothing. The found-volume record is made only
 * after these decisions.
 */
#include "platform/tools/ToolRunner.h"
#include "recovery/DiskManager/FoundVolume.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/HfsVolumeName.h"
#include "recovery/core/GlobalApp.h"


namespace {

// The second part of a "Marker: value" line, blanks tidied; empty when the
// line does not split in two.
QString FieldOf(const QString& line)
{
    // The line is split at every ": ", so a value that contains one is cut there: "Volume Name: A:
    // B" gives "A".
    const QStringList parts = line.split(QStringLiteral(": "), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return QString();
    QString field = parts.at(1).trimmed();
    // Two blanks in a row are removed, not turned into one: "A  B" becomes "AB".
    field.replace(QStringLiteral("  "), QString());
    return field.trimmed();
}

QString ValueOf(QString line, const QString& marker)
{
    // Keeps the rest of the line whole, colons included, unlike FieldOf.
    return line.remove(marker, Qt::CaseInsensitive).trimmed();
}

// Parts 4 and 5 (or 5 and 6) of a size line: "(123456 Bytes)".
long long SizeOf(const QString& line, int numberPart, const QString& unitMarker, bool* found)
{
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    *found = false;
    // The number and the unit behind it are both needed. In "Total Size: 500.1 GB (500107862016
    // Bytes)" part 4 is "(500107862016" and part 5 is "Bytes)".
    if (parts.size() < numberPart + 2)
        return 0;
    QString unit = parts.at(numberPart + 1);
    unit.remove(QLatin1Char(')'));
    if (!unit.contains(unitMarker, Qt::CaseInsensitive))
        return 0;
    QString number = parts.at(numberPart);
    number.remove(QLatin1Char('('));
    if (number.isEmpty())
        return 0;
    *found = true;
    return number.toLongLong();
}

// What the tool's answer says of the disk. useDeviceName outranks name, and hidden outranks both.
struct WholeDiskFacts
{
    QString name;
    bool useDeviceName = false;
    bool hidden = false;
    bool systemVolume = false;
    // The kind used when no line names one and the tool did not report a missing file system.
    FoundFsKind kind = FoundFsKind::HfsPlus;
    bool kindTold = false;   // a personality line named the kind
    bool noFileSystem = false;   // the tool found no file system on the disk
};

void ReadFacts(const QStringList& lines, WholeDiskFacts& facts)
{
    // The tests form one chain, so a line counts only for the first marker it matches. Where two
    // lines set the same fact, the later one stands.
    for (const QString& line : lines) {
        const QString field = FieldOf(line);
        if (line.contains(QLatin1String("Volume Name:"))) {
            if (ValueOf(line, QStringLiteral("Volume Name:"))
                    .contains(QLatin1String("Not applicable (no file system)"), Qt::CaseInsensitive)) {
                facts.useDeviceName = true;
                facts.noFileSystem = true;
            }
            // For a disk without a file system this is the tool's "Not applicable" text;
            // useDeviceName was set above so that it is not taken for a name.
            facts.name = field;
            if (field == QLatin1String("Preboot") || field == QLatin1String("Recovery") || field == QLatin1String("VM")
                || field == QLatin1String("Update")) {
                facts.useDeviceName = true;
                // These are the system's APFS helper volumes. Lines after the name no longer
                // count, so they can neither hide the volume nor name its kind.
                return;
            }
        } else if (line.contains(QLatin1String("Mount Point:"))) {
            const QString value = ValueOf(line, QStringLiteral("Mount Point:"));
            if (value.startsWith(QLatin1String("/private/var/"), Qt::CaseInsensitive))
                facts.hidden = true;
            // The data half of the running system, for which AddWholeDiskVolume takes the name of
            // "/".
            if (value == QLatin1String("/System/Volumes/Data"))
                facts.systemVolume = true;
        } else if (line.contains(QLatin1String("Mounted:"))) {
            if (ValueOf(line, QStringLiteral("Mounted:"))
                    .contains(QLatin1String("Not applicable (no file system)"), Qt::CaseInsensitive)) {
                facts.useDeviceName = true;
                facts.noFileSystem = true;
            }
        } else if (line.contains(QLatin1String("System Image:"))) {
            if (pApp.m_nBootMode == 32
                && ValueOf(line, QStringLiteral("System Image:")).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0)
                facts.useDeviceName = true;
        } else if (line.contains(QLatin1String("Read-Only Volume:"))) {
            if (ValueOf(line, QStringLiteral("Read-Only Volume:")) == QLatin1String("Yes"))
                facts.useDeviceName = true;
        } else if (line.contains(QLatin1String("Volume Read-Only:"))) {
            // A volume the system left unmounted keeps the name it gives
            // itself: here no volume is mounted for the program, and a
            // person knows an HFS disk by its name, not by its device.
            if (ValueOf(line, QStringLiteral("Volume Read-Only:")).contains(QLatin1String("Yes"), Qt::CaseInsensitive))
                facts.useDeviceName = true;
        } else if (line.contains(QLatin1String("Partition Type:"))) {
            // Apple_CoreStorage turns the device name off again, though only against lines that
            // came before this one.
            if (field.contains(QLatin1String("Apple_Boot"), Qt::CaseInsensitive))
                facts.useDeviceName = true;
            else if (field.contains(QLatin1String("EFI"), Qt::CaseInsensitive))
                facts.hidden = true;
            else if (field.contains(QLatin1String("Apple_CoreStorage"), Qt::CaseInsensitive))
                facts.useDeviceName = false;
        } else if (line.contains(QLatin1String("File System Personality:")) || line.contains(QLatin1String("File System:"))) {
            // Set even for a file system not recognised below, so an HFS header found later cannot
            // overrule the tool. "ExFAT" contains "FAT" and has to be tested before it.
            facts.kindTold = true;
            // Classic HFS ("HFS") is of the HFS kind too; the volume's own
            // header tells the two apart when it is listed.
            if (field.contains(QLatin1String("HFS"), Qt::CaseInsensitive))
                facts.kind = FoundFsKind::HfsPlus;
            else if (field.contains(QLatin1String("ExFAT"), Qt::CaseInsensitive))
                facts.kind = FoundFsKind::ExFat;
            else if (field.contains(QLatin1String("FAT"), Qt::CaseInsensitive))
                facts.kind = FoundFsKind::Fat;
            else if (field.contains(QLatin1String("NTFS"), Qt::CaseInsensitive))
                facts.kind = FoundFsKind::Ntfs;
            else if (field.contains(QLatin1String("APFS"), Qt::CaseInsensitive))
                facts.kind = FoundFsKind::Apfs;
            else
                // A file system no engine here reads (ext4, XFS, ...): the
                // disk is carved, and called by no file system's name.
                facts.kind = FoundFsKind::None;
        } else if (line.contains(QLatin1String("Total Size:"))) {
            bool found = false;
            const long long size = SizeOf(line, 4, QStringLiteral("B"), &found);
            // A line in another form leaves found false and so does not hide the disk, although
            // its size is returned as 0 too.
            if (found && size == 0)
                facts.hidden = true;
        } else if (line.contains(QLatin1String("Volume Total Space:")) || line.contains(QLatin1String("Container Total Space:"))) {
            bool found = false;
            // One more word stands in front of the number than in "Total Size:", hence part 5.
            const long long size = SizeOf(line, 5, QStringLiteral("Bytes"), &found);
            if (found && size == 0)
                facts.hidden = true;
        }
    }
}

} // namespace

void GetVol::AddWholeDiskVolume(tagDriveInfo* disk)
{
    // "/dev/rdisk2" becomes "disk2", which is both what the tool is asked about and the fallback
    // name.
    const QString bsdName = DevicePathOf(disk).remove(QStringLiteral("/dev/r"));
    WholeDiskFacts facts;
    ReadFacts(ToolRunner::Run(QStringLiteral("diskutil"), {QStringLiteral("info"), bsdName}).Lines(), facts);

    if (facts.systemVolume) {
        const ToolOutput root = ToolRunner::Run(QStringLiteral("diskutil"), {QStringLiteral("info"), QStringLiteral("/")});
        const QStringList nameLines = root.Lines().filter(QStringLiteral("Volume Name:"));
        if (!nameLines.isEmpty()) {
            const QString name = ValueOf(nameLines.first(), QStringLiteral("Volume Name:"));
            // No name for "/" leaves the one read from the disk's own answer.
            if (!name.isEmpty())
                facts.name = name;
        }
    }
    // Returns before anything is appended, so a hidden disk leaves no empty record in the list.
    if (facts.hidden)
        return;

    // Where the tool knows nothing of the disk, an HFS-family volume names
    // itself.
    if ((facts.name.isEmpty() && !facts.useDeviceName) || facts.noFileSystem) {
        const QString ownName = HfsVolumeNameAt(disk, 0);
        if (!ownName.isEmpty()) {
            // The tool's word on the kind stands; the header decides only where it gave none.
            if (!facts.kindTold)
                facts.kind = FoundFsKind::HfsPlus;
            // Where the device name is asked for, the header helps with the kind alone.
            if (!facts.useDeviceName)
                facts.name = ownName;
        } else if (facts.noFileSystem && !facts.kindTold) {
            // Not HFS+ either: the files carved from it are not called so.
            facts.kind = FoundFsKind::None;
        }
    }

    tagFoundVolume* volume = AppendFoundVolume();
    if (!volume)
        return;
    // Turns bytes into the disk's own sectors: 4096000 bytes at a multiplier of 8 make 1000. A
    // negative size counts as 0.
    const unsigned long long sectors = static_cast<unsigned long long>(qMax<int64_t>(disk->llDiskSize, 0)) / SectorUnit(disk);
    volume->dwEndSector = sectors;
    // Holds sectors in spite of its name, the same number as dwEndSector.
    volume->dwByteLength = sectors;
    volume->bFsKind = static_cast<uint8_t>(facts.kind);
    if (facts.kind == FoundFsKind::Fat)
        volume->bPartitionType = 0x0B;
    QString name = facts.name;
    // "Macintosh HD - Data" is listed as "Macintosh HD". An empty name falls back to the device
    // name.
    if (!facts.useDeviceName && !name.isEmpty())
        SetFoundVolumeName(volume, name.remove(QStringLiteral(" - Data")));
    else
        SetFoundVolumeName(volume, bsdName);
}
