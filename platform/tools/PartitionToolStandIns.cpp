/*
 * Prints partition tables in the layouts of gpt, fdisk and pdisk. All three first resolve the name
 * to a whole disk and refuse anything else. The gpt listing is put together from the disk facts,
 * with the places of the GPT structures calculated rather than read, whereas fdisk reads the boot
 * records from the device and pdisk leaves reading the map to ReadApplePartitionMap.
 */
#include "platform/tools/DiskToolStandIns.h"

#include "platform/disk/ApplePartitionMap.h"
#include "platform/disk/DiskFacts.h"
#include "platform/disk/SectorBytes.h"
#include "platform/tools/DiskToolNames.h"

#include <QFile>

#include <algorithm>

namespace {

// A failed open gives an empty array, so callers test the length before they index into it.
QByteArray ReadBytes(const QString& node, long long offset, int length)
{
    QFile file(node);
    return file.open(QIODevice::ReadOnly) ? Sector::ReadAt(file, offset, length) : QByteArray();
}

// "disk2", "/dev/disk2" and "/dev/rdisk2" all name the same disk.
bool WholeDisk(const QString& what, DiskFact* disk)
{
    return DiskFacts::Find(what, disk) && disk->whole;
}

QString GptRow(long long start, long long size, const QString& index, const QString& contents)
{
    QString row = QString::number(start).rightJustified(11) + QString::number(size).rightJustified(11)
                  + index.rightJustified(7) + QStringLiteral("  ") + contents;
    // A gap has neither index nor contents, so its row ends right after the size.
    while (row.endsWith(QLatin1Char(' ')))
        row.chop(1);
    return row + QLatin1Char('\n');
}

// One fdisk row; the bracket joins a ten-digit start as the tool prints it.
QString FdiskRow(const QString& number, unsigned char type, quint64 start, quint64 size)
{
    // Uses 255 heads of 63 sectors, with sectors counted from 1: 2048 becomes cylinder 0, head 32,
    // sector 33. Only the cylinder is held at 1023; head and sector still follow the address.
    auto chs = [](quint64 lba) {
        const quint64 cylinder = std::min<quint64>(lba / (255 * 63), 1023);
        return QStringLiteral("%1 %2 %3").arg(cylinder, 4).arg((lba / 63) % 255, 3).arg(lba % 63 + 1, 3);
    };
    const QString hexType = QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper();
    // The end is the last sector in use, start + size - 1. An empty entry ends where it starts, as
    // subtracting 1 from zero would wrap.
    return QStringLiteral("%1 %2 %3 - %4 [%5 - %6] %7\n")
        .arg(number, hexType, chs(start), chs(start + (size ? size - 1 : 0)))
        .arg(start, 10)
        .arg(size, 10)
        .arg(FdiskTypeName(type));
}

} // namespace

ToolOutput GptStandIn(const QStringList& args)
{
    DiskFact disk;
    const QString name = args.value(2);
    if (args.value(0) != QLatin1String("-r") || args.value(1) != QLatin1String("show") || !WholeDisk(name, &disk))
        return ToolOutput::Printed(QStringLiteral("gpt show: unable to open device '%1'\n").arg(name), 1);
    // startSector counts 512-byte units while the listing counts device blocks: with 4096-byte
    // blocks the unit is 8 and sector 2048 becomes block 256.
    const long long unit = disk.logicalBlockSize / 512 ? disk.logicalBlockSize / 512 : 1;
    const long long blocks = disk.size / disk.logicalBlockSize;
    QString text = QStringLiteral("      start       size  index  contents\n");
    QList<DiskFact> parts = DiskFacts::PartitionsOf(disk.bsdName);
    // Gaps are found by comparing each start with what came before, which needs the partitions in
    // disk order.
    std::sort(parts.begin(), parts.end(), [](const DiskFact& a, const DiskFact& b) { return a.startSector < b.startSector; });

    // The first block that no row has covered so far.
    long long next = 0;
    if (disk.tableKind == QLatin1String("gpt")) {
        // 16384 bytes of table are 32 blocks of 512 bytes or 4 of 4096, so the space after it
        // begins at block 34 or 6.
        const long long tableBlocks = 16384 / disk.logicalBlockSize;
        text += GptRow(0, 1, QString(), QStringLiteral("PMBR"));
        text += GptRow(1, 1, QString(), QStringLiteral("Pri GPT header"));
        text += GptRow(2, tableBlocks, QString(), QStringLiteral("Pri GPT table"));
        next = 2 + tableBlocks;
    } else if (disk.tableKind == QLatin1String("dos")) {
        text += GptRow(0, 1, QString(), QStringLiteral("MBR"));
        next = 1;
    }
    for (const DiskFact& part : parts) {
        const long long start = part.startSector / unit;
        const long long size = part.size / disk.logicalBlockSize;
        if (start > next)
            text += GptRow(next, start - next, QString(), QString());
        // The MBR type arrives as hexadecimal text and is printed in decimal: "83" becomes 131.
        const QString contents = disk.tableKind == QLatin1String("gpt")
                                     ? QStringLiteral("GPT part - ") + part.partitionType.toUpper()
                                     : QStringLiteral("MBR part ") + QString::number(part.partitionType.toInt(nullptr, 16));
        text += GptRow(start, size, QString::number(part.partitionNumber), contents);
        // Never moves back: a logical partition ends inside its extended one, and space the
        // extended one covers must not be listed as a gap.
        next = std::max(next, start + size);
    }
    if (disk.tableKind == QLatin1String("gpt")) {
        const long long tableBlocks = 16384 / disk.logicalBlockSize;
        // The backup lies in reverse order, the table first and the header in the last block. With
        // 1000 blocks of 512 bytes the table starts at 967 and the header is 999.
        const long long secondary = blocks - 1 - tableBlocks;
        if (secondary > next)
            text += GptRow(next, secondary - next, QString(), QString());
        text += GptRow(secondary, tableBlocks, QString(), QStringLiteral("Sec GPT table"));
        text += GptRow(blocks - 1, 1, QString(), QStringLiteral("Sec GPT header"));
    } else if (blocks > next) {
        text += GptRow(next, blocks - next, QString(), QString());
    }
    return ToolOutput::Printed(text);
}

ToolOutput FdiskStandIn(const QStringList& args)
{
    DiskFact disk;
    const QString path = args.value(0);
    if (!WholeDisk(path, &disk))
        return ToolOutput::Printed(QStringLiteral("fdisk: could not open MBR file %1: No such file or directory\n").arg(path), 1);
    const QByteArray mbr = ReadBytes(disk.node, 0, 512);
    const quint64 sectors = quint64(disk.size / 512);
    QString text = QStringLiteral("Disk: %1\tgeometry: %2/255/63 [%3 sectors]\n").arg(path).arg(std::min<quint64>(sectors / (255 * 63), 1023)).arg(sectors);
    // The two bytes are stored low byte first, so 55 AA on the disk prints as AA55; a short read
    // prints 0000.
    const unsigned signature = mbr.size() == 512 ? (quint8(mbr[511]) << 8 | quint8(mbr[510])) : 0;
    text += QStringLiteral("Signature: 0x") + QStringLiteral("%1").arg(signature, 4, 16, QLatin1Char('0')).toUpper() + QLatin1Char('\n');
    text += QStringLiteral("         Starting       Ending\n");
    text += QStringLiteral(" #: id  cyl  hd sec -  cyl  hd sec [     start -       size]\n");
    text += QStringLiteral("------------------------------------------------------------------------\n");
    if (mbr.size() != 512 || quint8(mbr[510]) != 0x55 || quint8(mbr[511]) != 0xAA)
        return ToolOutput::Printed(text);

    quint64 extendedStart = 0;
    for (int slot = 0; slot < 4; ++slot) {
        // The four entries of 16 bytes fill 446 to 509, right before the signature. In each, byte
        // 0 is the boot flag, 4 the type, 8 the start and 12 the size. Empty slots are printed
        // too.
        const int at = 446 + slot * 16;
        const unsigned char type = quint8(mbr[at + 4]);
        const QString number = (quint8(mbr[at]) == 0x80 ? QStringLiteral("*") : QStringLiteral(" ")) + QString::number(slot + 1) + QLatin1Char(':');
        text += FdiskRow(number, type, Sector::LE32(mbr, at + 8), Sector::LE32(mbr, at + 12));
        if ((type == 0x05 || type == 0x0F) && !extendedStart)
            extendedStart = Sector::LE32(mbr, at + 8);
    }
    // The chain of extended boot records: each holds one logical partition
    // and the link to the next record.
    quint64 ebr = extendedStart;
    // Zero means no extended partition, and the limit of 128 records bounds the reading on a
    // damaged disk.
    for (int guard = 0; ebr && guard < 128; ++guard) {
        // The chain's addresses count the disk's own sectors.
        const QByteArray record = ReadBytes(disk.node, qint64(ebr) * qint64(std::max(disk.logicalBlockSize, 512u)), 512);
        if (record.size() != 512 || quint8(record[510]) != 0x55 || quint8(record[511]) != 0xAA)
            break;
        quint64 link = 0;
        for (int slot = 0; slot < 2; ++slot) {
            const int at = 446 + slot * 16;
            const unsigned char type = quint8(record[at + 4]);
            if (type == 0)
                continue;
            const bool isLink = type == 0x05 || type == 0x0F;
            // A link counts from the start of the extended partition, a logical partition from its
            // own record. With the extended partition at 10000, a link of 5000 leads to 15000, and
            // a start of 63 in that record means 15063.
            const quint64 start = (isLink ? extendedStart : ebr) + Sector::LE32(record, at + 8);
            text += FdiskRow(QStringLiteral(" %1:").arg(slot + 1), type, start, Sector::LE32(record, at + 12));
            if (isLink)
                link = start;
        }
        // The chain must move forward: this ends it when there is no link and when a link points
        // back, which could loop.
        if (link <= ebr)
            break;
        ebr = link;
    }
    return ToolOutput::Printed(text);
}

ToolOutput PdiskStandIn(const QStringList& args)
{
    DiskFact disk;
    const QString path = args.value(0);
    if (args.value(1) != QLatin1String("-dump") || !WholeDisk(path, &disk))
        return ToolOutput::Printed(QStringLiteral("pdisk: can't open file '%1'\n").arg(path), 1);
    unsigned int blockSize = 512;
    QList<ApplePartitionEntry> entries;
    // A disk without such a map is answered in words, without the error code given for a name that
    // cannot be opened.
    if (!ReadApplePartitionMap(disk.node, &blockSize, &entries))
        return ToolOutput::Printed(QStringLiteral("No valid block 1 on '%1'\n").arg(path));
    QString text = QStringLiteral("Partition map (with %1 byte blocks) on '%2'\n").arg(blockSize).arg(path);
    text += QStringLiteral(" #:                type name                length   base      ( size )\n");
    for (const ApplePartitionEntry& entry : entries) {
        text += QStringLiteral("%1: %2 %3 %4 @ %5\n")
                    .arg(entry.index, 2)
                    .arg(entry.type, 19)
                    .arg(entry.name.leftJustified(16))
                    .arg(entry.blocks, 8)
                    .arg(entry.start);
    }
    return ToolOutput::Printed(text);
}
