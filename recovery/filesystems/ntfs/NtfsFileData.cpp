#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/Lznt1.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsCompressedRuns.h"
#include "recovery/filesystems/ntfs/NtfsDataReader.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The first cluster of the file the non-resident attribute whose run list
// starts at `runList` maps; -1 when no attribute of the record has it there.
int64_t LowestVcnAt(const unsigned char* record, uint32_t limit, uint16_t runList)
{
    NtfsRecord::AttributeWalker walker(record, limit);
    NtfsRecord::Attribute a;
    while (walker.Next(a))
        if (!a.resident && a.length >= 0x40 && a.pos + LoadLE16(record + a.pos + 0x20) == runList)
            return static_cast<int64_t>(LoadLE64(record + a.pos + 0x10));
    return -1;
}

}  // namespace

bool NTFileSys::DecodeEntryRuns(tagNTDIR* entry, unsigned char* table, unsigned long* count, bool* resident,
                                unsigned long* residentPos, unsigned char* residentData, unsigned long long* sectors,
                                bool preview, NtfsMftWindow* window)
{
    *count = 0;
    *resident = false;
    *sectors = 0;
    QMutexLocker locker(&m_recordLock);
    // Filled whole by the read, or not looked at.
    std::vector<unsigned char>& unit = m_runListUnit;
    unit.resize(UnitBytes());
    unsigned int offset = 0;
    if (!ReadEntryRecord(*entry, unit.data(), &offset, window))
        return false;
    unsigned char* rec = unit.data() + offset;
    if (!NtfsRecord::IsFileRecord(rec))
        return false;
    tagRoffset r{};
    const bool folder = rec[22] > 1;
    if (!(folder ? CalculateRoffsetOfDir(rec, &r) : CalculateRoffset(rec, &r)))
        return false;
    const bool hasList = m_bHasAttributeList != 0;
    if (r.bResident && r.bKind == 0x20) {
        NtfsRecord::Attribute a;
        a.pos = r.wPosition;
        a.length = static_cast<uint32_t>(rec[a.pos + 4] | (rec[a.pos + 5] << 8) | (rec[a.pos + 6] << 16));
        a.resident = true;
        uint32_t length = 0;
        const uint8_t* content = NtfsRecord::ResidentContent(rec, NtfsRecord::Limit(rec, RecordLimit()), a, &length);
        *resident = true;
        *residentPos = r.wPosition;
        if (residentData && content)
            std::memcpy(residentData, content, std::min<uint32_t>(length, m_nRecordBytes));
        return true;
    }
    if (m_bClustersUnplaced)
        return false;
    auto setFlags = [entry, this](uint8_t state) { FlagsFromCompression(state, entry->bEntryFlags); };
    auto decode = [&](unsigned char* record, tagRoffset& roffset, bool append) {
        if (entry->bEntryFlags & EntryFlag::RunListState)
            *sectors += InterpretFatForCompressedPreview(table, record, &roffset, count, append, nullptr);
        else
            *sectors += InterpretFatPreview(table, record, &roffset, count, append, nullptr);
    };
    if (!hasList) {
        setFlags(r.bCompression);
        decode(rec, r, false);
        return true;
    }
    tagExtensionRef* refs = FindFileRefrenceOfBreakMft(rec);
    // Older records keep no number of their own; the entry's start is the
    // record's number unless the record was found on the volume by the deep scan.
    const uint32_t base = NtfsRecord::OwnNumber(
        rec, m_pSearchedMftTable ? NtfsRecord::kUnknownNumber : static_cast<uint32_t>(entry->qwStartLocation));
    std::vector<unsigned char> extension(UnitBytes());
    bool first = true;
    int visited = 0;
    for (tagExtensionRef* ref = refs; ref; ref = ref->pNext, ++visited) {
        if (!preview && pApp.m_bProcessEvents && visited % 128 == 0)
            QCoreApplication::processEvents();
        unsigned int at = 0;
        tagRoffset er{};
        // A record another file took over holds none of this file's runs:
        // the data ends with the runs of the records before it.
        if (!ReadRecordByNumber(ref->dwRecord, extension.data(), &at)
            || !NtfsRecord::IsFileRecord(extension.data() + at)
            || !NtfsRecord::BelongsTo(extension.data() + at, ref->dwRecord, base)
            || !CalculateRoffset(extension.data() + at, &er) || er.wPosition == 0 || er.bResident)
            break;
        // Each piece goes on where the pieces before it end: one that starts
        // elsewhere (a second piece in a record met before, a list out of
        // order) ends the data, which then stays short of the file's size
        // rather than putting clusters in the wrong place.
        const int64_t clusters = m_nSectorsPerCluster ? static_cast<int64_t>(*sectors / m_nSectorsPerCluster) : -1;
        if (LowestVcnAt(extension.data() + at, NtfsRecord::Limit(extension.data() + at, RecordLimit()), er.wPosition)
            != clusters)
            break;
        if (first)
            setFlags(er.bCompression);
        decode(extension.data() + at, er, !first);
        first = false;
    }
    FreeChain(refs);
    return true;
}

bool NTFileSys::DataPlaced(tagNTDIR& entry)
{
    if (!m_bClustersUnplaced)
        return true;
    const auto table = NewRunScratch();
    unsigned long count = 0;
    bool resident = false;
    unsigned long residentPos = 0;
    unsigned long long sectors = 0;
    return DecodeEntryRuns(&entry, table.get(), &count, &resident, &residentPos, nullptr, &sectors, true) && resident;
}

void* NTFileSys::GetClusterList(void* entryPtr, unsigned long* runBytes, unsigned long* clusters,
                                unsigned char* residentData, NtfsMftWindow* window)
{
    auto* entry = static_cast<tagNTDIR*>(entryPtr);
    if (!entry || !runBytes || !clusters)
        return nullptr;
    const auto table = NewRunScratch();
    unsigned long count = 0;
    bool resident = false;
    unsigned long residentPos = 0;
    unsigned long long sectors = 0;
    if (!DecodeEntryRuns(entry, table.get(), &count, &resident, &residentPos, residentData, &sectors, false, window))
        return nullptr;
    if (resident) {
        *runBytes = residentPos;
        return nullptr;
    }
    const size_t width = (entry->bEntryFlags & EntryFlag::RunListState) ? sizeof(tagNTCompRun) : sizeof(tagNTRun);
    *runBytes = static_cast<unsigned long>(count * width);
    *clusters = static_cast<unsigned long>(m_nSectorsPerCluster ? sectors / m_nSectorsPerCluster : 0);
    void* copy = std::malloc(std::max<size_t>(*runBytes, 1));
    if (copy)
        std::memcpy(copy, table.get(), *runBytes);
    return copy;
}

void* NTFileSys::GetClusterListPreview(void* entryPtr, unsigned long* runBytes, unsigned long* clusters,
                                       unsigned char* residentData)
{
    auto* entry = static_cast<tagNTDIR*>(entryPtr);
    if (!entry || !runBytes || !clusters)
        return nullptr;
    auto* table = static_cast<unsigned char*>(std::malloc(Ntfs::kRunBufferBytes));
    if (!table)
        return nullptr;
    unsigned long count = 0;
    bool resident = false;
    unsigned long residentPos = 0;
    unsigned long long sectors = 0;
    if (!DecodeEntryRuns(entry, table, &count, &resident, &residentPos, residentData, &sectors, true) || resident) {
        if (resident)
            *runBytes = residentPos;
        std::free(table);
        return nullptr;
    }
    const size_t width = (entry->bEntryFlags & EntryFlag::RunListState) ? sizeof(tagNTCompRun) : sizeof(tagNTRun);
    *runBytes = static_cast<unsigned long>(count * width);
    *clusters = static_cast<unsigned long>(m_nSectorsPerCluster ? sectors / m_nSectorsPerCluster : 0);
    return table;
}

bool NTFileSys::GetClusterBuffer(void* entryPtr, long long bytes, unsigned long* outLength, unsigned long* clusters)
{
    auto* entry = static_cast<tagNTDIR*>(entryPtr);
    if (!entry || !outLength || !clusters)
        return false;
    *outLength = 0;
    *clusters = 0;
    std::free(pApp.m_pPreviewData);
    pApp.m_pPreviewData = nullptr;
    const unsigned long long clusterBytes = static_cast<unsigned long long>(m_nSectorsPerCluster) * SectorBytes();
    if (bytes <= 0 || clusterBytes == 0)
        return false;
    // The file's first bytes as the saver reads them, through its reader:
    // sparse runs and what lies past the initialised size as zeros,
    // compressed units expanded, unreadable sectors as zeros.
    NtfsDataReader reader(*this, *entry, bytes, true);
    std::vector<unsigned char> data;
    const unsigned char* piece = nullptr;
    size_t size = 0;
    while (reader.Next(&piece, &size))
        data.insert(data.end(), piece, piece + size);
    if (data.empty())
        return false;
    const unsigned long long wanted = (data.size() + clusterBytes - 1) / clusterBytes;
    // Whole clusters, as the callers have always been given them.
    pApp.m_pPreviewData = static_cast<unsigned char*>(std::calloc(1, wanted * clusterBytes));
    if (!pApp.m_pPreviewData)
        return false;
    std::memcpy(pApp.m_pPreviewData, data.data(), data.size());
    *outLength = static_cast<unsigned long>(data.size());
    *clusters = static_cast<unsigned long>(wanted);
    return true;
}

bool NTFileSys::NTFSDecompress(unsigned char* out, unsigned long* outLength, unsigned char* in, unsigned long inLength)
{
    if (!out || !outLength || !in)
        return false;
    size_t produced = 0;
    const bool ok = Lznt1::Decompress(in, inLength, out, *outLength, &produced);
    *outLength = static_cast<unsigned long>(produced);
    return ok;
}
