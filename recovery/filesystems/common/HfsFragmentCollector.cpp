/*
 * Collects HFS+ tree nodes from sectors handed over one by one. TakeSector recognises a node by
 * its last sector, reads the whole node back through the caller's reader and lets the node tests
 * decide; catalog leaves are merged into runs, extents leaves are listed singly. Sectors come in
 * relative to the volume, but results and thresholds are absolute. A walk has to go upwards,
 * because nodes starting below a threshold are refused and only the last run can grow. Reset comes
 * before the first walk, RestartWalk before a further one.
 */
#include "recovery/filesystems/common/HfsFragmentCollector.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/common/HfsBTreeNode.h"
#include "recovery/filesystems/common/HfsNodeTests.h"

#include <algorithm>
#include <cstring>

namespace {

// An HFS+ journal header: its magic number and endian tag, little-endian.
const unsigned char kJournalHeader[8] = {0x78, 0x4C, 0x4E, 0x4A, 0x78, 0x56, 0x34, 0x12};

}  // namespace

void ArrangeExtentsAsFLink(std::vector<HfsExtentsLeaf>& leaves, uint64_t headerSector)
{
    std::stable_sort(leaves.begin(), leaves.end(),
                     [](const HfsExtentsLeaf& a, const HfsExtentsLeaf& b) { return a.backLink < b.backLink; });
    // Without the header's sector, node numbers can't be turned into sectors, so the sorted order
    // stands.
    if (leaves.empty() || headerSector == 0 || leaves.front().backLink != 0)
        return;
    std::vector<bool> placed(leaves.size(), false);
    std::vector<HfsExtentsLeaf> chain{leaves.front()};
    placed[0] = true;
    // A forward link that leads to no leaf found, or back into the chain, ends it.
    for (size_t current = 0;;) {
        const HfsExtentsLeaf& leaf = leaves[current];
        if (leaf.forwardLink == 0)
            break;
        // With the header at sector 1000 and leaves of 8 sectors, forward link 3 leads to sector
        // 1024.
        const uint64_t target = headerSector + uint64_t(leaf.forwardLink) * leaf.sectorCount;
        size_t next = 0;
        while (next < leaves.size() && leaves[next].startSector != target)
            ++next;
        if (next == leaves.size() || placed[next])
            break;
        placed[next] = true;
        chain.push_back(leaves[next]);
        current = next;
    }
    // Leaves off the chain are appended in sorted order, so none is lost.
    for (size_t i = 0; i < leaves.size(); ++i)
        if (!placed[i])
            chain.push_back(leaves[i]);
    leaves.swap(chain);
}

void HfsFragmentCollector::Reset(unsigned int sectorBytes, uint64_t volumeStart, uint64_t volumeSectors,
                                 uint64_t sectorsPerBlock)
{
    m_fragments.clear();
    m_extentsLeaves.clear();
    m_nExtentsHeaderSector = 0;
    RestartWalk(sectorBytes, volumeStart, volumeSectors, sectorsPerBlock);
}

void HfsFragmentCollector::RestartWalk(unsigned int sectorBytes, uint64_t volumeStart, uint64_t volumeSectors,
                                       uint64_t sectorsPerBlock)
{
    // TakeSector divides by the sector size, so zero must not get through.
    m_nSectorBytes = sectorBytes ? sectorBytes : 512;
    m_nVolumeStart = volumeStart;
    // Without a block size the sector count serves as the limit, which is a looser bound.
    m_nVolumeBlocks = sectorsPerBlock ? volumeSectors / sectorsPerBlock : volumeSectors;
    m_bJournal = false;
    m_nJournalFirst = m_nJournalLast = 0;
    // Thresholds left from the last walk would refuse the nodes of a new one starting at the
    // front.
    m_nCatalogThreshold = m_nExtentsThreshold = 0;
}

void HfsFragmentCollector::StoreCatalogNode(uint64_t start, uint64_t sectors, uint16_t nodeSize, uint8_t keyKind)
{
    if (!m_fragments.empty()) {
        HfsCatalogFragment& last = m_fragments.back();
        // An undecided kind agrees with either layout, and the run takes on the first decided kind
        // it meets. A run of 8 sectors at 100 grows to 16 when a matching node starts at 108.
        if (last.nodeSize == nodeSize && last.startSector + last.sectorCount == start
            && (keyKind == kUndecidedKeys || last.keyKind == kUndecidedKeys || last.keyKind == keyKind)) {
            last.sectorCount += sectors;
            if (last.keyKind == kUndecidedKeys)
                last.keyKind = keyKind;
            return;
        }
    }
    m_fragments.push_back({start, sectors, nodeSize, keyKind});
}

bool HfsFragmentCollector::TakeSector(uint64_t s, const unsigned char* sector, const NodeReader& read)
{
    const unsigned int bytes = m_nSectorBytes;
    // This comes before the window test, so a journal header inside an open window starts a new
    // window.
    if (std::memcmp(sector, kJournalHeader, sizeof kJournalHeader) == 0) {
        const uint64_t span = LoadLE64(sector + 24) / bytes;
        m_bJournal = true;
        m_nJournalFirst = s;
        // A header at sector 50 with a span of 100 closes the window at 142; a span of 8 or less
        // covers just the header's sector.
        m_nJournalLast = span > 8 ? s + span - 8 : s;
    }
    if (m_bJournal && s >= m_nJournalFirst && s <= m_nJournalLast)
        return false;
    // This cheap look at two bytes spares a read for sectors that can't end a node.
    if (!EndsWithFirstRecordOffset(sector, bytes))
        return false;
    // The node that ends with this sector, when it starts inside the volume
    // and after the last node taken of its kind.
    auto readNode = [&](uint32_t size, uint64_t threshold, uint64_t& first) {
        // With 512-byte sectors a 4096-byte node ending at sector 15 has k = 8 and starts at 8. A
        // node that would begin before sector 0 is refused.
        const uint64_t k = size / bytes;
        if (k == 0 || size % bytes != 0 || s + 1 < k)
            return false;
        first = s + 1 - k;
        if (m_nVolumeStart + first < threshold)
            return false;
        // The buffer is shared by all attempts, so a node must be judged before the next read
        // replaces it.
        m_node.assign(size, 0);
        return read(first, static_cast<uint32_t>(k), m_node.data());
    };
    // Extents leaves first: the catalog test is loose about what records
    // hold, and an extents leaf (records of 76 bytes, keys of 10) passes it
    // too, while no catalog leaf passes the strict extents test.
    for (uint32_t size : {4096u, 8192u}) {
        uint64_t first = 0;
        if (!readNode(size, m_nExtentsThreshold, first))
            continue;
        const uint64_t k = size / bytes;
        uint32_t back = 0, forth = 0;
        if (ExtentLeafNodeValidity(m_node.data(), size, m_nVolumeBlocks, &back, &forth)) {
            m_extentsLeaves.push_back({m_nVolumeStart + first, static_cast<uint32_t>(k), back, forth});
            // Each kind has its own threshold, so an extents leaf doesn't hold back catalog nodes.
            m_nExtentsThreshold = m_nVolumeStart + first + k;
            return true;
        }
        // Only the first header node met is remembered, and it doesn't count as a node taken.
        if (m_nExtentsHeaderSector == 0 && ExtentHeaderNodeValidity(m_node.data(), size))
            m_nExtentsHeaderSector = m_nVolumeStart + first;
    }
    for (uint32_t size : {8192u, 4096u}) {
        uint64_t first = 0;
        unsigned char kind = kUndecidedKeys;
        if (!readNode(size, m_nCatalogThreshold, first) || !CatalogLeafNodeValidity(m_node.data(), size, &kind))
            continue;
        const uint64_t k = size / bytes;
        m_nCatalogThreshold = m_nVolumeStart + first + k;
        StoreCatalogNode(m_nVolumeStart + first, k, static_cast<uint16_t>(size), kind);
        return true;
    }
    return false;
}
