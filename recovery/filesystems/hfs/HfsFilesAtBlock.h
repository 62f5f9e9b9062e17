#pragma once

#include "recovery/filesystems/hfs/HfsVolumeStructures.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

// The data forks of the files of an HFS+ (or HFSX) volume whose data fork
// begins at one of `firstBlocks`, by that allocation block: the extents of
// the file's catalog record (found along the catalog's chain of leaf
// nodes), then those the extents-overflow tree keeps for it, in fork order
// and up to the fork's size. None for a block where no file's data begins
// or where the catalog cannot be read. `volumeStart` is the volume's first
// sector; `read` reads `count` sectors of `sectorBytes` from `sector` on.
using HfsSectorRead = std::function<bool(long long sector, unsigned long count, unsigned char* buffer)>;
std::map<uint32_t, std::vector<HfsExtent>> HfsFilesAt(const HfsPlusVolumeHeader& header, long long volumeStart,
                                                      unsigned int sectorBytes, const HfsSectorRead& read,
                                                      const std::set<uint32_t>& firstBlocks);
