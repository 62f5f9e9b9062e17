/*
 * Turns a container's allocation records into sorted ranges of free blocks, and looks up how far
 * such a range reaches from a given block. The path runs from a superblock to the checkpoint map
 * before it, on to the space manager, then to chunk information, directly or through blocks of
 * addresses, and last to the bitmaps. A failure before any chunk address is known gives no result
 * at all, while a later one only leaves its chunks out. A block missing from the runs is therefore
 * not proven to be in use.
 */
#include "recovery/filesystems/apfs/ApfsSpaceManager.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/apfs/ApfsBlock.h"

#include <algorithm>
#include <cstring>

namespace {

// Real checkpoint descriptor areas hold a few hundred blocks.
constexpr uint64_t kMaxAreaBlocks = 65536;
constexpr uint32_t kTypeSpaceManager = 0x05;
constexpr uint32_t kTypeChunkInfoAddresses = 0x06;
constexpr uint32_t kTypeChunkInfo = 0x07;

uint32_t ObjectType(const unsigned char* block)
{
    // The low 16 bits hold the type and the upper ones hold flags, which must be masked off before
    // comparing.
    return LoadLE32(block + 24) & 0xFFFF;
}

// The space manager's id and block, from the checkpoint map written with the
// superblock of transaction `xid`; {0, 0} where none is found.
std::pair<uint64_t, uint64_t> SpaceManagerPlace(const ApfsNodeRead& read, uint32_t blockSize, uint64_t areaBase,
                                                uint64_t areaBlocks, uint64_t xid, uint64_t omap,
                                                std::vector<unsigned char>& block)
{
    // The top bit is a flag, not part of the length; the cap bounds the reads a damaged length can
    // cause.
    const uint64_t blocks = std::min<uint64_t>(areaBlocks & 0x7FFFFFFFu, kMaxAreaBlocks);
    // Starts at 1 because block i - 1 is read as the map and must still lie in the area.
    for (uint64_t i = 1; i < blocks; ++i) {
        // The area holds superblocks of several checkpoints, so transaction id and object map
        // address must both match.
        if (!read(areaBase + i, block.data()) || std::memcmp(block.data() + 32, "NXSB", 4) != 0
            || LoadLE64(block.data() + 16) != xid || LoadLE64(block.data() + 160) != omap)
            continue;
        // The checkpoint map written with this superblock lies just before it.
        if (!read(areaBase + i - 1, block.data()))
            continue;
        const uint32_t count = LoadLE32(block.data() + 36);
        // A damaged count cannot lead past the block: with 4096 bytes, at most 101 mappings of 40
        // bytes fit after the 40-byte header.
        for (uint32_t m = 0; m < count && 40 + 40 * (m + 1) <= blockSize; ++m) {
            const unsigned char* mapping = block.data() + 40 + 40 * m;
            if ((LoadLE32(mapping) & 0xFFFF) == kTypeSpaceManager)
                return {LoadLE64(mapping + 24), LoadLE64(mapping + 32)};
        }
    }
    return {0, 0};
}

// Gathers runs chunk by chunk in whatever order the addresses come; Runs() is called last, to sort
// and join them. It keeps a reference to the reader, which must outlive it.
class FreeRunsOfChunks
{
public:
    FreeRunsOfChunks(const ApfsNodeRead& read, uint32_t blockSize) : m_read(read), m_blockSize(blockSize) {}

    // The chunks one chunk-information block describes.
    void ChunkInfo(uint64_t address, const ApfsWalkStopped& stopped)
    {
        std::vector<unsigned char> block(m_blockSize, 0);
        // A chunk-information block carries its own block address as object id, so a stale or
        // misdirected block is rejected here.
        if (!m_read(address, block.data()) || LoadLE64(block.data() + 8) != address || ObjectType(block.data()) != kTypeChunkInfo)
            return;
        const uint32_t count = LoadLE32(block.data() + 36);
        for (uint32_t i = 0; i < count && 40 + 32 * (i + 1) <= m_blockSize && !(stopped && stopped()); ++i) {
            const unsigned char* info = block.data() + 40 + 32 * i;
            const uint64_t first = LoadLE64(info + 8);
            const uint64_t blocks = LoadLE32(info + 16);
            const uint64_t bitmap = LoadLE64(info + 24);
            // Keeps first + blocks from wrapping round, which would give an end below the start.
            if (blocks == 0 || first > UINT64_MAX - blocks)
                continue;
            // No bitmap is stored for a wholly free chunk, so its whole range is added without a
            // read.
            if (bitmap == 0)
                Add(first, first + blocks);
            else if (bitmap <= static_cast<uint64_t>(INT64_MAX))
                Bitmap(bitmap, first, blocks, LoadLE32(info + 20));
        }
    }

    ApfsFreeRuns Runs()
    {
        std::sort(m_runs.begin(), m_runs.end());
        ApfsFreeRuns joined;
        for (const auto& run : m_runs) {
            // Sorted by start, a run can only touch or overlap the last joined one: [10, 20) and
            // [20, 25) become [10, 25). The larger end is kept, since a run may lie inside the one
            // before.
            if (!joined.empty() && run.first <= joined.back().second)
                joined.back().second = std::max(joined.back().second, run.second);
            else
                joined.push_back(run);
        }
        return joined;
    }

private:
    void Add(uint64_t first, uint64_t end)
    {
        if (end > first)
            m_runs.emplace_back(first, end);
    }

    // A set bit is a block in use; past the chunk's free count, none is free.
    void Bitmap(uint64_t address, uint64_t first, uint64_t blocks, uint64_t freeCount)
    {
        std::vector<unsigned char> bitmap(m_blockSize, 0);
        if (!m_read(address, bitmap.data()))
            return;
        // One bitmap block covers blockSize * 8 blocks, 32768 for 4096 bytes; a larger stated
        // chunk is cut to that.
        const uint64_t bits = std::min<uint64_t>(blocks, static_cast<uint64_t>(m_blockSize) * 8);
        uint64_t seen = 0;
        uint64_t runStart = 0;
        bool open = false;
        for (uint64_t i = 0; i < bits && seen < freeCount; ++i) {
            // Bits count from the lowest of each byte: block 10 of the chunk is bit 2 of byte 1.
            if ((bitmap[i / 8] >> (i % 8)) & 1) {
                if (open)
                    Add(first + runStart, first + i);
                open = false;
                continue;
            }
            if (!open)
                runStart = i;
            open = true;
            // Closes the run at the last free block counted or the last bit, as no used block may
            // follow to do it. With first 1000, blocks 2 to 4 clear and a free count of 3, the
            // count is reached at i = 4 and [1002, 1005) is added.
            if (++seen == freeCount || i + 1 == bits) {
                Add(first + runStart, first + i + 1);
                open = false;
            }
        }
    }

    const ApfsNodeRead& m_read;
    uint32_t m_blockSize;
    ApfsFreeRuns m_runs;
};

} // namespace

std::optional<ApfsFreeRuns> ApfsSpaceManagerFreeRuns(const ApfsNodeRead& read, uint32_t blockSize, uint64_t areaBase,
                                                     uint64_t areaBlocks, uint64_t xid, uint64_t omap,
                                                     const ApfsWalkStopped& stopped)
{
    // The fixed header offsets read below need a block of at least this size.
    if (blockSize < 4096)
        return std::nullopt;
    std::vector<unsigned char> block(blockSize, 0);
    const auto [oid, address] = SpaceManagerPlace(read, blockSize, areaBase, areaBlocks, xid, omap, block);
    if (oid == 0 || address == 0 || !read(address, block.data()) || LoadLE64(block.data() + 8) != oid)
        return std::nullopt;
    // The main device's chunk-information blocks, or, in a large container,
    // the blocks that list them.
    const uint32_t chunkInfoCount = LoadLE32(block.data() + 64);
    const uint32_t listCount = LoadLE32(block.data() + 68);
    const uint64_t offset = LoadLE32(block.data() + 80);
    // A non-zero list count means the addresses lead to blocks of further addresses, not to chunk
    // information itself.
    const uint32_t count = listCount > 0 ? listCount : chunkInfoCount;
    std::vector<uint64_t> addresses;
    // The offset comes from the disk, so each 8-byte address must fit: from offset 4080 in a
    // 4096-byte block, two do.
    for (uint64_t k = 0; k < count && offset + 8 * (k + 1) <= blockSize; ++k)
        addresses.push_back(LoadLE64(block.data() + offset + 8 * k));
    if (addresses.empty())
        return std::nullopt;
    FreeRunsOfChunks chunks(read, blockSize);
    for (const uint64_t at : addresses) {
        // A stop still returns the runs gathered so far, so the caller must check for it to know
        // the result is partial.
        if (stopped && stopped())
            break;
        if (listCount == 0) {
            chunks.ChunkInfo(at, stopped);
            continue;
        }
        if (!read(at, block.data()) || LoadLE64(block.data() + 8) != at || ObjectType(block.data()) != kTypeChunkInfoAddresses)
            continue;
        const std::vector<unsigned char> list = block;
        const uint32_t infos = LoadLE32(list.data() + 36);
        for (uint64_t k = 0; k < infos && 40 + 8 * (k + 1) <= blockSize; ++k)
            chunks.ChunkInfo(LoadLE64(list.data() + 40 + 8 * k), stopped);
    }
    return chunks.Runs();
}

std::optional<ApfsFreeRuns> ApfsContainerFreeRuns(const ApfsNodeRead& read, uint32_t blockSize)
{
    if (blockSize < 4096)
        return std::nullopt;
    std::vector<unsigned char> zero(blockSize, 0);
    // The stated size is compared first, so that the checksum is taken over the right number of
    // bytes.
    if (!read(0, zero.data()) || std::memcmp(zero.data() + 32, "NXSB", 4) != 0 || LoadLE32(zero.data() + 36) != blockSize
        || !VerifyBlock(zero.data(), blockSize))
        return std::nullopt;
    const uint64_t areaBase = LoadLE64(zero.data() + 112);
    // An area kept in a tree (top bit of the base) is not followed.
    if ((areaBase >> 63) != 0)
        return std::nullopt;
    return ApfsSpaceManagerFreeRuns(read, blockSize, areaBase, LoadLE32(zero.data() + 104), LoadLE64(zero.data() + 16),
                                    LoadLE64(zero.data() + 160), nullptr);
}

uint64_t ApfsFreeBlocksFrom(const ApfsFreeRuns& runs, uint64_t block, uint64_t most)
{
    // The last run that begins at or before the block.
    auto after = std::upper_bound(runs.begin(), runs.end(), block,
                                  [](uint64_t b, const std::pair<uint64_t, uint64_t>& run) { return b < run.first; });
    if (after == runs.begin())
        return 0;
    const auto& run = *(after - 1);
    // The end is exclusive: in [10, 20), block 15 with most 3 gives 3, with most 9 gives 5, and
    // block 20 gives 0.
    return run.second > block ? std::min(most, run.second - block) : 0;
}
