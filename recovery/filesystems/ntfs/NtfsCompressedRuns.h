#pragma once

#include "recovery/filesystems/ntfs/NtfsStructures.h"

#include <cstdint>
#include <functional>
#include <vector>

// Compressed NTFS data is stored in units of 16 clusters: a unit that ends in
// sparse clusters holds its LZNT1-compressed form in its other clusters, a
// unit without sparse clusters is stored as it is, a wholly sparse unit reads
// as zeros. The table of a compressed file (tagNTCompRun) says this per entry:
// - bSparse 1: zeros;
// - bCompressed 0 with an offset: plain clusters;
// - bCompressed 1 with an offset: the first clusters of a compressed unit,
//   bCompressed 2: further clusters of the same unit (a fragmented unit);
// - bCompressed 1 without an offset: the unit's sparse rest, which only
//   closes the unit (its clusters come from the expansion).
// Every entry with an offset carries its absolute start cluster ('S').
namespace NtfsCompressedRuns {

// One decoded run of a compressed attribute.
struct PlainRun
{
    uint64_t length = 0;   // clusters
    int64_t start = 0;     // absolute cluster
    bool sparse = false;
};

// Appends the table entries of `runs` (which begin at a unit boundary) to
// `table`, at most `maxEntries` in all; returns the clusters described, or
// -1 when the table would outgrow `maxEntries`.
long long Append(const std::vector<PlainRun>& runs, std::vector<tagNTCompRun>& table, size_t maxEntries);

// Reads the data of a table: `readClusters(start, count, out)` reads plain
// clusters (false: unreadable, the bytes stay zero); units are expanded with
// LZNT1. Stops once `wantBytes` are placed. Every unit adds its full size, so
// data after a short unit stays at its place. Returns the bytes placed.
uint64_t Read(const tagNTCompRun* table, size_t count, uint32_t clusterBytes, uint64_t wantBytes,
              const std::function<bool(uint64_t start, uint32_t count, uint8_t* out)>& readClusters,
              std::vector<uint8_t>& out);

}  // namespace NtfsCompressedRuns
