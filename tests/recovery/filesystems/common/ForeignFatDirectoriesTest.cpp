#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/ForeignFatDirectories.h"
#include "recovery/filesystems/common/FoundFolderTree.h"
#include "recovery/results/tagNTDIR.h"

#include <QMap>
#include <QString>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A small former FAT volume in memory with 512-byte sectors and its data
// area from sector 0 (cluster c at sector c x spc), as the scanned volume.
class MemoryVolume : public ForeignFatSource
{
public:
    MemoryVolume(long long sectors, unsigned char spc) : bytes(static_cast<size_t>(sectors) * 512, 0), spc(spc) {}

    unsigned long long NextId() override { return nextId++; }
    bool ReadSectors(long long sector, unsigned long count, unsigned char* buffer) override
    {
        ++reads;
        if (sector < 0 || static_cast<size_t>(sector + static_cast<long long>(count)) * 512 > bytes.size()) {
            ++outside;
            return false;
        }
        std::memcpy(buffer, bytes.data() + sector * 512, count * 512);
        return true;
    }
    void AddFilesEntry(tagNTDIR* entry, QChar* name) override
    {
        EXPECT_TRUE(entry->bEntryFlags & EntryFlag::Deleted);
        EXPECT_EQ(entry->bFileSystem, 1);
        files.push_back({QString(name), *entry});
    }
    void SetMaxProgressValue(unsigned long) override {}
    void SetProgressValue(unsigned long) override {}

    unsigned char* Cluster(unsigned long c) { return bytes.data() + static_cast<size_t>(c) * spc * 512; }
    // A directory entry: 11-byte short name, attributes, first cluster, size, case bits.
    static void Entry(unsigned char* e, const char* name11, uint8_t attributes, unsigned long cluster,
                      uint32_t size = 0, uint8_t caseBits = 0)
    {
        std::memcpy(e, name11, 11);
        e[11] = attributes;
        e[12] = caseBits;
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
        Entry(d, ".          ", 0x10, c);
        Entry(d + 32, "..         ", 0x10, parent);
        return d;
    }
    FATDirCandidate Candidate(unsigned long c)
    {
        return FatDirectoryCandidate(Cluster(c), static_cast<long long>(c) * spc);
    }
    // Long-name parts in front of slot `slot`, nearest part first, each of 13 units of `unit`.
    static void LongName(unsigned char* directory, int slot, int parts, char16_t unit)
    {
        static const int kAt[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
        for (int p = 1; p <= parts; ++p) {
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
    long long Sectors() const { return static_cast<long long>(bytes.size() / 512); }

    struct Found
    {
        QString name;
        tagNTDIR entry;
    };
    std::vector<unsigned char> bytes;
    unsigned char spc;
    unsigned long long nextId = 10;
    std::vector<Found> files;
    int reads = 0;
    int outside = 0;
};

FolderTreeRules TreeRules()
{
    FolderTreeRules rules;
    rules.entryCode = [](uint8_t kind) { return kind; };
    rules.lostFolderGroup = rules.lostFileGroup = rules.placeholderParent = [](uint8_t) { return GroupFolder{}; };
    return rules;
}

// The NTFS engine's rules: the tree makes the group 0xFFFFFE.
ForeignFatRules NtfsRules(const MemoryVolume& volume)
{
    ForeignFatRules rules;
    rules.volumeSectors = volume.Sectors();
    rules.sectorsPerCluster = volume.spc;
    rules.entryFlags = 0x05;
    rules.groupId = 0xFFFFFE;
    return rules;
}

// The exFAT engine's rules: the reader makes "FAT Folders" 0xFFFFFC under the root 1.
ForeignFatRules ExFatRules(const MemoryVolume& volume)
{
    ForeignFatRules rules = NtfsRules(volume);
    rules.entryFlags = 0x01;
    rules.groupId = 0xFFFFFC;
    rules.groupParent = 1;
    return rules;
}

struct ForeignFatDirectoriesTest : ::testing::Test
{
    ForeignFatDirectoriesTest() : tree(TreeRules()) { pApp.m_bStopProcess = 0; }
    ~ForeignFatDirectoriesTest() override { tree.Clear(); }

    void Read(MemoryVolume& volume, const ForeignFatRules& rules, std::vector<FATDirCandidate> candidates)
    {
        ForeignFatDirectories reader(rules, tree, volume);
        reader.AddFATFilesAndFolders(candidates);
        for (const FATDirCandidate& c : candidates)
            EXPECT_TRUE(c.handled) << c.ownCluster;
    }
    QMap<QString, MyNTDirList*> FoldersByName() const
    {
        QMap<QString, MyNTDirList*> folders;
        for (MyNTDirList* f = tree.m_folders.head; f; f = f->pNext)
            folders.insert(FolderName(f), f);
        return folders;
    }
    int FolderCount() const
    {
        int n = 0;
        for (MyNTDirList* f = tree.m_folders.head; f; f = f->pNext)
            ++n;
        return n;
    }

    FoundFolderTree tree;
};

// Long names of 20 parts are taken, 21 parts reject the entry; a deleted
// folder whose cluster's high byte was lost is found again one high byte up;
// the case bits of a short name are honoured.
TEST_F(ForeignFatDirectoriesTest, NamesAndDamagedFolderClusters)
{
    MemoryVolume volume(0x1012C * 2 + 8, 2);
    unsigned char* top = volume.Directory(100, 0);
    MemoryVolume::LongName(top, 22, 20, u'a');
    MemoryVolume::Entry(top + 22 * 32, "LONG20  TXT", 0x20, 200, 10);
    MemoryVolume::LongName(top, 44, 21, u'b');
    MemoryVolume::Entry(top + 44 * 32, "LONG21  TXT", 0x20, 201, 10);
    MemoryVolume::Entry(top + 45 * 32, "\xE5OLD    BIN", 0x20, 202, 10);
    MemoryVolume::Entry(top + 46 * 32, "LETTER  TXT", 0x20, 203, 700, 0x18);
    MemoryVolume::Entry(top + 47 * 32, "README  TXT", 0x20, 204, 7, 0x08);
    // The folder's entry names cluster 0x0000012C; its "." entry lives at 0x1012C.
    MemoryVolume::Entry(top + 48 * 32, "\xE5UB        ", 0x10, 0x12C);
    unsigned char* sub = volume.Directory(0x1012C, 100);
    MemoryVolume::Entry(sub + 64, "INNER   TXT", 0x20, 300, 7);

    Read(volume, NtfsRules(volume), {volume.Candidate(100)});

    std::vector<QString> names;
    for (const MemoryVolume::Found& f : volume.files)
        names.push_back(f.name);
    const std::vector<QString> expected{QString(260, QLatin1Char('a')), QStringLiteral("XOLD.BIN"),
                                        QStringLiteral("letter.txt"), QStringLiteral("readme.TXT"),
                                        QStringLiteral("INNER.TXT")};
    EXPECT_EQ(names, expected);
    const unsigned long subId = tree.FindInNewDirList(0x1012C, 1);
    ASSERT_NE(subId, 0u);
    EXPECT_TRUE(FoldersByName().contains(QStringLiteral("XUB")));
    EXPECT_EQ(volume.files.back().entry.qwParentId, subId);
}

// Files carry the former volume's geometry and dates, all marked deleted.
TEST_F(ForeignFatDirectoriesTest, FilesCarryTheFormerVolumesGeometry)
{
    MemoryVolume volume(256, 4);
    unsigned char* d = volume.Directory(10, 0);
    MemoryVolume::Entry(d + 64, "PLAN    DOC", 0x20, 30, 100);
    d[64 + 22] = 0x21;   // write time
    d[64 + 24] = 0x42;   // write date
    d[64 + 14] = 0x11;   // creation time
    d[64 + 16] = 0x22;   // creation date
    const struct
    {
        bool creationDates;
        uint64_t createTime;
        uint64_t createDate;
    } cases[] = {{false, 0x21, 0x42}, {true, 0x11, 0x22}};
    for (const auto& c : cases) {
        volume.files.clear();
        tree.Clear();
        ForeignFatRules rules = NtfsRules(volume);
        rules.creationDates = c.creationDates;
        Read(volume, rules, {volume.Candidate(10)});
        ASSERT_EQ(volume.files.size(), 1u);
        const tagNTDIR& plan = volume.files[0].entry;
        EXPECT_EQ(plan.llFileSize, 100);
        EXPECT_EQ(plan.qwStartLocation, 30u);
        EXPECT_EQ(plan.bSectorsPerCluster, 4);
        EXPECT_EQ(plan.qwDataAreaStart, 0u);
        EXPECT_EQ(plan.bEntryFlags & (EntryFlag::Deleted | EntryFlag::SecondarySource),
                  EntryFlag::Deleted | EntryFlag::SecondarySource);
        EXPECT_EQ(plan.qwModifyTime, 0x21u);
        EXPECT_EQ(plan.qwModifyDate, 0x42u);
        EXPECT_EQ(plan.qwCreateTime, c.createTime);
        EXPECT_EQ(plan.qwCreateDate, c.createDate);
        EXPECT_EQ(plan.qwParentId, tree.FindInNewDirList(10, 1));
    }
}

// A directory listed before its parent directory is placed under it all the
// same; one whose parent is nowhere goes under a stand-in for that parent in
// the group: the tree's (NTFS) or the reader's own record (exFAT).
TEST_F(ForeignFatDirectoriesTest, ChildBeforeParentAndMissingParents)
{
    for (const bool readerMakesGroup : {false, true}) {
        tree.Clear();
        MemoryVolume volume(4096, 2);
        unsigned char* child = volume.Directory(40, 30);
        MemoryVolume::Entry(child + 64, "CHILD   TXT", 0x20, 500, 5);
        unsigned char* parent = volume.Directory(30, 7);
        MemoryVolume::Entry(parent + 64, "KID        ", 0x10, 40);
        // A second directory whose entry in its parent is gone.
        volume.Directory(50, 30);
        const ForeignFatRules rules = readerMakesGroup ? ExFatRules(volume) : NtfsRules(volume);
        Read(volume, rules, {volume.Candidate(40), volume.Candidate(50), volume.Candidate(30)});

        const QMap<QString, MyNTDirList*> folders = FoldersByName();
        ASSERT_TRUE(folders.contains(QStringLiteral("Folder 7")));
        ASSERT_TRUE(folders.contains(QStringLiteral("Folder 30")));
        ASSERT_TRUE(folders.contains(QStringLiteral("Folder 50")));
        ASSERT_TRUE(folders.contains(QStringLiteral("KID")));
        EXPECT_EQ(folders.contains(QStringLiteral("FAT Folders")), readerMakesGroup);
        if (readerMakesGroup) {
            EXPECT_EQ(folders.value(QStringLiteral("FAT Folders"))->qwParentId, 1u);
        }
        EXPECT_EQ(folders.value(QStringLiteral("Folder 7"))->qwParentId, rules.groupId);
        EXPECT_EQ(folders.value(QStringLiteral("Folder 30"))->qwParentId, folders.value(QStringLiteral("Folder 7"))->qwId);
        EXPECT_EQ(folders.value(QStringLiteral("Folder 50"))->qwParentId, folders.value(QStringLiteral("Folder 30"))->qwId);
        EXPECT_EQ(folders.value(QStringLiteral("KID"))->qwParentId, folders.value(QStringLiteral("Folder 30"))->qwId);
        ASSERT_EQ(volume.files.size(), 1u);
        EXPECT_EQ(volume.files[0].entry.qwParentId, folders.value(QStringLiteral("KID"))->qwId);
        EXPECT_EQ(FolderCount(), readerMakesGroup ? 5 : 4);
    }
}

// Directories that name each other, a directory met twice (two copies of its
// first sector) and a directory naming itself as its parent are each listed
// and read once: nothing loops and nothing is listed twice.
TEST_F(ForeignFatDirectoriesTest, LoopsAndCopiesAreReadOnce)
{
    MemoryVolume volume(64, 1);
    volume.Directory(10, 0);
    MemoryVolume::Entry(volume.Cluster(10) + 64, "LOOP       ", 0x10, 20);
    volume.Directory(20, 10);
    MemoryVolume::Entry(volume.Cluster(20) + 64, "BACK       ", 0x10, 10);
    MemoryVolume::Entry(volume.Cluster(20) + 96, "FILE    BIN", 0x20, 30, 10);
    volume.Directory(40, 40);
    MemoryVolume::Entry(volume.Cluster(40) + 64, "SELF    BIN", 0x20, 31, 10);
    std::memcpy(volume.Cluster(41), volume.Cluster(40), 512);
    FATDirCandidate copy = volume.Candidate(40);
    copy.sector = 41;
    Read(volume, ExFatRules(volume), {volume.Candidate(10), volume.Candidate(20), volume.Candidate(40), copy});

    ASSERT_EQ(volume.files.size(), 2u);
    EXPECT_EQ(volume.files[0].name, QStringLiteral("FILE.BIN"));
    EXPECT_EQ(volume.files[1].name, QStringLiteral("SELF.BIN"));
    const QMap<QString, MyNTDirList*> folders = FoldersByName();
    // FAT Folders, Folder 0, Folder 10 renamed BACK, LOOP, Folder 40 and the stand-in of its parent.
    EXPECT_EQ(FolderCount(), 6);
    EXPECT_TRUE(folders.contains(QStringLiteral("BACK")));
    EXPECT_TRUE(folders.contains(QStringLiteral("LOOP")));
    EXPECT_TRUE(folders.contains(QStringLiteral("Folder 40")));
}

// Entries whose cluster or size lie outside the scanned volume are passed
// over, and a directory at the volume's end is read up to it, never beyond.
TEST_F(ForeignFatDirectoriesTest, BoundsOfTheScannedVolume)
{
    MemoryVolume volume(64, 4);   // clusters 0 to 15
    unsigned char* d = volume.Directory(15, 3);
    MemoryVolume::Entry(d + 64, "FAR     BIN", 0x20, 16, 10);
    MemoryVolume::Entry(d + 96, "HUGE    BIN", 0x20, 5, 64 * 512 + 1);
    MemoryVolume::Entry(d + 128, "ONE     BIN", 0x20, 1, 10);
    MemoryVolume::Entry(d + 160, "GOOD    BIN", 0x20, 5, 64 * 512);
    Read(volume, NtfsRules(volume), {volume.Candidate(15)});
    ASSERT_EQ(volume.files.size(), 1u);
    EXPECT_EQ(volume.files[0].name, QStringLiteral("GOOD.BIN"));
    EXPECT_EQ(volume.outside, 0);
}

TEST(ForeignFatClusterSize, VotesOfTheCandidatesDistances)
{
    auto at = [](uint32_t cluster, long long sector) {
        FATDirCandidate c;
        c.ownCluster = cluster;
        c.sector = sector;
        return c;
    };
    constexpr unsigned long long kGiB = 1ULL << 30;
    struct Case
    {
        std::vector<FATDirCandidate> candidates;
        unsigned long long volumeBytes;
        unsigned char spc;
    };
    const Case cases[] = {
        {{at(10, 1000), at(12, 1016), at(20, 1080)}, kGiB, 8},
        {{at(5, 1000), at(6, 1004), at(9, 1016)}, kGiB, 4},
        {{at(10, 1000), at(11, 1001)}, kGiB, 1},   // one sector a cluster, as the distances say
        {{at(5, 1000), at(13, 1008)}, 10 * kGiB, 1},
        {{at(5, 1000), at(6, 1001), at(7, 1004)}, kGiB, 1},   // a tie: the smaller
        {{at(5, 1000), at(9, 1003)}, kGiB, 2},                // no pair agrees on any size
        {{at(10, 1000)}, kGiB, 8},                 // one candidate: the volume size decides
        {{at(10, 1000)}, 10 * kGiB, 16},
        {{at(10, 1000)}, 16 * kGiB, 32},
        {{at(10, 1000)}, 40 * kGiB, 2},
        {{}, kGiB, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindFATSpc(c.candidates, c.volumeBytes), c.spc);
}

}  // namespace
