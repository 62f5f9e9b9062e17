#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Where the HFS+ deep scan looks for the B-tree nodes of the volume it
// scans: the blocks its allocation bitmap marks free (a damaged or former
// tree's nodes survive there), its own catalog and extents files (whose
// header nodes may be lost) and its journal (which keeps copies of its
// nodes). Every other used block belongs to a file, and a file may hold a
// disk image whose nodes would pass for the volume's. Without a bitmap every
// block counts as free. Sectors count from the volume's start.
class HfsSearchedAreas
{
public:
    HfsSearchedAreas(std::vector<uint8_t> bitmap, uint64_t sectorsPerBlock);

    // `count` sectors from `first` that hold the volume's own nodes.
    void AddOwnArea(uint64_t first, uint64_t count);
    void SetJournal(uint64_t first, uint64_t count) { m_journal = {first, count}; }

    bool Mapped() const { return !m_bitmap.empty(); }
    bool SectorFree(uint64_t s) const { return BlockFree(s / m_nPerBlock); }
    // Whether a node of the sectors [first, last] is sought: all of them
    // free, or all inside one own area or the journal.
    bool NodeSought(uint64_t first, uint64_t last) const;
    bool InJournal(uint64_t first, uint64_t last) const { return Within(m_journal, first, last); }
    // Whether any of `count` sectors from `first` is sought: a chunk of used
    // blocks only costs its bits of the bitmap.
    bool AnySought(uint64_t first, uint64_t count) const;

private:
    using Area = std::pair<uint64_t, uint64_t>;   // first sector, sector count
    bool BlockFree(uint64_t block) const;
    static bool Within(const Area& area, uint64_t first, uint64_t last)
    {
        return area.second != 0 && first >= area.first && last < area.first + area.second;
    }
    static bool Overlaps(const Area& area, uint64_t first, uint64_t count)
    {
        return area.second != 0 && first < area.first + area.second && area.first < first + count;
    }

    std::vector<uint8_t> m_bitmap;
    uint64_t m_nPerBlock;
    std::vector<Area> m_own;
    Area m_journal{0, 0};
};
