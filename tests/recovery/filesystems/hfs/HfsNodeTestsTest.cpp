/*
 * Tests the checks that tell whether raw bytes are a catalog leaf, an extents-overflow leaf or an
 * extents header node, and the function that puts found extents leaves in chain order. Nodes come
 * from NodeBuilder, and several refused ones are a good node with one field changed, so that the
 * refusal points to that field. The arrangement test runs a table of cases, each giving leaves in
 * found order and the start sectors expected afterwards.
 */
#include "HfsNodeBuilder.h"

#include "recovery/filesystems/common/HfsFragmentCollector.h"
#include "recovery/filesystems/common/HfsNodeTests.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// The pointer leads into the array's own buffer, so a temporary node may be passed only within the
// expression that uses the pointer.
const unsigned char* Bytes(const QByteArray& node)
{
    return reinterpret_cast<const unsigned char*>(node.constData());
}

// A leaf whose records are all `recordBytes` long (an HFS+ folder record
// padded with zeros), with the given offsets table left as built.
QByteArray CatalogLeaf(uint32_t size, int records, int recordBytes)
{
    NodeBuilder builder(size, -1, 1);
    for (int i = 0; i < records; ++i) {
        QByteArray r = FolderRecord(2, QStringLiteral("f%1").arg(i), 100 + i);
        // A folder record with a two-character name is 12 + 88 = 100 bytes, so a length of 100
        // leaves it as it is and a larger one only lengthens it.
        r.resize(recordBytes);
        builder.Add(r);
    }
    return builder.Bytes();
}

TEST(HfsNodeTests, CatalogLeavesByTheirFraming)
{
    unsigned char kind = 9;
    EXPECT_TRUE(CatalogLeafNodeValidity(Bytes(CatalogLeaf(4096, 3, 100)), 4096, &kind));
    EXPECT_EQ(kind, kHfsPlusKeys);
    // 32 KiB nodes are legal: sizes are unsigned.
    EXPECT_TRUE(CatalogLeafNodeValidity(Bytes(CatalogLeaf(32768, 3, 100)), 32768, &kind));
    // With 736 refused below, this brackets the length limit. Offsets are even, so a 735-byte
    // record would look like one of 736.
    EXPECT_TRUE(CatalogLeafNodeValidity(Bytes(CatalogLeaf(4096, 2, 734)), 4096, &kind)) << "734-byte records fit";

    QByteArray noRecords = CatalogLeaf(4096, 3, 100);
    // Byte 11 is the low half of the record count; the high half is already 0.
    noRecords[11] = 0;
    QByteArray odd = CatalogLeaf(4096, 3, 100);
    // The table's second entry was 114 (14 + 100); 115 is odd, where no record can start.
    odd[4096 - 4] = 0;
    odd[4096 - 3] = 115;
    QByteArray equal = CatalogLeaf(4096, 3, 100);
    // Both entries now say 14, which leaves the first record no length.
    equal.replace(4096 - 4, 2, equal.mid(4096 - 2, 2));
    QByteArray index = CatalogLeaf(4096, 3, 100);
    // Byte 8 is the node kind: -1 for a leaf, 0 for an index node.
    index[8] = 0;
    const struct
    {
        const char* what;
        QByteArray node;
        uint32_t size;
    } faults[] = {
        {"no records", noRecords, 4096},
        {"odd offset", odd, 4096},
        {"two equal offsets", equal, 4096},
        {"index node", index, 4096},
        {"record of 736 bytes", CatalogLeaf(4096, 2, 736), 4096},
        {"shorter than a descriptor", QByteArray(13, '\0'), 13},
    };
    for (const auto& f : faults)
        EXPECT_FALSE(CatalogLeafNodeValidity(Bytes(f.node), f.size, &kind)) << f.what;
}

TEST(HfsNodeTests, ExtentLeavesAndHeaders)
{
    const QByteArray leaf = NodeBuilder(4096, -1, 1, 7).Add(ExtentsLeafRecord(20, 0, 8, {{100, 4}})).Bytes();
    // Both start at 1, a value the node does not hold, so the checks below show that the call
    // stored its links.
    uint32_t back = 1, forth = 1;
    EXPECT_TRUE(ExtentLeafNodeValidity(Bytes(leaf), 4096, 1000, &back, &forth));
    EXPECT_EQ(forth, 7u);
    EXPECT_EQ(back, 0u);
    // Against a limit of 1000, a start of 5000 alone is let through; the next node is refused
    // because its count of 4000 is beyond the limit too.
    const QByteArray startBeyond = NodeBuilder(4096, -1, 1).Add(ExtentsLeafRecord(20, 0, 8, {{5000, 4}})).Bytes();
    EXPECT_TRUE(ExtentLeafNodeValidity(Bytes(startBeyond), 4096, 1000, nullptr, nullptr));
    const QByteArray bothBeyond = NodeBuilder(4096, -1, 1).Add(ExtentsLeafRecord(20, 0, 8, {{5000, 4000}})).Bytes();
    EXPECT_FALSE(ExtentLeafNodeValidity(Bytes(bothBeyond), 4096, 1000, nullptr, nullptr));
    // The record grows from 76 to 77 bytes, padded to 78. It is added twice so that the second
    // offset shows it: 92 instead of 90.
    QByteArray longRecord = ExtentsLeafRecord(20, 0, 8, {{100, 4}});
    longRecord += '\0';
    EXPECT_FALSE(ExtentLeafNodeValidity(Bytes(NodeBuilder(4096, -1, 1).Add(longRecord).Add(longRecord).Bytes()), 4096,
                                        1000, nullptr, nullptr));
    back = forth = 5;
    EXPECT_FALSE(ExtentLeafNodeValidity(Bytes(leaf), 13, 1000, &back, &forth));
    EXPECT_EQ(back, 5u) << "a buffer shorter than a descriptor leaves the links";

    // A header node reduced to its kind (1), its three records and, at byte 34, the longest key
    // length: 10 in an extents tree, 516 in a catalog.
    QByteArray header(512, '\0');
    header[8] = 1;
    header[11] = 3;
    header.replace(34, 2, BE16(10));
    EXPECT_TRUE(ExtentHeaderNodeValidity(Bytes(header), 512));
    header.replace(34, 2, BE16(516));
    EXPECT_FALSE(ExtentHeaderNodeValidity(Bytes(header), 512)) << "a catalog header";
}

}  // namespace

namespace {

// Leaves of 8 sectors; the tree's header node at sector 1000, so node n
// lies at 1000 + 8n. Each case lists the leaves (start, back, forward) in
// the order found and the starts expected after the arrangement.
struct ArrangeCase
{
    const char* name;
    // 0 when no header was found; links then cannot be turned into sectors, and the leaves are
    // only sorted.
    uint64_t headerSector;
    std::vector<std::array<uint32_t, 3>> found;
    std::vector<uint64_t> expected;
};

TEST(HfsExtentsLeaves, ArrangedAlongTheirForwardLinks)
{
    // In the first case 1008 has no backward link and heads the chain; its link 2 leads to 1000 +
    // 8 * 2 = 1016, whose link 3 leads to 1024, where 0 ends it. Leaves the chain does not reach
    // follow after it.
    const ArrangeCase cases[] = {
        {"chain found backwards", 1000, {{1024, 2, 0}, {1016, 1, 3}, {1008, 0, 2}}, {1008, 1016, 1024}},
        {"the first of two first leaves heads the chain", 1000, {{5000, 0, 2}, {1008, 0, 2}, {1016, 1, 0}},
         {5000, 1016, 1008}},
        {"the live first leaf found first", 1000, {{1008, 0, 2}, {5000, 0, 2}, {1016, 1, 0}}, {1008, 1016, 5000}},
        {"a link back into the chain ends it", 1000, {{1008, 0, 2}, {1016, 1, 1}, {1040, 9, 0}}, {1008, 1016, 1040}},
        {"a link to no leaf found ends it", 1000, {{1008, 0, 7}, {1016, 1, 0}}, {1008, 1016}},
        {"no first leaf: only sorted by backward link", 1000, {{1024, 3, 0}, {1016, 2, 4}}, {1016, 1024}},
        {"no header known: only sorted", 0, {{1016, 1, 0}, {1008, 0, 2}}, {1008, 1016}},
        {"nothing found", 1000, {}, {}},
    };
    for (const ArrangeCase& c : cases) {
        std::vector<HfsExtentsLeaf> leaves;
        for (const auto& f : c.found)
            leaves.push_back({f[0], 8, f[1], f[2]});
        ArrangeExtentsAsFLink(leaves, c.headerSector);
        // Comparing the whole list of starts also shows a leaf lost or doubled by the arrangement.
        std::vector<uint64_t> starts;
        for (const HfsExtentsLeaf& leaf : leaves)
            starts.push_back(leaf.startSector);
        EXPECT_EQ(starts, c.expected) << c.name;
    }
}

}  // namespace
