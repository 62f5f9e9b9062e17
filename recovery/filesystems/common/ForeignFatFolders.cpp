/*
 * Rebuilds folders and files of former FAT volumes from directory sectors that a scan came across.
 * FindFATSpc votes on a cluster size from pairs of candidates; the main function takes the size
 * from its rules, derives from each candidate it places where cluster 0 would lie, and walks down
 * from there. Folders go into the tree keyed by first cluster, files to the source. The tree and
 * the candidates' handled flags are shared by the walk and the passes, so a directory reached from
 * its parent is not placed a second time.
 */
#include "recovery/filesystems/common/ForeignFatFolders.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FoundFolderTree.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned long kFatFoldersId = 0xFFFFFC;
constexpr size_t kEntry = 32;
// 20 long-name parts of 13 units each give exactly 260; callers hold one unit more, so that a full
// name still ends in a null.
constexpr int kNameUnits = 260;
constexpr int kMaxLongNameParts = 20;
constexpr uint8_t kLongName = 0x0F;
constexpr uint8_t kFolder = 0x10;
// Candidates paired for the cluster-size vote: enough for any volume's
// evidence, and the pairing stays quadratic in a bounded number.
constexpr size_t kMaxVoters = 4096;

// Results of reading one entry.
enum EntryCode { Rejected = 0, Complete = 1, NameTooLong = 2, VolumeLabel = 3, DotEntry = 4, LongNamePart = 15 };

// Texts are looked up in the "CexFAT" translation context, so a new text needs its entry there to
// appear translated.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CexFAT", text);
}

QString ClusterFolderName(unsigned long cluster)
{
    return Tr("Folder") + QLatin1Char(' ') + QString::number(cluster);
}

// State of one run, held by reference. CandidateOf hands out pointers into the candidates vector,
// so that vector must not grow or be reordered while a Reader lives.
struct Reader
{
    FoundFolderTree& tree;
    ForeignFatSource& source;
    const ForeignFatFolderRules& rules;
    std::vector<FATDirCandidate>& candidates;
    // The first candidate of each own cluster.
    QHash<uint32_t, size_t> byCluster;

    FATDirCandidate* CandidateOf(uint32_t cluster)
    {
        const auto it = byCluster.constFind(cluster);
        return it == byCluster.constEnd() ? nullptr : &candidates[*it];
    }

    unsigned long long ClusterBytes() const { return static_cast<unsigned long long>(rules.sectorsPerCluster) * rules.sectorBytes; }
    unsigned long long ReadBytes() const { return 4 * ClusterBytes(); }

    // The first four clusters of a directory; empty entries when unreadable.
    std::vector<unsigned char> ReadDirectory(long long sector) const
    {
        std::vector<unsigned char> data(ReadBytes(), 0);
        // A failed read is wiped because the buffer may be partly filled. The zero first byte then
        // reads as the end of the directory, so callers need no separate error path.
        if (sector < 0 || !source.ReadSectors(sector, 4UL * rules.sectorsPerCluster, data.data()))
            std::fill(data.begin(), data.end(), 0);
        return data;
    }

    // The base is the sector where cluster 0 would lie, so no 2 is subtracted: with base 4200 and
    // 8 sectors per cluster, cluster 100 lies at sector 5000.
    long long ClusterSector(long long clusterBase, unsigned long long cluster) const
    {
        return clusterBase + static_cast<long long>(rules.sectorsPerCluster * cluster);
    }

    // Tells a subdirectory's first cluster by its "." and ".." entries at bytes 0 and 32. One
    // sector is enough, which keeps the repeated probing in FillDirEntry cheap.
    bool StartsWithDots(long long sector) const
    {
        std::vector<unsigned char> first(rules.sectorBytes, 0);
        return sector >= 0 && source.ReadSectors(sector, 1, first.data()) && first[0] == '.' && first[32] == '.'
               && first[33] == '.';
    }

    int LongName(const unsigned char* data, size_t offset, QChar* name) const;
    void ShortName(const unsigned char* e, QChar* name) const;
    int FillDirEntry(const unsigned char* data, size_t offset, tagNTDIR& entry, QChar* name, long long clusterBase);
    void WalkDirectories(std::vector<unsigned char> first, unsigned long long parentId, long long clusterBase);
};

// Walks backwards from the short entry at `offset`, going by the attribute byte alone, so parts of
// deleted entries count too. With the entry at 96 and parts at 64 and 32, the part at 64 fills
// units 0 to 12 and the one at 32 units 13 to 25. On a result of 0 or NameTooLong, `name` may
// already hold some units.
int Reader::LongName(const unsigned char* data, size_t offset, QChar* name) const
{
    // The part next to the entry holds the first 13 units.
    static const int kUnitAt[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    int parts = 0;
    size_t p = offset;
    while (p >= kEntry && data[p - kEntry + 11] == kLongName) {
        p -= kEntry;
        // Checked before the copy, so a 21st part is never written past the 260 units.
        if (++parts > kMaxLongNameParts)
            return NameTooLong;
        for (int i = 0; i < 13; ++i)
            name[(parts - 1) * 13 + i] = QChar(LoadLE16(data + p + kUnitAt[i]));
    }
    // Parts that start at the buffer's first entry may lack their beginning.
    if (parts == 0 || p == 0)
        return 0;
    return Complete;
}

// Builds "NAME.EXT" from the space-padded fields, 12 characters at most. No terminator is written:
// the caller has to clear `name` first.
void Reader::ShortName(const unsigned char* e, QChar* name) const
{
    // Byte 12 asks for a lower-case name (0x08) or extension (0x10), as the
    // former volume showed them.
    auto lower = [](unsigned char c, bool on) { return static_cast<char>(on && c >= 'A' && c <= 'Z' ? c + 32 : c); };
    char text[14] = {};
    int n = 0;
    // Deletion overwrites the first character with 0xE5; the lost letter is shown as X, or x where
    // the name is flagged lower-case.
    for (int i = 0; i < 8 && e[i] != ' '; ++i)
        text[n++] = lower(i == 0 && e[0] == 0xE5 ? 'X' : e[i], e[12] & 0x08);
    int extension = 0;
    while (extension < 3 && e[8 + extension] != ' ')
        ++extension;
    if (extension > 0) {
        text[n++] = '.';
        for (int i = 0; i < extension; ++i)
            text[n++] = lower(e[8 + i], e[12] & 0x10);
    }
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        name[i] = c == '/' ? QChar('-') : QChar(c);
    }
}

// Parses one 32-byte entry into `entry` and `name`. Both may be partly filled on any result but
// Complete, and an id may have been drawn by then, so ids can have gaps. The caller presets the
// flags, the parent and a cleared name.
int Reader::FillDirEntry(const unsigned char* data, size_t offset, tagNTDIR& entry, QChar* name, long long clusterBase)
{
    const unsigned char* e = data + offset;
    if (e[0] == '.')
        return DotEntry;
    if (e[0] == 0)
        return Rejected;
    entry.bAttributes = e[11];
    // Has to come before the volume label test, since 0x0F contains the label bit 0x08 as well.
    if (e[11] == kLongName)
        return LongNamePart;
    if (e[11] & 0x08)
        return VolumeLabel;
    // The first cluster is split: bytes 20 and 21 hold the high word, 26 and 27 the low one.
    unsigned long long start = (static_cast<unsigned long long>(e[21]) << 24) | (e[20] << 16) | (e[27] << 8) | e[26];
    // A bound of 800000 sectors at 8 per cluster admits clusters 2 to 99999. A negative bound
    // becomes 0 and rejects whatever cluster is named. The division relies on the zero check in
    // AddFATFilesAndFolders.
    const unsigned long long clusterBound = static_cast<unsigned long long>(std::max<long long>(rules.sectorBound, 0))
                                            / rules.sectorsPerCluster;
    if (start < 2 || start >= clusterBound)
        return Rejected;
    entry.qwEntryId = source.NextId();
    // Only mode 2 reads the creation stamp at bytes 14 and 16; otherwise the modification stamp
    // serves for both dates.
    if (rules.dateMode == 2) {
        entry.qwCreateTime = LoadLE16(e + 14);
        entry.qwCreateDate = LoadLE16(e + 16);
    } else {
        entry.qwCreateTime = LoadLE16(e + 22);
        entry.qwCreateDate = LoadLE16(e + 24);
    }
    entry.qwModifyTime = LoadLE16(e + 22);
    entry.qwModifyDate = LoadLE16(e + 24);
    const unsigned long long size = LoadLE32(e + 28);
    const bool folder = (e[11] & kFolder) != 0;
    // A size larger than the bound in bytes cannot be real and is recorded as 0; the entry itself
    // is kept.
    entry.llFileSize = folder || size > static_cast<unsigned long long>(rules.sectorBound) * rules.sectorBytes
                           ? 0
                           : static_cast<int64_t>(size);
    const int named = LongName(data, offset, name);
    if (named == NameTooLong)
        return NameTooLong;
    if (named != Complete) {
        // Removes units LongName copied before it gave up, which would otherwise trail behind the
        // shorter 8.3 name.
        std::fill(name, name + kNameUnits, QChar());
        ShortName(e, name);
        // A name and extension of blanks leave nothing to show, so the entry is taken for garbage.
        if (name[0].isNull())
            return Rejected;
    }
    // The flag may already be set by the template, in which case entries without the 0xE5 mark are
    // treated as deleted too.
    if (e[0] == 0xE5 || (entry.bEntryFlags & EntryFlag::Deleted)) {
        entry.bEntryFlags |= EntryFlag::Deleted;
        if (folder) {
            entry.bAttributes = kFolder;
            // A deleted entry may have lost the high word of its cluster:
            // the cluster that starts with the dot entries is taken.
            if (!StartsWithDots(ClusterSector(clusterBase, start)))
                for (unsigned long long high = 1; high <= 14; ++high) {
                    // Only bits 16 to 23 are replaced: 0x1234 is tried as 0x11234, 0x21234 and so
                    // on up to 0xE1234. When none starts with dot entries, the cluster stays as
                    // read.
                    const unsigned long long candidate = (start & ~0xFF0000ULL) | (high << 16);
                    if (StartsWithDots(ClusterSector(clusterBase, candidate))) {
                        start = candidate;
                        break;
                    }
                }
        }
    }
    entry.qwStartLocation = start;
    entry.bSectorsPerCluster = rules.sectorsPerCluster;
    entry.bEntryFlags |= EntryFlag::SecondarySource;
    entry.qwDataAreaStart = static_cast<uint64_t>(clusterBase);
    return Complete;
}

// Lists everything below one directory, the subdirectory found last being read first. The whole
// walk uses one cluster base, that of the candidate it began with.
void Reader::WalkDirectories(std::vector<unsigned char> first, unsigned long long parentId, long long clusterBase)
{
    // Subdirectories wait on a list instead of a recursion, so a deep or
    // looping tree cannot exhaust the stack; a folder already recorded is
    // never read again.
    struct Pending
    {
        std::vector<unsigned char> data;
        unsigned long long parentId;
    };
    std::vector<Pending> pending;
    pending.push_back({std::move(first), parentId});
    QChar name[kNameUnits + 1];
    while (!pending.empty() && !pApp.m_bStopProcess) {
        // Moved out of the list, because the push_back below may reallocate it while this
        // directory's data is still being read.
        const Pending directory = std::move(pending.back());
        pending.pop_back();
        const std::vector<unsigned char>& data = directory.data;
        for (size_t offset = 0; offset + kEntry <= data.size() && !pApp.m_bStopProcess; offset += kEntry) {
            if (data[offset] == 0)
                break;
            tagNTDIR entry;
            std::memset(&entry, 0, sizeof entry);
            entry.qwParentId = directory.parentId;
            entry.bEntryFlags = rules.templateFlags;
            entry.qwDataAreaStart = static_cast<uint64_t>(clusterBase);
            std::fill(name, name + kNameUnits + 1, QChar());
            const int code = FillDirEntry(data.data(), offset, entry, name, clusterBase);
            if (code == Rejected) {
                // A bad entry inside the first cluster is skipped, but from that cluster's last
                // entry on it ends the directory: the clusters read after the first may belong to
                // something else. With 4096-byte clusters the limit is offset 4064.
                if (offset != 0 && offset >= ClusterBytes() - kEntry)
                    break;
                continue;
            }
            if (code != Complete || entry.bAttributes == 0)
                continue;
            entry.bFileSystem = 1;
            if (!(entry.bAttributes & kFolder)) {
                source.AddFilesEntry(&entry, name);
                continue;
            }
            const auto cluster = static_cast<unsigned long>(entry.qwStartLocation);
            if (tree.FindInNewDirList(cluster, 1)) {
                tree.UpdateInRootList(entry, name);
                continue;
            }
            // Replaces the template and parser flags altogether: a folder record carries just the
            // deleted mark.
            entry.bEntryFlags = EntryFlag::Deleted;
            tree.AddFolder(NewFolderRecordOf(entry, cluster, name, 1));
            // Keeps the passes from placing this directory again, and lets candidates that wait
            // for it as their parent go on.
            if (FATDirCandidate* own = CandidateOf(cluster))
                own->handled = true;
            std::vector<unsigned char> sub = ReadDirectory(ClusterSector(clusterBase, cluster));
            // The folder stays listed even when its cluster no longer holds a directory; only the
            // descent is dropped. An unreadable cluster comes back as zeros and fails here too.
            if (sub[0] == '.' && sub[32] == '.' && sub[33] == '.')
                pending.push_back({std::move(sub), entry.qwEntryId});
        }
    }
}

}  // namespace

// Expects a sector already known to start with the dot entries: "." gives the own cluster, ".." at
// byte 32 the parent's. By FAT convention a parent in the root is written as 0, so parentCluster 0
// is an ordinary value.
FATDirCandidate FatDirectoryCandidate(const unsigned char* s, long long sectorNumber)
{
    FATDirCandidate c;
    c.sector = sectorNumber;
    c.ownCluster = (static_cast<uint32_t>(LoadLE16(s + 20)) << 16) | LoadLE16(s + 26);
    c.parentCluster = (static_cast<uint32_t>(LoadLE16(s + 52)) << 16) | LoadLE16(s + 58);
    return c;
}

// Each pair votes for the power of two that turns its cluster distance into its sector distance.
// Clusters 10 and 20 at sectors 1000 and 1080 give 10 * 8 = 80, a vote for 8 sectors per cluster.
unsigned char FindFATSpc(const std::vector<FATDirCandidate>& candidates, unsigned long long volumeBytes)
{
    unsigned long long counts[8] = {};
    bool paired = false;
    const size_t voters = std::min(candidates.size(), kMaxVoters);
    for (size_t i = 0; i < voters; ++i) {
        if (candidates[i].handled)
            continue;
        for (size_t j = i + 1; j < voters; ++j) {
            paired = true;
            // Unsigned on purpose of the comparison below: a falling cluster number wraps to a
            // huge distance, which matches no sector that lies nearby.
            const uint32_t d = candidates[j].ownCluster - candidates[i].ownCluster;
            for (int k = 0; k < 8; ++k)
                if (candidates[i].sector + static_cast<long long>(d) * (1LL << k) == candidates[j].sector) {
                    ++counts[k];
                    break;
                }
        }
    }
    if (candidates.empty())
        return 2;
    // Without a pair the volume's size decides: below 8, 16 and 32 GiB the results are 8, 16 and
    // 32 sectors, or 4, 8 and 16 KB clusters with 512-byte sectors.
    if (!paired)
        return volumeBytes < (1ULL << 33) ? 8 : volumeBytes < (1ULL << 34) ? 16 : volumeBytes < (1ULL << 35) ? 32 : 2;
    unsigned long long best = std::max(counts[0], counts[1]);
    unsigned char spc = 2;
    // A larger size needs strictly more votes, so a tie goes to the smaller one; when no pair
    // agreed, the result stays 2.
    for (int k = 2; k < 8; ++k)
        if (counts[k] > best) {
            best = counts[k];
            spc = static_cast<unsigned char>(1u << k);
        }
    return spc;
}

void AddFATFilesAndFolders(std::vector<FATDirCandidate>& candidates, FoundFolderTree& tree, ForeignFatSource& source,
                           const ForeignFatFolderRules& rules, bool& fatFoldersMade)
{
    // A zero here would divide by zero in FillDirEntry and leave empty buffers whose first bytes
    // are still examined.
    if (rules.sectorsPerCluster == 0 || rules.sectorBytes == 0)
        return;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    source.SetMaxProgressValue(static_cast<unsigned long>(candidates.size()));
    Reader reader{tree, source, rules, candidates, {}};
    // Runs backwards because insert replaces an existing value: of several candidates with the
    // same cluster, the first one in the list remains.
    for (size_t i = candidates.size(); i-- > 0;)
        reader.byCluster.insert(candidates[i].ownCluster, i);
    unsigned long worked = 0;
    // Passes repeat while they handle candidates, so a directory listed
    // before its parent still finds it; the last pass places the rest.
    bool lastPass = false;
    for (;;) {
        unsigned long handled = 0;
        for (size_t i = 0; i < candidates.size() && !pApp.m_bStopProcess; ++i) {
            FATDirCandidate& a = candidates[i];
            if (a.handled)
                continue;
            const FATDirCandidate* parent = reader.CandidateOf(a.parentCluster);
            // A directory that names itself as its parent would wait for itself, so it is placed
            // at once.
            if (parent && parent != &a) {
                if (!parent->handled && !lastPass)
                    continue;
                // The parent's walk has already listed this directory under its real name, so a
                // second record is avoided.
                if (parent->handled && tree.FindInNewDirList(a.ownCluster, 1)) {
                    a.handled = true;
                    continue;
                }
            }
            if (worked++ % 8 == 0)
                source.SetProgressValue(worked);
            ++handled;
            // Worked out anew for each candidate, since candidates may stem from volumes that
            // began at different sectors.
            const long long clusterBase = a.sector - static_cast<long long>(a.ownCluster) * rules.sectorsPerCluster;
            unsigned long long parentId = tree.FindInNewDirList(a.parentCluster, 1);
            unsigned long long folderId = 0;
            a.handled = true;
            if (parentId == 0) {
                if (!fatFoldersMade) {
                    fatFoldersMade = true;
                    tree.AddFolder(NewFolderRecord(kFatFoldersId, kFatFoldersId, rules.fatFoldersParent, {}, 0,
                                                   Tr("FAT Folders"), 1));
                }
                parentId = source.NextId();
                tree.AddFolder(NewFolderRecord(parentId, a.parentCluster, kFatFoldersId, {}, 0,
                                               ClusterFolderName(a.parentCluster), 1));
            }
            folderId = source.NextId();
            // Recorded before the walk, so that an entry leading back to this cluster finds it and
            // is not followed.
            tree.AddFolder(NewFolderRecord(folderId, a.ownCluster, parentId, {}, EntryFlag::Deleted,
                                           ClusterFolderName(a.ownCluster), 1));
            reader.WalkDirectories(reader.ReadDirectory(a.sector), folderId, clusterBase);
        }
        if (pApp.m_bStopProcess || lastPass)
            break;
        // Nothing was placed, so what remains waits on parents that wait themselves, such as two
        // directories naming each other. One more pass places them without waiting.
        if (handled == 0)
            lastPass = true;
    }
}
