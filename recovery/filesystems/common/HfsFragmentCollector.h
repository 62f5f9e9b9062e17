#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The HFS+ B-tree nodes that the FAT, exFAT and NTFS deep scans meet in the
// free space of their volumes: runs of catalog leaf nodes and single
// extents-overflow leaf nodes of a volume that once lived there.

// A run of consecutive catalog leaf nodes of one node size.
struct HfsCatalogFragment
{
    uint64_t startSector = 0;   // absolute
    uint64_t sectorCount = 0;
    uint16_t nodeSize = 0;
    uint8_t keyKind = 2;        // 0 HFS+ keys, 1 classic HFS keys, 2 undecided
};

// One extents-overflow leaf node.
struct HfsExtentsLeaf
{
    uint64_t startSector = 0;   // absolute
    uint32_t sectorCount = 0;
    uint32_t backLink = 0;
    uint32_t forwardLink = 0;
};

// Orders extents leaves as the tree links them, so that a lookup meets the
// live leaves before stale copies (a journal's, an older tree's): the list is
// sorted by backward link (stable), then, when its head is a first leaf
// (backward link 0), the chain of forward links from it comes first and the
// others follow in their order. Node n of the tree lies n nodes of the
// leaf's size after the header node at `headerSector` (absolute; 0 =
// unknown, and the chain is not followed).
void ArrangeExtentsAsFLink(std::vector<HfsExtentsLeaf>& leaves, uint64_t headerSector);

class HfsFragmentCollector
{
public:
    // Reads `sectors` sectors at a volume-relative sector; false on failure.
    using NodeReader = std::function<bool(uint64_t sector, uint32_t sectors, unsigned char* buffer)>;

    // Forgets everything found; `volumeSectors` and `sectorsPerBlock` bound
    // the extents of an extents leaf node.
    void Reset(unsigned int sectorBytes, uint64_t volumeStart, uint64_t volumeSectors, uint64_t sectorsPerBlock);
    // Starts another walk over the volume: what was found stays, the journal
    // window and the sectors already taken by nodes are forgotten.
    void RestartWalk(unsigned int sectorBytes, uint64_t volumeStart, uint64_t volumeSectors, uint64_t sectorsPerBlock);

    // Examines volume-relative sector `s` (sectorBytes bytes at `sector`):
    // an HFS+ journal header opens a window whose sectors are left alone; a
    // sector that may end a node has the node read before it tested as an
    // extents leaf (4096, then 8192 bytes) and then as a catalog leaf (8192,
    // then 4096 bytes). True when a node ending here was taken.
    bool TakeSector(uint64_t s, const unsigned char* sector, const NodeReader& read);

    // Adds a catalog node to the fragments: it extends the last run when it
    // follows it with the same node size and agreeing key kinds.
    void StoreCatalogNode(uint64_t start, uint64_t sectors, uint16_t nodeSize, uint8_t keyKind);

    bool Empty() const { return m_fragments.empty(); }

    std::vector<HfsCatalogFragment> m_fragments;
    std::vector<HfsExtentsLeaf> m_extentsLeaves;
    uint64_t m_nExtentsHeaderSector = 0;   // absolute, 0 = none met

private:
    unsigned int m_nSectorBytes = 512;
    uint64_t m_nVolumeStart = 0;
    uint64_t m_nVolumeBlocks = 0;
    bool m_bJournal = false;
    uint64_t m_nJournalFirst = 0;
    uint64_t m_nJournalLast = 0;
    uint64_t m_nCatalogThreshold = 0;      // absolute sector before which no catalog node starts
    uint64_t m_nExtentsThreshold = 0;
    std::vector<unsigned char> m_node;
};
