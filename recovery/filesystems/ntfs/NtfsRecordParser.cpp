/*
 * Reads single NTFS file records: finds where a file's data or a folder's index is stored, and
 * pulls out names, hard links, the parent, times and sizes. The methods that search a record first
 * run Fixup on the buffer, then take the record's own limit and step through its attributes with
 * an AttributeWalker. CalculateRoffset and CalculateRoffsetOfDir fill a tagRoffset, whose
 * wPosition is what GetStartCluster, GetNumberOfClustersInMFT and GetSizeFromRunInfo follow
 * afterwards. GetSizeOfDeletedMetaData leaves the place of $DATA in two members, and DataSizes
 * reads through them, so it has to run first on the same record.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using NtfsRecord::Attribute;
using NtfsRecord::AttributeWalker;

namespace {

// The sizes read below sit at offsets 40, 48 and 56, eight bytes each, so an attribute of at least
// 64 bytes holds them all.
constexpr uint32_t kNonResidentHeader = 64;
constexpr uint32_t kFileNameFixed = 66;   // $FILE_NAME content before the name

// A $FILE_NAME attribute's name, checked against its content.
struct FileName
{
    // Points into the record buffer, so a FileName is usable only as long as that buffer lives and
    // is not refilled.
    const uint8_t* content = nullptr;
    // Counted in 16-bit units, not bytes; it comes from one byte, so 255 is the most.
    uint32_t units = 0;
    // The name space: 1 marks a long-only name and 2 a short-only one; other values serve as both.
    uint8_t space = 0;
};

// The fields are filled before the last length check, so they mean something only when the result
// is true. A name of 8 units needs 66 + 2 * 8 = 82 bytes of content; with 80 the read fails.
bool ReadFileName(const uint8_t* record, uint32_t limit, const Attribute& a, FileName& name)
{
    uint32_t length = 0;
    const uint8_t* content = NtfsRecord::ResidentContent(record, limit, a, &length);
    // The fixed part must be there before bytes 64 and 65 are read.
    if (!content || length < kFileNameFixed)
        return false;
    name.content = content;
    name.units = content[64];
    name.space = content[65];
    return kFileNameFixed + 2 * name.units <= length;
}

// The name's units up to the first zero unit.
QString FileNameText(const FileName& name)
{
    const auto* units = name.content + kFileNameFixed;
    // The text is made at full length without being filled, so the truncate below is what removes
    // the units that were not written.
    QString text(static_cast<int>(name.units), Qt::Uninitialized);
    QChar* out = text.data();
    uint32_t length = 0;
    for (; length < name.units; ++length) {
        const uint16_t unit = LoadLE16(units + 2 * length);
        if (unit == 0)
            break;
        out[length] = QChar(unit);
    }
    text.truncate(static_cast<int>(length));
    return text;
}

// Returns a calloc block that the caller must release with free. Unlike FileNameText it copies
// every unit, zero units included. An empty name and a failed allocation both give null.
QChar* CopyName(const FileName& name)
{
    if (name.units == 0)
        return nullptr;
    // One unit more than the name, left zero by calloc, ends the string: 5 units take 6 QChars.
    auto* text = static_cast<QChar*>(std::calloc(name.units + 1u, sizeof(QChar)));
    if (!text)
        return nullptr;
    for (uint32_t i = 0; i < name.units; ++i)
        text[i] = QChar(LoadLE16(name.content + kFileNameFixed + 2 * i));
    return text;
}

// Compression state from $STANDARD_INFORMATION's file attributes.
uint8_t StandardCompression(const uint8_t* record, uint32_t limit, const Attribute& a, bool* ok)
{
    uint32_t length = 0;
    // The attributes are the four bytes at offset 32, hence the least length of 36. `ok` tells a
    // missing or short content from a plain uncompressed file, as both return 0.
    const uint8_t* content = NtfsRecord::ResidentContent(record, limit, a, &length);
    *ok = content && length >= 36;
    if (!*ok)
        return 0;
    return (LoadLE32(content + 32) & 0x0800) ? 1 : 0;
}

// Run-list position of a non-resident attribute; 0 when it lies outside.
uint16_t RunListPosition(const uint8_t* record, const Attribute& a)
{
    // A resident attribute has no run list, and a shorter header would not hold all the fields.
    if (a.resident || a.length < kNonResidentHeader)
        return 0;
    // The offset is relative to the attribute, the result to the record: an attribute at 256 with
    // offset 72 gives 328. A real result is at least 64, which leaves 0 free to mean none.
    const uint32_t offset = LoadLE16(record + a.pos + 32);
    if (offset < kNonResidentHeader || offset >= a.length)
        return 0;
    return static_cast<uint16_t>(a.pos + offset);
}

}  // namespace

namespace {

// The shared search of CalculateRoffset and CalculateRoffsetOfDir.
bool LocateRunList(const uint8_t* record, uint32_t limit, bool folder, tagRoffset& r, unsigned char& hasList)
{
    // Takes the first attribute that settles where the contents are. What it learns on the way,
    // the compression state and `hasList`, affects the later cases, so the order of the attributes
    // matters. After a false return `r` may be partly filled.
    AttributeWalker walker(record, limit);
    Attribute a;
    while (walker.Next(a)) {
        switch (a.type) {
        case Ntfs::kStandardInformation: {
            bool ok = false;
            // This is only a first value: non-resident $DATA replaces it below, while resident
            // $DATA keeps it unless it is 0.
            r.bCompression = StandardCompression(record, limit, a, &ok);
            if (!ok)
                return false;
            break;
        }
        case Ntfs::kAttributeList:
            // Noted but not followed. It lets the index root case and the end of the walk succeed
            // without a position.
            hasList = 1;
            break;
        case Ntfs::kIndexAllocation:
            r.bKind = 0x10;
            r.wPosition = RunListPosition(record, a);
            return r.wPosition != 0;
        case Ntfs::kIndexRoot: {
            r.bKind = 0x10;
            Attribute next;
            // An index root directly followed by an index allocation belongs to a folder with
            // index clusters, so the run list comes from the second attribute, not from the root.
            if (walker.Following(a, next) && next.type == Ntfs::kIndexAllocation) {
                r.wPosition = RunListPosition(record, next);
                if (r.wPosition == 0)
                    return false;
                // The root's own first entry is recorded as well, provided both bytes of its
                // leading word lie inside the record and are not zero.
                if (a.pos + 66 <= limit && LoadLE16(record + a.pos + 64) != 0)
                    r.wFirstIndexEntry = static_cast<uint16_t>(a.pos + 64);
                return true;
            }
            // With an attribute list the rest of the index may be described in another record. The
            // position stays 0 and bResident stays 0, so the caller has to look at the list flag.
            if (hasList)
                return true;
            if (a.pos + 64 >= limit)
                return false;
            // The whole index is inside the root; here the position is that of its first entry and
            // not of a run list.
            r.bResident = 1;
            r.wPosition = static_cast<uint16_t>(a.pos + 64);
            return true;
        }
        case Ntfs::kData:
            // A folder can carry a $DATA stream too, and it sorts before the index attributes.
            // Leaving the switch lets the walk go on to them.
            if (folder)
                break;
            r.bKind = 0x20;
            if (a.resident) {
                if (r.bCompression == 0 && (LoadLE16(record + a.pos + 12) & 0x4000))
                    r.bCompression = 2;
                if (!NtfsRecord::ResidentContent(record, limit, a, nullptr))
                    return false;
                r.bResident = 1;
                // For resident data the position is the attribute's header, so a reader must still
                // find the content from there.
                r.wPosition = static_cast<uint16_t>(a.pos);
                return true;
            }
            // The data's own flags decide how its clusters are read: sparse
            // data has a compression unit too, but is stored plain.
            if (LoadLE16(record + a.pos + 12) & 0x00FF)
                r.bCompression = 1;
            else if (LoadLE16(record + a.pos + 12) & 0x4000)
                r.bCompression = 2;
            else
                r.bCompression = 0;
            // Of the flags tested above, 0x0001 gives 1, 0x4000 gives 2 and 0x8000 alone gives 0,
            // whatever $STANDARD_INFORMATION said.
            r.wPosition = RunListPosition(record, a);
            return r.wPosition != 0;
        default:
            break;
        }
    }
    // A walk that broke off before the end does not count, even if an attribute list was seen.
    // Success with position 0 means that this record holds no run list itself.
    if (walker.AtEnd() && hasList) {
        r.bKind = 0x10;
        r.wPosition = 0;
        return true;
    }
    return false;
}

}  // namespace

// Both outputs, the roffset and m_bHasAttributeList, are cleared before the record is checked, so
// a failed call leaves nothing from the record before. `roffset` must point to a tagRoffset.
bool NTFileSys::CalculateRoffset(unsigned char* record, void* roffset)
{
    if (!roffset)
        return false;
    auto& r = *static_cast<tagRoffset*>(roffset);
    std::memset(&r, 0, sizeof r);
    m_bHasAttributeList = 0;
    // NTFS replaces the last two bytes of each sector of a record with a check number; Fixup has
    // to come before the attributes are read.
    if (!record || !NtfsRecord::Fixup(record, RecordLimit()))
        return false;
    return LocateRunList(record, NtfsRecord::Limit(record, RecordLimit()), false, r, m_bHasAttributeList);
}

// Works as CalculateRoffset does, but passes over $DATA so that only index attributes can give the
// position.
bool NTFileSys::CalculateRoffsetOfDir(unsigned char* record, void* roffset)
{
    if (!roffset)
        return false;
    auto& r = *static_cast<tagRoffset*>(roffset);
    std::memset(&r, 0, sizeof r);
    m_bHasAttributeList = 0;
    if (!record || !NtfsRecord::Fixup(record, RecordLimit()))
        return false;
    return LocateRunList(record, NtfsRecord::Limit(record, RecordLimit()), true, r, m_bHasAttributeList);
}

namespace {

// The $FILE_NAME GetShortFileName copies: the first one, or its short
// partner when it is a long-only name.
bool FindShortName(const uint8_t* record, uint32_t limit, FileName& found)
{
    AttributeWalker walker(record, limit);
    Attribute a;
    while (walker.Next(a)) {
        if (a.type != Ntfs::kFileName)
            continue;
        FileName name;
        // An unreadable first name ends the search here, whereas FindLongName goes on to the next
        // one.
        if (!ReadFileName(record, limit, a, name))
            return false;
        if (name.space == 1) {
            // A long-only name is followed by its short partner.
            Attribute next;
            // Read into its own variable, because a failed read may already have changed the
            // fields; the long name then stands.
            FileName partner;
            if (walker.Following(a, next) && next.type == Ntfs::kFileName && ReadFileName(record, limit, next, partner))
                name = partner;
        }
        found = name;
        return true;
    }
    return false;
}

// The $FILE_NAME GetLFN copies: the first that is not a short-only name,
// else the short one when the walk reached the end.
bool FindLongName(const uint8_t* record, uint32_t limit, FileName& found)
{
    AttributeWalker walker(record, limit);
    Attribute a;
    FileName shortName;
    while (walker.Next(a)) {
        if (a.type != Ntfs::kFileName)
            continue;
        FileName name;
        if (!ReadFileName(record, limit, a, name))
            continue;
        if (name.space == 2) {
            // Kept only as a fallback; if there are several, the last one remains.
            shortName = name;
            continue;
        }
        found = name;
        return true;
    }
    // Content is null until a short name has been stored, so it doubles as the found flag.
    if (walker.AtEnd() && shortName.content) {
        found = shortName;
        return true;
    }
    return false;
}

}  // namespace

// The result is a block from CopyName that the caller frees; null also stands for an empty name.
QChar* NTFileSys::GetShortFileName(unsigned char* record)
{
    if (!record || !NtfsRecord::Fixup(record, RecordLimit()))
        return nullptr;
    FileName name;
    return FindShortName(record, NtfsRecord::Limit(record, RecordLimit()), name) ? CopyName(name) : nullptr;
}

QChar* NTFileSys::GetLFN(unsigned char* record)
{
    if (!record || !NtfsRecord::Fixup(record, RecordLimit()))
        return nullptr;
    FileName name;
    return FindLongName(record, NtfsRecord::Limit(record, RecordLimit()), name) ? CopyName(name) : nullptr;
}

bool NTFileSys::RecordName(unsigned char* record, QString* text)
{
    // `text` must not be null. It is cleared first, so a failed call leaves it empty.
    text->clear();
    if (!record || !NtfsRecord::Fixup(record, RecordLimit()))
        return false;
    // Straight into the text: no name block is made and freed per record.
    const uint32_t limit = NtfsRecord::Limit(record, RecordLimit());
    FileName name;
    // A name of zero units counts as not found, so an empty long name still lets the short search
    // run. That search writes to the same `name`.
    if ((!FindLongName(record, limit, name) || name.units == 0)
        && (!FindShortName(record, limit, name) || name.units == 0))
        return false;
    *text = FileNameText(name);
    return true;
}

// Lists the record's other names: each $FILE_NAME except short-only ones, the entry given by
// `parent` and `name`, and repeats. The result replaces what was in `links`.
void NTFileSys::HardLinks(unsigned char* record, unsigned long parent, const QString& name,
                          std::vector<NtfsLink>& links)
{
    links.clear();
    if (!record || !NtfsRecord::Fixup(record, RecordLimit()))
        return;
    const uint32_t limit = NtfsRecord::Limit(record, RecordLimit());
    AttributeWalker walker(record, limit);
    Attribute a;
    while (walker.Next(a)) {
        FileName fileName;
        // A short-only name is the partner of a long one and not a link of its own.
        if (a.type != Ntfs::kFileName || !ReadFileName(record, limit, a, fileName) || fileName.space == 2)
            continue;
        NtfsLink link;
        // The low 32 bits of the eight-byte parent reference, the same part that GetParentId
        // returns.
        link.parent = LoadLE32(fileName.content);
        link.name = FileNameText(fileName);
        if (link.parent == 0 || link.name.isEmpty() || link.name == QLatin1String(".")
            || (link.parent == parent && link.name == name))
            continue;
        bool known = false;
        // Compared with the links kept so far, by parent and name together: the same name in two
        // folders gives two links.
        for (const NtfsLink& other : links)
            known = known || (other.parent == link.parent && other.name == link.name);
        if (!known)
            links.push_back(link);
    }
}

void NTFileSys::GetParentId(unsigned char* record, unsigned long* parent)
{
    if (!parent)
        return;
    *parent = 0;
    if (!record || !NtfsRecord::Fixup(record, RecordLimit()))
        return;
    const uint32_t limit = NtfsRecord::Limit(record, RecordLimit());
    AttributeWalker walker(record, limit);
    Attribute a;
    while (walker.Next(a)) {
        FileName name;
        // The first readable $FILE_NAME decides. A parent of 0 tells the caller that none was
        // found.
        if (a.type == Ntfs::kFileName && ReadFileName(record, limit, a, name)) {
            *parent = LoadLE32(name.content);
            return;
        }
    }
}

void NTFileSys::FindDateTimeBytes(unsigned char* record, unsigned long* createHi, unsigned long* createLo,
                                  unsigned long* modHi, unsigned long* modLo)
{
    // Any of the four may be null. Their order here must match that of `values` below, since they
    // are paired by index.
    unsigned long* outputs[] = {createHi, createLo, modHi, modLo};
    for (unsigned long* output : outputs)
        if (output)
            *output = 0;
    if (!record || !NtfsRecord::Fixup(record, RecordLimit()))
        return;
    const uint32_t limit = NtfsRecord::Limit(record, RecordLimit());
    AttributeWalker walker(record, limit);
    Attribute a;
    // Looks at nine attributes at most; a $STANDARD_INFORMATION further on is not used and the
    // times stay 0.
    for (int n = 0; n < 9 && walker.Next(a); ++n) {
        if (a.type != Ntfs::kStandardInformation)
            continue;
        uint32_t length = 0;
        const uint8_t* content = NtfsRecord::ResidentContent(record, limit, a, &length);
        if (!content || length < 16)
            return;
        // Each time is eight bytes with the low half first, so the high half of the creation time
        // is at 4 and its low half at 0; the modification time follows at 8.
        const uint32_t values[] = {LoadLE32(content + 4), LoadLE32(content), LoadLE32(content + 12),
                                   LoadLE32(content + 8)};
        for (int i = 0; i < 4; ++i)
            if (outputs[i])
                *outputs[i] = values[i];
        return;
    }
}

void NTFileSys::GetSizeOfDeletedMetaData(unsigned char* record, long long* size, unsigned char allocated)
{
    if (!size)
        return;
    *size = 0;
    // Cleared before any check, so that DataSizes reports -1 for a record without non-resident
    // $DATA.
    m_wDataAttrPos = 0;
    m_wDataRunPos = 0;
    if (!record || !NtfsRecord::Fixup(record, RecordLimit()))
        return;
    const uint32_t limit = NtfsRecord::Limit(record, RecordLimit());
    AttributeWalker walker(record, limit);
    Attribute a;
    while (walker.Next(a)) {
        if (a.type != Ntfs::kData)
            continue;
        // Only the non-resident header holds these sizes.
        if (a.resident || a.length < kNonResidentHeader)
            return;
        // Set before the size is checked: even if that size is refused, DataSizes can still read
        // the others. This position counts from the start of the record, m_wDataRunPos from the
        // start of the attribute.
        m_wDataAttrPos = static_cast<unsigned short>(a.pos);
        m_wDataRunPos = LoadLE16(record + a.pos + 32);
        // Offset 40 holds the allocated size and 56 the initialized size.
        const auto value = static_cast<long long>(LoadLE64(record + a.pos + (allocated ? 40 : 56)));
        // A size larger than the volume is refused and 0 stays. With 512-byte sectors and 1000 of
        // them, 512511 still divides to 1000 and passes, while 512512 gives 1001 and does not.
        if (value < 0 || static_cast<unsigned long long>(value) / SectorBytes()
                             > static_cast<unsigned long long>(m_nVolumeSectors))
            return;
        *size = value;
        return;
    }
}

// Returns the data size and the initialized size, each -1 if it does not fit the volume. The
// positions must come from GetSizeOfDeletedMetaData on this same record, as nothing here checks
// them against the buffer.
std::pair<long long, long long> NTFileSys::DataSizes(const unsigned char* record) const
{
    const auto fits = [this](uint64_t value) {
        return value <= static_cast<unsigned long long>(INT64_MAX)
                       && value / SectorBytes() <= static_cast<unsigned long long>(m_nVolumeSectors)
                   ? static_cast<long long>(value)
                   : -1ll;
    };
    if (!record || m_wDataAttrPos == 0)
        return {-1, -1};
    return {fits(LoadLE64(record + m_wDataAttrPos + 48)), fits(LoadLE64(record + m_wDataAttrPos + 56))};
}

long long NTFileSys::DataAttributeLength(unsigned char* record)
{
    long long size = 0;
    GetSizeOfDeletedMetaData(record, &size, 0);
    // The larger of the initialized and the data size. Since `size` is at least 0, the -1 from
    // DataSizes never gets out, and resident data gives 0.
    return std::max(size, DataSizes(record).first);
}

long long NTFileSys::InitializedDataSize(const tagNTDIR& entry, NtfsMftWindow* window)
{
    // Held until the return, so it also covers the time in which the two member positions below
    // are changed and put back.
    QMutexLocker locker(&m_recordLock);
    std::vector<unsigned char> unit(UnitBytes());
    unsigned int offset = 0;
    if (!ReadEntryRecord(entry, unit.data(), &offset, window))
        return -1;
    unsigned char* rec = unit.data() + offset;
    if (!NtfsRecord::IsFileRecord(rec))
        return -1;
    long long size = 0;
    // GetSizeOfDeletedMetaData overwrites both members; they are saved here and restored so that a
    // caller's later use of them is not upset.
    const unsigned short position = m_wDataAttrPos;
    const unsigned short runs = m_wDataRunPos;
    GetSizeOfDeletedMetaData(rec, &size, 0);
    // The sizes are valid only in the attribute piece that starts at cluster 0 of the stream,
    // which is what the value at offset 16 tells. A later piece gives -1.
    const long long initialized = m_wDataAttrPos != 0 && LoadLE64(rec + m_wDataAttrPos + 16) == 0 ? DataSizes(rec).second
                                                                                                   : -1;
    m_wDataAttrPos = position;
    m_wDataRunPos = runs;
    return initialized;
}

// Reads only the first run and leaves the roffset where it is. NTFS counts the first offset from
// 0, so the field is already a cluster number.
unsigned long NTFileSys::GetStartCluster(unsigned char* record, void* roffset)
{
    if (!record || !roffset)
        return 0;
    const auto& r = *static_cast<const tagRoffset*>(roffset);
    NtfsRecord::Run run;
    uint32_t next = 0;
    if (r.wPosition == 0 || !NtfsRecord::RunAt(record, RecordLimit(), r.wPosition, run, next))
        return 0;
    return run.field;
}

unsigned long NTFileSys::GetNumberOfClustersInMFT(unsigned char* record, void* roffset, unsigned long* firstCluster)
{
    if (!record || !roffset)
        return 0;
    auto& r = *static_cast<tagRoffset*>(roffset);
    // Only plain run lists are counted; a compression state of 1 or 2 gives 0.
    if (r.bCompression != 0 || r.wPosition == 0)
        return 0;
    const uint32_t limit = RecordLimit();
    unsigned long long sum = 0;
    uint32_t pos = r.wPosition;
    while (pos < limit && record[pos] != 0) {
        NtfsRecord::Run run;
        uint32_t next = 0;
        // A run without an offset is sparse and has no clusters on disk; one of them makes the
        // whole count 0.
        if (!NtfsRecord::RunAt(record, limit, pos, run, next) || run.width == 0)
            return 0;
        // Filled only while it is 0, so a caller passing the same variable for several records
        // keeps the first start.
        if (firstCluster && *firstCluster == 0 && run.field != 0)
            *firstCluster = run.field;
        sum += run.length;
        pos = next;
    }
    if (pos >= limit)
        return 0;
    // Moved to the terminator only on success. Runs of 16, 8 and 4 clusters return 28.
    r.wPosition = static_cast<uint16_t>(pos);
    return static_cast<unsigned long>(sum);
}

void NTFileSys::GetSizeFromRunInfo(unsigned char* record, long long* size, void* roffset)
{
    if (!size)
        return;
    *size = 0;
    // The run entries themselves are not wanted, only the sector total; the scratch table is
    // released on return.
    const auto buffer = NewRunScratch();
    unsigned long count = 0;
    // Moves the roffset along the list, so it must be set again before another reading. 28
    // clusters of 8 sectors make 224 sectors, or 114688 bytes at 512 each.
    const unsigned long long sectors = InterpretFatPreview(buffer.get(), record, roffset, &count, false, nullptr);
    *size = static_cast<long long>(sectors * SectorBytes());
}
