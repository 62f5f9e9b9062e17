#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/results/tagNTDIR.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxListEntries = 29;
constexpr int kMaxFollowing = 30;

void AppendRef(tagExtensionRef*& head, tagExtensionRef*& tail, uint32_t record)
{
    auto* node = static_cast<tagExtensionRef*>(std::calloc(1, sizeof(tagExtensionRef)));
    if (!node)
        return;
    node->dwRecord = record;
    (tail ? tail->pNext : head) = node;
    tail = node;
}

// Walks the entries of an attribute list (type at 0, length at 4, record at
// 16): from the first $DATA (or $INDEX_ROOT followed by $INDEX_ALLOCATION)
// among the first `firstWithin` entries, the records of it and of the
// entries of the same data that follow. Every entry must lie inside the list.
void ListRecords(const uint8_t* list, uint32_t length, int firstWithin, tagExtensionRef*& head,
                 tagExtensionRef*& tail)
{
    uint32_t pos = 0;
    bool started = false;
    int examined = 0;
    int taken = 0;
    QSet<uint32_t> seen;
    while (pos + 26 <= length && taken < kMaxFollowing) {
        const uint32_t type = LoadLE32(list + pos);
        const uint32_t size = LoadLE16(list + pos + 4);
        if (size < 26 || pos + size > length || type == Ntfs::kEndMarker)
            return;
        const uint32_t record = LoadLE32(list + pos + 16);
        if (!started) {
            if (++examined > firstWithin)
                return;
            if (type == Ntfs::kData && list[pos + 6] == 0) {
                started = true;
            } else if (type == Ntfs::kIndexRoot) {
                const uint32_t next = pos + size;
                if (next + 26 > length || LoadLE32(list + next) != Ntfs::kIndexAllocation)
                    return;
                started = true;
                pos = next;
                continue;
            }
        } else if ((type != Ntfs::kData || list[pos + 6] != 0) && type != Ntfs::kIndexAllocation) {
            return;
        }
        if (started) {
            // One extension record holds several pieces of a long run list at most once.
            if (!seen.contains(record)) {
                seen.insert(record);
                AppendRef(head, tail, record);
            }
            ++taken;
        }
        pos += size;
    }
}

}  // namespace

const tagNTRun* NTFileSys::RunTable(bool fromBuildBuffer, unsigned long long* count) const
{
    if (fromBuildBuffer) {
        *count = pApp.m_pMftRunBuffer ? m_nMftRunCount : 0;
        return reinterpret_cast<const tagNTRun*>(pApp.m_pMftRunBuffer);
    }
    *count = m_pMftRunTable ? m_nMftRunCount : 0;
    return m_pMftRunTable;
}

long long NTFileSys::MftSectorOf(unsigned long long index, bool fromBuildBuffer) const
{
    unsigned long long before = 0;
    long long sector = -1;
    ForEachMftRun(fromBuildBuffer, [&](long long first, unsigned long long sectors) {
        if (index < before + sectors) {
            sector = first < 0 ? -1 : first + static_cast<long long>(index - before);
            return false;
        }
        before += sectors;
        return true;
    });
    return sector;
}

long long NTFileSys::FindNextMFTSectorOFTheBreakMFT(unsigned long record, long long* secondHalf,
                                                   unsigned char fromBuildBuffer)
{
    if (secondHalf)
        *secondHalf = 0;
    if (static_cast<long long>(record) > m_nVolumeSectors)
        return 0;
    const unsigned long long first = static_cast<unsigned long long>(record) * m_nRecordBytes / SectorBytes();
    const long long sector = MftSectorOf(first, fromBuildBuffer != 0);
    if (sector <= 0)
        return 0;
    if (secondHalf && UnitSectors() > 1) {
        const long long next = MftSectorOf(first + 1, fromBuildBuffer != 0);
        if (next > 0 && next != sector + 1)
            *secondHalf = next;
    }
    return sector;
}

long long NTFileSys::FindNextMFTSectorOFTheBreakMFT_MftSectorCountMoreThanOne(unsigned long record,
                                                                            unsigned short* byteOffset,
                                                                            unsigned char fromBuildBuffer)
{
    if (byteOffset)
        *byteOffset = 0;
    if (static_cast<long long>(record) > m_nVolumeSectors)
        return 0;
    const unsigned long long bytes = static_cast<unsigned long long>(record) * m_nRecordBytes;
    const long long sector = MftSectorOf(bytes / SectorBytes(), fromBuildBuffer != 0);
    if (sector <= 0)
        return 0;
    if (byteOffset)
        *byteOffset = static_cast<unsigned short>(bytes % SectorBytes());
    return sector;
}

bool NTFileSys::ReadMftRecord(unsigned long record, unsigned char* buffer, unsigned int* offset, bool fromBuildBuffer)
{
    if (static_cast<long long>(record) > m_nVolumeSectors)
        return false;
    const unsigned int sectorBytes = SectorBytes();
    const unsigned long long bytes = static_cast<unsigned long long>(record) * m_nRecordBytes;
    const unsigned long long first = bytes / sectorBytes;
    *offset = static_cast<unsigned int>(bytes % sectorBytes);
    // Each sector of the record is mapped on its own: its halves may lie in different runs.
    for (unsigned int k = 0; k < UnitSectors(); ++k) {
        const long long sector = MftSectorOf(first + k, fromBuildBuffer);
        if (sector <= 0 || !ReadVolume(sector, 1, buffer + static_cast<size_t>(k) * sectorBytes))
            return false;
    }
    return true;
}

bool NTFileSys::ReadEntryRecord(const tagNTDIR& entry, unsigned char* buffer, unsigned int* offset,
                                NtfsMftWindow* window)
{
    if (m_pSearchedMftTable) {
        const auto offsetBytes = static_cast<unsigned int>(entry.bRecordSlot) * m_nRecordBytes;
        if (offsetBytes + m_nRecordBytes > UnitBytes())
            return false;
        *offset = offsetBytes;
        return ReadVolume(m_nRecordShift + static_cast<long long>(entry.qwStartLocation), UnitSectors(), buffer);
    }
    // The quick scan's entries lie at their record's number; a file's further
    // hard links have ids of their own, and the same number.
    const auto record = static_cast<unsigned long>(entry.qwStartLocation);
    if (!window || static_cast<long long>(record) > m_nVolumeSectors)
        return ReadMftRecord(record, buffer, offset, false);
    const unsigned long long bytes = static_cast<unsigned long long>(record) * m_nRecordBytes;
    *offset = static_cast<unsigned int>(bytes % SectorBytes());
    // A window that cannot be read is no answer: the record is read as before.
    return ReadThroughWindow(bytes / SectorBytes(), *window, buffer)
           || ReadMftRecord(record, buffer, offset, false);
}

bool NTFileSys::ReadThroughWindow(unsigned long long first, NtfsMftWindow& window, unsigned char* buffer)
{
    // 256 KiB: half a folder's worth of records in one read, little read in vain.
    constexpr unsigned long kWindowBytes = 256u << 10;
    const unsigned int sectorBytes = SectorBytes();
    if (window.runTable != m_pMftRunTable || window.volumeStart != m_nVolumeStart) {
        // Another volume, or the same one read again: nothing kept holds.
        window = NtfsMftWindow();
        window.runTable = m_pMftRunTable;
        window.volumeStart = m_nVolumeStart;
    }
    const long long start = MftSectorOf(first, false);
    if (start <= 0)
        return false;
    // Whether every sector of the record lies in `stretch`.
    const auto holds = [&](const NtfsMftWindow::Stretch& stretch) {
        if (stretch.first < 0 || start < stretch.first
            || start >= stretch.first + static_cast<long long>(stretch.sectors))
            return false;
        for (unsigned int k = 1; k < UnitSectors(); ++k) {
            const long long sector = MftSectorOf(first + k, false);
            if (sector < stretch.first || sector >= stretch.first + static_cast<long long>(stretch.sectors))
                return false;
        }
        return true;
    };
    NtfsMftWindow::Stretch* stretch = nullptr;
    for (NtfsMftWindow::Stretch& kept : window.stretches)
        if (holds(kept)) {
            stretch = &kept;
            break;
        }
    if (!stretch) {
        // The MFT sectors that follow each other on the volume, within the
        // window's size: from the boundary before this record where they
        // follow each other up to it, else from the record itself.
        const unsigned long most = std::max<unsigned long>(kWindowBytes / sectorBytes, UnitSectors());
        unsigned long long from = first - first % most;
        const long long base = MftSectorOf(from, false);
        for (unsigned long long i = 1; base > 0 && from + i <= first; ++i)
            if (MftSectorOf(from + i, false) != base + static_cast<long long>(i)) {
                from = first;
                break;
            }
        if (base <= 0)
            from = first;
        const long long read = from == first ? start : base;
        unsigned long count = 1;
        while (count < most && MftSectorOf(from + count, false) == read + static_cast<long long>(count))
            ++count;
        stretch = &window.stretches[window.replaced];
        window.replaced = (window.replaced + 1) % NtfsMftWindow::kStretches;
        stretch->bytes.resize(static_cast<size_t>(count) * sectorBytes);
        stretch->first = read;
        stretch->sectors = count;
        // A short read is asked again for the rest; a sector that stays
        // unreadable fails the whole stretch, and its records are read alone.
        stretch->unreadable = !ReadVolume(read, count, stretch->bytes.data());
        // A record whose sectors do not follow each other is read on its own.
        if (!stretch->unreadable && !holds(*stretch))
            return false;
    }
    // Records in sectors that failed together are read one by one, once each.
    if (stretch->unreadable)
        return false;
    for (unsigned int k = 0; k < UnitSectors(); ++k) {
        const long long sector = MftSectorOf(first + k, false);
        std::memcpy(buffer + static_cast<size_t>(k) * sectorBytes,
                    stretch->bytes.data() + static_cast<size_t>(sector - stretch->first) * sectorBytes, sectorBytes);
    }
    return true;
}

bool NTFileSys::ReadRecordByNumber(unsigned long record, unsigned char* buffer, unsigned int* offset)
{
    if (m_pMftRunTable)
        return ReadMftRecord(record, buffer, offset, false);
    if (!m_pSearchedMftTable)
        return false;
    // Rows are mostly in record order: try the row the number points at first.
    const tagSearchedMft* row = nullptr;
    const unsigned long long index = record - m_nSearchedFirstRecord;
    if (record >= m_nSearchedFirstRecord && index < m_nSearchedMftCount
        && m_pSearchedMftTable[index].dwRecord == record)
        row = &m_pSearchedMftTable[index];
    for (unsigned long long i = 0; !row && i < m_nSearchedMftCount; ++i)
        if (m_pSearchedMftTable[i].dwRecord == record)
            row = &m_pSearchedMftTable[i];
    if (!row || row->wOffset + m_nRecordBytes > UnitBytes())
        return false;
    *offset = row->wOffset;
    return ReadVolume(m_nRecordShift + static_cast<long long>(row->qwSector), UnitSectors(), buffer);
}

bool NTFileSys::AttributeListData(unsigned char* record, std::vector<uint8_t>& data)
{
    data.clear();
    if (!record || !NtfsRecord::Fixup(record, RecordLimit()))
        return false;
    const uint32_t limit = NtfsRecord::Limit(record, RecordLimit());
    NtfsRecord::AttributeWalker walker(record, limit);
    NtfsRecord::Attribute a;
    while (walker.Next(a)) {
        if (a.type != Ntfs::kAttributeList)
            continue;
        if (a.resident) {
            uint32_t length = 0;
            const uint8_t* content = NtfsRecord::ResidentContent(record, limit, a, &length);
            if (content)
                data.assign(content, content + length);
            return content != nullptr;
        }
        // A non-resident list: its clusters are read and walked as one list.
        tagRoffset r{};
        r.wPosition = static_cast<uint16_t>(a.pos + LoadLE16(record + a.pos + 32));
        const uint64_t listBytes = a.length >= 56 ? LoadLE64(record + a.pos + 48) : 0;
        unsigned long sectors = 0;
        tagNTRun* runs = InterpretFatReturnList(record, &r, &sectors);
        int64_t start = 0;
        const uint64_t clusterBytes = static_cast<uint64_t>(m_nSectorsPerCluster) * SectorBytes();
        // An attribute list of more than 256 KiB is not a real one. Only the
        // clusters that hold the list are read: one cluster may be 2 MiB.
        for (tagNTRun* run = runs; run && clusterBytes && listBytes <= 0x40000 && data.size() < listBytes;
             run = run->pNext) {
            start = Ntfs::RunStart(start, run->dwOffset, run->bOffsetWidth, run->bMarker);
            if (run->bOffsetWidth == 0)
                break;
            const uint64_t clusters =
                std::min<uint64_t>(run->dwLength, (listBytes - data.size() + clusterBytes - 1) / clusterBytes);
            const size_t at = data.size();
            data.resize(at + clusters * clusterBytes);
            ReadVolume(start * m_nSectorsPerCluster, static_cast<unsigned long>(clusters * m_nSectorsPerCluster),
                       data.data() + at);
        }
        FreeChain(runs);
        if (listBytes < data.size())
            data.resize(listBytes);
        return !data.empty();
    }
    return false;
}

tagExtensionRef* NTFileSys::FindFileRefrenceOfBreakMft(unsigned char* record)
{
    std::vector<uint8_t> data;
    if (!AttributeListData(record, data))
        return nullptr;
    tagExtensionRef* head = nullptr;
    tagExtensionRef* tail = nullptr;
    ListRecords(data.data(), static_cast<uint32_t>(data.size()), kMaxListEntries, head, tail);
    return head;
}

unsigned long NTFileSys::NameRecordOf(unsigned char* record)
{
    std::vector<uint8_t> data;
    if (!AttributeListData(record, data))
        return 0;
    const uint32_t own = LoadLE32(record + 0x2C);
    for (size_t pos = 0; pos + 26 <= data.size();) {
        const uint32_t size = LoadLE16(data.data() + pos + 4);
        if (size < 26 || pos + size > data.size())
            return 0;
        const uint32_t target = LoadLE32(data.data() + pos + 16);
        if (LoadLE32(data.data() + pos) == Ntfs::kFileName && target != own)
            return target;
        pos += size;
    }
    return 0;
}

tagExtensionRef* NTFileSys::FindFileRefrenceOfNonResidentBreakMft(unsigned char* listData, unsigned short clusters)
{
    const uint64_t length = static_cast<uint64_t>(clusters) * m_nSectorsPerCluster * SectorBytes();
    if (!listData || length == 0)
        return nullptr;
    tagExtensionRef* head = nullptr;
    tagExtensionRef* tail = nullptr;
    ListRecords(listData, static_cast<uint32_t>(length & 0xFFFF), 10, head, tail);
    return head;
}

void NTFileSys::GetSizeInSpecialCase(unsigned char* record, long long* size)
{
    if (!size)
        return;
    *size = 0;
    if (!m_bHasAttributeList)
        return;
    tagExtensionRef* refs = FindFileRefrenceOfBreakMft(record);
    const uint32_t base = NtfsRecord::OwnNumber(record);
    std::vector<unsigned char> unit(UnitBytes());
    const auto runs = NewRunScratch();
    unsigned long count = 0;
    unsigned long long sectors = 0;
    for (tagExtensionRef* ref = refs; ref; ref = ref->pNext) {
        unsigned int offset = 0;
        const bool read = ReadRecordByNumber(ref->dwRecord, unit.data(), &offset);
        tagRoffset r{};
        const unsigned char list = m_bHasAttributeList;
        if (!read || !NtfsRecord::BelongsTo(unit.data() + offset, ref->dwRecord, base)
            || !CalculateRoffset(unit.data() + offset, &r) || r.wPosition == 0) {
            m_bHasAttributeList = list;
            break;
        }
        m_bHasAttributeList = list;
        sectors += InterpretFatPreview(runs.get(), unit.data() + offset, &r, &count, true, nullptr);
    }
    FreeChain(refs);
    *size = static_cast<long long>(sectors * SectorBytes());
}
