/*
 * Checks the HFS+ readers against byte images built in memory: catalog leaves, the B-tree header,
 * the volume header and the extents-overflow tree. Nodes come from a builder whose arguments are
 * node size, kind, height and, where given, the forward link. Small helpers pass those bytes to
 * the reader under test and hand back its records along with its success flag. The overflow tests
 * serve nodes by number from a map and count the reads, so that a search over looping links can be
 * shown to end. Damaged input is checked beside sound input throughout.
 */
#include "HfsNodeBuilder.h"

#include "recovery/filesystems/common/HfsBTreeNode.h"
#include "recovery/filesystems/hfs/HfsCatalogRecords.h"
#include "recovery/filesystems/hfs/HfsExtentsOverflow.h"
#include "recovery/filesystems/hfs/HfsVolumeStructures.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// Returns whatever was collected even when the reader reports failure, so a test can check the
// records and the verdict separately. The verdict goes to `leaf` when the caller passes one.
std::vector<CatalogRecord> Read(const QByteArray& node, bool* leaf = nullptr)
{
    std::vector<CatalogRecord> records;
    const bool ok = ReadCatalogLeaf(reinterpret_cast<const unsigned char*>(node.constData()),
                                    static_cast<uint32_t>(node.size()), false, records);
    if (leaf)
        *leaf = ok;
    return records;
}

QStringList Names(const std::vector<CatalogRecord>& records)
{
    QStringList names;
    for (const CatalogRecord& r : records)
        names << r.name;
    return names;
}

TEST(HfsCatalogLeaf, ReadsFoldersAndFilesAndPassesThreads)
{
    const QByteArray node = NodeBuilder(4096, -1, 1)
                                .Add(FolderRecord(2, QStringLiteral("Docs"), 20))
                                .Add(ThreadRecord(20, 2, QStringLiteral("Docs")))
                                .Add(FileRecord(20, QStringLiteral("a/b.txt"), 21, 5000, {{100, 2}, {300, 1}}))
                                .Bytes();
    const std::vector<CatalogRecord> r = Read(node);
    // An assertion that stops the test, because the lines below index r[0] and r[1]. Three records
    // went in and two come out: the thread record yields no entry.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, CatalogRecordKind::Folder);
    EXPECT_EQ(r[0].id, 20u);
    EXPECT_EQ(r[0].parentId, 2u);
    EXPECT_EQ(r[0].createDate, 0xDEADBEEFu);
    EXPECT_EQ(r[1].kind, CatalogRecordKind::File);
    EXPECT_EQ(r[1].name, QStringLiteral("a/b.txt")) << "names keep their raw form";
    EXPECT_EQ(r[1].id, 21u);
    EXPECT_EQ(r[1].dataSize, 5000u);
    EXPECT_EQ(r[1].modifyDate, 0x12345678u);
    EXPECT_EQ(r[1].dataExtents[1].start, 300u);
    EXPECT_EQ(r[1].dataExtents[1].count, 1u);
}

// Nodes that are not catalog leaves of height 1 are not read at all.
TEST(HfsCatalogLeaf, SkipsNodesThatAreNotLeavesOfHeightOne)
{
    const QByteArray folder = FolderRecord(2, QStringLiteral("Docs"), 20);
    QByteArray firstAt16 = NodeBuilder(512, -1, 1).Add(folder).Bytes();
    // The last two bytes of a node hold the big-endian offset of its first record. Bytes 0 and 16
    // make that offset 16, while records begin at 14, right after the node descriptor.
    firstAt16[510] = 0;
    firstAt16[511] = 16;
    const struct
    {
        const char* what;
        QByteArray node;
    } cases[] = {
        {"leaf of height 2", NodeBuilder(512, -1, 2).Add(folder).Bytes()},
        {"index node", NodeBuilder(512, 0, 1).Add(folder).Bytes()},
        {"header node", NodeBuilder(512, 1, 0).Add(folder).Bytes()},
        {"no records", NodeBuilder(512, -1, 1).Bytes()},
        {"first record at 16", firstAt16},
        {"shorter than a descriptor", QByteArray(10, '\xFF')},
    };
    for (const auto& c : cases) {
        // Starts as true so that the false expected below can only have come from the reader.
        bool leaf = true;
        EXPECT_TRUE(Read(c.node, &leaf).empty()) << c.what;
        EXPECT_FALSE(leaf) << c.what;
    }
}

// A malformed record ends the node; the records before it stay.
TEST(HfsCatalogLeaf, StopsAtTheFirstMalformedRecord)
{
    // HFS+ names hold at most 255 UTF-16 units, so 261 is over the limit while the 4096-byte node
    // still has ample room for the record.
    const QString longName(261, QLatin1Char('x'));
    const struct
    {
        const char* what;
        QByteArray node;
        // Names expected to survive, in node order. A malformed record also hides the sound ones
        // after it, so "three" is missing from the lists, whereas an empty name costs only its own
        // record and "two" is still read.
        QStringList names;
    } cases[] = {
        {"unknown record type",
         NodeBuilder(4096, -1, 1)
             .Add(FolderRecord(2, QStringLiteral("one"), 20))
             .Add(ThreadRecord(20, 2, QStringLiteral("one")))
             .Add(FileRecord(20, QStringLiteral("two"), 21, 1, {{9, 1}}))
             .Add(OddRecord(7, 100))
             .Add(FileRecord(20, QStringLiteral("three"), 22, 1, {{10, 1}}))
             .Bytes(),
         {QStringLiteral("one"), QStringLiteral("two")}},
        {"file record past the node end",
         NodeBuilder(512, -1, 1)
             .Add(FolderRecord(2, QString(60, QLatin1Char('f')), 20))
             .Add(FileRecord(20, QString(30, QLatin1Char('g')), 21, 1, {{9, 1}}))
             .Bytes(),
         {QString(60, QLatin1Char('f'))}},
        {"name longer than any key holds",
         NodeBuilder(4096, -1, 1)
             .Add(FolderRecord(2, QStringLiteral("one"), 20))
             .Add(FolderRecord(2, longName, 21))
             .Add(FolderRecord(2, QStringLiteral("three"), 22))
             .Bytes(),
         {QStringLiteral("one")}},
        {"empty name is passed over",
         NodeBuilder(4096, -1, 1)
             .Add(FolderRecord(2, QString(), 20))
             .Add(FolderRecord(2, QStringLiteral("two"), 21))
             .Bytes(),
         {QStringLiteral("two")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(Read(c.node)), c.names) << c.what;
}

// Every byte of a damaged node is a possible record offset: nothing is read
// outside the node.
TEST(HfsCatalogLeaf, ReadsNothingOutsideTheNodeWhateverTheOffsets)
{
    QByteArray node = NodeBuilder(512, -1, 1).Add(FolderRecord(2, QStringLiteral("one"), 20)).Bytes();
    // Bytes 10 and 11 of the descriptor hold the record count. Claiming 200 where one record was
    // added makes the reader go on to offsets that the loop below controls.
    node.replace(10, 2, BE16(200));
    // The first record's offset at 510 stays valid, so reading gets past it to the second and
    // third, stored at 508 and 506. One climbs while the other falls: 0 with 511, then 3 with 508,
    // up to 510 with 1.
    for (int offset = 0; offset < 512; offset += 3) {
        node.replace(508, 2, BE16(static_cast<uint16_t>(offset)));
        node.replace(506, 2, BE16(static_cast<uint16_t>(511 - offset)));
        // The result is not compared, since it varies with the offsets. A read outside the node
        // would show as a crash or in a memory checker.
        Read(node);
    }
}

TEST(HfsBTreeHeader, FitsOnlyASoundTreeFile)
{
    BTreeHeaderRecord sound;
    sound.records = 3;
    sound.rootNode = 1;
    sound.firstLeaf = 1;
    sound.lastLeaf = 1;
    sound.nodeSize = 4096;
    sound.totalNodes = 64;
    // Node size times node count gives the file size exactly: 64 * 4096 = 262144 bytes. The
    // larger-node header below reaches the same total with 8 * 32768.
    const uint64_t file = 64 * 4096;
    EXPECT_TRUE(HeaderFitsFile(sound, file, 512));

    BTreeHeaderRecord big = sound;
    big.nodeSize = 32768;   // the largest legal node: the size is unsigned
    big.totalNodes = 8;
    EXPECT_TRUE(HeaderFitsFile(big, 8 * 32768, 512));

    // Each entry spoils one field of a fresh copy of the sound header, so no fault carries over to
    // the next. For example, 63 nodes of 4096 bytes cover 258048 bytes, one node short of the
    // file.
    const struct
    {
        const char* what;
        void (*change)(BTreeHeaderRecord&);
    } faults[] = {
        {"backward link", [](BTreeHeaderRecord& h) { h.backwardLink = 1; }},
        {"two records", [](BTreeHeaderRecord& h) { h.records = 2; }},
        {"no root", [](BTreeHeaderRecord& h) { h.rootNode = 0; }},
        {"root outside", [](BTreeHeaderRecord& h) { h.rootNode = 512; }},
        {"no first leaf", [](BTreeHeaderRecord& h) { h.firstLeaf = 0; }},
        {"small nodes", [](BTreeHeaderRecord& h) { h.nodeSize = 256; }},
        {"odd node size", [](BTreeHeaderRecord& h) { h.nodeSize = 4000; }},
        {"node count", [](BTreeHeaderRecord& h) { h.totalNodes = 63; }},
    };
    for (const auto& f : faults) {
        BTreeHeaderRecord h = sound;
        f.change(h);
        EXPECT_FALSE(HeaderFitsFile(h, file, 512)) << f.what;
    }
    EXPECT_FALSE(HeaderFitsFile(sound, file, 8192)) << "nodes must be a multiple of the sector size";
}

TEST(HfsVolumeHeader, TakesOnlyAHeaderWithAUsableBlockSize)
{
    QByteArray header(512, '\0');
    header.replace(0, 2, "H+");
    header.replace(40, 4, BE32(4096));
    // The catalog fork data starts at 272. Its first 16 bytes are the logical size, clump size and
    // block total, so the first extent follows at 288: start block 7, 3 blocks.
    header.replace(272 + 16, 8, BE32(7) + BE32(3));
    HfsPlusVolumeHeader parsed;
    ASSERT_TRUE(ParseHfsPlusVolumeHeader(reinterpret_cast<const unsigned char*>(header.constData()), 512, parsed));
    EXPECT_FALSE(parsed.hfsx);
    EXPECT_EQ(parsed.catalogFile.extents[0].start, 7u);
    EXPECT_EQ(parsed.catalogFile.extents[0].count, 3u);
    // Only the second signature byte changes, from "H+" to "HX", so the hfsx flag must follow from
    // the signature.
    header[1] = 'X';
    ASSERT_TRUE(ParseHfsPlusVolumeHeader(reinterpret_cast<const unsigned char*>(header.constData()), 512, parsed));
    EXPECT_TRUE(parsed.hfsx);
    // Block sizes must be powers of two: 0 and 1000 are not. The rest of the header is the one
    // just accepted, so the size alone causes the refusal.
    for (uint32_t size : {0u, 1000u}) {
        header.replace(40, 4, BE32(size));
        EXPECT_FALSE(ParseHfsPlusVolumeHeader(reinterpret_cast<const unsigned char*>(header.constData()), 512, parsed))
            << size;
    }
}

// An extents-overflow tree held in memory, node by number.
struct MemoryTree
{
    QMap<uint32_t, QByteArray> nodes;
    // Counts every request, including those for absent nodes. It adds up over calls to Find, so a
    // test that bounds a second search must reset it first.
    int reads = 0;

    // Runs one search from the given root, which may also be a leaf. `end` receives the search's
    // return value: true when the fork's end was reached, false when the search broke off. The
    // runs found come back in either case.
    std::vector<HfsExtent> Find(uint32_t root, uint32_t fileId, uint8_t fork, bool* end = nullptr)
    {
        OverflowTree tree;
        tree.nodeSize = 512;
        tree.rootNode = root;
        tree.readNode = [this](uint32_t number, unsigned char* buffer) {
            ++reads;
            // Checked before the lookup because operator[] on a non-const QMap would insert an
            // empty node for an unknown number.
            if (!nodes.contains(number))
                return false;
            // Copies as many bytes as the stored node has, so nodes put in the map must not exceed
            // the 512 bytes set as nodeSize.
            std::copy(nodes[number].begin(), nodes[number].end(), buffer);
            return true;
        };
        std::vector<HfsExtent> found;
        const bool seen = FindOverflowExtents(tree, fileId, fork, found);
        if (end)
            *end = seen;
        return found;
    }
};

std::vector<uint32_t> Starts(const std::vector<HfsExtent>& runs)
{
    std::vector<uint32_t> starts;
    for (const HfsExtent& e : runs)
        starts.push_back(e.start);
    return starts;
}

TEST(HfsExtentsOverflow, CollectsAForkAcrossLeavesAndStopsAtTheNextFile)
{
    MemoryTree t;
    // Keys sort by file id, fork and start block. Fork 0 of file 20 has its first overflow record
    // at block 8, which lies before the key (20, 0, 80), so the descent must take leaf 2. Fork
    // 0xFF and file 21 sort after that key and lead to leaf 3.
    t.nodes[1] = NodeBuilder(512, 0, 2)
                     .Add(ExtentsIndexRecord(10, 0, 0, 2))
                     .Add(ExtentsIndexRecord(20, 0, 80, 3))
                     .Bytes();
    // The record of file 10 has to be passed over. All eight descriptors of file 20 are in use, so
    // the fork may continue, and the forward link leads to leaf 3. Eight runs of one block from
    // block 8 make the next key start at 16.
    t.nodes[2] = NodeBuilder(512, -1, 1, 3)
                     .Add(ExtentsLeafRecord(10, 0, 8, {{500, 1}}))
                     .Add(ExtentsLeafRecord(20, 0, 8, {{100, 1}, {102, 1}, {104, 1}, {106, 1},
                                                          {108, 1}, {110, 1}, {112, 1}, {114, 1}}))
                     .Bytes();
    t.nodes[3] = NodeBuilder(512, -1, 1)
                     .Add(ExtentsLeafRecord(20, 0, 16, {{116, 1}}))
                     .Add(ExtentsLeafRecord(20, 0xFF, 1, {{900, 2}}))
                     .Add(ExtentsLeafRecord(21, 0, 8, {{700, 1}}))
                     .Bytes();
    bool end = false;
    EXPECT_EQ(Starts(t.Find(1, 20, 0, &end)),
              (std::vector<uint32_t>{100, 102, 104, 106, 108, 110, 112, 114, 116}));
    EXPECT_TRUE(end) << "the empty descriptor after 116 ends the fork";
    EXPECT_EQ(Starts(t.Find(1, 20, 0xFF, &end)), (std::vector<uint32_t>{900}));
    EXPECT_EQ(Starts(t.Find(1, 21, 0)), (std::vector<uint32_t>{700}));
    EXPECT_TRUE(t.Find(1, 5, 0, &end).empty()) << "a file before every key has no records";
    // Finding nothing still counts as a complete answer here: the search got past the place where
    // the records would be.
    EXPECT_TRUE(end);
    EXPECT_TRUE(t.Find(1, 30, 0).empty());
}

TEST(HfsExtentsOverflow, EndsOnTreesWhoseLinksLoop)
{
    MemoryTree t;
    // An index node whose record points back at itself, and two leaves whose
    // forward links point at each other.
    t.nodes[1] = NodeBuilder(512, 0, 2).Add(ExtentsIndexRecord(20, 0, 0, 1)).Bytes();
    // Eight used descriptors leave no empty one to mark the end of the fork, so the search has to
    // follow the forward link.
    const std::vector<HfsExtent> eight(8, {100, 1});
    t.nodes[2] = NodeBuilder(512, -1, 1, 3).Add(ExtentsLeafRecord(20, 0, 8, eight)).Bytes();
    t.nodes[3] = NodeBuilder(512, -1, 1, 2).Add(ExtentsLeafRecord(20, 0, 16, eight)).Bytes();
    bool end = true;
    EXPECT_TRUE(t.Find(1, 20, 0, &end).empty());
    EXPECT_FALSE(end);
    // At most the root and one more visit to it through its own pointer.
    EXPECT_LE(t.reads, 2);
    t.reads = 0;
    // Starting at leaf 2 gives eight runs there and eight in leaf 3, 16 in all. The link back to
    // leaf 2 must add none, and the limit of three reads leaves room for fetching that leaf once
    // more.
    EXPECT_EQ(t.Find(2, 20, 0, &end).size(), 16u);
    EXPECT_FALSE(end);
    EXPECT_LE(t.reads, 3);
    // A chain of index nodes deeper than any real tree.
    MemoryTree deep;
    // Node n points to n + 1, up to node 99, whose child 100 is absent. No node repeats, so the
    // limit of 20 reads holds only if the depth of the descent is bounded too.
    for (uint32_t n = 1; n < 100; ++n)
        deep.nodes[n] = NodeBuilder(512, 0, 2).Add(ExtentsIndexRecord(20, 0, 0, n + 1)).Bytes();
    EXPECT_TRUE(deep.Find(1, 20, 0).empty());
    EXPECT_LE(deep.reads, 20);
}

}  // namespace
