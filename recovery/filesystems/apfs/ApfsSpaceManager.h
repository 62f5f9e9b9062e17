#pragma once

#include "recovery/filesystems/apfs/ApfsTreeWalk.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The runs of free blocks of a container, [first, end) in block order, runs
// that meet joined.
using ApfsFreeRuns = std::vector<std::pair<uint64_t, uint64_t>>;

// The blocks the space manager of one checkpoint shows free: the checkpoint
// whose superblock, of transaction `xid` and naming the container object map
// at `omap`, lies in the checkpoint descriptor area of `areaBlocks` blocks
// from block `areaBase`, with its checkpoint map just before it. A chunk is
// free where its bitmap block is 0, else as far as its bitmap shows, and only
// up to the free count its chunk information states; a chunk whose bitmap,
// or chunk-information block, cannot be read shows none free. None where the
// space manager itself cannot be found or read. `read` reads one block of
// `blockSize` bytes.
std::optional<ApfsFreeRuns> ApfsSpaceManagerFreeRuns(const ApfsNodeRead& read, uint32_t blockSize, uint64_t areaBase,
                                                     uint64_t areaBlocks, uint64_t xid, uint64_t omap,
                                                     const ApfsWalkStopped& stopped);

// The same, of the checkpoint the container superblock in block 0 names;
// none where block 0 does not hold a sound one of `blockSize`.
std::optional<ApfsFreeRuns> ApfsContainerFreeRuns(const ApfsNodeRead& read, uint32_t blockSize);

// How many of the `most` blocks from `block` on `runs` shows free before
// the first one in use.
uint64_t ApfsFreeBlocksFrom(const ApfsFreeRuns& runs, uint64_t block, uint64_t most);
