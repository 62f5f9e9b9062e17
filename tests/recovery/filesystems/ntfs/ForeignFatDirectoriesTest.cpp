/*
 * Checks how directories left from a former FAT volume are read back into files and a folder tree,
 * and how the cluster size is worked out from where such directories lie. A reader test lays out
 * directory clusters in an in-memory volume, notes some of them as candidates by sector, and runs
 * the reader with rules whose callbacks serve sectors from that memory and record each file
 * reported. It then compares the recorded files and the tree's folders with what was laid out. The
 * volume must reach its final size before cluster pointers or rules are taken from it. The
 * cluster-size test needs only the candidate list.
 */
#include "recovery/filesystems/common/ForeignFatDirectories.h"
#include "recovery/results/tagNTDIR.h"

#include <QString>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A small former FAT volume in memory: 512-byte sectors, 2 sectors a cluster,
// data area from sector 0 (cluster c at sector 2c).
struct OldVolume
{
    static constexpr unsigned int kSpc = 2;
    // 2 MiB, which holds clusters 0 to 2047; a test that needs a higher one resizes this first.
    std::vector<unsigned char> bytes = std::vector<unsigned char>(4096 * 512, 0);

    // Cluster 100 begins at byte 102400. The pointer goes stale when `bytes` is resized.
    unsigned char* Cluster(unsigned long c) { return bytes.data() + c * kSpc * 512; }
    // Fills in a short entry. The cluster number is split, high word at 20 and low word at 26:
    // 0x1012C gives 01 00 there and 2C 01 here. Bytes not set keep their old values, so the slot
    // should be zero beforehand.
    static void Entry(unsigned char* e, const char* name11, uint8_t attributes, unsigned long cluster, uint32_t size)
    {
        std::memcpy(e, name11, 11);
        e[11] = attributes;
        e[20] = static_cast<unsigned char>(cluster >> 16);
        e[21] = static_cast<unsigned char>(cluster >> 24);
        e[26] = static_cast<unsigned char>(cluster);
        e[27] = static_cast<unsigned char>(cluster >> 8);
        std::memcpy(e + 28, &size, 4);
    }
    // A directory cluster: "." and ".." then its entries from slot 2.
    unsigned char* Directory(unsigned long c, unsigned long parent)
    {
        unsigned char* d = Cluster(c);
        Entry(d, ".          ", 0x10, c, 0);
        Entry(d + 32, "..         ", 0x10, parent, 0);
        return d;
    }
    // Long-name parts in front of slot `slot`, nearest part first, each of 13 units of `unit`.
    static void LongName(unsigned char* directory, int slot, int parts, char16_t unit)
    {
        // Offsets of the 13 name units in a long-name entry. The gaps skip the bytes between the
        // three runs, among them the attribute byte at 11.
        static const int kAt[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
        for (int p = 1; p <= parts; ++p) {
            // Parts run backwards from the short entry: for slot 22 and 20 parts, part 1 is in
            // slot 21 and part 20 in slot 2, right behind "..".
            unsigned char* e = directory + (slot - p) * 32;
            std::memset(e, 0, 32);
            e[0] = static_cast<unsigned char>(p);
            e[11] = 0x0F;
            for (int at : kAt) {
                e[at] = static_cast<unsigned char>(unit);
                e[at + 1] = static_cast<unsigned char>(unit >> 8);
            }
        }
    }
};

struct Found
{
    QString name;
    unsigned long long parent;
    unsigned long long cluster;
};

struct ReaderFixture : ::testing::Test
{
    ReaderFixture() : tree(FolderTreeRules()) {}
    ~ReaderFixture() override { tree.Clear(); }
    // The callbacks hold `this`, so the rules must not outlive the fixture, and the volume's size
    // is read here, so any resize has to come first.
    ForeignFatRules Rules()
    {
        ForeignFatRules rules;
        rules.volumeSectors = static_cast<long long>(volume.bytes.size() / 512);
        rules.sectorsPerCluster = OldVolume::kSpc;
        rules.nextId = [this] { return nextId++; };
        // Copies without a bounds check and always reports success; it relies on the reader to
        // stay within `volumeSectors`.
        rules.readSectors = [this](long long sector, unsigned int count, unsigned char* buffer) {
            std::memcpy(buffer, volume.bytes.data() + sector * 512, count * 512u);
            return true;
        };
        // Copies out what the tests compare, and checks on every file that the low flag bit is set
        // and the file system is 1, the same number the tests pass to FindInNewDirList.
        rules.addFilesEntry = [this](tagNTDIR* entry, QChar* name) {
            files.push_back({QString(name), entry->qwParentId, entry->qwStartLocation});
            EXPECT_TRUE(entry->bEntryFlags & 0x01);
            EXPECT_EQ(entry->bFileSystem, 1);
        };
        return rules;
    }
    QString FolderNamed(unsigned long long id)
    {
        for (MyNTDirList* f = tree.m_folders.head; f; f = f->pNext)
            if (f->qwId == id)
                return FolderName(f);
        return {};
    }
    OldVolume volume;
    FoundFolderTree tree;
    std::vector<Found> files;
    unsigned long long nextId = 10;
};

using ForeignFatDirectoriesTest = ReaderFixture;

// Long names of 20 parts are taken, 21 parts reject the entry; a deleted
// folder whose cluster's high byte was lost is found again one high byte up.
TEST_F(ForeignFatDirectoriesTest, NamesAndDamagedFolderClusters)
{
    // Room for cluster 0x1012C and a few sectors more. Done before the first Directory call,
    // because growing the vector moves its bytes.
    volume.bytes.resize((0x1012C * 2 + 8) * 512, 0);
    unsigned char* top = volume.Directory(100, 0);
    OldVolume::LongName(top, 22, 20, u'a');
    OldVolume::Entry(top + 22 * 32, "LONG20  TXT", 0x20, 200, 10);
    // A cluster has 32 slots, so these parts, in slots 23 to 43, cross from cluster 100 into 101,
    // and the later entries lie wholly in 101.
    OldVolume::LongName(top, 44, 21, u'b');
    OldVolume::Entry(top + 44 * 32, "LONG21  TXT", 0x20, 201, 10);
    OldVolume::Entry(top + 45 * 32, "\xE5OLD    BIN", 0x20, 202, 10);
    // The folder's entry names cluster 0x0000012C; its "." entry lives at 0x1012C.
    OldVolume::Entry(top + 46 * 32, "\xE5UB        ", 0x10, 0x12C, 0);
    // 0x10000 above the cluster the entry names. Cluster 0x12C itself holds only zeros, so no "."
    // entry can be found there.
    unsigned char* sub = volume.Directory(0x1012C, 100);
    OldVolume::Entry(sub + 64, "INNER   TXT", 0x20, 300, 7);

    FatDirCandidateList candidates;
    // Only the top directory is noted, at sector 200 for cluster 100; the subfolder has to be
    // reached through its damaged entry.
    ASSERT_TRUE(candidates.NoteIfDirectory(top, 200));
    ForeignFatDirectories reader(Rules(), tree);
    reader.AddFATFilesAndFolders(candidates);

    std::vector<QString> names;
    for (const Found& f : files)
        names.push_back(f.name);
    // LONG21 is missing altogether; it does not come back under its short name.
    ASSERT_EQ(names.size(), 3u);
    // 20 parts of 13 units make 260 characters.
    EXPECT_EQ(names[0], QString(260, QLatin1Char('a')));
    // The deletion mark overwrote the first letter, and "X" takes its place.
    EXPECT_EQ(names[1], QStringLiteral("XOLD.BIN"));
    EXPECT_EQ(names[2], QStringLiteral("INNER.TXT"));
    // The folder is listed under the cluster where it was found, not the one its entry gives.
    const unsigned long subId = tree.FindInNewDirList(0x1012C, 1);
    ASSERT_NE(subId, 0u);
    EXPECT_EQ(FolderNamed(subId), QStringLiteral("XUB"));
    EXPECT_EQ(files[2].parent, subId);
    candidates.Free();
}

// A directory listed before its parent directory is placed under it all the
// same; one whose parent is nowhere goes under a stand-in for that parent.
TEST_F(ForeignFatDirectoriesTest, ChildBeforeParentAndMissingParents)
{
    // Cluster 40 names 30 as its parent, and 30 names 7, where nothing was written. The child is
    // noted first on purpose.
    unsigned char* child = volume.Directory(40, 30);
    OldVolume::Entry(child + 64, "CHILD   TXT", 0x20, 500, 5);
    unsigned char* parent = volume.Directory(30, 7);
    OldVolume::Entry(parent + 64, "KID        ", 0x10, 40, 0);

    FatDirCandidateList candidates;
    candidates.NoteIfDirectory(child, 80);
    candidates.NoteIfDirectory(parent, 60);
    ForeignFatDirectories reader(Rules(), tree);
    reader.AddFATFilesAndFolders(candidates);

    const unsigned long parentId = tree.FindInNewDirList(30, 1);
    const unsigned long standIn = tree.FindInNewDirList(7, 1);
    ASSERT_NE(parentId, 0u);
    ASSERT_NE(standIn, 0u);
    EXPECT_EQ(FolderNamed(standIn), QStringLiteral("Folder 7"));
    // Nothing gives a name for cluster 30, so it gets one made from its number, while cluster 40
    // is named by the entry in its parent.
    EXPECT_EQ(FolderNamed(parentId), QStringLiteral("Folder 30"));
    const unsigned long kid = tree.FindInNewDirList(40, 1);
    EXPECT_EQ(FolderNamed(kid), QStringLiteral("KID"));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parent, kid);
    for (MyNTDirList* f = tree.m_folders.head; f; f = f->pNext) {
        if (f->qwId == standIn) {
            EXPECT_EQ(f->qwParentId, 0xFFFFFEu);
        } else if (f->qwId == parentId) {
            EXPECT_EQ(f->qwParentId, standIn);
        } else if (f->qwId == kid) {
            EXPECT_EQ(f->qwParentId, parentId);
        }
    }
    candidates.Free();
}

TEST(ForeignFatClusterSize, VotesOfTheCandidatesDistances)
{
    // Makes a list of candidates from pairs of cluster and sector. Only the low 16 bits of the
    // cluster are stored, so the numbers must stay below 65536.
    auto list = [](std::vector<std::pair<uint32_t, uint64_t>> clusterAndSector) {
        FatDirCandidateList candidates;
        unsigned char sector[512] = {};
        std::memcpy(sector, ".       ", 8);
        std::memcpy(sector + 32, "..      ", 8);
        for (const auto& [cluster, at] : clusterAndSector) {
            sector[26] = static_cast<unsigned char>(cluster);
            sector[27] = static_cast<unsigned char>(cluster >> 8);
            candidates.NoteIfDirectory(sector, at);
        }
        return candidates;
    };
    constexpr unsigned long long kGiB = 1ull << 30;
    struct Case
    {
        std::vector<std::pair<uint32_t, uint64_t>> candidates;
        unsigned long long volumeBytes;
        unsigned char spc;
    };
    // The expected size is the sector distance divided by the cluster distance: 64 sectors over 8
    // clusters give 8, and 12 over 3 give 4. In the third case 8 over 8 would give 1, and 2 is
    // expected instead.
    const Case cases[] = {
        {{{5, 1000}}, 10 * kGiB, 16},                       // one candidate: by the volume size
        {{{5, 1000}}, 4 * kGiB, 8},
        {{{5, 1000}, {13, 1008}}, 10 * kGiB, 2},            // one sector a cluster is never the answer
        {{{5, 1000}, {13, 1064}, {21, 1128}}, kGiB, 8},
        {{{5, 1000}, {6, 1004}, {9, 1016}}, kGiB, 4},
    };
    for (const Case& c : cases) {
        FatDirCandidateList candidates = list(c.candidates);
        EXPECT_EQ(FatSectorsPerClusterOf(candidates, c.volumeBytes), c.spc);
        candidates.Free();
    }
}

}  // namespace
