/*
 * Walks APFS B-trees through a read callback supplied by the caller, so nothing here knows where
 * blocks come from. Both walkers recurse from the root, take each node through FirstVisit, cap its
 * entry count with BoundedKeyCount and check value positions before loading from them. Object-map
 * children are named by block address. File-system children are named by object id, which the
 * visitor turns into blocks. LeafRecordLocations works on a leaf that has already been read and
 * only translates its table of contents.
 */
#include "recovery/filesystems/apfs/ApfsTreeWalk.h"

#include "recovery/DiskManager/ByteOrder.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace {

// The table of contents starts right after these bytes; the key area follows it, at this plus the
// table length stored at byte 42.
constexpr uint32_t kNodeHeader = 56;
// A root node's values end where its tree information begins.
constexpr uint32_t kTreeInfoSize = 40;
constexpr uint16_t kRootNode = 0x0001;
// Object-map and file-system trees of real volumes are a few levels deep.
constexpr int kMaxLevel = 16;

// Node addresses are below 2^63: a larger one is damage.
bool IsNodeBlock(uint64_t block)
{
    return block != 0 && block <= static_cast<uint64_t>(INT64_MAX);
}

// Entries whose table-of-contents slot lies inside the node's data area.
uint32_t BoundedKeyCount(const unsigned char* node, uint32_t nodeBytes, uint32_t entryBytes)
{
    const uint32_t keys = LoadLE32(node + 36);
    // A 4096-byte node with 8-byte entries has room for (4096 - 56) / 8 = 505, so a damaged count
    // of a million is cut to 505. The entry points refuse nodes under 96 bytes, which keeps the
    // subtraction from wrapping.
    const uint32_t room = (nodeBytes - kNodeHeader) / entryBytes;
    return keys < room ? keys : room;
}

// Reads a node not met before in this walk into `node`: true where it
// could be read and carries the object id `oid`.
bool FirstVisit(const ApfsNodeRead& read, uint32_t nodeBytes, uint64_t block, uint64_t oid,
                std::unordered_set<uint64_t>& visited, std::vector<unsigned char>& node)
{
    // The block is recorded before it is read, so one that fails to read or carries another id is
    // not tried again in this walk.
    if (!IsNodeBlock(block) || !visited.insert(block).second)
        return false;
    node.assign(nodeBytes, 0);
    return read(block, node.data()) && LoadLE64(node.data() + 8) == oid;
}

struct ObjectMapWalk
{
    // The reference members borrow the caller's arguments, so a walk must not outlive the call
    // that builds it.
    const ApfsNodeRead& read;
    uint32_t nodeBytes;
    const std::function<bool(uint64_t, uint64_t, uint64_t)>& entry;
    const ApfsWalkStopped& stopped;
    std::unordered_set<uint64_t> visited;
    // Set once `entry` returns false; through Stopped() it ends the loop at each level of the
    // recursion.
    bool ended = false;

    bool Stopped() const { return ended || (stopped && stopped()); }

    // The root passes -1 and may have any level up to 16. Each child must be exactly one lower, so
    // the recursion is at most 17 nodes deep.
    void Node(uint64_t block, bool root, int expectedLevel)
    {
        std::vector<unsigned char> node;
        // Object-map nodes are physical objects whose id is their own address, hence `block`
        // twice.
        if (Stopped() || !FirstVisit(read, nodeBytes, block, block, visited, node))
            return;
        const unsigned char* n = node.data();
        const int level = LoadLE16(n + 34);
        if (level > kMaxLevel || (expectedLevel >= 0 && level != expectedLevel))
            return;
        const uint32_t valueEnd = root ? nodeBytes - kTreeInfoSize : nodeBytes;
        const uint32_t keyStart = kNodeHeader + LoadLE16(n + 42);
        const uint32_t keys = BoundedKeyCount(n, nodeBytes, 4);
        for (uint32_t i = 0; i < keys && !Stopped(); ++i) {
            const uint8_t* toc = n + kNodeHeader + 4 * i;
            const uint32_t keyAt = keyStart + LoadLE16(toc);
            const uint32_t valueOffset = LoadLE16(toc + 2);
            // The subtraction below is unsigned and would wrap for an offset beyond valueEnd.
            if (valueOffset > valueEnd)
                continue;
            // Values are addressed backwards: in a 4096-byte root valueEnd is 4056, so offset 16
            // means byte 4040.
            const uint32_t valueAt = valueEnd - valueOffset;
            if (level != 0) {
                if (valueAt + 8 <= nodeBytes)
                    Node(LoadLE64(n + valueAt), false, level - 1);
                continue;
            }
            if (keyAt + 16 > nodeBytes || valueAt + 16 > nodeBytes)
                continue;
            // The key holds object id and transaction id; the block address is the second half of
            // the 16-byte value, after its flags and size.
            if (!entry(LoadLE64(n + keyAt), LoadLE64(n + keyAt + 8), LoadLE64(n + valueAt + 8)))
                ended = true;
        }
    }
};

struct FileSystemTreeWalk
{
    const ApfsNodeRead& read;
    uint32_t nodeBytes;
    // The caller's own counter, so numbering runs on across root versions and across calls.
    uint64_t& sequence;
    // `versions`, `leaf` and `onlyLeaf` are called without a check and must be set; only `stopped`
    // may be empty.
    const ApfsTreeVisitor& visitor;
    std::unordered_set<uint64_t> visited;

    bool Stopped() const { return visitor.stopped && visitor.stopped(); }

    void Node(uint64_t block, uint64_t oid, bool root, int expectedLevel)
    {
        std::vector<unsigned char> node;
        if (Stopped() || !FirstVisit(read, nodeBytes, block, oid, visited, node))
            return;
        const unsigned char* n = node.data();
        const int level = LoadLE16(n + 34);
        if (level == 0 && root) {
            // The tree of a small volume is one node: its root is its only leaf.
            const uint64_t at = sequence++;
            // `n` points into this call's local buffer, so the visitor may use it only until it
            // returns.
            visitor.onlyLeaf(block, n, at);
            return;
        }
        // Leaves below a root are reported by their parent and not read here, so a level 0 at this
        // point means damage.
        if (level == 0 || level > kMaxLevel || (expectedLevel >= 0 && level != expectedLevel))
            return;
        const uint32_t valueEnd = root ? nodeBytes - kTreeInfoSize : nodeBytes;
        const uint32_t keys = BoundedKeyCount(n, nodeBytes, 8);
        for (uint32_t i = 0; i < keys && !Stopped(); ++i) {
            const uint8_t* toc = n + kNodeHeader + 8 * i;
            const uint32_t valueOffset = LoadLE16(toc + 4);
            const uint32_t valueLength = LoadLE16(toc + 6);
            // Taken before the increment: if the second of leaves 5, 6 and 7 has a bad entry, the
            // visitor still gets 5 and 7.
            const uint64_t at = sequence;
            // A leaf's place in the order counts whether or not it is read.
            if (level == 1)
                ++sequence;
            if (valueLength != 8 || valueOffset > valueEnd || valueEnd - valueOffset + 8 > nodeBytes)
                continue;
            const uint64_t child = LoadLE64(n + valueEnd - valueOffset);
            if (level == 1) {
                visitor.leaf(child, at);
                continue;
            }
            // Each version of an inner node is followed, so one leaf id can be reported several
            // times under different numbers.
            for (const uint64_t childBlock : visitor.versions(child))
                Node(childBlock, child, false, level - 1);
        }
    }
};

} // namespace

bool WalkObjectMap(const ApfsNodeRead& read, uint32_t nodeBytes, uint64_t omapBlock,
                   const std::function<bool(uint64_t oid, uint64_t xid, uint64_t block)>& entry,
                   const ApfsWalkStopped& stopped)
{
    if (nodeBytes < kNodeHeader + kTreeInfoSize || !IsNodeBlock(omapBlock))
        return false;
    std::vector<unsigned char> object(nodeBytes, 0);
    if (!read(omapBlock, object.data()) || LoadLE64(object.data() + 8) != omapBlock)
        return false;
    ObjectMapWalk walk{read, nodeBytes, entry, stopped, {}};
    // Byte 48 of the object map holds the address of its tree's root.
    walk.Node(LoadLE64(object.data() + 48), true, -1);
    // Says only that the object map was read; a damaged tree or an early stop also ends here.
    return true;
}

void WalkFileSystemTree(const ApfsNodeRead& read, uint32_t nodeBytes, uint64_t rootOid, uint64_t& sequence,
                        const ApfsTreeVisitor& visitor)
{
    if (nodeBytes < kNodeHeader + kTreeInfoSize)
        return;
    for (const uint64_t block : visitor.versions(rootOid)) {
        // Each root version starts with an empty visited set, so nodes shared by two versions are
        // walked for both.
        FileSystemTreeWalk walk{read, nodeBytes, sequence, visitor, {}};
        walk.Node(block, rootOid, true, -1);
    }
}

void LeafRecordLocations(const unsigned char* node, uint32_t nodeBytes, std::vector<_KeyValueLocation>& locations)
{
    locations.clear();
    const uint32_t keys = LoadLE32(node + 36);
    const uint32_t keyStart = kNodeHeader + LoadLE16(node + 42);
    // The node's own flag decides, because the only leaf of a small volume is also a root and ends
    // with the tree information.
    const uint32_t valueEnd = (LoadLE16(node + 32) & kRootNode) ? nodeBytes - kTreeInfoSize : nodeBytes;
    for (uint32_t j = 0; j < keys; ++j) {
        // The table of contents ends inside the node.
        if (kNodeHeader + 8 * j + 8 > nodeBytes)
            break;
        const uint8_t* toc = node + kNodeHeader + 8 * j;
        _KeyValueLocation location{};
        // Stored key offsets count from the key area and value offsets back from valueEnd; both
        // become offsets from the node's start.
        location.wKeyOffset = static_cast<uint16_t>(keyStart + LoadLE16(toc));
        location.wKeyLength = LoadLE16(toc + 2);
        location.wValueOffset = static_cast<uint16_t>(valueEnd - LoadLE16(toc + 4));
        location.wValueLength = LoadLE16(toc + 6);
        locations.push_back(location);
    }
}
