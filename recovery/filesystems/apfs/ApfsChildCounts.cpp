/*
 * Tallies the distinct directory records met under each folder against the count its newest record
 * states; the calls may come in any order before ShortFolders compares them.
 */
#include "recovery/filesystems/apfs/ApfsChildCounts.h"

void ApfsChildCounts::Stated(long long folder, long long xid, long long count)
{
    auto at = m_stated.find(folder);
    // An equal xid replaces too, so the later call wins within a transaction: (7, 3) followed by
    // (7, 5) leaves 5.
    if (at == m_stated.end())
        m_stated.insert(folder, {xid, count});
    else if (xid >= at->first)
        *at = {xid, count};
}

void ApfsChildCounts::Met(long long parent, uint32_t nameWord, long long child)
{
    // Every version of a leaf repeats its records: an entry counts once.
    const ApfsDirectoryEntryKey key{parent, nameWord, child};
    if (m_seen.contains(key))
        return;
    m_seen.insert(key);
    ++m_met[parent];
}

void ApfsChildCounts::Clear()
{
    m_stated.clear();
    m_met.clear();
    m_seen.clear();
    m_inodes.clear();
}

std::vector<long long> ApfsChildCounts::ShortFolders() const
{
    std::vector<long long> folders;
    for (auto it = m_stated.cbegin(); it != m_stated.cend(); ++it)
        if (m_met.value(it.key(), 0) < it->second)
            folders.push_back(it.key());
    // A folder can be listed repeatedly: once for its count and once for each such entry.
    for (const ApfsDirectoryEntryKey& entry : m_seen)
        if (!m_inodes.contains(entry.child))
            folders.push_back(entry.parent);
    return folders;
}
