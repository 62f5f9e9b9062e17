#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

// The leaves of a volume's file-system tree that could not be read, placed
// by the keys of the leaves read beside them in the tree's order: the records
// of every object whose id lies from the last key before such a leaf to the
// first key after it may be missing.
class ApfsLostLeaves
{
public:
    // A leaf of the tree's `sequence` read, its keys' object ids running
    // from `first` to `last`.
    void Read(uint64_t sequence, long long first, long long last);
    // A version of that leaf that could not be read or was no leaf.
    void Lost(uint64_t sequence) { m_lost.insert(sequence); }
    void Clear();
    // The object ids, from and to (both inclusive), whose records may be
    // missing: none when every leaf was read in one version or another.
    std::vector<std::pair<long long, long long>> Ranges() const;

private:
    std::map<uint64_t, std::pair<long long, long long>> m_read;
    std::set<uint64_t> m_lost;
};
