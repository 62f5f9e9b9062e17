/*
 * Finds which files of an HFS or HFS+ volume hold given blocks, and counts free blocks from a
 * given one in the volume's bitmap. The public functions turn either kind of volume header into a
 * BlockVolume, which says where blocks lie and can complete a fork's extents from the
 * extents-overflow tree. FilesAt then reads the catalog as a fork, walks its leaf chain and
 * matches each file's data extents with the blocks asked for. FreeRun does the counting for both
 * kinds through a callback that fetches bitmap sectors. The sector reader is held by reference
 * throughout, so it must outlive the call.
 */
#include "recovery/filesystems/hfs/HfsFilesAtBlock.h"

#include "recovery/filesystems/common/HfsBTreeNode.h"
#include "recovery/filesystems/hfs/HfsCatalogRecords.h"
#include "recovery/filesystems/hfs/HfsExtentsOverflow.h"

#include <algorithm>

namespace {

// The file ids under which the overflow tree keys the further extents of the catalog and the
// allocation file; Complete is called with them.
constexpr uint32_t kCatalogId = 4;
constexpr uint32_t kAllocationId = 6;
// A catalog leaf chain longer than this loops or is not one.
constexpr uint32_t kMostLeaves = 1u << 20;

// The blocks of a fork's extents, in order.
uint64_t BlocksOf(const std::vector<HfsExtent>& extents)
{
    // The sum is 64 bits wide so that several large counts, and the later product with the block
    // size, do not wrap at 32 bits.
    uint64_t blocks = 0;
    for (const HfsExtent& extent : extents)
        blocks += extent.count;
    return blocks;
}

// A record's extents up to the first empty one: eight of HFS+, three of HFS.
template <size_t N>
std::vector<HfsExtent> RecordExtents(const HfsExtent (&extents)[N])
{
    std::vector<HfsExtent> kept;
    for (const HfsExtent& extent : extents) {
        if (extent.count == 0)
            break;
        kept.push_back(extent);
    }
    return kept;
}

// Reads one fork of the volume through its extents.
class ForkReader
{
public:
    ForkReader(std::vector<HfsExtent> extents, long long blockZero, unsigned int sectorBytes, uint32_t blockBytes,
               const HfsSectorRead& read)
        : m_extents(std::move(extents)), m_blockZero(blockZero), m_sectorBytes(sectorBytes),
          m_blockBytes(blockBytes), m_read(read)
    {
    }

    // `bytes` (a whole number of sectors) from byte `at` of the fork.
    bool Read(uint64_t at, uint32_t bytes, unsigned char* buffer) const
    {
        // The sector reader takes whole sectors only, so a start or length inside a sector is
        // refused before anything is read.
        if (at % m_sectorBytes != 0 || bytes % m_sectorBytes != 0)
            return false;
        // Needs a block size that is a multiple of the sector size; the public functions test that
        // before they build a volume.
        const uint64_t spb = m_blockBytes / m_sectorBytes;
        while (bytes > 0) {
            // Each pass reads from one extent at most. With 4096-byte blocks, 512-byte sectors and
            // extents {100, 2} and {300, 4}, byte 12288 is fork block 3; passing the first extent
            // leaves block 1 of the second, which is volume block 301, or sector 2408 after block
            // 0.
            uint64_t block = at / m_blockBytes;
            auto extent = m_extents.begin();
            for (; extent != m_extents.end() && block >= extent->count; ++extent)
                block -= extent->count;
            // The fork ends before the range does. Parts read in earlier passes are already in the
            // buffer, so its content counts only when the result is true.
            if (extent == m_extents.end())
                return false;
            const uint64_t into = (at % m_blockBytes) / m_sectorBytes;
            // Sectors from here to the end of this extent. In the example (4 - 1) * 8 = 24 are
            // left, so a read of 8192 bytes, or 16 sectors, is done in one pass.
            const uint64_t left = (extent->count - block) * spb - into;
            const auto sectors = static_cast<unsigned long>(std::min<uint64_t>(left, bytes / m_sectorBytes));
            const long long sector = m_blockZero + static_cast<long long>((extent->start + block) * spb + into);
            if (!m_read(sector, sectors, buffer))
                return false;
            buffer += sectors * m_sectorBytes;
            at += sectors * m_sectorBytes;
            bytes -= static_cast<uint32_t>(sectors * m_sectorBytes);
        }
        return true;
    }

    // Node numbers count from the start of the fork, and the product is made in 64 bits because a
    // large tree can pass 4 GB.
    bool ReadNode(uint32_t nodeSize, uint32_t number, unsigned char* buffer) const
    {
        return Read(static_cast<uint64_t>(number) * nodeSize, nodeSize, buffer);
    }

private:
    std::vector<HfsExtent> m_extents;
    long long m_blockZero;
    unsigned int m_sectorBytes;
    uint32_t m_blockBytes;
    const HfsSectorRead& m_read;
};

// The header record of the tree the fork holds; false where its node size
// is no whole number of sectors.
bool TreeHeader(const ForkReader& fork, unsigned int sectorBytes, BTreeHeaderRecord& header)
{
    // The node size is not known until the header record has been read, so one sector is fetched
    // first. The size must then be a multiple of the sector size, because ForkReader refuses other
    // lengths.
    std::vector<unsigned char> first(sectorBytes);
    return fork.Read(0, sectorBytes, first.data()) && ReadBTreeHeaderRecord(first.data(), first.size(), header)
           && header.nodeSize >= 512 && header.nodeSize % sectorBytes == 0;
}

// Where a volume's blocks lie, and its extents-overflow tree, for reading
// its forks whole.
class BlockVolume
{
public:
    BlockVolume(bool classic, uint32_t blockSize, long long blockZero, unsigned int sectorBytes,
                const HfsSectorRead& read, std::vector<HfsExtent> extentsFile)
        : m_blockSize(blockSize), m_blockZero(blockZero), m_sectorBytes(sectorBytes), m_read(read),
          m_extentsFork(std::move(extentsFile), blockZero, sectorBytes, blockSize, read)
    {
        // The extents file is read through the extents given in the volume header alone. If its
        // tree header cannot be used, rootNode stays 0 and Complete leaves extents as they are.
        BTreeHeaderRecord tree;
        if (!TreeHeader(m_extentsFork, sectorBytes, tree))
            return;
        m_overflow.classic = classic;
        m_overflow.nodeSize = tree.nodeSize;
        m_overflow.rootNode = tree.rootNode;
        // The callback keeps a pointer to this object and reads through m_extentsFork. A copied
        // volume would still call into the one it came from, which is why copying is deleted
        // below.
        m_overflow.readNode = [this](uint32_t number, unsigned char* buffer) {
            return m_extentsFork.ReadNode(m_overflow.nodeSize, number, buffer);
        };
        m_overflow.stopRequested = [] { return false; };
    }
    BlockVolume(const BlockVolume&) = delete;
    BlockVolume& operator=(const BlockVolume&) = delete;

    uint32_t BlockSize() const { return m_blockSize; }
    unsigned int SectorBytes() const { return m_sectorBytes; }

    // The further extents of a fork of `bytes` bytes, where its record's do
    // not hold it all.
    void Complete(uint32_t id, uint64_t bytes, std::vector<HfsExtent>& extents) const
    {
        // The overflow tree is searched only when the record falls short: 100 blocks of 4096 bytes
        // hold 409600 bytes, so a fork of 500000 needs more. The outcome of the search is not
        // passed on, so the extents may still cover less than the fork afterwards.
        if (BlocksOf(extents) * m_blockSize < bytes && m_overflow.rootNode != 0)
            FindOverflowExtents(m_overflow, id, kDataFork, extents);
    }

    ForkReader Fork(std::vector<HfsExtent> extents) const
    {
        return ForkReader(std::move(extents), m_blockZero, m_sectorBytes, m_blockSize, m_read);
    }

private:
    uint32_t m_blockSize;
    long long m_blockZero;
    unsigned int m_sectorBytes;
    const HfsSectorRead& m_read;
    ForkReader m_extentsFork;
    OverflowTree m_overflow;
};

// The blocks of `blocks` that the extents hold, each with how many blocks
// into the fork it lies.
std::vector<std::pair<uint32_t, uint64_t>> Holding(const std::vector<HfsExtent>& extents, const std::set<uint32_t>& blocks)
{
    // The running count turns a volume block into a place in the fork. With extents {100, 10} and
    // {50, 5}, block 52 lies 10 + 2 = 12 blocks into the fork.
    std::vector<std::pair<uint32_t, uint64_t>> held;
    uint64_t into = 0;
    for (const HfsExtent& extent : extents) {
        // Added in 64 bits, so an extent with a start and count near the 32-bit limit does not
        // wrap to a small end.
        const uint64_t end = static_cast<uint64_t>(extent.start) + extent.count;
        // The set is sorted, so the search jumps to the first wanted block at or after the
        // extent's start and stops at its end, without testing each block of the extent.
        for (auto block = blocks.lower_bound(extent.start); block != blocks.end() && *block < end; ++block)
            held.emplace_back(*block, into + (*block - extent.start));
        into += extent.count;
    }
    return held;
}

// Walks the catalog's leaf chain from the first leaf by forward links instead of going down from
// the root. The catalog's own extents are completed first, since a fragmented catalog may continue
// in the overflow tree and its later nodes could not be read otherwise.
HfsFilesFound FilesAt(const BlockVolume& volume, bool classic, std::vector<HfsExtent> catalogExtents,
                      uint64_t catalogBytes, const std::set<uint32_t>& firstBlocks)
{
    HfsFilesFound found;
    volume.Complete(kCatalogId, catalogBytes, catalogExtents);
    const ForkReader catalog = volume.Fork(std::move(catalogExtents));
    BTreeHeaderRecord catalogTree;
    if (!TreeHeader(catalog, volume.SectorBytes(), catalogTree))
        return found;
    std::vector<unsigned char> node(catalogTree.nodeSize);
    std::set<uint32_t> seen;
    std::vector<CatalogRecord> records;
    uint32_t number = catalogTree.firstLeaf;
    // The chain ends at link 0. A node number met twice fails the insert and ends the loop, so
    // links that form a circle cannot keep it running.
    while (number != 0 && seen.size() < kMostLeaves && seen.insert(number).second) {
        BTreeNodeDescriptor descriptor;
        records.clear();
        // A node that cannot be read or is no catalog leaf breaks off the walk and leaves number
        // nonzero, which the result below depends on.
        if (!catalog.ReadNode(catalogTree.nodeSize, number, node.data())
            || !ReadNodeDescriptor(node.data(), node.size(), descriptor) || !IsCatalogLeaf(node.data(), catalogTree.nodeSize)
            || !ReadCatalogLeaf(node.data(), catalogTree.nodeSize, classic, records))
            break;
        for (const CatalogRecord& record : records) {
            // Only data forks are matched. Folders and files whose first data extent is empty have
            // no blocks to compare.
            const HfsExtent& first = record.dataExtents[0];
            if (record.kind != CatalogRecordKind::File || first.count == 0)
                continue;
            std::vector<HfsExtent> extents = RecordExtents(record.dataExtents);
            // Only a fork that holds a block asked for, or may hold one in
            // its further extents, is read whole.
            if (BlocksOf(extents) * volume.BlockSize() >= record.dataSize && Holding(extents, firstBlocks).empty())
                continue;
            volume.Complete(record.id, record.dataSize, extents);
            // A block at distance 0 is where the file's data begins and goes to files; one further
            // in goes to within together with its distance. Either way the fork's extents are
            // stored with it.
            for (const auto& [block, into] : Holding(extents, firstBlocks)) {
                if (into == 0)
                    found.files.emplace(block, extents);
                else
                    found.within.emplace(block, HfsForkPlace{extents, into});
            }
        }
        // The link comes from the descriptor read before the records, so it is followed even when
        // the leaf gave no records.
        number = descriptor.forwardLink;
    }
    // True only if the chain was followed to its end. A break, a repeated node or the leaf limit
    // leaves number nonzero, and a first leaf of 0 means there was no chain to walk.
    found.wholeCatalog = number == 0 && catalogTree.firstLeaf != 0;
    return found;
}

// The free blocks from `block` on by a bitmap whose sectors `readSector`
// reads by their number in it.
std::optional<uint32_t> FreeRun(const std::function<bool(uint64_t, unsigned char*)>& readSector, unsigned int sectorBytes,
                                uint32_t block, uint32_t most, uint32_t totalBlocks)
{
    // No value means the bitmap gave no answer for this block; a value of 0 means the block itself
    // is in use, or that most was 0.
    if (block >= totalBlocks)
        return std::nullopt;
    const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(block) + most, totalBlocks);
    std::vector<unsigned char> sector(sectorBytes);
    // No sector has this number, so the first pass is sure to load one. After that a sector is
    // read only when the block number crosses into the next.
    uint64_t loaded = UINT64_MAX;
    uint32_t free = 0;
    for (uint64_t b = block; b < end; ++b, ++free) {
        const uint64_t at = b / 8 / sectorBytes;
        if (at != loaded) {
            // If the first sector fails nothing is known about the block. If a later one fails,
            // the blocks counted so far are known to be free and are returned.
            if (!readSector(at, sector.data()))
                return b == block ? std::nullopt : std::optional<uint32_t>(free);
            loaded = at;
        }
        // The highest bit of a byte stands for its first block, and a set bit means in use. With
        // 512-byte sectors, block 4099 is in bitmap sector 1, byte 0, mask 0x80 >> 3 = 0x10.
        if (sector[b / 8 % sectorBytes] & (0x80u >> (b % 8)))
            break;
    }
    return free;
}

} // namespace

HfsFilesFound HfsFilesAt(const HfsPlusVolumeHeader& header, long long volumeStart, unsigned int sectorBytes,
                         const HfsSectorRead& read, const std::set<uint32_t>& firstBlocks)
{
    if (sectorBytes == 0 || header.blockSize % sectorBytes != 0 || firstBlocks.empty())
        return {};
    // HFS+ blocks are counted from the start of the volume, so block 0 lies at volumeStart itself.
    const BlockVolume volume(false, header.blockSize, volumeStart, sectorBytes, read,
                             RecordExtents(header.extentsFile.extents));
    return FilesAt(volume, false, RecordExtents(header.catalogFile.extents),
                   static_cast<uint64_t>(header.catalogFile.totalBlocks) * header.blockSize, firstBlocks);
}

std::vector<unsigned char> HfsVolumeHead(long long volumeStart, unsigned int sectorBytes, const HfsSectorRead& read,
                                         unsigned int bytes)
{
    if (sectorBytes == 0)
        return {};
    // Rounds up to whole sectors, so the result can be longer than the header offset plus the
    // bytes asked for. It is empty when the read fails.
    const unsigned long sectors = (kHfsHeaderOffset + bytes + sectorBytes - 1) / sectorBytes;
    std::vector<unsigned char> head(sectors * sectorBytes, 0);
    if (!read(volumeStart, sectors, head.data()))
        return {};
    return head;
}

std::optional<long long> HfsBlockZeroSector(const HfsMasterDirectoryBlock& mdb, long long volumeStart,
                                            unsigned int sectorBytes)
{
    // firstBlockSector counts units of 512 bytes whatever the device's sector size. A value of 16
    // is byte 8192, or sector 4 of 2048 bytes; 17 is byte 8704, which falls inside such a sector
    // and gives no value.
    const uint64_t byte = static_cast<uint64_t>(mdb.firstBlockSector) * 512;
    if (sectorBytes == 0 || mdb.blockSize % sectorBytes != 0 || byte % sectorBytes != 0)
        return std::nullopt;
    return volumeStart + static_cast<long long>(byte / sectorBytes);
}

HfsFilesFound HfsFilesAt(const HfsMasterDirectoryBlock& mdb, long long volumeStart, unsigned int sectorBytes,
                         const HfsSectorRead& read, const std::set<uint32_t>& firstBlocks)
{
    const std::optional<long long> blockZero = HfsBlockZeroSector(mdb, volumeStart, sectorBytes);
    if (!blockZero || firstBlocks.empty())
        return {};
    // Classic blocks are counted from the first allocation block, not from the volume start, so
    // the sector worked out above is passed as block 0.
    const BlockVolume volume(true, mdb.blockSize, *blockZero, sectorBytes, read, RecordExtents(mdb.extentsFile));
    return FilesAt(volume, true, RecordExtents(mdb.catalogFile), mdb.catalogBytes, firstBlocks);
}

std::optional<uint32_t> HfsFreeBlocksFrom(const HfsPlusVolumeHeader& header, long long volumeStart,
                                          unsigned int sectorBytes, const HfsSectorRead& read, uint32_t block,
                                          uint32_t most)
{
    if (sectorBytes == 0 || header.blockSize % sectorBytes != 0)
        return std::nullopt;
    const BlockVolume volume(false, header.blockSize, volumeStart, sectorBytes, read,
                             RecordExtents(header.extentsFile.extents));
    // The HFS+ bitmap is a file of its own and may be fragmented, so it is completed from the
    // overflow tree and read as a fork.
    std::vector<HfsExtent> extents = RecordExtents(header.allocationFile.extents);
    volume.Complete(kAllocationId, header.allocationFile.logicalSize, extents);
    const ForkReader bitmap = volume.Fork(std::move(extents));
    const auto readSector = [&](uint64_t at, unsigned char* buffer) {
        // The allocated blocks may reach past the bitmap's logical size. Sectors starting at or
        // beyond it count as unreadable, so FreeRun stops there.
        return at * sectorBytes < header.allocationFile.logicalSize && bitmap.Read(at * sectorBytes, sectorBytes, buffer);
    };
    return FreeRun(readSector, sectorBytes, block, most, header.totalBlocks);
}

std::optional<uint32_t> HfsFreeBlocksFrom(const HfsMasterDirectoryBlock& mdb, long long volumeStart,
                                          unsigned int sectorBytes, const HfsSectorRead& read, uint32_t block,
                                          uint32_t most)
{
    // The classic bitmap is read straight by sector and needs no extents, so the block size does
    // not matter here. Its start is also given in 512-byte units and must fall on a sector
    // boundary.
    const uint64_t byte = static_cast<uint64_t>(mdb.bitmapSector) * 512;
    if (sectorBytes == 0 || byte % sectorBytes != 0)
        return std::nullopt;
    // The bitmap lies in one run in front of block 0.
    const uint64_t sectors = (static_cast<uint64_t>(mdb.totalBlocks) + 8 * sectorBytes - 1) / (8 * sectorBytes);
    const auto readSector = [&](uint64_t at, unsigned char* buffer) {
        return at < sectors && read(volumeStart + static_cast<long long>(byte / sectorBytes + at), 1, buffer);
    };
    return FreeRun(readSector, sectorBytes, block, most, mdb.totalBlocks);
}
