#include "platform/disk/DiskFactSources.h"

#include "platform/disk/ApplePartitionMap.h"
#include "platform/disk/DevicesHeldOpen.h"
#include "platform/disk/FileSystemProbe.h"
#include "platform/disk/PartitionTables.h"
#include "platform/system/KeptThreads.h"
#include "platform/tools/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

QString ReadSysfs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Optical media up to this size are CDs; larger ones are DVDs or better.
constexpr long long kLargestCD = 900LL * 1024 * 1024;

// mountinfo escapes blanks, tabs, new lines and backslashes as octal.
QString UnescapeMountPath(const QByteArray& field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

bool Skipped(const QString& name)
{
    if (name.startsWith(QLatin1String("ram")) || name.startsWith(QLatin1String("zram")))
        return true;
    // A loop device without a backing file holds nothing.
    if (name.startsWith(QLatin1String("loop")))
        return ReadSysfs(QStringLiteral("/sys/block/%1/loop/backing_file").arg(name)).isEmpty();
    return false;
}

QString BusOf(const QString& name)
{
    const QString devicePath = QFileInfo(QStringLiteral("/sys/block/") + name).canonicalFilePath();
    if (devicePath.contains(QLatin1String("/usb")))
        return QStringLiteral("USB");
    if (name.startsWith(QLatin1String("nvme")))
        return QStringLiteral("PCI-Express");
    if (name.startsWith(QLatin1String("mmcblk")))
        return QStringLiteral("Secure Digital");
    if (name.startsWith(QLatin1String("vd")) || name.startsWith(QLatin1String("xvd")))
        return QStringLiteral("Virtual Interface");
    if (name.startsWith(QLatin1String("loop")))
        return QStringLiteral("Disk Image");
    if (name.startsWith(QLatin1String("sr")))
        return QStringLiteral("ATAPI");
    return QStringLiteral("SATA");
}

// Fills label, type and UUID from udev, or from blkid when udev keeps none.
void FillFileSystem(const QHash<QString, QString>& udev, const QString& node, DiskFact* fact)
{
    if (udev.contains(QStringLiteral("ID_FS_TYPE"))) {
        fact->label = udev.value(QStringLiteral("ID_FS_LABEL"));
        fact->fsType = udev.value(QStringLiteral("ID_FS_TYPE"));
        fact->fsVersion = udev.value(QStringLiteral("ID_FS_VERSION"));
        fact->uuid = udev.value(QStringLiteral("ID_FS_UUID"));
        return;
    }
    ProbeFileSystem(node, 0, 0, fact);
}

// A disk image holding a disc's file system (a loop device of an .iso, or an
// image file) is a disc to the program: the optical engine reads it, not the
// volume code, which knows neither ISO 9660 nor UDF.
void MarkDiscImage(DiskFact* fact)
{
    if (fact->bus != QLatin1String("Disk Image") || !fact->tableKind.isEmpty())
        return;
    if (fact->fsType == QLatin1String("iso9660") || fact->fsType == QLatin1String("udf"))
        fact->media = fact->size > kLargestCD ? DiskFact::DVDMedia : DiskFact::CDMedia;
}

DiskFact WholeDiskFact(const QString& name, const QHash<QString, QString>& mounts)
{
    const QString base = QStringLiteral("/sys/block/") + name;
    DiskFact disk;
    disk.whole = true;
    disk.kernelName = name;
    disk.node = QStringLiteral("/dev/") + name;
    disk.size = ReadSysfs(base + QStringLiteral("/size")).toLongLong() * 512;
    disk.logicalBlockSize = ReadSysfs(base + QStringLiteral("/queue/logical_block_size")).toUInt();
    if (disk.logicalBlockSize == 0)
        disk.logicalBlockSize = 512;
    disk.removable = ReadSysfs(base + QStringLiteral("/removable")) == QLatin1String("1");
    disk.readOnly = ReadSysfs(base + QStringLiteral("/ro")) == QLatin1String("1");
    disk.bus = BusOf(name);
    const QString dev = ReadSysfs(base + QStringLiteral("/dev"));
    const QHash<QString, QString> udev = UdevProperties(dev);
    disk.model = ReadSysfs(base + QStringLiteral("/device/model"));
    if (disk.model.isEmpty())
        disk.model = QString(udev.value(QStringLiteral("ID_MODEL"))).replace(QLatin1Char('_'), QLatin1Char(' '));
    disk.serial = ReadSysfs(base + QStringLiteral("/device/serial"));
    if (disk.serial.isEmpty())
        disk.serial = ReadSysfs(base + QStringLiteral("/serial"));
    if (disk.serial.isEmpty())
        disk.serial = udev.value(QStringLiteral("ID_SERIAL_SHORT"));
    // An optical drive is not held open: opened, some drives spin up or lock
    // their tray.
    if (name.startsWith(QLatin1String("sr")))
        disk.media = disk.size > kLargestCD ? DiskFact::DVDMedia : DiskFact::CDMedia;
    else if (disk.size > 0)
        DevicesHeldOpen::Hold(disk.node);
    if (name.startsWith(QLatin1String("loop")))
        disk.model = QFileInfo(ReadSysfs(base + QStringLiteral("/loop/backing_file"))).fileName();
    disk.mountPoint = mounts.value(dev);
    FillFileSystem(udev, disk.node, &disk);
    return disk;
}

// Whether the first KiB of the disk reads as zeros (false when it cannot be read).
bool BeginsWithZeros(const QString& node)
{
    QFile file(node);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(1024);
    return start.size() == 1024 && start.count('\0') == start.size();
}

// sfdisk does not read Apple partition maps.
QString ReadMacTable(const QString& node, QList<DiskFact>* partitions)
{
    unsigned int blockSize = 512;
    QList<ApplePartitionEntry> entries;
    if (!ReadApplePartitionMap(node, &blockSize, &entries))
        return QString();
    for (const ApplePartitionEntry& entry : qAsConst(entries)) {
        DiskFact part;
        part.whole = false;
        part.partitionNumber = entry.index;
        part.startSector = static_cast<long long>(entry.start * blockSize / 512);
        part.size = static_cast<long long>(entry.blocks * blockSize);
        part.partitionType = entry.type;
        if (partitions)
            *partitions << part;
    }
    return QStringLiteral("mac");
}

// Partitions that have no device of their own (those of an image file, or
// of a disk the kernel did not split) are read through their disk at their
// start sector: they take its node, named as the kernel names partitions
// ("sdb1", "loop3p1").
void NameThroughDisk(const DiskFact& disk, DiskFact* part)
{
    const bool endsInDigit = !disk.kernelName.isEmpty() && disk.kernelName.back().isDigit();
    part->kernelName = disk.kernelName + (endsInDigit ? QStringLiteral("p") : QString()) + QString::number(part->partitionNumber);
    part->node = disk.node;
    part->bus = disk.bus;
    part->logicalBlockSize = disk.logicalBlockSize;
    part->removable = disk.removable;
}

// An extended partition of an MBR holds other partitions, no file system.
bool IsMbrContainer(const DiskFact& disk, const DiskFact& part)
{
    const QString& type = part.partitionType;
    return disk.tableKind == QLatin1String("dos")
           && (type == QLatin1String("5") || type == QLatin1String("f") || type == QLatin1String("85"));
}

} // namespace

QHash<QString, QString> UdevProperties(const QString& majorMinor)
{
    QHash<QString, QString> properties;
    QFile file(QStringLiteral("/run/udev/data/b") + majorMinor);
    if (majorMinor.isEmpty() || !file.open(QIODevice::ReadOnly))
        return properties;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        if (!raw.startsWith("E:"))
            continue;
        const int equals = raw.indexOf('=');
        if (equals > 2)
            properties.insert(QString::fromUtf8(raw.mid(2, equals - 2)), QString::fromUtf8(raw.mid(equals + 1)));
    }
    return properties;
}

QHash<QString, QString> MountPointsByDevice(const QByteArray& mountinfo)
{
    QHash<QString, QString> mounts;
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        const QString device = QString::fromLatin1(fields.at(2));
        if (!mounts.contains(device))
            mounts.insert(device, UnescapeMountPath(fields.at(4)));
    }
    return mounts;
}

QString ReadPartitionTable(const QString& node, QList<DiskFact>* partitions)
{
    // Every table sfdisk reads has its mark in the first two sectors: a disk
    // that begins with zeros (a disc image) is not worth starting it for.
    if (BeginsWithZeros(node))
        return QString();
    QString kind;
    QList<DiskFact> found;
    switch (ReadMbrOrGpt(node, &kind, &found)) {
    case TableRead::Found:
        // A table without entries is no table, as below.
        if (found.isEmpty())
            return ReadMacTable(node, partitions);
        if (partitions)
            *partitions << found;
        return kind;
    case TableRead::None:
        return ReadMacTable(node, partitions);
    case TableRead::Unclear:
        break;
    }
    const QByteArray text = ToolRunner::Run(QStringLiteral("sfdisk"), {QStringLiteral("-J"), node}).text;
    // Warnings (a GPT whose backup is not at the end of a grown image) come
    // with the listing; the table is the JSON object among them.
    const int open = text.indexOf('{');
    const QByteArray json = open < 0 ? QByteArray() : text.mid(open, text.lastIndexOf('}') - open + 1);
    const QJsonObject table = QJsonDocument::fromJson(json).object().value(QStringLiteral("partitiontable")).toObject();
    kind = table.value(QStringLiteral("label")).toString();
    // sfdisk lists the four slots of an MBR even where they hold no size (as
    // genisoimage writes them before an HFS hybrid disc): such a slot is no
    // partition.
    QJsonArray entries;
    for (const QJsonValue& value : table.value(QStringLiteral("partitions")).toArray())
        if (value.toObject().value(QStringLiteral("size")).toDouble() > 0)
            entries << value;
    // A boot sector alone also ends in the MBR signature: without entries
    // there is no table.
    if (kind.isEmpty() || entries.isEmpty())
        return ReadMacTable(node, partitions);
    const long long unit = table.value(QStringLiteral("sectorsize")).toInt(512);
    static const QRegularExpression trailingNumber(QStringLiteral("(\\d+)$"));
    for (const QJsonValue& value : qAsConst(entries)) {
        const QJsonObject entry = value.toObject();
        DiskFact part;
        part.whole = false;
        part.partitionNumber = trailingNumber.match(entry.value(QStringLiteral("node")).toString()).captured(1).toInt();
        part.startSector = static_cast<long long>(entry.value(QStringLiteral("start")).toDouble()) * unit / 512;
        part.size = static_cast<long long>(entry.value(QStringLiteral("size")).toDouble()) * unit;
        part.partitionType = entry.value(QStringLiteral("type")).toString();
        if (partitions)
            *partitions << part;
    }
    return kind;
}

void NumberMbrPartitions(QList<DiskFact>* partitions)
{
    std::sort(partitions->begin(), partitions->end(),
              [](const DiskFact& a, const DiskFact& b) { return a.partitionNumber < b.partitionNumber; });
    bool extendedSeen = false;
    int running = 0;
    for (DiskFact& part : *partitions) {
        if (extendedSeen) {
            part.partitionNumber = ++running;
            continue;
        }
        const QString type = part.partitionType.toLower();
        if (type == QLatin1String("5") || type == QLatin1String("f") || type == QLatin1String("85")) {
            extendedSeen = true;
            running = part.partitionNumber;
        }
    }
}

namespace {

// The facts of a block device and its partitions; none without a medium.
QList<DiskFact> SystemDiskFacts(const QString& name, const QHash<QString, QString>& mounts)
{
    const QDir block(QStringLiteral("/sys/block"));
    DiskFact disk = WholeDiskFact(name, mounts);
    // No medium in the drive or reader.
    if (disk.size <= 0)
        return {};

    QList<DiskFact> fromTable;
    disk.tableKind = ReadPartitionTable(disk.node, &fromTable);
    // A disc image is a disc before blkid's or udev's word on a table: they
    // take the MBR of empty slots before an HFS hybrid disc for one.
    if (disk.bus == QLatin1String("Disk Image") && disk.tableKind.isEmpty() && disk.fsType.isEmpty())
        ProbeFileSystem(disk.node, 0, 0, &disk, false);
    MarkDiscImage(&disk);
    if (disk.tableKind.isEmpty() && disk.media == DiskFact::BlockDisk)
        disk.tableKind = UdevProperties(ReadSysfs(block.filePath(name + QStringLiteral("/dev"))))
                             .value(QStringLiteral("ID_PART_TABLE_TYPE"));

    QList<DiskFact> partitions;
    const QDir diskDir(block.filePath(name));
    for (const QString& child : diskDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString base = diskDir.filePath(child);
        if (!QFileInfo::exists(base + QStringLiteral("/partition")))
            continue;
        DiskFact part;
        part.whole = false;
        part.kernelName = child;
        part.node = QStringLiteral("/dev/") + child;
        DevicesHeldOpen::Hold(part.node);
        part.partitionNumber = ReadSysfs(base + QStringLiteral("/partition")).toInt();
        part.startSector = ReadSysfs(base + QStringLiteral("/start")).toLongLong();
        part.size = ReadSysfs(base + QStringLiteral("/size")).toLongLong() * 512;
        part.logicalBlockSize = disk.logicalBlockSize;
        part.removable = disk.removable;
        part.readOnly = ReadSysfs(base + QStringLiteral("/ro")) == QLatin1String("1");
        part.bus = disk.bus;
        const QString dev = ReadSysfs(base + QStringLiteral("/dev"));
        const QHash<QString, QString> udev = UdevProperties(dev);
        part.partitionType = udev.value(QStringLiteral("ID_PART_ENTRY_TYPE"));
        for (const DiskFact& entry : qAsConst(fromTable)) {
            if (entry.partitionNumber == part.partitionNumber && part.partitionType.isEmpty())
                part.partitionType = entry.partitionType;
        }
        part.partitionType.remove(QStringLiteral("0x"));
        part.mountPoint = mounts.value(dev);
        FillFileSystem(udev, part.node, &part);
        partitions << part;
    }
    // A loop device attached without partition scanning has no partitions
    // of the kernel's, yet its table lists them.
    if (partitions.isEmpty()) {
        partitions = fromTable;
        for (DiskFact& part : partitions) {
            NameThroughDisk(disk, &part);
            if (!IsMbrContainer(disk, part))
                ProbeFileSystem(disk.node, part.startSector * 512, part.size, &part);
        }
    }
    std::sort(partitions.begin(), partitions.end(),
              [](const DiskFact& a, const DiskFact& b) { return a.partitionNumber < b.partitionNumber; });
    if (disk.tableKind == QLatin1String("dos"))
        NumberMbrPartitions(&partitions);
    return QList<DiskFact>() << disk << partitions;
}

// An image file followed by the partitions of its table, each with its
// file system (or the whole image's when it has no table).
QList<DiskFact> ImageFacts(const QFileInfo& info)
{
    DiskFact disk;
    disk.whole = true;
    disk.kernelName = info.fileName();
    disk.node = info.absoluteFilePath();
    disk.size = info.size();
    disk.bus = QStringLiteral("Disk Image");
    disk.model = info.completeBaseName();
    disk.readOnly = !info.isWritable();
    QList<DiskFact> partitions;
    disk.tableKind = ReadPartitionTable(disk.node, &partitions);
    if (disk.tableKind.isEmpty())
        ProbeFileSystem(disk.node, 0, 0, &disk);
    for (DiskFact& part : partitions) {
        NameThroughDisk(disk, &part);
        if (!IsMbrContainer(disk, part))
            ProbeFileSystem(part.node, part.startSector * 512, part.size, &part);
    }
    MarkDiscImage(&disk);
    if (disk.tableKind == QLatin1String("dos"))
        NumberMbrPartitions(&partitions);
    return QList<DiskFact>() << disk << partitions;
}

// The facts of every disk, in the order given. A disk's facts come from its
// first sectors and those of its partitions, each read waiting on the disk:
// the disks are read side by side, so that a machine of many disks (a slow
// card reader among them) waits about as long as for its slowest. The list
// is read again whenever a disk comes or goes: the threads stay for the next
// time.
template <typename Disk, typename Read>
QList<DiskFact> ReadSideBySide(const QList<Disk>& disks, Read read)
{
    std::vector<QList<DiskFact>> facts(static_cast<size_t>(disks.size()));
    std::mutex mutex;
    std::condition_variable allRead;
    size_t left = facts.size();
    for (size_t i = 0; i < facts.size(); ++i) {
        KeptThreads::Instance().Run([&, i] {
            QList<DiskFact> one = read(disks[static_cast<int>(i)]);
            const std::lock_guard<std::mutex> lock(mutex);
            facts[i] = std::move(one);
            if (--left == 0)
                allRead.notify_one();
        });
    }
    std::unique_lock<std::mutex> lock(mutex);
    allRead.wait(lock, [&] { return left == 0; });
    QList<DiskFact> all;
    for (const QList<DiskFact>& disk : facts)
        all << disk;
    return all;
}

} // namespace

QList<DiskFact> ReadSystemDisks(const QStringList& only)
{
    QFile mountinfo(QStringLiteral("/proc/self/mountinfo"));
    const QHash<QString, QString> mounts =
        MountPointsByDevice(mountinfo.open(QIODevice::ReadOnly) ? mountinfo.readAll() : QByteArray());
    QStringList names;
    for (const QString& name :
         QDir(QStringLiteral("/sys/block")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!Skipped(name) && (only.isEmpty() || only.contains(name)))
            names << name;
    }
    return ReadSideBySide(names, [&mounts](const QString& name) { return SystemDiskFacts(name, mounts); });
}

QList<DiskFact> ReadImageFolder(const QString& folder)
{
    QFileInfoList images;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        // The session table or cue sheet of an optical image beside it.
        if (info.suffix() != QLatin1String("toc") && info.suffix().compare(QLatin1String("cue"), Qt::CaseInsensitive) != 0)
            images << info;
    }
    return ReadSideBySide(images, ImageFacts);
}
