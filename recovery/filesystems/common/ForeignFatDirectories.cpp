/*
 * Lists the folders and files of former FAT volumes and hands them to another engine's folder tree
 * and source. The volumes named in the rules are walked from their roots first, then the remaining
 * candidates are placed under the parents they name; a voted root or a single buffer can also be
 * given directly. These ways meet in WalkDirectory, which parses entries, hands files to the
 * source and queues folders in m_pending, so WalkPending has to follow it. A geometry goes along
 * with each directory and turns its cluster numbers into sectors and tree keys.
 */
#include "recovery/filesystems/common/ForeignFatDirectories.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FoundFolderTree.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr size_t kEntryBytes = 32;
// A directory is read in its first four clusters where no FAT gives its
// chain; along a chain up to 65,536 entries.
constexpr size_t kDirectoryClusters = 4;
// 65,536 entries of 32 bytes make 2 MiB, which DirectoryBytes turns into a limit on chain length,
// so a damaged chain cannot ask for unbounded memory.
constexpr size_t kLargestDirectoryBytes = 65536 * kEntryBytes;
// Twenty long-name parts of 13 units fill exactly 260 units. Name buffers have one unit more, so
// the longest name still ends in a zero unit.
constexpr int kNameUnits = 260;
constexpr int kMaxNameParts = 20;
constexpr uint8_t kLongName = 0x0F;
constexpr uint8_t kVolumeLabel = 0x08;
constexpr uint8_t kFolder = 0x10;

// Results of reading one entry.
enum EntryCode { Rejected = 0, Complete = 1, NameTooLong = 2, VolumeLabel = 3, DotEntry = 4, LongNamePart = 15 };

QString Tr(const char* text)
{
    return QCoreApplication::translate("ForeignFatDirectories", text);
}

QString FolderNameFor(unsigned long cluster)
{
    return Tr("Folder") + QLatin1Char(' ') + QString::number(cluster);
}

// Looks at the first bytes of the "." entry and of the ".." entry 32 bytes after it, with which a
// subdirectory begins. The buffer must hold at least 34 bytes.
bool HasDots(const unsigned char* data)
{
    return data[0] == '.' && data[32] == '.' && data[33] == '.';
}

// The long name of the parts in front of the entry at `offset`, nearest part
// first; NameTooLong past 20 parts. Parts that reach back to the buffer's
// first entry may lack their beginning, so they give no name.
int LongName(const unsigned char* data, size_t offset, QChar* name)
{
    // Byte offsets of the 13 UTF-16 units in a long-name part. The gaps step over the attribute,
    // type and checksum bytes at 11 to 13 and the cluster word at 26.
    static const int kUnitAt[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    int parts = 0;
    size_t p = offset;
    while (p >= kEntryBytes && data[p - kEntryBytes + 11] == kLongName) {
        p -= kEntryBytes;
        if (++parts > kMaxNameParts)
            return NameTooLong;
        // Parts are stored backwards on disk, the name's beginning nearest to its entry. The first
        // part met therefore fills units 0 to 12 and the next one 13 to 25.
        for (int i = 0; i < 13; ++i)
            name[(parts - 1) * 13 + i] = QChar(LoadLE16(data + p + kUnitAt[i]));
    }
    if (parts == 0 || p == 0)
        return Rejected;
    // The name ends at its first zero unit; 0xFFFF pads the last part.
    QChar* end = std::find(name, name + parts * 13, QChar());
    // Clears the padding and whatever lies behind the name up to the buffer's last unit, so the
    // buffer can be read as zero-terminated text.
    std::fill(end, name + kNameUnits + 1, QChar());
    return Complete;
}

// The 8.3 name, read as Latin-1; false when it is empty.
bool ShortName(const unsigned char* e, QChar* name)
{
    // Byte 12 asks for a lower-case name (0x08) or extension (0x10), as the
    // former volume showed them.
    auto unit = [](unsigned char c, bool lower) {
        // Adding 32 turns an ASCII capital into its small letter. A slash becomes a dash because
        // folder paths are joined with slashes, and one inside a name would read as a further
        // folder.
        const unsigned char shown = lower && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
        return shown == '/' ? QChar('-') : QChar(shown);
    };
    int n = 0;
    for (int i = 0; i < 8 && e[i] != ' '; ++i) {
        // Deleting an entry overwrites its first name byte with 0xE5, so that letter is lost and X
        // is shown in its place: a deleted REPORT reads XEPORT.
        const unsigned char c = i == 0 && e[0] == 0xE5 ? 'X' : e[i];
        if (c != 0)
            name[n++] = unit(c, e[12] & 0x08);
    }
    bool dot = false;
    for (int i = 8; i < 11 && e[i] != ' '; ++i) {
        if (e[i] == 0)
            continue;
        // The dot waits for the first extension character, so a name with a blank extension does
        // not end in a dot.
        if (!dot)
            name[n++] = QChar('.');
        dot = true;
        name[n++] = unit(e[i], e[12] & 0x10);
    }
    return n > 0;
}

}  // namespace

unsigned long FormerVolumeKey(size_t volume)
{
    // Volume 0 gets 0x100000000 and volume 1 gets 0x200000000. A 32-bit cluster number added to it
    // leaves the upper part alone, so cluster 5 of two volumes gives two keys. This takes an
    // unsigned long of 64 bits.
    return static_cast<unsigned long>(volume + 1) << 32;
}

unsigned long FatFoldersGroup(FoundFolderTree& tree, const ForeignFatRules& rules)
{
    // The group is made on first use only. Its id also serves as its cluster key, by which the
    // next call finds it. With a groupParent of 0 no folder is made and the id is returned as it
    // is.
    if (rules.groupParent != 0 && !tree.FindInNewDirList(rules.groupId, 1))
        tree.AddFolder(NewFolderRecord(rules.groupId, rules.groupId, rules.groupParent, {}, 0, Tr("FAT Folders"), 1));
    return rules.groupId;
}

bool ReadInsideScannedVolume(ForeignFatSource& source, const ForeignFatRules& rules, long long sector,
                             unsigned char* buffer, size_t bytes)
{
    // What lies outside the scanned volume or could not be read stays zero,
    // so no stale bytes are taken for entries; a directory near the volume's
    // end is read up to it.
    std::fill(buffer, buffer + bytes, 0);
    if (sector < 0 || sector >= rules.volumeSectors)
        return false;
    // Cuts the read at the volume's end: eight sectors asked for at sector 998 of 1,000 become
    // two, and the other six stay zero. The result is still true, so true does not mean that the
    // whole buffer was filled.
    const auto count = static_cast<unsigned long>(
        std::min<long long>(static_cast<long long>(bytes / rules.sectorBytes), rules.volumeSectors - sector));
    if (count == 0 || source.ReadSectors(sector, count, buffer))
        return count != 0;
    // A failed read may have filled part of the buffer already, so it is cleared again.
    std::fill(buffer, buffer + bytes, 0);
    return false;
}

bool ReadFormerVolume(ForeignFatSource& source, const ForeignFatRules& rules, size_t volume, long long sector,
                      unsigned char* buffer, size_t bytes)
{
    std::fill(buffer, buffer + bytes, 0);
    const size_t sectors = bytes / rules.sectorBytes;
    bool any = false;
    // Run by run of sectors that lie one after the other.
    for (size_t i = 0; i < sectors;) {
        // A negative answer means that the sector has no known place, and its part of the buffer
        // stays zero. Sectors 10, 11 and 12 found at 500, 501 and 900 are read in two goes, 500 to
        // 501 and then 900. One successful go makes the result true.
        const long long at = source.FormerSectors(volume, sector + static_cast<long long>(i), 1);
        size_t n = 1;
        while (at >= 0 && i + n < sectors
               && source.FormerSectors(volume, sector + static_cast<long long>(i + n), 1) == at + static_cast<long long>(n))
            ++n;
        if (at >= 0 && ReadInsideScannedVolume(source, rules, at, buffer + i * rules.sectorBytes, n * rules.sectorBytes))
            any = true;
        i += n;
    }
    return any;
}

std::optional<long long> FormerFileMoved(ForeignFatSource& source, size_t volume, long long first,
                                         unsigned long long sectors, const std::vector<long long>& chain,
                                         unsigned long long clusterSectors)
{
    // Without a chain the whole length must be held in one stretch, and the result is the distance
    // it moved: a file from sector 100 now at 5,100 gives 5,000, which callers add to the data
    // base.
    if (chain.empty()) {
        const long long at = source.FormerSectors(volume, first, sectors);
        return at < 0 ? std::nullopt : std::optional<long long>(at - first);
    }
    // One distance cannot describe pieces that moved differently, so a chain is accepted only
    // where each cluster still lies at its own sector. The distance is then 0.
    for (const long long sector : chain) {
        if (source.FormerSectors(volume, sector, clusterSectors) != sector)
            return std::nullopt;
    }
    return 0;
}

ForeignFatDirectories::ForeignFatDirectories(const ForeignFatRules& rules, FoundFolderTree& tree,
                                             ForeignFatSource& source)
    : m_rules(rules), m_tree(tree), m_source(source)
{
    // The FATs are read within the scanned volume where the directories are.
    for (size_t v = 0; v < m_rules.volumes.size(); ++v) {
        ForeignFatGeometry g;
        g.volume = static_cast<int>(v);
        // The reader holds its own copy of g, which ends with this pass of the loop while the
        // table lives on in m_tables. Tables are added in the order of m_rules.volumes, so a
        // volume's number is also the index of its table.
        const auto read = [this, g](long long sector, unsigned long count, unsigned char* buffer) {
            return ReadOfVolume(g, sector, buffer, count * m_rules.sectorBytes);
        };
        m_tables.push_back(std::make_unique<FormerFatTable>(m_rules.volumes[v], m_rules.sectorBytes, read));
    }
}

ForeignFatDirectories::~ForeignFatDirectories() = default;

// Geometry from the rules' general cluster size, for directories that no known volume claims. Its
// placed flag follows clusterSizeProven, so ParseEntry gives files a cluster size only where that
// size is proven.
ForeignFatGeometry ForeignFatDirectories::Voted(long long dataBase) const
{
    ForeignFatGeometry g;
    g.sectorsPerCluster = m_rules.sectorsPerCluster;
    g.dataBase = dataBase;
    g.keyBase = m_rules.votedKeyBase;
    g.placed = m_rules.clusterSizeProven;
    return g;
}

ForeignFatGeometry ForeignFatDirectories::OfCandidate(const FATDirCandidate& c) const
{
    for (size_t v = 0; v < m_rules.volumes.size(); ++v) {
        const FatBootVolume& volume = m_rules.volumes[v];
        const long long spc = volume.sectorsPerCluster;
        // A volume claims the candidate only if it would put that cluster on exactly this sector:
        // with data from sector 600 and 8 sectors per cluster, cluster 5 must lie at 624. Clusters
        // 0 and 1 hold no data, and the sector must also lie before the volume's end.
        if (c.ownCluster < 2 || c.sector != volume.DataStart() + (static_cast<long long>(c.ownCluster) - 2) * spc
            || c.sector >= volume.start + static_cast<long long>(volume.Sectors()))
            continue;
        ForeignFatGeometry g;
        g.sectorsPerCluster = volume.sectorsPerCluster;
        // The base is where cluster 0 would lie, two clusters before the data, so ClusterSector
        // can multiply the number as it stands: 600 - 16 = 584, and 584 + 5 * 8 = 624.
        g.dataBase = volume.DataStart() - 2 * spc;
        g.keyBase = FormerVolumeKey(v);
        g.placed = true;
        g.volume = static_cast<int>(v);
        return g;
    }
    // Works the base back from the candidate itself, so that its own cluster falls on the sector
    // where it was found.
    return Voted(c.sector - static_cast<long long>(c.ownCluster) * m_rules.sectorsPerCluster);
}

long long ForeignFatDirectories::ClusterSector(const ForeignFatGeometry& g, unsigned long long cluster) const
{
    return g.dataBase + static_cast<long long>(g.sectorsPerCluster * cluster);
}

bool ForeignFatDirectories::Read(long long sector, unsigned char* buffer, size_t bytes)
{
    return ReadInsideScannedVolume(m_source, m_rules, sector, buffer, bytes);
}

bool ForeignFatDirectories::ReadOfVolume(const ForeignFatGeometry& g, long long sector, unsigned char* buffer,
                                         size_t bytes)
{
    // A volume number past the rules' list comes from ReadVotedRoot, which adds only a FAT table.
    // The source knows no former volume by that number, so such sectors are read straight from the
    // scanned volume, as those without a volume are.
    if (g.volume < 0 || static_cast<size_t>(g.volume) >= m_rules.volumes.size())
        return Read(sector, buffer, bytes);
    return ReadFormerVolume(m_source, m_rules, static_cast<size_t>(g.volume), sector, buffer, bytes);
}

std::optional<long long> ForeignFatDirectories::FileMoved(const ForeignFatGeometry& g, unsigned long long first,
                                                          long long size, FormerRun run)
{
    if (g.volume < 0 || static_cast<size_t>(g.volume) >= m_rules.volumes.size() || size <= 0)
        return 0;
    const auto volume = static_cast<size_t>(g.volume);
    const unsigned long long clusterBytes = ClusterBytes(g, m_rules.sectorBytes);
    // Rounds up to whole clusters: 10,000 bytes in clusters of 4,096 need three.
    const unsigned long long clusters = (static_cast<unsigned long long>(size) + clusterBytes - 1) / clusterBytes;
    std::vector<long long> chain;
    // For a file in one run the chain stays empty, which tells FormerFileMoved to look for a
    // single stretch.
    if (run != FormerRun::One) {
        for (const uint32_t cluster : m_tables[volume]->Chain(static_cast<uint32_t>(first), clusters))
            chain.push_back(ClusterSector(g, cluster));
    }
    return FormerFileMoved(m_source, volume, ClusterSector(g, first), clusters * g.sectorsPerCluster, chain,
                           g.sectorsPerCluster);
}

bool ForeignFatDirectories::StartsWithDots(const ForeignFatGeometry& g, long long sector)
{
    // One sector is read, but the buffer has at least two entries' room, so that HasDots stays
    // inside it whatever the sector size.
    std::vector<unsigned char> first(std::max<size_t>(m_rules.sectorBytes, kEntryBytes * 2), 0);
    return ReadOfVolume(g, sector, first.data(), m_rules.sectorBytes) && HasDots(first.data());
}

std::vector<unsigned char> ForeignFatDirectories::DirectoryBytes(const ForeignFatGeometry& g, unsigned long cluster)
{
    const size_t clusterBytes = ClusterBytes(g, m_rules.sectorBytes);
    // Stays empty without a volume or where the FAT gives no chain. The limit is 512 clusters of
    // 4,096 bytes for 2 MiB, and never less than four clusters however large they are.
    std::vector<uint32_t> chain;
    if (g.volume >= 0)
        chain = m_tables[static_cast<size_t>(g.volume)]->Chain(
            static_cast<uint32_t>(cluster), std::max(kDirectoryClusters, kLargestDirectoryBytes / clusterBytes));
    // A folder whose chain is free (deleted) is taken in its first clusters,
    // of which only the first is known to be its own.
    if (chain.empty()) {
        std::vector<unsigned char> bytes(kDirectoryClusters * clusterBytes);
        ReadOfVolume(g, ClusterSector(g, cluster), bytes.data(), bytes.size());
        m_source.TookDirectory(ClusterSector(g, cluster), g.sectorsPerCluster);
        return bytes;
    }
    std::vector<unsigned char> bytes(chain.size() * clusterBytes);
    for (size_t i = 0; i < chain.size(); ++i) {
        // The result is not needed: a cluster that cannot be read stays zero, and WalkDirectory
        // ends at its first entry.
        ReadOfVolume(g, ClusterSector(g, chain[i]), bytes.data() + i * clusterBytes, clusterBytes);
        m_source.TookDirectory(ClusterSector(g, chain[i]), g.sectorsPerCluster);
    }
    return bytes;
}

FormerRun ForeignFatDirectories::RunOf(const ForeignFatGeometry& g, unsigned long long first, long long size)
{
    const unsigned long long clusterBytes = ClusterBytes(g, m_rules.sectorBytes);
    // Without a FAT to ask, or without data, a file counts as lying in one run from its first
    // cluster.
    if (g.volume < 0 || size <= 0 || clusterBytes == 0)
        return FormerRun::One;
    return RunOfChain(*m_tables[static_cast<size_t>(g.volume)], static_cast<uint32_t>(first),
                      (static_cast<unsigned long long>(size) + clusterBytes - 1) / clusterBytes);
}

FATDirCandidate* ForeignFatDirectories::CandidateOf(unsigned long key)
{
    // Gives null for an unknown key and also outside AddFATFilesAndFolders, which sets
    // m_candidates and clears it at its end. The pointer leads into the caller's vector, which
    // must not grow during that call.
    const auto it = m_byKey.constFind(key);
    return it == m_byKey.constEnd() || !m_candidates ? nullptr : &(*m_candidates)[*it];
}

void ForeignFatDirectories::AddFATFilesAndFolders(std::vector<FATDirCandidate>& candidates)
{
    m_candidates = &candidates;
    m_candidateGeometry.clear();
    m_byKey.clear();
    for (const FATDirCandidate& c : candidates)
        m_candidateGeometry.push_back(OfCandidate(c));
    // Goes backwards because a later insert replaces an earlier one under the same key, so the
    // first of several candidates for one cluster is the one found.
    for (size_t i = candidates.size(); i-- > 0;)
        m_byKey.insert(m_candidateGeometry[i].keyBase + candidates[i].ownCluster, i);
    m_source.SetMaxProgressValue(static_cast<unsigned long>(candidates.size() + m_rules.volumes.size()));
    unsigned long n = 0;
    // The former volumes' own roots first: their walks take in the
    // candidates of the folders they reach.
    for (size_t v = 0; v < m_rules.volumes.size() && !pApp.m_bStopProcess; ++v) {
        m_source.SetProgressValue(n++);
        ReadVolumeRoot(v);
    }
    // Passes repeat while they handle candidates, so a directory listed
    // before its parent still finds it; the last pass places the rest.
    bool lastPass = false;
    while (!pApp.m_bStopProcess) {
        bool processedAny = false;
        for (size_t i = 0; i < candidates.size() && !pApp.m_bStopProcess; ++i) {
            FATDirCandidate& c = candidates[i];
            const ForeignFatGeometry& g = m_candidateGeometry[i];
            if (c.handled || g.sectorsPerCluster == 0)
                continue;
            // A candidate waits while its parent is itself an unplaced candidate. One that names
            // itself as parent does not wait; two that name each other would wait forever and are
            // placed in the last pass.
            const FATDirCandidate* parent = CandidateOf(g.keyBase + c.parentCluster);
            if (parent && parent != &c && !parent->handled && !lastPass)
                continue;
            // A directory already listed, by a walk or from another copy of
            // its first sector, is not listed twice.
            if (m_tree.FindInNewDirList(g.keyBase + c.ownCluster, 1)) {
                c.handled = true;
                continue;
            }
            if (n % 8 == 0)
                m_source.SetProgressValue(n);
            PlaceCandidate(c, g);
            processedAny = true;
            ++n;
        }
        if (lastPass)
            break;
        // A pass that places nothing shows that the rest wait on each other, so one more pass runs
        // without waiting. If child A stands before its parent B, the first pass places B; A is
        // then listed by B's walk or placed in the second pass.
        if (!processedAny)
            lastPass = true;
    }
    m_candidates = nullptr;
}

void ForeignFatDirectories::ReadVolumeRoot(size_t v)
{
    const FatBootVolume& volume = m_rules.volumes[v];
    ForeignFatGeometry g;
    g.sectorsPerCluster = volume.sectorsPerCluster;
    g.dataBase = volume.DataStart() - 2 * static_cast<long long>(volume.sectorsPerCluster);
    g.keyBase = FormerVolumeKey(v);
    g.placed = true;
    g.volume = static_cast<int>(v);
    // Subdirectories of the root name it as cluster 0.
    if (m_tree.FindInNewDirList(g.keyBase, 1))
        return;
    const QString label = QString::fromLatin1(volume.label);
    // "NO NAME" is what formatting tools write where no label was given, so it counts as no label
    // and the root is named by cluster 0.
    const QString name = label.isEmpty() || label == QLatin1String("NO NAME") ? FolderNameFor(0) : label;
    const unsigned long long id = m_source.NextId();
    m_tree.AddFolder(NewFolderRecord(id, g.keyBase, FatFoldersGroup(m_tree, m_rules), {}, 0, name, 1));
    std::vector<unsigned char> root;
    // A root of kind 2 is an ordinary cluster chain. The other kinds keep it in a fixed area in
    // front of the data, which has no chain and is read in one piece.
    if (volume.kind == 2) {
        root = DirectoryBytes(g, volume.rootCluster);
    } else {
        root.resize(static_cast<size_t>(volume.rootDirSectors) * m_rules.sectorBytes);
        ReadOfVolume(g, volume.RootDirSector(), root.data(), root.size());
        m_source.TookDirectory(volume.RootDirSector(), volume.rootDirSectors);
    }
    WalkDirectory(root.data(), root.size(), id, g);
    WalkPending();
}

std::optional<FatBootVolume> ForeignFatDirectories::FatsInFront(long long rootSector, unsigned char sectorsPerCluster)
{
    // Two copies end where the root begins; a 16-bit FAT maps at most
    // 65,536 entries, and FAT16 needs 4085 clusters at least.
    const long long bytes = m_rules.sectorBytes;
    std::vector<unsigned char> first(static_cast<size_t>(bytes)), second(static_cast<size_t>(bytes));
    // Tries each FAT size n: the second copy would begin n sectors before the root and the first
    // 2n before it. For a root at sector 500 and n = 200 these are 300 and 100. The second must
    // start with a FAT signature and both first sectors must be equal. With 512-byte sectors n
    // ends at 257.
    for (long long n = 1; n <= 131072 / bytes + 1 && rootSector - 2 * n >= 0 && !pApp.m_bStopProcess; ++n) {
        if (!Read(rootSector - n, second.data(), second.size()) || !IsFatSignature(second.data())
            || !Read(rootSector - 2 * n, first.data(), first.size()) || first != second)
            continue;
        FatBootVolume v;
        v.start = rootSector - 2 * n;
        // FAT16 needs entries for 4,085 clusters and the two reserved ones, 8,174 bytes. With
        // 512-byte sectors, 16 FAT sectors (8,192 bytes) give kind 1 and 15 give kind 0.
        v.kind = n * bytes >= (4085 + 2) * 2 ? 1 : 0;
        v.sectorsPerCluster = sectorsPerCluster;
        v.fatCount = 2;
        v.bytesPerSector = static_cast<uint16_t>(bytes);
        v.fatSectors = static_cast<uint32_t>(n);
        // FAT12 entries take 12 bits and FAT16 entries 16, so a 512-byte sector holds 341 or 256
        // of them. Times FAT sectors and cluster size, this is the most sectors the FAT can map:
        // 256 * 200 * 8 = 409,600.
        const unsigned long long perSector = v.kind == 0 ? bytes * 8 / 12 : bytes / 2;
        v.addressable = perSector * v.fatSectors * sectorsPerCluster;
        return v;
    }
    return std::nullopt;
}

bool ForeignFatDirectories::ReadVotedRoot(long long sector, long long dataBase, uint32_t child)
{
    ForeignFatGeometry g = Voted(dataBase);
    if (g.sectorsPerCluster == 0 || m_tree.FindInNewDirList(g.keyBase, 1))
        return false;
    const long long clusterTwo = ClusterSector(g, 2);
    // 65,535 entries, the most a 16-bit count can give, take 4,096 sectors of 512 bytes when
    // rounded up.
    const long long mostRootSectors = (0xFFFFLL * kEntryBytes + m_rules.sectorBytes - 1) / m_rules.sectorBytes;
    // A root that close in front of cluster 2 is taken as the fixed area that reaches up to it.
    // Otherwise it is taken to lie in clusters, and four of them are read.
    const long long sectors = sector < clusterTwo && clusterTwo - sector <= mostRootSectors
                                  ? clusterTwo - sector
                                  : static_cast<long long>(kDirectoryClusters * g.sectorsPerCluster);
    std::vector<unsigned char> root(static_cast<size_t>(sectors) * m_rules.sectorBytes);
    Read(sector, root.data(), root.size());
    // The sector is accepted as a root only if a live folder entry in it names the cluster
    // `child`. Nothing is added to the tree or reported to the source before that, so a false
    // return leaves both as they were.
    bool names = false;
    for (size_t p = 0; p + kEntryBytes <= root.size() && root[p] != 0 && !names; p += kEntryBytes) {
        const unsigned char* e = root.data() + p;
        names = e[0] != 0xE5 && e[11] != kLongName && (e[11] & kFolder)
                && ((static_cast<uint32_t>(LoadLE16(e + 20)) << 16) | LoadLE16(e + 26)) == child;
    }
    if (!names)
        return false;
    m_source.TookDirectory(sector, static_cast<unsigned long>(sectors));
    // The FATs in front of a FAT12 or FAT16 root tell the chains of its
    // live files, which no vote can.
    if (sector < clusterTwo)
        if (std::optional<FatBootVolume> fats = FatsInFront(sector, g.sectorsPerCluster)) {
            fats->rootDirSectors = static_cast<uint16_t>(clusterTwo - sector);
            m_tables.push_back(std::make_unique<FormerFatTable>(*fats, m_rules.sectorBytes, [this](long long at, unsigned long count, unsigned char* buffer) {
                return ReadInsideScannedVolume(m_source, m_rules, at, buffer, count * m_rules.sectorBytes);
            }));
            // From here on the walk follows this FAT's chains. The key base stays the voted one,
            // under which the root and its folders are filed.
            g.volume = static_cast<int>(m_tables.size() - 1);
            m_source.TookVolume(*fats);
        }
    const unsigned long long id = m_source.NextId();
    m_tree.AddFolder(NewFolderRecord(id, g.keyBase, FatFoldersGroup(m_tree, m_rules), {}, 0, FolderNameFor(0), 1));
    WalkDirectory(root.data(), root.size(), id, g);
    WalkPending();
    return true;
}

void ForeignFatDirectories::PlaceCandidate(FATDirCandidate& c, const ForeignFatGeometry& g)
{
    unsigned long long parentId = m_tree.FindInNewDirList(g.keyBase + c.parentCluster, 1);
    uint8_t flags = EntryFlag::Deleted;
    // No folder is listed for the parent's cluster, so one is made under the group and named by
    // its number. Later candidates with the same parent find it by its key and join it.
    if (parentId == 0) {
        const unsigned long group = FatFoldersGroup(m_tree, m_rules);
        parentId = m_source.NextId();
        m_tree.AddFolder(NewFolderRecord(parentId, g.keyBase + c.parentCluster, group, {}, 0,
                                         FolderNameFor(c.parentCluster), 1));
        flags = 0;
    }
    const unsigned long long id = m_source.NextId();
    m_tree.AddFolder(NewFolderRecord(id, g.keyBase + c.ownCluster, parentId, {}, flags, FolderNameFor(c.ownCluster), 1));
    c.handled = true;
    // The candidate's folder is in the tree by now, so an entry further down that leads back to it
    // finds it listed and is not walked again.
    const std::vector<unsigned char> directory = DirectoryBytes(g, c.ownCluster);
    WalkDirectory(directory.data(), directory.size(), id, g);
    WalkPending();
}

int ForeignFatDirectories::FillDirEntriesForBuffer(const unsigned char* buffer, size_t bytes,
                                                   unsigned long long parentId, long long dataBase)
{
    const ForeignFatGeometry g = Voted(dataBase);
    if (g.sectorsPerCluster == 0)
        return 1;
    // A result of 0 means that an unused entry ended the directory. A result of 1 means that the
    // walk ended without one, or that no cluster size is known and nothing was read.
    const int result = WalkDirectory(buffer, bytes, parentId, g);
    WalkPending();
    return result;
}

void ForeignFatDirectories::WalkPending()
{
    while (!m_pending.empty() && !pApp.m_bStopProcess) {
        // Copied and removed before the walk, because WalkDirectory adds the subfolders it meets
        // to the same vector. Taking from the back reads a folder's subfolders before its
        // remaining neighbours.
        const Pending next = m_pending.back();
        m_pending.pop_back();
        const std::vector<unsigned char> directory = DirectoryBytes(next.geometry, next.cluster);
        // The cluster of a deleted folder may have been reused since. Without the dot entries the
        // folder stays in the tree, but its bytes are not read as entries.
        if (HasDots(directory.data()))
            WalkDirectory(directory.data(), directory.size(), next.folderId, next.geometry);
    }
    // Drops what a stop left over, so that a later call does not begin with it.
    m_pending.clear();
}

int ForeignFatDirectories::WalkDirectory(const unsigned char* buffer, size_t bytes, unsigned long long parentId,
                                         const ForeignFatGeometry& g)
{
    QChar name[kNameUnits + 1];
    for (size_t offset = 0; offset + kEntryBytes <= bytes && !pApp.m_bStopProcess; offset += kEntryBytes) {
        if (buffer[offset] == 0)
            return 0;
        // Every entry starts from the directory's template, so nothing of
        // the entry before it carries over.
        tagNTDIR entry;
        std::memset(&entry, 0, sizeof entry);
        entry.qwParentId = parentId;
        entry.qwDataAreaStart = static_cast<uint64_t>(g.dataBase);
        entry.bEntryFlags = EntryFlag::Deleted | m_rules.entryFlags;
        std::fill(name, name + kNameUnits + 1, QChar());
        const int code = ParseEntry(buffer, offset, entry, name, g);
        // With clusters of 4,096 bytes and no FAT, a rejected entry at offset 4,064 or later ends
        // the walk, while one at 4,032 is just skipped.
        if (code == Rejected) {
            // An impossible entry at or past the end of the first cluster
            // ends a directory whose extent no FAT gives.
            if (g.volume < 0 && offset != 0 && offset + kEntryBytes >= ClusterBytes(g, m_rules.sectorBytes))
                break;
            continue;
        }
        if (code != Complete || entry.bAttributes == 0)
            continue;
        entry.bFileSystem = 1;
        if (entry.bAttributes & kFolder)
            TakeFolder(entry, name, g);
        else
            m_source.AddFilesEntry(&entry, name);
    }
    return 1;
}

void ForeignFatDirectories::TakeFolder(tagNTDIR& entry, const QChar* name, const ForeignFatGeometry& g)
{
    const auto cluster = static_cast<unsigned long>(entry.qwStartLocation);
    const unsigned long key = g.keyBase + cluster;
    if (m_tree.FindInNewDirList(key, 1)) {
        // The folder is known already, perhaps under a name made from its cluster number. The copy
        // carries the key in place of the bare cluster, since folders are filed by key.
        tagNTDIR filed = entry;
        filed.qwStartLocation = key;
        m_tree.UpdateInRootList(filed, name);
        return;
    }
    // A folder is recorded before it is read, so a directory that names an
    // earlier one as its subdirectory cannot make the walk loop.
    entry.bEntryFlags = EntryFlag::Deleted;
    m_tree.AddFolder(NewFolderRecordOf(entry, key, name, 1));
    // Spares the main loop from placing the same directory a second time.
    if (FATDirCandidate* own = CandidateOf(key))
        own->handled = true;
    // Takes the bare cluster number, not the key, because DirectoryBytes works out sectors and
    // chains from it.
    m_pending.push_back({entry.qwEntryId, cluster, g});
}

int ForeignFatDirectories::FillDirEntry(const unsigned char* buffer, size_t offset, tagNTDIR& entry, QChar* name,
                                        long long dataBase)
{
    // LongName looks at the entries in front of `offset`, so the buffer should begin before the
    // entry's name parts, and `name` needs room for 261 units.
    return ParseEntry(buffer, offset, entry, name, Voted(dataBase));
}

int ForeignFatDirectories::ParseEntry(const unsigned char* buffer, size_t offset, tagNTDIR& entry, QChar* name,
                                      const ForeignFatGeometry& g)
{
    const unsigned char* e = buffer + offset;
    if (g.sectorsPerCluster == 0)
        return Rejected;
    if (e[0] == '.')
        return DotEntry;
    if (e[0] == 0)
        return Rejected;
    entry.bAttributes = e[11];
    if (e[11] == kLongName)
        return LongNamePart;
    if (e[11] & kVolumeLabel)
        return VolumeLabel;
    // The cluster number is split in two words, the high one at byte 20 and the low one at byte
    // 26: 1 and 5 give 65,541.
    unsigned long long start = (static_cast<unsigned long long>(LoadLE16(e + 20)) << 16) | LoadLE16(e + 26);
    // The limit comes from the size of the scanned volume: 1,000,000 sectors in clusters of 8
    // allow numbers below 125,000. A negative size counts as 0 and rejects them all.
    const unsigned long long clusters =
        static_cast<unsigned long long>(std::max<long long>(m_rules.volumeSectors, 0)) / g.sectorsPerCluster;
    if (start < 2 || start >= clusters)
        return Rejected;
    // The id is drawn before the size and name are checked, so an entry rejected later leaves a
    // gap in the ids.
    entry.qwEntryId = m_source.NextId();
    // Without creation dates in the rules, the words of the last write at bytes 22 and 24 serve
    // for both dates.
    if (m_rules.creationDates) {
        entry.qwCreateTime = LoadLE16(e + 14);
        entry.qwCreateDate = LoadLE16(e + 16);
    } else {
        entry.qwCreateTime = LoadLE16(e + 22);
        entry.qwCreateDate = LoadLE16(e + 24);
    }
    entry.qwModifyTime = LoadLE16(e + 22);
    entry.qwModifyDate = LoadLE16(e + 24);
    const bool folder = (e[11] & kFolder) != 0;
    const unsigned long long size = LoadLE32(e + 28);
    if (size > static_cast<unsigned long long>(std::max<long long>(m_rules.volumeSectors, 0)) * m_rules.sectorBytes)
        return Rejected;
    entry.llFileSize = folder ? 0 : static_cast<int64_t>(size);

    const int named = LongName(buffer, offset, name);
    if (named == NameTooLong)
        return NameTooLong;
    if (named != Complete) {
        // LongName may have left the units of an incomplete name behind, so the buffer is cleared
        // before the short name goes in.
        std::fill(name, name + kNameUnits + 1, QChar());
        if (!ShortName(e, name))
            return Rejected;
    }
    const bool erased = e[0] == 0xE5;
    // Entries from WalkDirectory arrive with the Deleted flag set, so the cluster check below is
    // made for their live folders as well as the erased ones.
    if (erased || (entry.bEntryFlags & EntryFlag::Deleted)) {
        entry.bEntryFlags |= EntryFlag::Deleted;
        if (folder) {
            entry.bAttributes = kFolder;
            // A deleted entry may have lost the high word of its cluster:
            // a cluster that differs only in bits 16 to 23 and starts with
            // the dot entries stands for it.
            if (!StartsWithDots(g, ClusterSector(g, start)))
                for (unsigned long long high = 1; high <= 14; ++high) {
                    // Replaces bits 16 to 23 and keeps the others: 0x123 is tried as 0x10123,
                    // 0x20123 and so on up to 0xE0123. A try beyond the volume reads as zeros and
                    // fails, and if none fits the number stays as it was.
                    const unsigned long long tried = (start & ~0xFF0000ULL) | (high << 16);
                    if (StartsWithDots(g, ClusterSector(g, tried))) {
                        start = tried;
                        break;
                    }
                }
        }
    }
    entry.qwStartLocation = start;
    // A file is saved from its first cluster on, in one run, or along the
    // chain its volume's FAT gives; where neither is known, or no cluster
    // size is proven, it carries none and is not saved.
    const FormerRun run = folder || erased ? FormerRun::One : RunOf(g, start, entry.llFileSize);
    // Where the volume is a file of the scanned volume, its data lies where
    // that file's runs put it.
    const std::optional<long long> moved =
        folder || run == FormerRun::Unknown ? std::optional<long long>(0) : FileMoved(g, start, entry.llFileSize, run);
    // A run over clusters the scanned volume gives to a file of its own now
    // holds that file's bytes: not this one's.
    const bool overwritten = !folder && run == FormerRun::One && entry.llFileSize > 0
                             && m_source.HeldByOwnFile(ClusterSector(g, start) + moved.value_or(0),
                                                       (static_cast<unsigned long long>(entry.llFileSize) + m_rules.sectorBytes - 1)
                                                           / m_rules.sectorBytes);
    // A file that fails one of these conditions is still listed, with a cluster size of 0 that
    // marks it as having no known place.
    const bool placed = g.placed && run != FormerRun::Unknown && !overwritten && moved;
    entry.bSectorsPerCluster = placed ? g.sectorsPerCluster : 0;
    if (placed && run == FormerRun::Chain)
        entry.bEntryFlags |= EntryFlag::RunListState;
    entry.bEntryFlags |= EntryFlag::SecondarySource;
    // The shift goes into the base, so the cluster number stays the one in the entry: base 584
    // moved by 5,000 puts cluster 5 of 8 sectors at 5,624.
    entry.qwDataAreaStart = static_cast<uint64_t>(g.dataBase + moved.value_or(0));
    return Complete;
}
