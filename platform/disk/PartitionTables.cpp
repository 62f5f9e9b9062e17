#include "platform/disk/PartitionTables.h"

#include "platform/disk/SectorBytes.h"

#include <QFile>

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

namespace {

constexpr int kSector = 512;
// sfdisk keeps 60 partitions of an MBR disk: the four slots and 56 logical ones.
constexpr int kMostLogical = 56;
// A GPT's entry array is 16 KiB in practice; far larger ones are left to sfdisk.
constexpr quint32 kMostGptEntryBytes = 1024 * 1024;

struct Slot
{
    quint8 boot = 0;
    quint8 type = 0;
    quint32 start = 0;
    quint32 sectors = 0;
    bool empty = true;
};

Slot SlotOf(const QByteArray& sector, int index)
{
    const int at = 446 + index * 16;
    Slot slot;
    slot.boot = quint8(sector[at]);
    slot.type = quint8(sector[at + 4]);
    slot.start = Sector::LE32(sector, at + 8);
    slot.sectors = Sector::LE32(sector, at + 12);
    slot.empty = Sector::AllZero(sector, at, 16);
    return slot;
}

bool IsExtended(quint8 type)
{
    return type == 0x05 || type == 0x0F || type == 0x85;
}

// An entry as partitioning tools write it; anything else (a type with no
// size, a size with no type, a stray boot flag) is left to sfdisk to judge.
bool Ordinary(const Slot& slot)
{
    return slot.empty || ((slot.boot == 0 || slot.boot == 0x80) && slot.type != 0 && slot.start != 0 && slot.sectors != 0);
}

bool HasMbrSignature(const QByteArray& sector)
{
    return sector.size() == kSector && quint8(sector[510]) == 0x55 && quint8(sector[511]) == 0xAA;
}

DiskFact Entry(int number, quint64 start, quint64 sectors, const QString& type)
{
    DiskFact part;
    part.whole = false;
    part.partitionNumber = number;
    part.startSector = static_cast<long long>(start);
    part.size = static_cast<long long>(sectors) * kSector;
    part.partitionType = type;
    return part;
}

quint32 Crc32(const QByteArray& bytes)
{
    return static_cast<quint32>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}

// A GPT type GUID as sfdisk prints it: the first three groups are stored
// little-endian.
QString GuidText(const QByteArray& entry)
{
    auto hex = [&entry](int at, int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("%1").arg(quint8(entry[at + i]), 2, 16, QLatin1Char('0'));
        return text.toUpper();
    };
    auto reversed = [&entry](int at, int count) {
        QString text;
        for (int i = count - 1; i >= 0; --i)
            text += QStringLiteral("%1").arg(quint8(entry[at + i]), 2, 16, QLatin1Char('0'));
        return text.toUpper();
    };
    return reversed(0, 4) + QLatin1Char('-') + reversed(4, 2) + QLatin1Char('-') + reversed(6, 2) + QLatin1Char('-')
           + hex(8, 2) + QLatin1Char('-') + hex(10, 6);
}

struct GptHeader
{
    quint64 alternate = 0;
    quint64 firstUsable = 0;
    quint64 lastUsable = 0;
    quint64 entriesLba = 0;
    quint32 count = 0;
    quint32 entriesCrc = 0;
    QByteArray entries;
};

// The header at `lba` and its entry array, both with their checksums right.
bool ReadGptHeader(QFile& file, quint64 lba, quint64 diskSectors, GptHeader* header)
{
    const QByteArray block = Sector::ReadAt(file, static_cast<long long>(lba) * kSector, kSector);
    if (block.size() != kSector || !block.startsWith("EFI PART"))
        return false;
    const quint32 headerBytes = Sector::LE32(block, 12);
    if (headerBytes < 92 || headerBytes > kSector || Sector::LE64(block, 24) != lba)
        return false;
    QByteArray checked = block.left(static_cast<int>(headerBytes));
    const quint32 crc = Sector::LE32(block, 16);
    checked.replace(16, 4, QByteArray(4, '\0'));
    if (Crc32(checked) != crc)
        return false;
    header->alternate = Sector::LE64(block, 32);
    header->firstUsable = Sector::LE64(block, 40);
    header->lastUsable = Sector::LE64(block, 48);
    header->entriesLba = Sector::LE64(block, 72);
    header->count = Sector::LE32(block, 80);
    header->entriesCrc = Sector::LE32(block, 88);
    const quint32 entryBytes = Sector::LE32(block, 84);
    if (entryBytes != 128 || header->count == 0 || header->count > kMostGptEntryBytes / entryBytes
        || header->firstUsable > header->lastUsable || header->lastUsable >= diskSectors
        || header->entriesLba >= diskSectors)
        return false;
    const int arrayBytes = static_cast<int>(header->count * entryBytes);
    header->entries = Sector::ReadAt(file, static_cast<long long>(header->entriesLba) * kSector, arrayBytes);
    return header->entries.size() == arrayBytes && Crc32(header->entries) == header->entriesCrc;
}

// A GPT whose primary and backup copies are both whole: sfdisk reads it
// without a word. A damaged copy makes it warn or fall back on the other, so
// such a disk is left to it.
TableRead ReadGpt(QFile& file, quint64 diskSectors, QList<DiskFact>* partitions)
{
    GptHeader primary;
    GptHeader backup;
    if (!ReadGptHeader(file, 1, diskSectors, &primary) || primary.alternate != diskSectors - 1
        || !ReadGptHeader(file, primary.alternate, diskSectors, &backup) || backup.entries != primary.entries)
        return TableRead::Unclear;
    QList<DiskFact> found;
    for (quint32 i = 0; i < primary.count; ++i) {
        const QByteArray entry = primary.entries.mid(static_cast<int>(i * 128), 128);
        if (Sector::AllZero(entry, 0, 16))
            continue;
        const quint64 first = Sector::LE64(entry, 32);
        const quint64 last = Sector::LE64(entry, 40);
        if (first < primary.firstUsable || last < first || last > primary.lastUsable)
            return TableRead::Unclear;
        found << Entry(static_cast<int>(i + 1), first, last - first + 1, GuidText(entry));
    }
    *partitions << found;
    return TableRead::Found;
}

// The chain of extended boot records from the extended slot: each holds one
// logical partition and the link to the next record, both counted from the
// chain's start.
TableRead ReadLogical(QFile& file, const Slot& extended, QList<DiskFact>* partitions)
{
    const quint64 chainStart = extended.start;
    const quint64 chainEnd = chainStart + extended.sectors;
    quint64 record = chainStart;
    for (int number = 5; number < 5 + kMostLogical; ++number) {
        const QByteArray sector = Sector::ReadAt(file, static_cast<long long>(record) * kSector, kSector);
        if (!HasMbrSignature(sector) || !SlotOf(sector, 2).empty || !SlotOf(sector, 3).empty)
            return TableRead::Unclear;
        const Slot data = SlotOf(sector, 0);
        const Slot link = SlotOf(sector, 1);
        // An extended partition that holds nothing yet.
        if (number == 5 && data.empty && link.empty)
            return TableRead::Found;
        if (data.empty || !Ordinary(data) || IsExtended(data.type) || !Ordinary(link)
            || (!link.empty && !IsExtended(link.type)))
            return TableRead::Unclear;
        const quint64 start = record + data.start;
        if (start + data.sectors > chainEnd)
            return TableRead::Unclear;
        *partitions << Entry(number, start, data.sectors, QString::number(data.type, 16));
        if (link.empty)
            return TableRead::Found;
        const quint64 next = chainStart + link.start;
        if (next <= record || next >= chainEnd)
            return TableRead::Unclear;
        record = next;
    }
    return TableRead::Unclear;
}

TableRead ReadMbr(QFile& file, const QByteArray& mbr, quint64 diskSectors, QList<DiskFact>* partitions)
{
    QList<DiskFact> found;
    Slot extended;
    int extendedSlots = 0;
    for (int i = 0; i < 4; ++i) {
        const Slot slot = SlotOf(mbr, i);
        if (!Ordinary(slot) || slot.type == 0xEE || quint64(slot.start) + slot.sectors > diskSectors)
            return TableRead::Unclear;
        if (slot.empty)
            continue;
        found << Entry(i + 1, slot.start, slot.sectors, QString::number(slot.type, 16));
        if (IsExtended(slot.type)) {
            extended = slot;
            ++extendedSlots;
        }
    }
    // A file system's boot sector ends in the same signature, its slots empty.
    if (found.isEmpty())
        return TableRead::None;
    if (extendedSlots > 1)
        return TableRead::Unclear;
    if (extendedSlots == 1 && ReadLogical(file, extended, &found) != TableRead::Found)
        return TableRead::Unclear;
    *partitions << found;
    return TableRead::Found;
}

// Labels sfdisk knows besides MBR and GPT: the Sun label's mark at the end
// of sector 0, the SGI volume header's at its start, a BSD disk label in
// sector 1.
bool OtherLabel(const QByteArray& first, const QByteArray& second)
{
    const bool sun = quint8(first[508]) == 0xDA && quint8(first[509]) == 0xBE;
    const bool sgi = first.startsWith(QByteArray::fromHex("0BE5A941"));
    const QByteArray bsd = QByteArray::fromHex("57455682");
    return sun || sgi || second.mid(0, 4) == bsd || second.mid(64, 4) == bsd;
}

} // namespace

TableRead ReadMbrOrGpt(const QString& node, QString* kind, QList<DiskFact>* partitions)
{
    QFile file(node);
    if (!file.open(QIODevice::ReadOnly))
        return TableRead::Unclear;
    struct stat info {};
    int sectorBytes = kSector;
    if (::fstat(file.handle(), &info) != 0
        || (S_ISBLK(info.st_mode) && ::ioctl(file.handle(), BLKSSZGET, &sectorBytes) != 0) || sectorBytes != kSector)
        return TableRead::Unclear;
    const off_t end = ::lseek(file.handle(), 0, SEEK_END);
    if (end < 2 * kSector)
        return TableRead::Unclear;
    const quint64 diskSectors = quint64(end) / kSector;
    const QByteArray first = Sector::ReadAt(file, 0, kSector);
    const QByteArray second = Sector::ReadAt(file, kSector, kSector);
    if (first.size() != kSector || second.size() != kSector)
        return TableRead::Unclear;
    if (!HasMbrSignature(first))
        return OtherLabel(first, second) ? TableRead::Unclear : TableRead::None;

    QList<DiskFact> found;
    TableRead read;
    if (SlotOf(first, 0).type == 0xEE) {
        // A protective MBR: one slot over the disk from sector 1.
        const Slot guard = SlotOf(first, 0);
        if (guard.start != 1 || !SlotOf(first, 1).empty || !SlotOf(first, 2).empty || !SlotOf(first, 3).empty)
            return TableRead::Unclear;
        read = ReadGpt(file, diskSectors, &found);
        *kind = QStringLiteral("gpt");
    } else {
        read = ReadMbr(file, first, diskSectors, &found);
        *kind = QStringLiteral("dos");
    }
    if (read != TableRead::Found)
        kind->clear();
    if (read == TableRead::Found && partitions)
        *partitions << found;
    return read;
}
