/*
 * Finds which files hold given container blocks in one pass over a volume's newest file-system
 * tree. The object map is walked first, because the tree walk asks it where object ids lie. Leaf
 * records then go to the inode and extent handlers, which share the last inode seen and the
 * current stream's extents. A block's entry is made when an extent covers it and goes on gathering
 * that stream's later extents; missing sizes and the extents' order are settled after the walk.
 */
#include "recovery/filesystems/apfs/ApfsFilesAtBlock.h"

#include "recovery/DiskManager/ByteOrder.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

// An inode's extended field of its data stream, whose first word is its size.
constexpr uint8_t kFieldDataStream = 8;
constexpr uint64_t kLengthMask = 0x00FFFFFFFFFFFFFFull;

// The size an inode's data-stream field states; false where it has none.
bool StreamSize(const unsigned char* value, uint32_t length, uint64_t& size)
{
    if (length < 96)
        return false;
    const uint32_t fields = LoadLE16(value + 92);
    // Values start behind all the 4-byte field headers, each padded to 8 bytes: with two fields
    // the first lies at 104, and if it has 13 bytes the second lies at 120.
    uint32_t data = 96 + 4 * fields;
    for (uint32_t i = 0; i < fields && 96 + 4 * i + 4 <= length; ++i) {
        const unsigned char* field = value + 96 + 4 * i;
        const uint32_t bytes = LoadLE16(field + 2);
        if (field[0] == kFieldDataStream) {
            if (bytes < 8 || data + 8 > length)
                return false;
            size = LoadLE64(value + data);
            return true;
        }
        data += (bytes + 7) & ~7u;
    }
    return false;
}

class FilesAtBlock
{
public:
    FilesAtBlock(const ApfsNodeRead& read, uint32_t blockSize, const std::set<uint64_t>& firstBlocks)
        : m_read(read), m_blockSize(blockSize), m_firstBlocks(firstBlocks)
    {
    }

    // The newest version of each object the object map places.
    void Place(uint64_t oid, uint64_t xid, uint64_t block)
    {
        // Calls may come in any order of transaction id; at equal ids the later call wins.
        auto found = m_newest.find(oid);
        if (found == m_newest.end())
            m_newest.emplace(oid, std::make_pair(xid, block));
        else if (xid >= found->second.first)
            found->second = {xid, block};
    }

    std::vector<uint64_t> Versions(uint64_t oid) const
    {
        const auto found = m_newest.find(oid);
        return found == m_newest.end() ? std::vector<uint64_t>() : std::vector<uint64_t>{found->second.second};
    }

    void Leaf(uint64_t oid)
    {
        const std::vector<uint64_t> blocks = Versions(oid);
        if (blocks.empty())
            return;
        std::vector<unsigned char> node(m_blockSize, 0);
        // The node must be of level 0 and still carry the id it was looked up by, so a block
        // reused for something else adds no foreign records.
        if (m_read(blocks.front(), node.data()) && LoadLE16(node.data() + 34) == 0 && LoadLE64(node.data() + 8) == oid)
            Records(node.data());
    }

    void Records(const unsigned char* node)
    {
        LeafRecordLocations(node, m_blockSize, m_locations);
        for (const _KeyValueLocation& l : m_locations) {
            // A record reaching past the node is skipped alone; the others are still read. Eight
            // bytes are the least that hold the key's id and type.
            if (l.wKeyLength < 8 || static_cast<uint32_t>(l.wKeyOffset) + l.wKeyLength > m_blockSize
                || static_cast<uint32_t>(l.wValueOffset) + l.wValueLength > m_blockSize)
                continue;
            const unsigned char* key = node + l.wKeyOffset;
            const unsigned char* value = node + l.wValueOffset;
            const uint64_t oid = LoadLE64(key) & ApfsIds::kOidMask;
            const int type = static_cast<int>(LoadLE64(key) >> 60);
            if (type == ApfsIds::kTypeInode && l.wValueLength >= 16)
                Inode(oid, value, l.wValueLength);
            else if (type == ApfsIds::kTypeExtent && l.wKeyLength >= 16 && l.wValueLength >= 16)
                Extent(oid, LoadLE64(key + 8), LoadLE64(value) & kLengthMask, LoadLE64(value + 8));
        }
    }

    std::map<uint64_t, ApfsFileData> Found()
    {
        for (auto& [block, file] : m_found) {
            std::stable_sort(file.extents.begin(), file.extents.end(),
                             [](const ApfsDataExtent& a, const ApfsDataExtent& b) { return a.logical < b.logical; });
            // Waits until here because such an inode can come after the extents: inode 50 using
            // stream 40 is met once stream 40 has passed.
            const auto size = m_otherSizes.find(m_streamOfBlock[block]);
            if (!file.sized && size != m_otherSizes.end()) {
                file.size = size->second;
                file.sized = true;
            }
        }
        return std::move(m_found);
    }

private:
    void Inode(uint64_t oid, const unsigned char* value, uint32_t length)
    {
        const uint64_t stream = LoadLE64(value + 8);
        uint64_t size = 0;
        const bool sized = StreamSize(value, length, size);
        // An inode comes before the extents of its own stream in key order;
        // one whose data lies in a stream of another id is looked up at the end.
        m_inode = {stream, size, sized};
        if (stream != oid && sized)
            m_otherSizes[stream] = size;
    }

    void Extent(uint64_t stream, uint64_t logical, uint64_t bytes, uint64_t block)
    {
        // A stream's records come one after another in logical order: those
        // before the one that covers a block asked for are kept until then.
        if (stream != m_stream) {
            m_stream = stream;
            m_streamExtents.clear();
        }
        m_streamExtents.push_back({logical, bytes, block});
        // Done before the search below: a block found there copies the list with this extent
        // already in it, and would otherwise receive it twice.
        const auto collecting = m_blocksOfStream.find(stream);
        if (collecting != m_blocksOfStream.end()) {
            for (const uint64_t asked : collecting->second)
                m_found[asked].extents.push_back({logical, bytes, block});
        }
        if (block == 0 || bytes == 0)
            return;
        // Rounded up: 10000 bytes in blocks of 4096 take 3. An extent at block 1000 then covers
        // 1002, which lies 8192 bytes past the extent's logical start. The search starts at or
        // above `block`, so the subtraction cannot wrap.
        const uint64_t count = (bytes + m_blockSize - 1) / m_blockSize;
        for (auto asked = m_firstBlocks.lower_bound(block); asked != m_firstBlocks.end() && *asked - block < count; ++asked) {
            // The first file keeps the block; a later one sharing it is passed over.
            if (m_found.count(*asked) != 0)
                continue;
            ApfsFileData& file = m_found[*asked];
            file.extents = m_streamExtents;
            file.within = logical + (*asked - block) * m_blockSize;
            if (m_inode.stream == stream && m_inode.sized) {
                file.size = m_inode.size;
                file.sized = true;
            }
            m_blocksOfStream[stream].push_back(*asked);
            m_streamOfBlock[*asked] = stream;
        }
    }

    struct InodeSeen
    {
        uint64_t stream = 0;
        uint64_t size = 0;
        bool sized = false;
    };

    // Held by reference, as the set of blocks is: both must outlive this object.
    const ApfsNodeRead& m_read;
    uint32_t m_blockSize;
    const std::set<uint64_t>& m_firstBlocks;
    std::unordered_map<uint64_t, std::pair<uint64_t, uint64_t>> m_newest;
    std::vector<_KeyValueLocation> m_locations;
    InodeSeen m_inode;
    // Sizes by stream id, from inodes whose stream is not their own id.
    std::unordered_map<uint64_t, uint64_t> m_otherSizes;
    uint64_t m_stream = 0;
    std::vector<ApfsDataExtent> m_streamExtents;
    // Blocks already found in a stream, whose entries still take its further extents.
    std::unordered_map<uint64_t, std::vector<uint64_t>> m_blocksOfStream;
    std::map<uint64_t, uint64_t> m_streamOfBlock;
    std::map<uint64_t, ApfsFileData> m_found;
};

} // namespace

std::map<uint64_t, ApfsFileData> ApfsFilesAt(const ApfsNodeRead& read, uint32_t blockSize, uint64_t omapBlock,
                                             uint64_t rootTreeOid, const std::set<uint64_t>& firstBlocks)
{
    if (firstBlocks.empty())
        return {};
    // The object map's object, before its tree is walked.
    std::vector<unsigned char> object(blockSize, 0);
    // The size test comes first, so a buffer too small for the header is not looked at. The low 16
    // bits of the word at 24 are the object's type, the rest flags.
    if (blockSize < 4096 || !read(omapBlock, object.data()) || (LoadLE32(object.data() + 24) & 0xFFFF) != ApfsIds::kTypeObjectMap)
        return {};
    FilesAtBlock files(read, blockSize, firstBlocks);
    const bool mapped = WalkObjectMap(
        read, blockSize, omapBlock,
        [&files](uint64_t oid, uint64_t xid, uint64_t block) {
            files.Place(oid, xid, block);
            return true;
        },
        nullptr);
    if (!mapped)
        return {};
    ApfsTreeVisitor visitor;
    visitor.versions = [&files](uint64_t oid) { return files.Versions(oid); };
    // One callback is handed the node's bytes, the other an id, for which the leaf is read here;
    // both end in Records.
    visitor.onlyLeaf = [&files](uint64_t, const unsigned char* node, uint64_t) { files.Records(node); };
    visitor.leaf = [&files](uint64_t oid, uint64_t) { files.Leaf(oid); };
    uint64_t sequence = 0;
    WalkFileSystemTree(read, blockSize, rootTreeOid, sequence, visitor);
    return files.Found();
}
