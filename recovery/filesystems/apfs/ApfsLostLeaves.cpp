/*
 * Keeps the id span of each leaf read, by its place in the tree, and turns each place that was
 * lost and never read into the gap between its nearest read neighbours.
 */
#include "recovery/filesystems/apfs/ApfsLostLeaves.h"

#include <algorithm>
#include <iterator>
#include <limits>

void ApfsLostLeaves::Read(uint64_t sequence, long long first, long long last)
{
    auto [at, added] = m_read.emplace(sequence, std::make_pair(first, last));
    if (!added) {
        at->second.first = std::min(at->second.first, first);
        at->second.second = std::max(at->second.second, last);
    }
}

void ApfsLostLeaves::Clear()
{
    m_read.clear();
    m_lost.clear();
}

std::vector<std::pair<long long, long long>> ApfsLostLeaves::Ranges() const
{
    std::vector<std::pair<long long, long long>> ranges;
    for (uint64_t sequence : m_lost) {
        if (m_read.count(sequence))
            continue;   // another version of the leaf was read
        // With leaf 3 ending at id 120 and leaf 6 starting at 200, lost leaves 4 and 5 both give
        // 120 to 200.
        const auto after = m_read.upper_bound(sequence);
        const long long from = after == m_read.begin() ? 0 : std::prev(after)->second.second;
        const long long to = after == m_read.end() ? std::numeric_limits<long long>::max() : after->second.first;
        ranges.emplace_back(from, to);
    }
    return ranges;
}
