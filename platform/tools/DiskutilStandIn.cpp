/*
 * Answers diskutil commands as text in fixed columns. The verb leads either to a listing, which
 * walks the whole disks and the partitions of each, or to an info answer, which looks up one disk,
 * partition or mount point and writes its rows in order. An info answer draws on the disk facts,
 * on the mount table for a file system the facts do not name, and on statvfs for the space of a
 * mounted volume.
 */
#include "platform/tools/DiskToolStandIns.h"

#include "platform/disk/DiskFacts.h"
#include "platform/tools/DiskToolNames.h"

#include <QFile>
#include <QStringList>

#include <sys/statvfs.h>

namespace {

// One "key: value" line of an info answer, written straight into the answer:
// the drive list asks for dozens of answers each time it is built.
void AddRow(QString& text, const QString& key, const QString& value)
{
    // The width counts the key and its colon but not the three leading spaces. "Mounted" takes 8
    // of the 29 places and gets 21 spaces.
    constexpr int kKeyWidth = 29;
    text += QLatin1String("   ");
    text += key;
    text += QLatin1Char(':');
    // A key of 28 characters or more gets no padding; beyond 28 the count would turn negative and
    // the resize would cut the key.
    if (key.size() + 1 < kKeyWidth)
        text.resize(text.size() + kKeyWidth - key.size() - 1, QLatin1Char(' '));
    text += value;
    text += QLatin1Char('\n');
}

// Name and star together fill the 24 places of the NAME heading, which keeps the sizes under SIZE;
// the star marks the size of a whole disk. Justifying never shortens, so an overlong name pushes
// the rest of its row to the right.
QString ListRow(int index, const QString& type, const QString& name, const QString& size, bool whole,
                const QString& identifier)
{
    return QStringLiteral("%1:").arg(index, 4) + type.rightJustified(27) + QLatin1Char(' ') + name.leftJustified(23)
           + (whole ? QLatin1Char('*') : QLatin1Char(' ')) + size.leftJustified(10) + identifier + QLatin1Char('\n');
}

QString DiskHeading(const DiskFact& disk)
{
    QString kind;
    // Tested before the bus and the removable flag, so that an image is not called physical. A USB
    // disk counts as external even when its media is fixed.
    if (disk.bus == QLatin1String("Disk Image"))
        kind = QStringLiteral("disk image");
    else
        kind = (disk.removable || disk.bus == QLatin1String("USB")) ? QStringLiteral("external, physical")
                                                                   : QStringLiteral("internal, physical");
    return QStringLiteral("/dev/%1 (%2):\n").arg(disk.bsdName, kind);
}

QString ListDisk(const DiskFact& disk)
{
    QString text = DiskHeading(disk);
    text += QStringLiteral("   #:").leftJustified(5) + QStringLiteral("TYPE").rightJustified(27) + QLatin1Char(' ')
            + QStringLiteral("NAME").leftJustified(24) + QStringLiteral("SIZE").leftJustified(10)
            + QStringLiteral("IDENTIFIER\n");
    // A disk with no partition table holds its file system directly, so row 0 then shows that file
    // system and its label; otherwise it shows the scheme and leaves the name blank.
    const QString wholeType = disk.tableKind.isEmpty() ? PersonalityOf(disk) : SchemeNameOf(disk.tableKind);
    text += ListRow(0, wholeType, disk.tableKind.isEmpty() ? disk.label : QString(), DecimalSizeText(disk.size), true,
                    disk.bsdName);
    for (const DiskFact& part : DiskFacts::PartitionsOf(disk.bsdName)) {
        text += ListRow(part.partitionNumber, PartitionTypeNameOf(disk.tableKind, part.partitionType), part.label,
                        DecimalSizeText(part.size), false, part.bsdName);
    }
    return text + QLatin1Char('\n');
}

// With no name after the verb, all whole disks are listed. A name matches with or without /dev/,
// but only a whole disk: "disk2s1" ends in the not-found answer.
ToolOutput List(const QStringList& args)
{
    QString text;
    const QString only = args.value(1);
    bool found = false;
    for (const DiskFact& fact : DiskFacts::Current()) {
        if (!fact.whole)
            continue;
        if (!only.isEmpty() && fact.bsdName != only && QStringLiteral("/dev/") + fact.bsdName != only)
            continue;
        text += ListDisk(fact);
        found = true;
    }
    if (!only.isEmpty() && !found)
        return ToolOutput::Printed(QStringLiteral("Could not find disk: %1\n").arg(only), 1);
    return ToolOutput::Printed(text);
}

void AddSizeRow(QString& text, const QString& key, long long bytes)
{
    // One billion bytes give "1.0 GB (1000000000 Bytes) (exactly 1953125 512-Byte-Units)". The
    // unit stays 512 bytes whatever the block size of the device.
    AddRow(text, key, QStringLiteral("%1 (%2 Bytes) (exactly %3 512-Byte-Units)")
                          .arg(DecimalSizeText(bytes), QString::number(bytes), QString::number(bytes / 512)));
}

// Total and free bytes of a mounted file system, as the user may use them.
bool SpaceOf(const QString& mountPoint, long long* total, long long* available)
{
    struct statvfs fs;
    // An empty mount point means not mounted and fails at once, leaving both results as they were.
    // The block counts are in units of f_frsize, and f_bavail leaves out the blocks reserved for
    // root.
    if (mountPoint.isEmpty() || statvfs(QFile::encodeName(mountPoint).constData(), &fs) != 0)
        return false;
    *total = static_cast<long long>(fs.f_blocks) * static_cast<long long>(fs.f_frsize);
    *available = static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
    return true;
}

void AddSpaceRows(QString& text, const QString& mountPoint)
{
    long long total = 0;
    long long available = 0;
    if (!SpaceOf(mountPoint, &total, &available))
        return;
    AddSizeRow(text, QStringLiteral("Volume Total Space"), total);
    AddSizeRow(text, QStringLiteral("Free Space"), available);
}

// The source and type of the file system mounted at a mount point, from the
// mount table; the last entry for a mount point is the one in use.
bool MountEntry(const QString& mountPoint, QString* source, QString* type)
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (mountPoint.isEmpty() || !mounts.open(QIODevice::ReadOnly))
        return false;
    bool found = false;
    // The fields are source, mount point and type. The kernel writes a space as \040, so
    // "/media/My\040Disk" is decoded before it is compared. The empty piece after the last newline
    // has too few fields and is skipped.
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 3
            && QString::fromUtf8(fields[1]).replace(QStringLiteral("\\040"), QStringLiteral(" ")) == mountPoint) {
            *source = QString::fromUtf8(fields[0]);
            *type = QString::fromUtf8(fields[2]);
            // No early return here, so a later mount over the same point replaces the earlier
            // values. Without a match both results stay untouched, which Info relies on.
            found = true;
        }
    }
    return found;
}

// A mount point whose source is no disk of the facts (an overlay, a network
// file system): what the mount table and the file system itself tell.
ToolOutput MountInfo(const QString& mountPoint)
{
    QString source;
    QString type;
    if (!MountEntry(mountPoint, &source, &type))
        return ToolOutput::Printed(QStringLiteral("Could not find disk: %1\n").arg(mountPoint), 1);
    QString text;
    AddRow(text, QStringLiteral("Device Node"), source);
    AddRow(text, QStringLiteral("Mounted"), QStringLiteral("Yes"));
    AddRow(text, QStringLiteral("Mount Point"), mountPoint);
    AddRow(text, QStringLiteral("File System Personality"), type);
    AddRow(text, QStringLiteral("File System"), type);
    AddSpaceRows(text, mountPoint);
    return ToolOutput::Printed(text);
}

ToolOutput Info(const QString& what)
{
    DiskFact fact;
    if (what.isEmpty())
        return ToolOutput::Printed(QStringLiteral("Could not find disk: %1\n").arg(what), 1);
    if (!DiskFacts::Find(what, &fact)) {
        // A path outside /dev/ may be a mount point, such as "/" on an overlay, and gets a second
        // chance in the mount table.
        if (what.startsWith(QLatin1Char('/')) && !what.startsWith(QLatin1String("/dev/")))
            return MountInfo(what);
        return ToolOutput::Printed(QStringLiteral("Could not find disk: %1\n").arg(what), 1);
    }
    // This has to come before hasFileSystem is worked out. An unmounted volume keeps its empty
    // type and is then reported as having no file system.
    QString mountedSource;
    // A file system the probes did not name is named by the mount table.
    if (fact.fsType.isEmpty())
        MountEntry(fact.mountPoint, &mountedSource, &fact.fsType);
    // Rows about the hardware (model, bus, block size, media flags) and the kind of table are read
    // from the whole disk, rows about the volume from the fact itself.
    DiskFact whole = fact;
    // The last "s" begins the partition suffix: "disk2s3" is cut to "disk2". The first one would
    // not do, since "disk" has an "s" of its own.
    const QString wholeName = fact.whole ? fact.bsdName : fact.bsdName.left(fact.bsdName.lastIndexOf(QLatin1Char('s')));
    DiskFacts::Find(wholeName, &whole);
    const bool hasFileSystem = !fact.fsType.isEmpty();

    QString text;
    text.reserve(1536);   // a volume's answer runs to about a thousand characters
    AddRow(text, QStringLiteral("Device Identifier"), fact.bsdName);
    // The node the reads open (/dev/loop0, /dev/sdb1 or the image file), not
    // the BSD-style name the drive list calls it by.
    AddRow(text, QStringLiteral("Device Node"), fact.node);
    AddRow(text, QStringLiteral("Whole"), fact.whole ? QStringLiteral("Yes") : QStringLiteral("No"));
    AddRow(text, QStringLiteral("Part of Whole"), wholeName);
    if (fact.whole)
        AddRow(text, QStringLiteral("Device / Media Name"), whole.model);
    text += QLatin1Char('\n');
    AddRow(text, QStringLiteral("Volume Name"), hasFileSystem ? fact.label : QStringLiteral("Not applicable (no file system)"));
    text += QLatin1Char('\n');
    if (!hasFileSystem)
        AddRow(text, QStringLiteral("Mounted"), QStringLiteral("Not applicable (no file system)"));
    else
        AddRow(text, QStringLiteral("Mounted"), fact.mountPoint.isEmpty() ? QStringLiteral("No") : QStringLiteral("Yes"));
    if (!fact.mountPoint.isEmpty())
        AddRow(text, QStringLiteral("Mount Point"), fact.mountPoint);
    text += QLatin1Char('\n');
    // For a partition the table kind comes from the whole disk: type "7" in a "dos" table reads
    // "Windows_NTFS".
    AddRow(text, QStringLiteral("Partition Type"), fact.whole ? (fact.tableKind.isEmpty() ? PersonalityOf(fact) : SchemeNameOf(fact.tableKind))
                                                           : PartitionTypeNameOf(whole.tableKind, fact.partitionType));
    if (hasFileSystem) {
        AddRow(text, QStringLiteral("File System Personality"), PersonalityOf(fact));
        AddRow(text, QStringLiteral("File System"), PersonalityOf(fact));
        AddRow(text, QStringLiteral("Type (Bundle)"), fact.fsType);
        // As the file system gives it: FAT and exFAT carry a serial number only.
        if (!fact.uuid.isEmpty())
            AddRow(text, QStringLiteral("Volume UUID"), fact.uuid.toUpper());
    }
    text += QLatin1Char('\n');
    AddRow(text, QStringLiteral("Protocol"), whole.bus);
    text += QLatin1Char('\n');
    // The size of the disk or partition; the space rows after it describe the file system inside
    // and appear only while it is mounted.
    AddSizeRow(text, QStringLiteral("Total Size"), fact.size);
    AddSpaceRows(text, fact.mountPoint);
    AddRow(text, QStringLiteral("Device Block Size"), QStringLiteral("%1 Bytes").arg(whole.logicalBlockSize));
    if (!fact.whole) {
        // startSector counts 512-byte units: 2048 gives 1048576 bytes.
        AddRow(text, QStringLiteral("Partition Offset"), QStringLiteral("%1 Bytes (%2 512-Byte-Device-Blocks)")
                                                             .arg(fact.startSector * 512)
                                                             .arg(fact.startSector));
    }
    text += QLatin1Char('\n');
    AddRow(text, QStringLiteral("Media Read-Only"), whole.readOnly ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (hasFileSystem) {
        AddRow(text, QStringLiteral("Volume Read-Only"), fact.mountPoint.isEmpty() ? QStringLiteral("Not applicable (not mounted)")
                                                         : fact.readOnly          ? QStringLiteral("Yes")
                                                                                  : QStringLiteral("No"));
    }
    text += QLatin1Char('\n');
    AddRow(text, QStringLiteral("Removable Media"), whole.removable ? QStringLiteral("Removable") : QStringLiteral("Fixed"));
    AddRow(text, QStringLiteral("Ejectable"), whole.removable || whole.bus == QLatin1String("USB") ? QStringLiteral("Yes")
                                                                                                     : QStringLiteral("No"));
    AddRow(text, QStringLiteral("Media OS Use Only"), QStringLiteral("No"));
    AddRow(text, QStringLiteral("Hardware AES Support"), QStringLiteral("No"));
    return ToolOutput::Printed(text);
}

} // namespace

// Divides by 1000, not 1024, and keeps one decimal: 274900000000 takes three steps and gives
// "274.9 GB". Below 1000 the exact count is printed.
QString DecimalSizeText(long long bytes)
{
    static const char* const units[] = {"Bytes", "KB", "MB", "GB", "TB", "PB"};
    if (bytes < 1000)
        return QStringLiteral("%1 Bytes").arg(bytes);
    double value = double(bytes);
    int unit = 0;
    // Stops at the last unit, so the index stays inside the table and 2000000000000000000 bytes
    // read "2000.0 PB".
    while (value >= 1000.0 && unit < 5) {
        value /= 1000.0;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

ToolOutput DiskutilStandIn(const QStringList& args)
{
    // value() gives an empty string for an absent argument, so a call without a verb falls through
    // to the refusal at the end.
    const QString verb = args.value(0);
    if (verb == QLatin1String("list"))
        return List(args);
    if (verb == QLatin1String("info"))
        return Info(args.value(1));
    if (verb == QLatin1String("apfs") && args.value(1) == QLatin1String("list"))
        return ToolOutput::Printed(QStringLiteral("No APFS Containers found\n"));
    if (verb == QLatin1String("cs") && args.value(1) == QLatin1String("list"))
        return ToolOutput::Printed(QStringLiteral("No CoreStorage logical volume groups found\n"));
    return ToolOutput::Printed(QStringLiteral("diskutil: \"%1\" is not available on this system\n").arg(verb), 1);
}
