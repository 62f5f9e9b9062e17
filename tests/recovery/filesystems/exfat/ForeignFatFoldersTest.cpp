/*
 * Checks how AddFATFilesAndFolders rebuilds the folders and files of a former FAT volume from its
 * directory clusters, and how FindFATSpc works out a cluster size. MemoryVolume is both the source
 * of sectors and the receiver of file entries. A test writes directories into it, makes candidates
 * from those bytes, runs the walk and compares the folder tree with the files received. The stop
 * flag is global to the application, so it is cleared before each walk.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/ForeignFatFolders.h"
#include "recovery/filesystems/common/FoundFolderTree.h"
#include "recovery/results/tagNTDIR.h"

#include <QMap>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A former FAT volume of one-sector clusters held in memory: cluster n is
// sector n, so the cluster base is 0.
class MemoryVolume : public ForeignFatSource
{
public:
    // Starts all zero. A zero first byte ends a FAT directory, so slots that a test leaves
    // unwritten close the listing.
    explicit MemoryVolume(int sectors) : bytes(static_cast<size_t>(sectors) * 512, 0) {}

    unsigned long long NextId() override { return nextId++; }
    bool ReadSectors(long long sector, unsigned long count, unsigned char* buffer) override
    {
        // The sign is tested first because the cast would turn a negative sector into a huge
        // number. With 64 sectors, one sector at 63 just fits and two do not.
        if (sector < 0 || static_cast<size_t>(sector + static_cast<long long>(count)) * 512 > bytes.size())
            return false;
        std::memcpy(buffer, bytes.data() + sector * 512, count * 512);
        return true;
    }
    void AddFilesEntry(tagNTDIR* entry, QChar* name) override
    {
        // Stores a copy under the name, so a second file of the same name replaces the first;
        // files in one test need different names.
        files.insert(QString(name), *entry);
    }
    void SetMaxProgressValue(unsigned long) override {}
    void SetProgressValue(unsigned long) override {}

    // A directory entry: 11-byte short name, attributes, first cluster, size.
    void Entry(int sector, int slot, const char* name, uint8_t attributes, uint32_t cluster, uint32_t size = 0,
               uint8_t caseBits = 0)
    {
        unsigned char* e = bytes.data() + sector * 512 + slot * 32;
        // Takes exactly 11 bytes: eight for the name and three for the extension, padded with
        // spaces and without a dot.
        std::memcpy(e, name, 11);
        e[11] = attributes;
        e[12] = caseBits;
        // FAT splits the first cluster: the high half is at bytes 20 and 21, the low half at 26
        // and 27. Cluster 0x12345 puts 0x01 at 20, 0x45 at 26 and 0x23 at 27.
        e[20] = static_cast<unsigned char>(cluster >> 16);
        e[21] = static_cast<unsigned char>(cluster >> 24);
        e[26] = static_cast<unsigned char>(cluster);
        e[27] = static_cast<unsigned char>(cluster >> 8);
        std::memcpy(e + 28, &size, 4);
    }
    // Takes slots 0 and 1, so further entries start at slot 2. A parent of 0 stands for the root
    // directory.
    void Directory(int cluster, uint32_t parent)
    {
        Entry(cluster, 0, ".          ", 0x10, static_cast<uint32_t>(cluster));
        Entry(cluster, 1, "..         ", 0x10, parent);
    }
    // Reads the bytes as they are now, so the directory has to be written first. The cluster
    // number also serves as the sector.
    FATDirCandidate Candidate(int cluster) const
    {
        return FatDirectoryCandidate(bytes.data() + cluster * 512, cluster);
    }

    std::vector<unsigned char> bytes;
    unsigned long long nextId = 100;
    QMap<QString, tagNTDIR> files;
};

FolderTreeRules Rules()
{
    FolderTreeRules rules;
    rules.entryCode = [](uint8_t kind) { return kind; };
    rules.lostFolderGroup = rules.lostFileGroup = rules.placeholderParent = [](uint8_t) { return GroupFolder{}; };
    return rules;
}

// The pointers lead into the tree's own list, so the tree has to outlive the map. Folders of equal
// name would share one key, the later one winning.
QMap<QString, MyNTDirList*> FoldersByName(const FoundFolderTree& tree)
{
    QMap<QString, MyNTDirList*> folders;
    for (MyNTDirList* f = tree.m_folders.head; f; f = f->pNext)
        folders.insert(FolderName(f), f);
    return folders;
}

ForeignFatFolderRules OneSectorClusters(long long sectors)
{
    ForeignFatFolderRules rules;
    rules.sectorsPerCluster = 1;
    rules.sectorBound = sectors;
    return rules;
}

// A directory whose entry in its parent is gone, listed before that parent,
// still goes under the parent's folder once the parent was handled.
TEST(ForeignFatFolders, ADirectoryListedBeforeItsParentIsKept)
{
    pApp.m_bStopProcess = 0;
    MemoryVolume volume(64);
    volume.Directory(10, 0);
    // In the case bits, 0x08 lowers the name and 0x10 the extension, so 0x18 shows letter.txt;
    // PLAN.DOC has neither and stays in capitals.
    volume.Entry(10, 2, "LETTER  TXT", 0x20, 40, 700, 0x18);
    volume.Directory(20, 10);   // no entry in cluster 10 names it
    volume.Entry(20, 2, "PLAN    DOC", 0x20, 30, 100);
    // The order is the point of the test: cluster 20 comes first, while its parent 10 has not been
    // handled yet.
    std::vector<FATDirCandidate> candidates{volume.Candidate(20), volume.Candidate(10)};
    FoundFolderTree tree(Rules());
    bool made = false;
    AddFATFilesAndFolders(candidates, tree, volume, OneSectorClusters(64), made);

    const QMap<QString, MyNTDirList*> folders = FoldersByName(tree);
    ASSERT_TRUE(folders.contains(QStringLiteral("Folder 10")));
    ASSERT_TRUE(folders.contains(QStringLiteral("Folder 20")));
    EXPECT_EQ(folders.value(QStringLiteral("Folder 20"))->qwParentId, folders.value(QStringLiteral("Folder 10"))->qwId);
    EXPECT_EQ(folders.value(QStringLiteral("Folder 10"))->qwParentId, folders.value(QStringLiteral("Folder 0"))->qwId);
    EXPECT_EQ(folders.value(QStringLiteral("Folder 0"))->qwParentId, 0xFFFFFCu);
    EXPECT_TRUE(folders.contains(QStringLiteral("FAT Folders")));
    EXPECT_TRUE(candidates[0].handled && candidates[1].handled);

    // Files carry the former volume's geometry; the case bits of the short
    // name are honoured as the former volume showed it.
    ASSERT_TRUE(volume.files.contains(QStringLiteral("letter.txt")));
    ASSERT_TRUE(volume.files.contains(QStringLiteral("PLAN.DOC")));
    const tagNTDIR plan = volume.files.value(QStringLiteral("PLAN.DOC"));
    EXPECT_EQ(plan.llFileSize, 100);
    EXPECT_EQ(plan.qwStartLocation, 30u);
    EXPECT_EQ(plan.bSectorsPerCluster, 1);
    EXPECT_EQ(plan.bFileSystem, 1);
    // Masked to the two flags that matter here, so other flags may be set without failing the
    // test.
    EXPECT_EQ(plan.bEntryFlags & (EntryFlag::Deleted | EntryFlag::SecondarySource),
              EntryFlag::Deleted | EntryFlag::SecondarySource);
    EXPECT_EQ(plan.qwParentId, folders.value(QStringLiteral("Folder 20"))->qwId);
}

// Two directories that name each other as subdirectories are each read
// once: the walk cannot loop.
TEST(ForeignFatFolders, DirectoriesThatNameEachOtherAreReadOnce)
{
    pApp.m_bStopProcess = 0;
    MemoryVolume volume(64);
    volume.Directory(10, 0);
    volume.Entry(10, 2, "LOOP       ", 0x10, 20);
    volume.Directory(20, 10);
    volume.Entry(20, 2, "BACK       ", 0x10, 10);
    volume.Entry(20, 3, "FILE    BIN", 0x20, 30, 10);
    std::vector<FATDirCandidate> candidates{volume.Candidate(10), volume.Candidate(20)};
    FoundFolderTree tree(Rules());
    bool made = false;
    AddFATFilesAndFolders(candidates, tree, volume, OneSectorClusters(64), made);
    EXPECT_EQ(volume.files.size(), 1);
    // Counts the list itself: a map by name would hide a folder that was added twice.
    int folders = 0;
    for (MyNTDirList* f = tree.m_folders.head; f; f = f->pNext)
        ++folders;
    EXPECT_EQ(folders, 4);   // FAT Folders, Folder 0, Folder 10 (renamed BACK), LOOP
}

TEST(ForeignFatFolders, ClusterSizeFromTheCandidates)
{
    auto at = [](uint32_t cluster, long long sector) {
        FATDirCandidate c;
        c.ownCluster = cluster;
        c.sector = sector;
        return c;
    };
    struct Case
    {
        std::vector<FATDirCandidate> candidates;
        unsigned long long volumeBytes;
        unsigned char spc;
    };
    // In the first case 16 sectors over 2 clusters and 64 over 8 both give 8. The third and fourth
    // differ only in volume size, 1 GiB against 16 GiB. Without candidates the answer is 2, even
    // at the size where a single candidate gives 8.
    const Case cases[] = {
        {{at(10, 1000), at(12, 1016), at(20, 1080)}, 1ULL << 30, 8},   // 8 sectors per cluster
        {{at(10, 1000), at(11, 1001)}, 1ULL << 30, 2},                 // a count for 1 stands for 2
        {{at(10, 1000)}, 1ULL << 30, 8},                                // one candidate: the volume size decides
        {{at(10, 1000)}, 1ULL << 34, 32},
        {{}, 1ULL << 30, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindFATSpc(c.candidates, c.volumeBytes), c.spc);
}

}  // namespace
