// The alternate data streams of a found file: the saver writes its unnamed
// data only, and names what it leaves.
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"

#include <QMutexLocker>

#include <vector>

namespace {

constexpr uint32_t kListEntryHeader = 26;   // an attribute list entry before its name

void AddName(QStringList& names, const uint8_t* units, unsigned int count)
{
    QString name;
    for (unsigned int i = 0; i < count; ++i)
        name.append(QChar(LoadLE16(units + 2 * i)));
    if (!names.contains(name))
        names << name;
}

}  // namespace

QStringList NTFileSys::NamedDataStreams(const tagNTDIR& entry, NtfsMftWindow* window)
{
    QMutexLocker locker(&m_recordLock);
    std::vector<unsigned char> unit(UnitBytes());
    unsigned int offset = 0;
    if (!ReadEntryRecord(entry, unit.data(), &offset, window))
        return {};
    return RecordStreamNames(unit.data() + offset);
}

QStringList NTFileSys::RecordStreamNames(unsigned char* rec)
{
    if (!NtfsRecord::IsFileRecord(rec) || !NtfsRecord::Fixup(rec, RecordLimit()))
        return {};
    // The volume's own files keep theirs ($Secure's $SDS, $BadClus's $Bad).
    unsigned long parent = 0;
    GetParentId(rec, &parent);
    if (NtfsRecord::OwnNumber(rec) < Ntfs::kFirstUserRecord || parent == Ntfs::kExtendRecord)
        return {};
    const uint32_t limit = NtfsRecord::Limit(rec, RecordLimit());
    QStringList names;
    NtfsRecord::AttributeWalker walker(rec, limit);
    NtfsRecord::Attribute a;
    while (walker.Next(a)) {
        const unsigned int nameUnits = rec[a.pos + 9];
        const unsigned int nameAt = LoadLE16(rec + a.pos + 10);
        if (a.type == Ntfs::kData && nameUnits != 0 && nameAt + 2 * nameUnits <= a.length)
            AddName(names, rec + a.pos + nameAt, nameUnits);
    }
    // Streams kept in extension records are named in the attribute list,
    // wherever the list itself is kept.
    std::vector<uint8_t> list;
    if (AttributeListData(rec, list)) {
        const uint32_t length = static_cast<uint32_t>(list.size());
        for (uint32_t at = 0; at + kListEntryHeader <= length;) {
            const uint32_t size = LoadLE16(list.data() + at + 4);
            const unsigned int units = list[at + 6];
            const unsigned int nameOffset = list[at + 7];
            if (size < kListEntryHeader || at + size > length)
                break;
            if (LoadLE32(list.data() + at) == Ntfs::kData && units != 0 && nameOffset + 2 * units <= size)
                AddName(names, list.data() + at + nameOffset, units);
            at += size;
        }
    }
    return names;
}
