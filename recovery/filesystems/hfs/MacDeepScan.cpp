#include "recovery/filesystems/hfs/MacFileSys.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/HfsNodeTests.h"
#include "recovery/filesystems/common/HfsBTreeNode.h"
#include "recovery/filesystems/hfs/EnclosedHfsVolumes.h"
#include "recovery/filesystems/hfs/HfsCatalogRecords.h"
#include "recovery/filesystems/hfs/HfsSearchedAreas.h"

#include <QMap>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Sectors read at a time by the fragment search, and the largest node, whose
// sectors before a chunk are kept so that a node across two chunks is seen.
constexpr uint64_t kChunkBytes = 1 << 20;
constexpr uint32_t kLargestNode = 32768;
// The position text names the sector reached once per this many chunks;
// the bar moves with every chunk.
constexpr uint64_t kChunksPerReport = 64;
// The journal info block: its flags, and offset and size at bytes 36 and 44.
constexpr size_t kJournalInfoBytes = 52;
constexpr uint32_t kJournalInThisVolume = 1;

}  // namespace

void MacFileSys::DeepScan()
{
    // Without any volume header the catalog nodes are still sought; the
    // block size then comes from the file records found.
    emit PhaseMsgStart(1);
    m_bStartUnproved = false;
    const bool headers = FillAllStructureTypes();
    emit PhaseMsgEnd();
    pApp.m_strPhaseText = tr("Phase 1 of 4");
    pApp.m_nPhaseCode = 6;
    _SearchForCatalogFragments();
    m_bCatalogFoundBySweep = !headers;
    if (!headers) {
        m_byVolumeKind = 0;
        m_nFirstBlockSector = 0;
        m_nCatalogNodeSize = m_nFragmentNodeSize;
        m_nSectorsPerBlock = Find_HFSPLUS_BlockSize();
        // A volume header met beside the catalog nodes places the volume
        // they belong to (one side by side with others on a disk scanned
        // whole): its blocks count from there, in its own block size, and
        // the nodes of the others are left out.
        bool placed = false;
        for (const ExtentInfo* f = m_catalogFragments.head; f; f = f->pNext) {
            const long long catalog = static_cast<long long>(f->qwStart - m_nStartSector);
            if (const std::optional<FormerHfsVolume> former = m_formerVolumes.HfsVolumeHolding(catalog, SectorBytes())) {
                m_nFirstBlockSector = static_cast<uint64_t>(former->start);
                m_nSectorsPerBlock = former->sectorsPerBlock;
                KeepFragmentsWithin(m_nStartSector + m_nFirstBlockSector, former->sectors);
                placed = true;
                break;
            }
        }
        // Without one, the volume need not begin where the scanned span
        // does (a partition made anew over it, a disk scanned whole): its
        // files tell where, or nothing is read from a guessed place.
        if (!placed && m_catalogFragments.head) {
            const std::optional<ProvedStart> start = StartProvedByFiles();
            m_bStartUnproved = !start;
            if (start) {
                m_nFirstBlockSector = start->sector;
                m_nSectorsPerBlock = start->sectorsPerBlock;
            }
        }
        m_nBlockSize = static_cast<uint32_t>(m_nSectorsPerBlock * SectorBytes());
        m_catalogFile.Free();
    } else {
        // The catalog list becomes runs of absolute sectors.
        for (ExtentInfo* e = m_catalogFile.head; e; e = e->pNext) {
            e->qwStart = static_cast<uint64_t>(SectorOfBlock(e->qwStart));
            e->dwCount = static_cast<uint32_t>(e->dwCount * m_nSectorsPerBlock);
        }
        if (m_nCatalogNodeSize < SectorBytes())
            m_nCatalogNodeSize = m_nFragmentNodeSize;
    }
    // Fragments of another node size than the walk's cannot be read with it.
    if (m_nFragmentNodeSize == m_nCatalogNodeSize)
        m_catalogFile.Splice(m_catalogFragments);
    if (m_nSectorsPerBlock == 0)
        m_catalogFile.Free();
    // The folders and files of former FAT and NTFS volumes met on the way
    // are results as well: without a catalog they are all there is, and
    // only the tree built from them lets them be shown and saved.
    if (m_catalogFile.head || m_rawHits.m_pRawHitHead || !m_fatCandidates.empty() || !m_ntfsRecords.records.empty()
        || !m_formerVolumes.Fat().empty() || !m_formerVolumes.ExFat().empty())
        GetRootDirHandle();
}

void MacFileSys::KeepFragmentsWithin(uint64_t first, uint64_t sectors)
{
    // The nodes of another volume beside it would be read with this one's
    // blocks: they are left out.
    ExtentList kept;
    for (const ExtentInfo* e = m_catalogFragments.head; e; e = e->pNext)
        if (e->qwStart >= first && e->qwStart + e->dwCount <= first + sectors)
            kept.Append(e->qwStart, e->dwCount);
    m_catalogFragments.Free();
    m_catalogFragments.Splice(kept);
}

void MacFileSys::_SearchForCatalogFragments()
{
    m_catalogFragments.Free();
    m_extentsLeaves.clear();
    m_fatCandidates.clear();
    m_formerVolumes.Clear();
    m_ntfsRecords.Clear();
    m_nFragmentNodeSize = 0;
    const unsigned int bytes = SectorBytes();
    std::vector<uint32_t> sizes;
    for (uint32_t size : {uint32_t(m_nCatalogNodeSize), 4096u, 8192u, 2048u, 1024u, 512u, 16384u, 32768u})
        if (size >= bytes && size % bytes == 0 && std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    if (sizes.empty())
        return;
    const uint64_t sectors = std::max(m_nTotalSectors, m_nSourceSectors);
    const uint64_t chunk = std::max<uint64_t>(kChunkBytes / bytes, 1);
    const uint64_t keep = (kLargestNode + bytes - 1) / bytes;
    emit SetMaxProgress(100);
    emit ProcessInfo(tr("Searching Unused Blocks..."));

    HfsSearchedAreas areas(ReadAllocationBitmap(), m_nSectorsPerBlock);
    if (areas.Mapped()) {
        for (const HfsFork* fork : {&m_header.extentsFile, &m_header.catalogFile})
            for (const HfsExtent& e : fork->extents)
                if (e.count != 0)
                    areas.AddOwnArea(static_cast<uint64_t>(SectorOfBlock(e.start)) - m_nStartSector,
                                     uint64_t(e.count) * m_nSectorsPerBlock);
        const std::pair<uint64_t, uint64_t> journal = JournalSectors();
        areas.SetJournal(journal.first, journal.second);
    }
    const uint64_t perBlock = m_nSectorsPerBlock ? m_nSectorsPerBlock : 1;
    // Volumes kept as files of this one (their headers met where the search
    // looks), whose nodes are theirs.
    EnclosedHfsVolumes enclosed;

    // Found nodes by size: runs of consecutive nodes of one size.
    QMap<uint32_t, std::vector<std::pair<uint64_t, uint64_t>>> runs;
    QMap<uint32_t, uint64_t> nodeCount;
    std::vector<unsigned char> buffer((keep + chunk) * bytes);
    uint64_t lastEnd = 0;   // first sector after the last node found
    // Extents-overflow leaves, and the tree's header node that places them;
    // that of a sound volume header is the one that counts. The journal's
    // copies go after the others, so that a lookup meets them last.
    std::vector<uint32_t> extentsSizes;
    for (uint32_t size : {4096u, 8192u})
        if (size >= bytes && size % bytes == 0)
            extentsSizes.push_back(size);
    uint64_t extentsHeaderSector = m_nExtentsRootSector ? m_extentsTree.firstSector : 0;
    std::vector<HfsExtentsLeaf> journalLeaves;
    const uint64_t volumeBlocks = sectors / perBlock;
    // Whether the node of `k` sectors that ends with sector `s` lies where
    // the search looks for nodes; one inside a volume kept as a file is that
    // volume's, and is passed over as a whole.
    enum class Place { Outside, Own, Enclosed };
    auto placeOf = [&](uint64_t s, uint64_t k, uint64_t base) {
        if (s + 1 < k || s + 1 - k < base || s + 1 - k < lastEnd || !areas.NodeSought(s + 1 - k, s))
            return Place::Outside;
        return enclosed.Hold(s + 1 - k, k) ? Place::Enclosed : Place::Own;
    };
    auto takeExtentsLeaf = [&](uint64_t s, uint64_t base) {
        for (uint32_t size : extentsSizes) {
            const uint64_t k = size / bytes;
            const Place place = placeOf(s, k, base);
            if (place == Place::Outside)
                continue;
            const uint64_t first = s + 1 - k;
            const unsigned char* node = buffer.data() + (first - base) * bytes;
            uint32_t back = 0, forth = 0;
            if (ExtentLeafNodeValidity(node, size, volumeBlocks, &back, &forth)) {
                if (place == Place::Own)
                    (areas.InJournal(first, s) ? journalLeaves : m_extentsLeaves)
                        .push_back({m_nStartSector + first, static_cast<uint32_t>(k), back, forth});
                lastEnd = s + 1;
                return true;
            }
            if (place == Place::Own && extentsHeaderSector == 0 && ExtentHeaderNodeValidity(node, size))
                extentsHeaderSector = m_nStartSector + first;
        }
        return false;
    };

    // The free blocks are also searched for the records of former NTFS and
    // FAT volumes and for files known by their signature.
    const bool carve = pApp.m_bDeepSearchRunning && m_pRawFileSys;
    uint64_t examineFrom = 0;   // first sector after the last carved file or NTFS record
    auto probe = [&](uint64_t s, unsigned char* data) {
        if (s < examineFrom || !areas.SectorFree(s))
            return;
        if (NtfsRecordStart(data)) {
            // A record of 1 KiB takes the next 512-byte sector as well.
            TakeNtfsRecords(static_cast<long long>(s), data,
                            static_cast<size_t>(buffer.data() + buffer.size() - data));
            examineFrom = s + (m_nSectorMultiplier == 1 ? 2 : 1);
            return;
        }
        if (IsFatDirectoryStart(data)) {
            m_fatCandidates.push_back(FatDirectoryCandidate(data, static_cast<long long>(s)));
            return;
        }
        m_formerVolumes.TakeSector(static_cast<long long>(s), data, bytes);
        if (!carve || std::all_of(data, data + 16, [](unsigned char c) { return c == 0; }))
            return;
        // Only a measured length is stepped over (see the FAT probe).
        bool exact = false;
        unsigned long size = 0;
        const auto absolute = static_cast<long long>(m_nStartSector + s);
        _SignatureSearch(static_cast<unsigned long>(s / perBlock), absolute, data, 0, &exact, &size);
        if (exact && size > bytes)
            examineFrom = s + (size + bytes - 1) / bytes;
    };
    for (uint64_t at = 0; at < sectors && !pApp.m_bStopProcess; at += chunk) {
        if ((at / chunk) % kChunksPerReport == 0)
            emit ProcessInfo(tr("Reading Cluster ") + QString::number(at) + tr(" of ") + QString::number(sectors));
        emit SetProgress(static_cast<unsigned long>(at * 100 / sectors));
        const uint64_t count = std::min(chunk, sectors - at);
        if (!areas.AnySought(at, count))
            continue;
        const uint64_t base = at >= keep ? at - keep : 0;   // volume-relative sector of buffer[0]
        const uint64_t held = at - base + count;
        std::fill(buffer.begin(), buffer.end(), 0);
        // One unreadable sector costs the sweep that sector, not the chunk.
        if (!ReadSectorsAroundUnreadable(static_cast<long long>(m_nStartSector + base), static_cast<unsigned long>(held),
                                         buffer.data()))
            continue;
        for (uint64_t s = at; s < at + count && !pApp.m_bStopProcess; ++s) {
            unsigned char* data = buffer.data() + (s - base) * bytes;
            const unsigned char* end = data + bytes;
            // Without its own headers and bitmap the scanned span is a disk
            // or a volume that lost them: a header met in it begins a volume
            // of its own there, which the catalog found places, not an image
            // kept as a file.
            if (areas.Mapped() && areas.SectorFree(s))
                enclosed.TakeSector(s, data, bytes, sectors);
            if (end[-2] != 0x00 || end[-1] != 0x0E) {
                probe(s, data);
                continue;
            }
            // An extents leaf passes the looser catalog test too: it is tried first.
            if (takeExtentsLeaf(s, base))
                continue;
            const uint64_t nodesBefore = lastEnd;
            for (uint32_t size : sizes) {
                const uint64_t k = size / bytes;
                const Place place = placeOf(s, k, base);
                if (place == Place::Outside)
                    continue;
                const uint64_t first = s + 1 - k;
                unsigned char kind = kUndecidedKeys;
                if (!CatalogLeafNodeValidity(buffer.data() + (first - base) * bytes, size, &kind)
                    || kind == kClassicHfsKeys)
                    continue;
                lastEnd = s + 1;
                if (place == Place::Enclosed)
                    break;
                auto& list = runs[size];
                const uint64_t absolute = m_nStartSector + first;
                if (!list.empty() && list.back().first + list.back().second == absolute)
                    list.back().second += k;
                else
                    list.push_back({absolute, k});
                ++nodeCount[size];
                break;
            }
            if (lastEnd == nodesBefore)
                probe(s, data);
        }
    }
    // A stopped search still leaves what it found to the catalog walk and
    // the tree building, as a whole one does.
    pApp.m_bStopProcess = 0;
    m_formerVolumes.Confirm(bytes, [this](long long sector, unsigned char* buffer) {
        return sector >= 0 && ReadSectors(static_cast<long long>(m_nStartSector) + sector, 1, buffer);
    });
    ArrangeExtentsAsFLink(m_extentsLeaves, extentsHeaderSector);
    std::stable_sort(journalLeaves.begin(), journalLeaves.end(),
                     [](const HfsExtentsLeaf& a, const HfsExtentsLeaf& b) { return a.backLink < b.backLink; });
    m_extentsLeaves.insert(m_extentsLeaves.end(), journalLeaves.begin(), journalLeaves.end());
    if (!m_ntfsRecords.records.empty())
        m_ntfsRecords.FindNTFSSpc();
    // The node size met most often is the catalog's.
    uint32_t best = 0;
    for (auto it = nodeCount.constBegin(); it != nodeCount.constEnd(); ++it)
        if (best == 0 || it.value() > nodeCount.value(best))
            best = it.key();
    if (best == 0)
        return;
    m_nFragmentNodeSize = static_cast<uint16_t>(best);
    for (const auto& run : runs.value(best)) {
        // Runs longer than a record's 32-bit count are split.
        uint64_t start = run.first, left = run.second;
        while (left > 0) {
            const auto part = static_cast<uint32_t>(std::min<uint64_t>(left, 0xFFFF0000u));
            m_catalogFragments.Append(start, part);
            start += part;
            left -= part;
        }
    }
}

std::pair<uint64_t, uint64_t> MacFileSys::JournalSectors()
{
    // The journal info block names the journal by its byte offset in the
    // volume and its size (flag 1: the journal lies in this volume).
    const HfsPlusVolumeHeader& h = m_header;
    if (m_byVolumeKind == 1 || !(h.attributes & kHfsVolumeJournaled) || h.journalInfoBlock == 0
        || h.journalInfoBlock >= h.totalBlocks || m_nSectorsPerBlock == 0)
        return {};
    std::vector<unsigned char> info(static_cast<size_t>(m_nSectorsPerBlock) * SectorBytes());
    if (!ReadSectors(SectorOfBlock(h.journalInfoBlock), static_cast<unsigned long>(m_nSectorsPerBlock), info.data())
        || info.size() < kJournalInfoBytes || !(LoadBE32(info.data()) & kJournalInThisVolume))
        return {};
    const uint64_t first = LoadBE64(info.data() + 36) / SectorBytes();
    const uint64_t count = LoadBE64(info.data() + 44) / SectorBytes();
    if (count == 0 || first >= m_nTotalSectors)
        return {};
    return {first, std::min(count, m_nTotalSectors - first)};
}

void MacFileSys::ForEachFragmentRecord(const std::function<bool(const CatalogRecord&)>& take)
{
    const unsigned int bytes = SectorBytes();
    const uint32_t nodeSize = m_nFragmentNodeSize;
    std::vector<unsigned char> node(nodeSize);
    std::vector<CatalogRecord> records;
    for (const ExtentInfo* f = m_catalogFragments.head; f && nodeSize && !pApp.m_bStopProcess; f = f->pNext) {
        const uint64_t nodes = static_cast<uint64_t>(f->dwCount) * bytes / nodeSize;
        for (uint64_t n = 0; n < nodes && !pApp.m_bStopProcess; ++n) {
            records.clear();
            if (!ReadSectors(static_cast<long long>(f->qwStart + n * (nodeSize / bytes)), nodeSize / bytes, node.data())
                || !ReadCatalogLeaf(node.data(), nodeSize, false, records))
                continue;
            for (const CatalogRecord& r : records)
                if (!take(r))
                    return;
        }
    }
}

QMap<uint64_t, uint64_t> MacFileSys::BlockSizeVotes()
{
    // Every block size that a file's allocation agrees with gets a vote: the
    // allocated blocks hold the logical size with less than one block to spare.
    const unsigned int bytes = SectorBytes();
    QMap<uint64_t, uint64_t> votes;
    ForEachFragmentRecord([&](const CatalogRecord& r) {
        if (r.kind != CatalogRecordKind::File || r.dataSize == 0)
            return true;
        uint64_t blocks = 0;
        for (const HfsExtent& e : r.dataExtents) {
            if (e.start == 0 || e.count == 0)
                break;
            blocks += e.count;
        }
        for (uint64_t spb = 1; blocks && spb * bytes <= 65536; spb *= 2) {
            const uint64_t allocated = blocks * spb * bytes;
            if (allocated >= r.dataSize && allocated - r.dataSize < spb * bytes)
                ++votes[spb];
        }
        return true;
    });
    return votes;
}

uint64_t MacFileSys::Find_HFSPLUS_BlockSize()
{
    const QMap<uint64_t, uint64_t> votes = BlockSizeVotes();
    uint64_t best = 0;
    for (auto it = votes.constBegin(); it != votes.constEnd(); ++it)
        if (best == 0 || it.value() > votes.value(best))
            best = it.key();
    return best;
}
