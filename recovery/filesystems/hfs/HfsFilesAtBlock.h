#pragma once

#include "recovery/filesystems/hfs/HfsVolumeStructures.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

// The data forks of the files of an HFS+ (or HFSX) or classic HFS volume
// whose data fork begins at, or holds, one of `firstBlocks`, by that block:
// the extents of the file's catalog record (found along the catalog's chain
// of leaf nodes), then those the extents-overflow tree keeps for it, in fork
// order and up to the fork's size. None for a block where no file's data
// begins or where the catalog cannot be read. `volumeStart` is the volume's
// first sector; `read` reads `count` sectors of `sectorBytes` from `sector`
// on. Extents count allocation blocks from the volume's block 0 (of HFS,
// where its master directory block puts it). `within`: for a block that
// lies in a file's data past its first block, that file's data fork and how
// many blocks into it the block lies. `wholeCatalog`: every leaf node of the
// catalog was read, so that a block in neither map is known to be no file's.
using HfsSectorRead = std::function<bool(long long sector, unsigned long count, unsigned char* buffer)>;
struct HfsForkPlace
{
    std::vector<HfsExtent> extents;
    uint64_t blocksInto = 0;
};
struct HfsFilesFound
{
    std::map<uint32_t, std::vector<HfsExtent>> files;
    std::map<uint32_t, HfsForkPlace> within;
    bool wholeCatalog = false;
};
HfsFilesFound HfsFilesAt(const HfsPlusVolumeHeader& header, long long volumeStart, unsigned int sectorBytes,
                         const HfsSectorRead& read, const std::set<uint32_t>& firstBlocks);
HfsFilesFound HfsFilesAt(const HfsMasterDirectoryBlock& mdb, long long volumeStart, unsigned int sectorBytes,
                         const HfsSectorRead& read, const std::set<uint32_t>& firstBlocks);

// The first 1024 + `bytes` bytes of the volume, in whole sectors: its
// header (HFS+ or HFS) lies at byte 1024 of them. Empty where they cannot
// be read.
std::vector<unsigned char> HfsVolumeHead(long long volumeStart, unsigned int sectorBytes, const HfsSectorRead& read,
                                         unsigned int bytes);

// The first sector of allocation block 0 of an HFS volume that begins at
// `volumeStart`; none where blocks do not begin at a sector's start.
std::optional<long long> HfsBlockZeroSector(const HfsMasterDirectoryBlock& mdb, long long volumeStart,
                                            unsigned int sectorBytes);

// How many of the `most` blocks from `block` on the volume's allocation file
// (HFS+) or volume bitmap (HFS) shows free before the first one in use; none
// where the first bits cannot be read. A stretch past the volume's blocks,
// or past a bitmap sector that cannot be read, is not counted free.
std::optional<uint32_t> HfsFreeBlocksFrom(const HfsPlusVolumeHeader& header, long long volumeStart,
                                          unsigned int sectorBytes, const HfsSectorRead& read, uint32_t block,
                                          uint32_t most);
std::optional<uint32_t> HfsFreeBlocksFrom(const HfsMasterDirectoryBlock& mdb, long long volumeStart,
                                          unsigned int sectorBytes, const HfsSectorRead& read, uint32_t block,
                                          uint32_t most);
