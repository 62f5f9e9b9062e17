#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/Lznt1.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsCompressedRuns.h"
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

bool NTFileSys::GetClusterBuffer(void* entryPtr, long long bytes, unsigned long* outLength, unsigned long* clusters,
                                 unsigned char* residentData)
{
    auto* entry = static_cast<tagNTDIR*>(entryPtr);
    if (!entry || !outLength || !clusters)
        return false;
    *outLength = 0;
    *clusters = 0;
    unsigned long runBytes = 0;
    unsigned long allClusters = 0;
    auto* runs = static_cast<unsigned char*>(GetClusterListPreview(entry, &runBytes, &allClusters, residentData));
    const unsigned long long clusterBytes = static_cast<unsigned long long>(m_nSectorsPerCluster) * SectorBytes();
    if (bytes <= 0 || (runs && clusterBytes == 0)) {
        std::free(runs);
        return false;
    }
    std::free(pApp.m_pPreviewData);
    pApp.m_pPreviewData = nullptr;
    if (!runs) {
        if (!residentData || runBytes == 0)
            return false;
        const unsigned int copy = std::max(UnitBytes(), m_nRecordBytes);
        pApp.m_pPreviewData = static_cast<unsigned char*>(std::calloc(1, copy));
        if (!pApp.m_pPreviewData)
            return false;
        std::memcpy(pApp.m_pPreviewData, residentData, m_nRecordBytes);
        return true;
    }
    // Clusters wanted: all of a folder's, else those that hold `bytes`; never
    // more than the volume has.
    const unsigned long long volumeClusters = static_cast<unsigned long long>(m_nVolumeSectors) / m_nSectorsPerCluster;
    unsigned long long wanted = (entry->bAttributes & 0x10) ? allClusters
                                                            : (static_cast<unsigned long long>(bytes) + clusterBytes - 1)
                                                                  / clusterBytes;
    wanted = std::min(wanted, volumeClusters);
    const unsigned long long wantBytes = wanted * clusterBytes;
    pApp.m_pPreviewData = static_cast<unsigned char*>(std::calloc(1, std::max<unsigned long long>(wantBytes, 1)));
    if (!pApp.m_pPreviewData) {
        std::free(runs);
        return false;
    }
    std::vector<unsigned char> cluster(clusterBytes);
    auto readClusters = [&](uint64_t start, uint32_t count, uint8_t* out) {
        if (start + count > volumeClusters)
            return false;
        return ReadVolume(static_cast<long long>(start * m_nSectorsPerCluster), count * m_nSectorsPerCluster, out);
    };
    unsigned long long placed = 0;
    if (entry->bEntryFlags & EntryFlag::RunListState) {
        std::vector<uint8_t> data;
        placed = NtfsCompressedRuns::Read(reinterpret_cast<const tagNTCompRun*>(runs), runBytes / sizeof(tagNTCompRun),
                                          static_cast<uint32_t>(clusterBytes), wantBytes, readClusters, data);
        // An empty result has no buffer to copy from.
        if (placed)
            std::memcpy(pApp.m_pPreviewData, data.data(), placed);
    } else {
        const auto* table = reinterpret_cast<const tagNTRun*>(runs);
        int64_t start = 0;
        for (size_t i = 0; i < runBytes / sizeof(tagNTRun) && placed < wantBytes; ++i) {
            start = Ntfs::RunStart(start, table[i].dwOffset, table[i].bOffsetWidth, table[i].bMarker);
            for (uint32_t c = 0; c < table[i].dwLength && placed < wantBytes; ++c) {
                // A sparse run leaves its clusters zero, so what follows stays in place.
                if (table[i].bOffsetWidth != 0 && start >= 0)
                    readClusters(static_cast<uint64_t>(start) + c, 1, pApp.m_pPreviewData + placed);
                placed += clusterBytes;
            }
        }
    }
    std::free(runs);
    *outLength = static_cast<unsigned long>(placed);
    *clusters = static_cast<unsigned long>(wanted);
    return placed != 0;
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
