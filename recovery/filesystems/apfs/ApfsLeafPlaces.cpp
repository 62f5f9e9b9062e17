#include "recovery/filesystems/apfs/ApfsLeafPlaces.h"

#include <algorithm>

void ApfsLeafPlaces::Clear()
{
    m_free.clear();
    m_mapped.clear();
    m_enclosed.clear();
}

void ApfsLeafPlaces::MeetContainer(uint64_t first, uint64_t blocks)
{
    if (blocks == 0 || (Known() && !Free(first))
        || std::any_of(m_enclosed.begin(), m_enclosed.end(), [&](const auto& e) { return e.first == first; }))
        return;
    m_enclosed.emplace_back(first, blocks);
}

bool ApfsLeafPlaces::Free(uint64_t block) const
{
    // The first run that ends at or after the block.
    const auto run = std::lower_bound(m_free.begin(), m_free.end(), block,
                                      [](const std::pair<uint64_t, uint64_t>& r, uint64_t b) { return r.second < b; });
    return run != m_free.end() && run->first <= block;
}

bool ApfsLeafPlaces::Own(uint64_t block) const
{
    // Without the object map nothing tells a file's blocks from the trees':
    // a used block's leaf is taken, as a damaged volume needs.
    if (Known() && !Free(block))
        return m_mapped.isEmpty() || m_mapped.contains(block);
    return std::none_of(m_enclosed.begin(), m_enclosed.end(),
                        [block](const auto& e) { return block >= e.first && block - e.first < e.second; });
}
