/*
 * Collects the extents of a fork that its own record has no room for, from the extents-overflow
 * B-tree. With a usable root, Search goes down from index node to index node to the leaf where the
 * fork's records would begin, then follows the forward links and appends descriptors until the
 * fork ends. Without a usable tree, FindOverflowExtentsInLeaves scans loose leaf nodes and
 * restores the key order itself. Both ways share ReadKey and append straight to the caller's
 * vector, so extents found before a failure remain there.
 */
#include "recovery/filesystems/hfs/HfsExtentsOverflow.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/common/HfsBTreeNode.h"

#include <QSet>

#include <map>

#include <tuple>

namespace {

// No sound extents tree is this deep; a deeper descent follows a loop.
constexpr int kMaxDepth = 16;

struct Key
{
    uint32_t fileId = 0;
    uint8_t fork = 0;
    uint32_t startBlock = 0;
    uint32_t dataOffset = 0;   // first byte after the key
};

// Orders by file, then fork, then start block, which is the order the search relies on in the
// tree: data fork block 500 of a file comes before resource fork block 0 of the same file.
// dataOffset takes no part.
bool operator<(const Key& a, const Key& b)
{
    return std::tie(a.fileId, a.fork, a.startBlock) < std::tie(b.fileId, b.fork, b.startBlock);
}

// Checks only that the fixed key fields lie in the node. dataOffset comes from the stored key
// length and may point beyond the node, so callers must test it against the size of the data they
// want.
bool ReadKey(const OverflowTree& tree, const unsigned char* node, uint32_t offset, Key& key)
{
    if (tree.classic) {
        // keyLength (1), forkType (1), fileID (4), startBlock (2)
        if (offset + 8 > tree.nodeSize)
            return false;
        key.fork = node[offset + 1];
        key.fileId = LoadBE32(node + offset + 2);
        key.startBlock = LoadBE16(node + offset + 6);
        key.dataOffset = offset + 1 + node[offset];
        // Classic data starts at an even offset: a key of length 7 at offset 14 puts it at 14 + 1
        // + 7 = 22, with nothing to add.
        key.dataOffset += key.dataOffset & 1;
        return true;
    }
    // keyLength (2), forkType (1), pad (1), fileID (4), startBlock (4)
    if (offset + 12 > tree.nodeSize)
        return false;
    key.fork = node[offset + 2];
    key.fileId = LoadBE32(node + offset + 4);
    key.startBlock = LoadBE32(node + offset + 8);
    key.dataOffset = offset + 2 + LoadBE16(node + offset);
    return true;
}

// One search for one fork. It holds a single node buffer that each Load overwrites, and keeps
// references to the tree and the output vector, which must outlive it. The target key has start
// block 0, so it sorts no later than any record of the fork.
class Search
{
public:
    Search(const OverflowTree& tree, uint32_t fileId, uint8_t fork, std::vector<HfsExtent>& out)
        : m_tree(tree), m_target{fileId, fork, 0, 0}, m_out(out), m_node(tree.nodeSize)
    {
    }

    bool Run()
    {
        uint32_t number = m_tree.rootNode;
        for (int depth = 0; depth <= kMaxDepth; ++depth) {
            if (!Load(number))
                return false;
            BTreeNodeDescriptor d;
            ReadNodeDescriptor(m_node.data(), m_node.size(), d);
            if (d.kind == kLeafNode)
                return WalkLeaves(d);
            if (d.kind != kIndexNode || !Child(d, number))
                return false;
        }
        return false;
    }

private:
    bool Load(uint32_t number)
    {
        // The visited set covers the descent and the leaf walk together. A number is entered
        // before its read, so a node that failed is not tried again.
        if ((m_tree.stopRequested && m_tree.stopRequested()) || m_visited.contains(number))
            return false;
        m_visited.insert(number);
        return m_tree.readNode(number, m_node.data());
    }

    // The child of the last index record whose key does not exceed the
    // fork's first possible key (the first record when all do).
    bool Child(const BTreeNodeDescriptor& d, uint32_t& child)
    {
        bool found = false;
        for (uint32_t i = 0; i < d.records; ++i) {
            const uint32_t offset = RecordOffset(m_node.data(), m_tree.nodeSize, i);
            Key key;
            if (offset == 0 || !ReadKey(m_tree, m_node.data(), offset, key) || key.dataOffset + 4 > m_tree.nodeSize)
                break;
            // With index keys for files 20, 30 and 40 and target file 35, the child of 30 is kept
            // and the scan ends at 40. The first record is taken even if its key is greater.
            if (found && m_target < key)
                break;
            child = LoadBE32(m_node.data() + key.dataOffset);
            found = true;
        }
        return found;
    }

    // Takes the descriptor by value because it is replaced with that of the next leaf as the walk
    // moves on.
    bool WalkLeaves(BTreeNodeDescriptor d)
    {
        const uint32_t descriptors = m_tree.classic ? 3 : 8;
        const uint32_t width = m_tree.classic ? 4 : 8;
        for (;;) {
            for (uint32_t i = 0; i < d.records; ++i) {
                const uint32_t offset = RecordOffset(m_node.data(), m_tree.nodeSize, i);
                Key key;
                if (offset == 0 || !ReadKey(m_tree, m_node.data(), offset, key))
                    return false;
                // The fork's first record may lie behind records of earlier files, so smaller keys
                // are passed over and only a greater one ends the walk.
                if (key.fileId != m_target.fileId || key.fork != m_target.fork) {
                    if (m_target < key)
                        return true;   // the fork's records are over
                    continue;
                }
                if (key.dataOffset + descriptors * width > m_tree.nodeSize)
                    return false;
                for (uint32_t k = 0; k < descriptors; ++k) {
                    const unsigned char* p = m_node.data() + key.dataOffset + k * width;
                    const HfsExtent e = m_tree.classic ? HfsExtent{LoadBE16(p), LoadBE16(p + 2)}
                                                       : HfsExtent{LoadBE32(p), LoadBE32(p + 4)};
                    if (e.start == 0 && e.count == 0)
                        return true;
                    m_out.push_back(e);
                }
            }
            // Running out of leaves gives false even if extents were found, because nothing showed
            // that the fork ended there.
            if (d.forwardLink == 0 || !Load(d.forwardLink))
                return false;
            if (!ReadNodeDescriptor(m_node.data(), m_node.size(), d) || d.kind != kLeafNode)
                return false;
        }
    }

    const OverflowTree& m_tree;
    const Key m_target;
    std::vector<HfsExtent>& m_out;
    std::vector<unsigned char> m_node;
    QSet<uint32_t> m_visited;
};

}  // namespace

bool FindOverflowExtents(const OverflowTree& tree, uint32_t fileId, uint8_t fork, std::vector<HfsExtent>& extents)
{
    // A default OverflowTree has node size 0 and no reader, so it is turned down here.
    if (tree.nodeSize < 512 || !tree.readNode)
        return false;
    return Search(tree, fileId, fork, extents).Run();
}

bool FindOverflowExtentsInLeaves(const OverflowTree& tree, uint32_t leafCount, uint32_t fileId, uint8_t fork,
                                 std::vector<HfsExtent>& extents)
{
    constexpr uint32_t kRecordBytes = 64;   // eight descriptors of a start and a count
    // Leaves of a lost tree may come in any order, so the map sorts the records by start block. If
    // two records share one, the first read is kept.
    std::map<uint32_t, const unsigned char*> byStart;
    std::vector<std::vector<unsigned char>> nodes;
    for (uint32_t n = 0; n < leafCount && tree.nodeSize >= kNodeDescriptorBytes; ++n) {
        if (tree.stopRequested && tree.stopRequested())
            break;
        std::vector<unsigned char> node(tree.nodeSize);
        BTreeNodeDescriptor d;
        if (!tree.readNode(n, node.data()) || !ReadNodeDescriptor(node.data(), node.size(), d) || d.kind != kLeafNode)
            continue;
        // The map points into these buffers. Moving a vector keeps its heap storage in place, so
        // the pointers stay valid while the outer vector grows.
        nodes.push_back(std::move(node));
        const unsigned char* p = nodes.back().data();
        for (uint32_t r = 0; r < d.records; ++r) {
            Key key;
            const uint32_t offset = RecordOffset(p, tree.nodeSize, r);
            // A bad record gives up the rest of this node only; the scan goes on with the next
            // one.
            if (offset == 0 || !ReadKey(tree, p, offset, key))
                break;
            if (key.fileId == fileId && key.fork == fork && key.dataOffset + kRecordBytes <= tree.nodeSize)
                byStart.emplace(key.startBlock, p + key.dataOffset);
        }
    }
    for (const auto& record : byStart) {
        for (int i = 0; i < 8; ++i) {
            const HfsExtent e{LoadBE32(record.second + 8 * i), LoadBE32(record.second + 8 * i + 4)};
            if (e.count == 0)
                return true;
            extents.push_back(e);
        }
    }
    // Reached when no record had an empty descriptor. Any record found counts as success, and gaps
    // between start blocks are not looked for.
    return !byStart.empty();
}
