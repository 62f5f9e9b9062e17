/*
 * Tests sector ranges against the bitmap, the journal and the added areas: a node must lie wholly
 * within what one of them allows, while a chunk passes as soon as any part of it does.
 */
#include "recovery/filesystems/hfs/HfsSearchedAreas.h"

#include <algorithm>

// A zero block size becomes 1, because sectors are divided by it.
HfsSearchedAreas::HfsSearchedAreas(std::vector<uint8_t> bitmap, uint64_t sectorsPerBlock)
    : m_bitmap(std::move(bitmap)), m_nPerBlock(sectorsPerBlock ? sectorsPerBlock : 1)
{
}

void HfsSearchedAreas::AddOwnArea(uint64_t first, uint64_t count)
{
    if (count != 0)
        m_own.emplace_back(first, count);
}

// The highest bit comes first: block 10 is byte 1, mask 0x20.
bool HfsSearchedAreas::BlockFree(uint64_t block) const
{
    // Blocks past the bitmap lie beyond the volume.
    return block / 8 >= m_bitmap.size() || !(m_bitmap[block / 8] & (0x80u >> (block % 8)));
}

bool HfsSearchedAreas::NodeSought(uint64_t first, uint64_t last) const
{
    bool free = true;
    for (uint64_t b = first / m_nPerBlock; b <= last / m_nPerBlock && free; ++b)
        free = BlockFree(b);
    return free || InJournal(first, last)
           || std::any_of(m_own.begin(), m_own.end(), [&](const Area& a) { return Within(a, first, last); });
}

bool HfsSearchedAreas::AnySought(uint64_t first, uint64_t count) const
{
    // With `first` 0 as well, the last sector computed below would wrap round.
    if (count == 0)
        return false;
    if (Overlaps(m_journal, first, count)
        || std::any_of(m_own.begin(), m_own.end(), [&](const Area& a) { return Overlaps(a, first, count); }))
        return true;
    for (uint64_t b = first / m_nPerBlock; b <= (first + count - 1) / m_nPerBlock; ++b)
        if (BlockFree(b))
            return true;
    return false;
}
