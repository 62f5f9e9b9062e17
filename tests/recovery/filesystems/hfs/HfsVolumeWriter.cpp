/*
 * Builds a small HFS+ or HFSX volume in memory and then writes it over an image file. WriteOver
 * hands out block numbers from one running counter, gathers catalog entries and file bytes, fills
 * in the folder counts, sorts the entries by key and has Pack turn them into linked B-tree nodes.
 * The order matters: extents must be known before a file's record is made, and the records before
 * the trees can be sized and placed. Writing starts only once the layout is known to fit. A
 * deleted file enters the catalog after the volume's own tree is written, so that only the
 * journal's copy lists it.
 */
#include "HfsVolumeWriter.h"

#include "HfsNodeBuilder.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr uint32_t kBlock = HfsVolumeWriter::kBlockSize;
constexpr uint32_t kRootId = 2;
constexpr uint32_t kFileId = 16;
constexpr uint32_t kDeletedId = 17;
constexpr uint32_t kPrivateId = 18;
constexpr uint32_t kDocsId = 19;
constexpr uint32_t kResourceId = 21;
constexpr uint32_t kInodeId = 22;
constexpr uint32_t kLinkAId = 23;
constexpr uint32_t kLinkBId = 24;
constexpr uint32_t kUpperCaseId = 25;
constexpr uint32_t kLowerCaseId = 26;
constexpr uint32_t kPrivateDirsId = 27;
constexpr uint32_t kLinkedDirId = 28;
constexpr uint32_t kSharedFileId = 29;
constexpr uint32_t kInnerDirId = 30;
constexpr uint32_t kInnerFileId = 31;
constexpr uint32_t kDirLinkId = 32;
// Above the fixed ids, which end at 32, so that the ids counted up from here for bulk folders and
// files meet none of them.
constexpr uint32_t kFirstBulkId = 100;
// Three of these are written: the journal header, a zeroed block and the older catalog leaf. The
// other five are only reserved and keep what the image held there.
constexpr uint32_t kJournalBlocks = 8;
constexpr uint32_t kFolderDate = 0xDEADBEEF;   // hard links carry the private folder's date
constexpr char kSharedBytes[] = "a file in a hard-linked directory\n";
constexpr char kDeeperBytes[] = "a file one folder deeper in the hard-linked directory; ";

// The journal's header stores its fields in the host order of the machine
// that wrote it; little-endian here.
QByteArray LE32(uint32_t v)
{
    // Turning the big-endian bytes round puts the low byte first: 0x4A4E4C78 comes out as 78 4C 4E
    // 4A.
    QByteArray b = BE32(v);
    std::reverse(b.begin(), b.end());
    return b;
}

QByteArray LE64(uint64_t v)
{
    // The low word has to come first; the first cast drops the high half, which the shift then
    // supplies.
    return LE32(static_cast<uint32_t>(v)) + LE32(static_cast<uint32_t>(v >> 32));
}

// Makes the 80 bytes that describe a fork: the size in bytes, a zero word, the block count and
// room for eight extents of 8 bytes. Extents past the eighth are left out, so the caller must put
// them in the extents-overflow tree.
QByteArray Fork(uint64_t bytes, const std::vector<HfsExtent>& extents)
{
    uint32_t blocks = 0;
    QByteArray runs;
    for (size_t i = 0; i < extents.size(); ++i) {
        if (i < 8)
            runs += BE32(extents[i].start) + BE32(extents[i].count);
        // Counts the extents past the eighth as well: the scattered file's fork says 20 blocks
        // though it lists only 8 of them.
        blocks += extents[i].count;
    }
    runs += QByteArray(64 - runs.size(), '\0');
    return BE64(bytes) + BE32(0) + BE32(blocks) + runs;
}

// What varies between file records; the defaults make a text file with two empty forks. `type` and
// `creator` must point at four characters or more, because FileData copies exactly four from each.
struct FileFacts
{
    uint64_t dataSize = 0;
    std::vector<HfsExtent> data;
    uint64_t resourceSize = 0;
    std::vector<HfsExtent> resource;
    const char* type = "TEXT";
    const char* creator = "ttxt";
    uint16_t finderFlags = 0;
    uint32_t special = 0;   // a link's inode number, an inode's link count
    uint32_t createDate = 0x12345678;
    uint16_t flags = 0x02;  // a thread record exists
};

// The data part of a file record is 248 bytes: 88 fixed ones and two forks of 80. Each replace
// puts in as many bytes as it takes out; a field of another width would shift everything after it.
QByteArray FileData(uint32_t id, const FileFacts& f)
{
    QByteArray data(88, '\0');
    data.replace(0, 2, BE16(2));
    data.replace(2, 2, BE16(f.flags));
    data.replace(8, 4, BE32(id));
    data.replace(12, 4, BE32(f.createDate));
    data.replace(16, 4, BE32(0x12345678));
    data.replace(42, 2, BE16(0100644));   // a regular file
    data.replace(44, 4, BE32(f.special));
    data.replace(48, 4, QByteArray(f.type, 4));
    data.replace(52, 4, QByteArray(f.creator, 4));
    data.replace(56, 2, BE16(f.finderFlags));
    return data + Fork(f.dataSize, f.data) + Fork(f.resourceSize, f.resource);
}

// `linkCount` is set on a directory that directory hard links point to.
QByteArray FolderData(uint32_t id, uint32_t linkCount = 0)
{
    // The valence and the folder count stay zero here, since the children are not known yet;
    // SetFolderCounts fills them in once the catalog is whole.
    QByteArray data(88, '\0');
    data.replace(0, 2, BE16(1));
    data.replace(2, 2, BE16(linkCount ? 0x20 : 0));   // a link chain
    data.replace(8, 4, BE32(id));
    data.replace(44, 4, BE32(linkCount));
    data.replace(12, 4, BE32(kFolderDate));
    data.replace(42, 2, BE16(040755));   // a directory
    return data;
}

// A thread record leads from an id back to its place: it is keyed by the item's own id with an
// empty name, and its data holds the parent and the name. The name's length counts UTF-16 units,
// not bytes.
QByteArray ThreadData(uint16_t type, uint32_t parent, const QString& name)
{
    QByteArray data = BE16(type) + BE16(0) + BE32(parent) + BE16(static_cast<uint16_t>(name.size()));
    for (QChar c : name)
        data += BE16(c.unicode());
    return data;
}

// One catalog record with what orders it in the tree.
struct CatalogEntry
{
    // On a thread record this is the item's own id, not that of its parent.
    uint32_t parent;
    QString name;
    // Key and data in one piece, the key's length in the first two bytes.
    QByteArray record;
    uint32_t folderId = 0;       // set on folder records
    bool countsAsFolder = false; // folders and directory hard links
};

// Each folder record's valence (the records under it) and folder count
// (its folders and directory hard links), the count marked valid.
void SetFolderCounts(std::vector<CatalogEntry>& catalog)
{
    std::map<uint32_t, uint32_t> valence, folders;
    for (const CatalogEntry& e : catalog) {
        // Thread records are no children of the id they are keyed by. They are told apart by their
        // empty name, so a file must not be given an empty one.
        if (e.folderId == 0 && !e.countsAsFolder && e.name.isEmpty())
            continue;   // a thread record
        ++valence[e.parent];
        folders[e.parent] += e.countsAsFolder;
    }
    for (CatalogEntry& e : catalog) {
        if (e.folderId == 0)
            continue;
        // The data starts behind the key and its two length bytes, so a length field of 14 puts it
        // at offset 16.
        const int data = 2 + ((uchar(e.record[0]) << 8) | uchar(e.record[1]));
        const auto flags = static_cast<uint16_t>(((uchar(e.record[data + 2]) << 8) | uchar(e.record[data + 3])) | 0x10);
        e.record.replace(data + 2, 2, BE16(flags));
        // A folder without children has no map entry; the lookup then makes one holding zero,
        // which is the right count.
        e.record.replace(data + 4, 4, BE32(valence[e.folderId]));
        e.record.replace(data + 84, 4, BE32(folders[e.folderId]));
    }
}

// The catalog's name order: HFS+ folds case and sorts a NUL after every
// other character (so the private data folder comes last); HFSX compares the
// UTF-16 units as they are.
bool Before(const CatalogEntry& a, const CatalogEntry& b, bool binary)
{
    // The parent decides first, which keeps a folder's children together. Its thread record, with
    // an empty name, sorts ahead of them.
    if (a.parent != b.parent)
        return a.parent < b.parent;
    if (binary)
        return a.name < b.name;
    QString x = a.name, y = b.name;
    // Works on copies, so the NULs stay in the record itself. 0xFFFF stands in for them only to
    // make them compare as the highest unit.
    x.replace(QChar(0), QChar(0xFFFF));
    y.replace(QChar(0), QChar(0xFFFF));
    return QString::compare(x, y, Qt::CaseInsensitive) < 0;
}

// The nodes of a B-tree whose header node is number 0, packed from its leaf
// records in key order.
struct PackedTree
{
    std::vector<QByteArray> nodes;   // node n + 1 at index n
    uint32_t root = 0, depth = 0, leafRecords = 0, firstLeaf = 0, lastLeaf = 0;
};

// Bytes a record takes in a node: padded to an even length, plus its 2-byte offset at the node's
// end. A record of 249 bytes takes 252.
int RecordRoom(const QByteArray& record)
{
    return record.size() + (record.size() & 1) + 2;
}

// Builds the tree from the leaves up: each round groups one level's records into nodes and makes
// an index record for each node, and these are the next round's input, until one node is left as
// the root. Two leaf records at one per node give leaves 1 and 2 and the index node 3, so root 3
// and depth 2. Without records there are no nodes, and root and depth stay 0.
PackedTree Pack(const std::vector<QByteArray>& leafRecords, size_t maxPerNode)
{
    PackedTree tree;
    tree.leafRecords = static_cast<uint32_t>(leafRecords.size());
    std::vector<QByteArray> level = leafRecords;
    int8_t kind = -1;
    uint8_t height = 1;
    while (!level.empty()) {
        // Records per node: what fits beside the descriptor and the free-space offset.
        std::vector<std::vector<QByteArray>> groups(1);
        // The 14-byte node descriptor and the 2-byte free-space offset are taken before the first
        // record.
        int used = 14 + 2;
        for (const QByteArray& r : level) {
            // A new group starts only when the last one holds something, so that no node is ever
            // empty.
            if (!groups.back().empty() && (used + RecordRoom(r) > int(kBlock) || groups.back().size() >= maxPerNode)) {
                groups.emplace_back();
                used = 14 + 2;
            }
            groups.back().push_back(r);
            used += RecordRoom(r);
        }
        // Numbers run on from the levels below; the 1 leaves number 0 to the header node.
        const auto first = static_cast<uint32_t>(tree.nodes.size() + 1);
        const auto count = static_cast<uint32_t>(groups.size());
        std::vector<QByteArray> above;
        for (uint32_t g = 0; g < count; ++g) {
            const uint32_t number = first + g;
            // Siblings on a level are linked both ways by number, with 0 at either end. That is
            // unambiguous because node 0 is the header and never a sibling.
            NodeBuilder node(kBlock, kind, height, g + 1 < count ? number + 1 : 0, g > 0 ? number - 1 : 0);
            for (const QByteArray& r : groups[g])
                node.Add(r);
            tree.nodes.push_back(node.Bytes());
            // An index record: the key of the child's first record, then the child.
            const QByteArray& key = groups[g].front();
            // Cuts the key off the child's first record, which works alike for leaf records and
            // for the index records of a level below.
            const int keyBytes = 2 + ((uchar(key[0]) << 8) | uchar(key[1]));
            above.push_back(key.left(keyBytes) + BE32(number));
        }
        // The first round makes the leaves; the rounds above must not overwrite these two numbers.
        if (kind == -1) {
            tree.firstLeaf = first;
            tree.lastLeaf = first + count - 1;
        }
        ++tree.depth;
        if (count == 1) {
            tree.root = first;
            break;
        }
        level = above;
        kind = 0;
        ++height;
        // The cap is for leaves only. Index nodes held to one record each would never shrink to a
        // single root, and the loop would not end.
        maxPerNode = ~size_t(0);
    }
    return tree;
}

// Makes node 0 with its three records: the tree's header, 128 zero bytes and the node map. An
// empty PackedTree gives a valid tree of this one node, with no root.
QByteArray HeaderNode(const PackedTree& tree, uint16_t maxKey, uint8_t compareType, uint32_t attributes)
{
    const auto totalNodes = static_cast<uint32_t>(tree.nodes.size() + 1);
    QByteArray header = BE16(static_cast<uint16_t>(tree.depth)) + BE32(tree.root) + BE32(tree.leafRecords)
                        + BE32(tree.firstLeaf) + BE32(tree.lastLeaf) + BE16(kBlock) + BE16(maxKey) + BE32(totalNodes)
                        + BE32(0) + BE16(0) + BE32(kBlock) + QByteArray(1, '\0') + QByteArray(1, char(compareType))
                        + BE32(attributes);
    header += QByteArray(106 - header.size(), '\0');
    // The map gets what remains beside the 14-byte descriptor, the other two records and four
    // 2-byte offsets: 3840 bytes, enough for 30720 nodes.
    QByteArray map(static_cast<int>(kBlock) - 14 - 106 - 128 - 8, '\0');
    // Every node is in use, the header included, and the lowest number takes the highest bit: node
    // 0 is 0x80 of byte 0.
    for (uint32_t n = 0; n < totalNodes && n / 8 < uint32_t(map.size()); ++n)
        map[static_cast<int>(n / 8)] = static_cast<char>(map[static_cast<int>(n / 8)] | (0x80 >> (n % 8)));
    return NodeBuilder(kBlock, 1, 0).Add(header).Add(QByteArray(128, '\0')).Add(map).Bytes();
}

QByteArray Pattern(const QByteArray& seed, int size)
{
    // One copy more than the whole division gives, so that the cut always has enough: 700 bytes of
    // a 20-byte seed come from 36 copies. The seed must not be empty.
    QByteArray bytes = seed.repeated(size / seed.size() + 1);
    bytes.truncate(size);
    return bytes;
}

}  // namespace

bool HfsVolumeWriter::WriteOver(const QString& image, Layout* layout) const
{
    QFile file(image);
    const bool journal = !deletedName.isEmpty();
    // Opened for reading and writing so that the image is not truncated. The deleted file gets one
    // extent of one block, which is why its bytes must fit in that.
    if (!file.open(QIODevice::ReadWrite) || file.size() % kBlock != 0 || deletedBytes.size() > int(kBlock))
        return false;
    const auto totalBlocks = static_cast<uint32_t>(file.size() / kBlock);
    // A bit per block makes 32768 blocks to a bitmap block, rounded up: 40000 blocks need two.
    const uint32_t bitmapBlocks = (totalBlocks + kBlock * 8 - 1) / (kBlock * 8);

    // Blocks in order from the first block: bitmap, journal, file data, the
    // extents-overflow tree, the catalog; then, free again, the deleted
    // file's data.
    uint32_t next = std::max<uint32_t>(firstBlock, 1);
    // A set, so that its size is the number of used blocks, with none counted twice.
    std::set<uint32_t> used{0, totalBlocks - 1};   // the last holds the alternate header
    // Hands out the next blocks in a row and marks them used. It does not look at the volume's
    // end; that is checked once, after the last call.
    auto take = [&next, &used](uint32_t blocks) {
        const uint32_t first = next;
        for (uint32_t b = 0; b < blocks; ++b)
            used.insert(next++);
        return first;
    };
    const uint32_t bitmapBlock = take(bitmapBlocks);
    const uint32_t journalInfoBlock = journal ? take(1) : 0;
    const uint32_t journalBlock = journal ? take(kJournalBlocks) : 0;
    std::map<uint32_t, QByteArray> contents;   // first block -> bytes
    // Reserves blocks for the bytes and keeps them for the write at the end. 5000 bytes take two
    // blocks, and an empty file still gets one.
    auto place = [&](const QByteArray& bytes) {
        const uint32_t blocks = std::max<uint32_t>(1, (bytes.size() + kBlock - 1) / kBlock);
        const uint32_t first = take(blocks);
        contents[first] = bytes;
        return std::vector<HfsExtent>{{first, blocks}};
    };

    std::vector<CatalogEntry> catalog;
    uint32_t files = 0, folders = 0;
    // Each item enters the catalog as a pair, its own record and its thread. The root is left out
    // of the folder total that goes into the volume header.
    auto addFolder = [&](uint32_t parent, const QString& name, uint32_t id, uint32_t linkCount = 0) {
        catalog.push_back({parent, name, CatalogKey(parent, name) + FolderData(id, linkCount), id, true});
        catalog.push_back({id, QString(), CatalogKey(id, QString()) + ThreadData(3, parent, name)});
        folders += id != kRootId;
    };
    auto addFile = [&](uint32_t parent, const QString& name, uint32_t id, const FileFacts& facts) {
        // A directory hard link counts as a folder of its parent.
        catalog.push_back({parent, name, CatalogKey(parent, name) + FileData(id, facts), 0,
                           std::memcmp(facts.type, "fdrp", 4) == 0});
        catalog.push_back({id, QString(), CatalogKey(id, QString()) + ThreadData(4, parent, name)});
        ++files;
    };
    auto plainFile = [&](uint32_t parent, const QString& name, uint32_t id, const QByteArray& bytes) {
        FileFacts f;
        f.dataSize = static_cast<uint64_t>(bytes.size());
        f.data = place(bytes);
        addFile(parent, name, id, f);
    };

    const QString volume = QStringLiteral("Writer");
    addFolder(1, volume, kRootId);
    plainFile(kRootId, fileName, kFileId, fileBytes);
    std::vector<QByteArray> overflow;
    if (fuller) {
        addFolder(kRootId, QStringLiteral("Docs"), kDocsId);
        addFolder(kRootId, QString(4, QChar(0)) + QStringLiteral("HFS+ Private Data"), kPrivateId);
        // Every other block, so that no two extents merge; the blocks between stay free.
        FileFacts fragmented;
        // 123 bytes short of 20 whole blocks, 81797 in all, so the last extent holds 3973 bytes
        // and a reader has to cut it there.
        fragmented.dataSize = uint64_t(kFragmentedExtents) * kBlock - 123;
        for (uint32_t i = 0; i < kFragmentedExtents; ++i) {
            const uint32_t b = take(1);
            const int size = int(std::min<uint64_t>(kBlock, fragmented.dataSize - uint64_t(i) * kBlock));
            contents[b] = Pattern("fragment " + QByteArray::number(i) + " of the scattered file; ", size);
            fragmented.data.push_back({b, 1});
            // Skips a block without marking it used, which leaves the gap free in the bitmap.
            ++next;
        }
        // Two records result, for extents 8 to 15 and 16 to 19. `from` also serves as the block
        // offset within the file, which holds because each extent is one block.
        for (uint32_t from = 8; from < kFragmentedExtents; from += 8) {
            const std::vector<HfsExtent> runs(fragmented.data.begin() + from,
                                              fragmented.data.begin() + std::min(from + 8, kFragmentedExtents));
            overflow.push_back(ExtentsLeafRecord(kFragmentedId, 0, from, runs));
        }
        addFile(kDocsId, QStringLiteral("scattered.bin"), kFragmentedId, fragmented);

        FileFacts withResource;
        const QByteArray dataFork("the data fork of a file that has a resource fork\n");
        withResource.dataSize = static_cast<uint64_t>(dataFork.size());
        withResource.data = place(dataFork);
        const QByteArray resourceFork = Pattern("resource fork bytes ", 700);
        withResource.resourceSize = static_cast<uint64_t>(resourceFork.size());
        withResource.resource = place(resourceFork);
        addFile(kDocsId, QStringLiteral("with-resource.txt"), kResourceId, withResource);

        FileFacts inode;
        const QByteArray linked = Pattern("the bytes that two hard links share\n", 3000);
        inode.dataSize = static_cast<uint64_t>(linked.size());
        inode.data = place(linked);
        // Must match the number of links made below, link-a and link-b.
        inode.special = 2;
        inode.flags = 0x02 | 0x20;
        addFile(kPrivateId, QStringLiteral("iNode%1").arg(kInodeId), kInodeId, inode);
        FileFacts link;
        link.type = "hlnk";
        link.creator = "hfs+";
        // A link has no forks of its own; this number leads to the file "iNode22", whose name
        // carries it.
        link.special = kInodeId;
        link.createDate = kFolderDate;
        link.flags = 0x02 | 0x20;
        addFile(kRootId, QStringLiteral("link-a"), kLinkAId, link);
        addFile(kDocsId, QStringLiteral("link-b"), kLinkBId, link);
    }
    if (caseSensitive) {
        plainFile(kRootId, QStringLiteral("Case.txt"), kUpperCaseId, "upper-case name\n");
        plainFile(kRootId, QStringLiteral("case.txt"), kLowerCaseId, "lower-case name, other bytes\n");
    }
    if (directoryLink) {
        // The linked directory lives in the private directory-data folder
        // under the name "dir_" and its id; the link is a file whose inode
        // number is that id.
        addFolder(kRootId, QStringLiteral(".HFS+ Private Directory Data\r"), kPrivateDirsId);
        addFolder(kPrivateDirsId, QStringLiteral("dir_%1").arg(kLinkedDirId), kLinkedDirId, 1);
        plainFile(kLinkedDirId, QStringLiteral("shared.txt"), kSharedFileId, kSharedBytes);
        addFolder(kLinkedDirId, QStringLiteral("inner"), kInnerDirId);
        // 5000 bytes, so that this file runs over two blocks.
        plainFile(kInnerDirId, QStringLiteral("deeper.txt"), kInnerFileId, Pattern(kDeeperBytes, 5000));
        FileFacts link;
        link.type = "fdrp";
        link.creator = "MACS";
        link.finderFlags = 0x8000;   // an alias
        link.special = kLinkedDirId;
        link.createDate = kFolderDate;
        link.flags = 0x02 | 0x20;
        addFile(kRootId, QStringLiteral("linked-dir"), kDirLinkId, link);
    }
    uint32_t nextId = kFirstBulkId;
    for (int f = 0; f < bulkFiles; ++f) {
        // A folder and its 512 files use up 513 ids. Folder 1 is 100 with files 101 to 612, and
        // folder 2 is 613.
        const uint32_t folderId = nextId + uint32_t(f / 512) * 513;
        const QString folderName = QStringLiteral("folder %1").arg(f / 512 + 1);
        if (f % 512 == 0)
            addFolder(kRootId, folderName, folderId);
        plainFile(folderId, QStringLiteral("file %1.txt").arg(f % 512 + 1), folderId + 1 + uint32_t(f % 512),
                  QStringLiteral("file %1 of %2\n").arg(f % 512 + 1).arg(folderName).toUtf8());
    }
    // Moves past the ids of all the folders begun, full or not: 600 files make two folders and
    // bring this to 1126.
    if (bulkFiles > 0)
        nextId += uint32_t((bulkFiles + 511) / 512) * 513;

    // Has to wait for the last entry and come before the records are copied out, or the counts
    // would miss children or never reach the tree.
    SetFolderCounts(catalog);
    std::stable_sort(catalog.begin(), catalog.end(),
                     [this](const CatalogEntry& a, const CatalogEntry& b) { return Before(a, b, caseSensitive); });
    std::vector<QByteArray> records;
    for (const CatalogEntry& e : catalog)
        records.push_back(e.record);
    // One record to a leaf, so that the fragmented file's records lie in two
    // leaves under an index node.
    const PackedTree extents = Pack(overflow, 1);
    const PackedTree tree = Pack(records, ~size_t(0));
    // Nodes are one block each and the header node comes first, so node n of a tree lies n blocks
    // past its start.
    const uint32_t extentsBlock = take(static_cast<uint32_t>(extents.nodes.size() + 1));
    const uint32_t catalogBlock = take(static_cast<uint32_t>(tree.nodes.size() + 1));
    const uint32_t attributesBlock = take(1);   // an empty attributes tree
    // Taken from the counter without `take`, so that the bitmap shows the block as free.
    const uint32_t deletedBlock = next;
    // Keeps the deleted file's block clear of the last one, which holds the alternate header: with
    // `next` at 10 the volume needs 12 blocks. Nothing has been written yet, so the image is
    // unchanged on this return.
    if (next + 1 >= totalBlocks)
        return false;
    if (layout)
        *layout = {extentsBlock, catalogBlock, static_cast<uint32_t>(tree.nodes.size() + 1)};

    // Unmounted cleanly; journaled when asked.
    const uint16_t signature = caseSensitive ? 0x4858 : 0x482B;
    QByteArray vh = BE16(signature) + BE16(caseSensitive ? 5 : 4) + BE32(journal ? 0x2100 : 0x100)
                    + QByteArray("10.0");
    vh += BE32(journalInfoBlock);
    vh += BE32(0) + BE32(0) + BE32(0) + BE32(0);                 // dates
    vh += BE32(files) + BE32(folders);
    vh += BE32(kBlock) + BE32(totalBlocks) + BE32(totalBlocks - static_cast<uint32_t>(used.size()));
    vh += BE32(next) + BE32(kBlock) + BE32(kBlock) + BE32(std::max(nextId, kDirLinkId + 1)) + BE32(1);
    vh += QByteArray(8, '\0') + QByteArray(32, '\0');
    vh += Fork(uint64_t(bitmapBlocks) * kBlock, {{bitmapBlock, bitmapBlocks}});
    vh += Fork(uint64_t(extents.nodes.size() + 1) * kBlock,
               {{extentsBlock, static_cast<uint32_t>(extents.nodes.size() + 1)}});
    vh += Fork(uint64_t(tree.nodes.size() + 1) * kBlock, {{catalogBlock, static_cast<uint32_t>(tree.nodes.size() + 1)}});
    vh += Fork(kBlock, {{attributesBlock, 1}}) + Fork(0, {});
    // 112 bytes of fields and five forks of 80 make 512. A field added or left out above would
    // shift the forks, and this catches it.
    if (vh.size() != 512)
        return false;

    // Covers whole bitmap blocks; bits beyond the volume's end stay zero. Block 10 is bit 0x20 of
    // byte 1.
    QByteArray bitmap(static_cast<int>(bitmapBlocks * kBlock), '\0');
    for (uint32_t b : used)
        bitmap[static_cast<int>(b / 8)] = static_cast<char>(bitmap[static_cast<int>(b / 8)] | (0x80 >> (b % 8)));

    auto put = [&file](qint64 at, const QByteArray& bytes) { return file.seek(at) && file.write(bytes) == bytes.size(); };
    auto putBlock = [&put](uint32_t block, const QByteArray& bytes) {
        // Zeros to the end of the last block (resize would leave it undefined).
        const QByteArray whole = bytes + QByteArray(int((kBlock - bytes.size() % kBlock) % kBlock), '\0');
        return put(qint64(block) * kBlock, whole);
    };
    // HFSX names are compared as binary units; HFS+ folds case.
    const uint8_t compareType = caseSensitive ? 0xBC : 0xCF;
    QByteArray catalogBytes = HeaderNode(tree, 516, compareType, 6);
    for (const QByteArray& node : tree.nodes)
        catalogBytes += node;
    QByteArray extentsBytes = HeaderNode(extents, 10, 0, 2);
    for (const QByteArray& node : extents.nodes)
        extentsBytes += node;
    // Block 0 is written in three parts around the header at 1024, which clears whatever boot data
    // the image had. The chain stops at the first write that fails.
    bool written = put(0, QByteArray(1024, '\0')) && put(1024, vh) && put(1536, QByteArray(kBlock - 1536, '\0'))
                   && putBlock(bitmapBlock, bitmap) && putBlock(extentsBlock, extentsBytes)
                   && putBlock(catalogBlock, catalogBytes) && putBlock(attributesBlock, HeaderNode({}, 266, 0, 6))
                   && put(file.size() - 1024, vh);
    for (auto it = contents.cbegin(); written && it != contents.cend(); ++it)
        written = putBlock(it->first, it->second);
    if (!written || !journal)
        return written;

    // The journal info block names the journal inside the volume; the
    // journal is empty (start equals end), but its buffer still holds the
    // transaction that wrote the older catalog leaf.
    const uint64_t journalBytes = uint64_t(kJournalBlocks) * kBlock;
    QByteArray info = BE32(1) + QByteArray(32, '\0') + BE64(uint64_t(journalBlock) * kBlock) + BE64(journalBytes);
    QByteArray header = LE32(0x4A4E4C78) + LE32(0x12345678) + LE64(kBlock) + LE64(kBlock) + LE64(journalBytes)
                        + LE32(kBlock) + LE32(0) + LE32(kBlock);
    // The main catalog is on the image by now, so adding this entry changes only the copy made for
    // the journal.
    FileFacts deleted;
    deleted.dataSize = static_cast<uint64_t>(deletedBytes.size());
    deleted.data = {{deletedBlock, 1}};
    catalog.push_back({kRootId, deletedName, CatalogKey(kRootId, deletedName) + FileData(kDeletedId, deleted)});
    std::stable_sort(catalog.begin(), catalog.end(),
                     [this](const CatalogEntry& a, const CatalogEntry& b) { return Before(a, b, caseSensitive); });
    std::vector<QByteArray> older;
    for (const CatalogEntry& e : catalog)
        older.push_back(e.record);
    const PackedTree olderTree = Pack(older, ~size_t(0));
    // The journal has a place for one node only, so `deletedName` goes with a catalog small enough
    // for a single leaf.
    if (olderTree.nodes.size() != 1)
        return false;
    // The older leaf goes in the third journal block, behind the header and a zeroed block.
    return putBlock(journalInfoBlock, info) && putBlock(journalBlock, header)
           && putBlock(journalBlock + 1, QByteArray(kBlock, '\0')) && putBlock(journalBlock + 2, olderTree.nodes[0])
           && putBlock(deletedBlock, deletedBytes);
}
