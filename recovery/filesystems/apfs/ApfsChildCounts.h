#pragma once

#include <QHash>
#include <QSet>

#include <cstdint>
#include <utility>
#include <vector>

// One directory record: the folder it lies under, its hashed name's word and
// the entry's id.
struct ApfsDirectoryEntryKey
{
    long long parent;
    uint32_t nameWord;
    long long child;
    bool operator==(const ApfsDirectoryEntryKey& other) const
    {
        return parent == other.parent && nameWord == other.nameWord && child == other.child;
    }
};

inline uint qHash(const ApfsDirectoryEntryKey& key, uint seed = 0)
{
    return qHash(qMakePair(key.parent, key.child), seed) ^ key.nameWord;
}

// What the deep scan knows of each folder's entries: the count its newest
// record states, the directory records met under it in any version of any
// leaf, and which of those entries' own records were met. A folder whose
// directory records the sweep met fewer of than its newest record counts, or
// one of whose entries has no record of its own, lost records where no leaf
// could be read: a leaf overwritten, or one the sweep could not read.
class ApfsChildCounts
{
public:
    // Folder `folder`'s record, in a leaf of transaction `xid`, states `count` entries.
    void Stated(long long folder, long long xid, long long count);
    // The own record of file or folder `id`.
    void Inode(long long id) { m_inodes.insert(id); }
    // A directory record under `parent`: its hashed name's word and the entry's id.
    void Met(long long parent, uint32_t nameWord, long long child);
    void Clear();
    // The folders of fewer entries met than stated, or of an entry without its own record.
    std::vector<long long> ShortFolders() const;

private:
    QHash<long long, std::pair<long long, long long>> m_stated;   // folder -> newest xid, its count
    QHash<long long, long long> m_met;                             // folder -> distinct entries met
    QSet<ApfsDirectoryEntryKey> m_seen;
    QSet<long long> m_inodes;
};
