#include "recovery/filesystems/apfs/ApfsSuperblockCopies.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/apfs/ApfsBlock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Blocks are at least this long, so a copy starts on a multiple of it.
constexpr uint32_t kSmallestBlock = 4096;
constexpr uint32_t kLargestBlock = 65536;
// How far the search for a first copy goes: the area follows block 0.
constexpr uint64_t kSearchBytes = 1u << 20;
// Checkpoint descriptor areas of real containers are a few hundred blocks.
constexpr uint32_t kMaxAreaBlocksRead = 65536;
constexpr uint32_t kSuperblockType = 0x0001;
// The object id every container superblock carries.
constexpr uint64_t kSuperblockOid = 1;

uint64_t Xid(const QByteArray& block)
{
    return LoadLE64(reinterpret_cast<const unsigned char*>(block.constData()) + 16);
}

// Whether the copy lies at block `at` of the container: a checkpoint's
// superblock is the last block of its run in the descriptor area, which it
// names. A copy read from a start that is off by some blocks is not where it
// says, and an area kept as a tree (the top bit of its length) is not followed.
bool WhereItSays(const QByteArray& copy, uint64_t at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(copy.constData());
    const uint32_t areaBlocks = LoadLE32(b + 104);
    const uint64_t areaBase = LoadLE64(b + 112);
    const uint32_t index = LoadLE32(b + 136);
    const uint32_t length = LoadLE32(b + 140);
    if (areaBlocks == 0 || (areaBlocks & 0x80000000u) != 0 || length == 0 || index >= areaBlocks)
        return false;
    const uint64_t last = (static_cast<uint64_t>(index) + length - 1) % areaBlocks;
    return at >= areaBase && at - areaBase == last;
}

// The container superblock whose block starts at `offset`, checked whole
// against its checksum; empty when there is none. `blockSize` 0 takes any.
QByteArray CopyAt(const ApfsContainerRead& read, uint64_t offset, uint32_t blockSize)
{
    QByteArray block(static_cast<int>(kSmallestBlock), '\0');
    auto* b = reinterpret_cast<unsigned char*>(block.data());
    if (read(offset, b, kSmallestBlock) != static_cast<int>(kSmallestBlock) || std::memcmp(b + 32, "NXSB", 4) != 0
        || LoadLE64(b + 8) != kSuperblockOid || (LoadLE32(b + 24) & 0xFFFF) != kSuperblockType)
        return QByteArray();
    const uint32_t size = LoadLE32(b + 36);
    if (size < kSmallestBlock || size > kLargestBlock || (size & (size - 1)) != 0 || offset % size != 0
        || (blockSize != 0 && size != blockSize))
        return QByteArray();
    if (size > kSmallestBlock) {
        block.resize(static_cast<int>(size));
        b = reinterpret_cast<unsigned char*>(block.data());
        if (read(offset, b, size) != static_cast<int>(size))
            return QByteArray();
    }
    return VerifyBlock(b, size) ? block : QByteArray();
}

} // namespace

QByteArray CheckpointSuperblockCopy(const ApfsContainerRead& read)
{
    QByteArray found;
    uint64_t at = 0;
    for (uint64_t offset = kSmallestBlock; offset < kSearchBytes && found.isEmpty(); offset += kSmallestBlock) {
        found = CopyAt(read, offset, 0);
        if (found.isEmpty())
            continue;
        at = offset / LoadLE32(reinterpret_cast<const unsigned char*>(found.constData()) + 36);
        if (!WhereItSays(found, at))
            found.clear();
    }
    if (found.isEmpty())
        return found;
    const auto* b = reinterpret_cast<const unsigned char*>(found.constData());
    const uint32_t blockSize = LoadLE32(b + 36);
    const uint32_t areaBlocks = LoadLE32(b + 104);
    const uint64_t areaBase = LoadLE64(b + 112);
    QByteArray newest = found;
    const uint32_t blocks = std::min(areaBlocks, kMaxAreaBlocksRead);
    if (areaBase > UINT64_MAX / blockSize - blocks)
        return newest;
    for (uint32_t i = 0; i < blocks; ++i) {
        if (areaBase + i == at)
            continue;
        const QByteArray copy = CopyAt(read, (areaBase + i) * blockSize, blockSize);
        // The copies of one container carry its UUID.
        if (!copy.isEmpty() && std::memcmp(copy.constData() + 72, found.constData() + 72, 16) == 0
            && WhereItSays(copy, areaBase + i) && Xid(copy) > Xid(newest))
            newest = copy;
    }
    return newest;
}
