#pragma once

#include "recovery/filesystems/common/ExFatEntrySet.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

class FormerFatTable;
struct ExFatBootVolume;

// Whether a cluster of an exFAT volume is held by a file, as its allocation
// bitmap tells.
using ExFatHeld = std::function<bool(uint32_t cluster)>;

// A file of an exFAT volume that holds a cluster asked for: its entry set,
// its clusters in order, and how many of them come before that cluster.
struct ExFatFileHolding
{
    ExFatEntrySet set;
    std::vector<uint32_t> clusters;
    size_t index = 0;
};

// The files of an exFAT volume whose data holds one of `clusters` (at its
// start or further on), by that cluster: its folders are walked from the
// root once for all of them, each file along its FAT chain or, kept without
// one, in one run, as the exFAT engine reads them. A live file comes first;
// else a deleted one of a live folder, and then `held`, where given, is set
// to tell which clusters are held by a file now. None for a cluster no file
// holds or whose folder cannot be read. `read` reads `count` sectors of
// `sectorBytes` from `sector` on.
using ExFatSectorRead = std::function<bool(long long sector, unsigned long count, unsigned char* buffer)>;
std::map<uint32_t, ExFatFileHolding> ExFatFilesAt(const ExFatBootVolume& volume, FormerFatTable& table,
                                                  unsigned int sectorBytes, const ExFatSectorRead& read,
                                                  const std::set<uint32_t>& clusters, ExFatHeld* held);
