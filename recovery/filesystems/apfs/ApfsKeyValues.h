#pragma once

// The values of one key of a multi-valued QHash, the newest first, walked
// where they lie: the record indexes are looked up for every record of a
// volume, and copying each key's values into a list first cost an allocation
// per lookup. The hash must not change during the walk.
template <typename Hash, typename K>
auto ValuesOf(const Hash& hash, const K& key)
{
    struct Range
    {
        typename Hash::const_iterator first;
        typename Hash::const_iterator last;
        typename Hash::const_iterator begin() const { return first; }
        typename Hash::const_iterator end() const { return last; }
    };
    const auto range = hash.equal_range(key);
    return Range{range.first, range.second};
}
