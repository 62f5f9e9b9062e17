#pragma once

#include <cstdint>
#include <iterator>
#include <map>

// Sectors met so far, kept as runs: directories lie in runs of sectors,
// mostly one after the other, so a walk that marks every sector of every
// directory it reads holds a few runs instead of a node a sector.
class SectorRuns
{
public:
    // Marks `count` sectors from `first` on.
    void Insert(uint64_t first, uint64_t count)
    {
        if (count == 0)
            return;
        uint64_t start = first;
        uint64_t end = start + count;
        auto next = m_runs.upper_bound(start);
        if (next != m_runs.begin()) {
            const auto before = std::prev(next);
            if (before->second >= start) {   // overlaps or touches the new run
                if (before->second >= end)
                    return;
                start = before->first;
                next = m_runs.erase(before);
            }
        }
        while (next != m_runs.end() && next->first <= end) {
            if (next->second > end)
                end = next->second;
            next = m_runs.erase(next);
        }
        m_runs.emplace_hint(next, start, end);
    }

    bool Contains(uint64_t sector) const
    {
        const auto next = m_runs.upper_bound(sector);
        return next != m_runs.begin() && sector < std::prev(next)->second;
    }

    // Whether any of the `count` sectors from `first` on is marked.
    bool Overlaps(uint64_t first, uint64_t count) const
    {
        if (count == 0)
            return false;
        const auto next = m_runs.lower_bound(first);
        if (next != m_runs.end() && next->first < first + count)
            return true;
        return next != m_runs.begin() && first < std::prev(next)->second;
    }

    void clear() { m_runs.clear(); }

private:
    std::map<uint64_t, uint64_t> m_runs;   // first sector -> the one after the run, disjoint
};
