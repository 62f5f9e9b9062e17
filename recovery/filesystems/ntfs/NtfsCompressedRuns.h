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

// Appends the table entries of `runs`, which go on where the clusters of the
// `*count` entries of `table` end, with room for `maxEntries` entries in all.
// Units are counted from the table's first cluster: where the table ends
// inside a unit (a run list that goes on in a further record), the entries of
// that unit are made again with the first clusters of `runs` completing it.
// Where the room runs out, the table ends with the last whole unit that fits
// (or stays as it was). Returns the clusters of `runs` the table now describes.
long long Append(const std::vector<PlainRun>& runs, tagNTCompRun* table, size_t* count, size_t maxEntries);

// `readClusters(start, count, out)` reads plain clusters (false: unreadable,
// the bytes stay zero).
using ClusterReader = std::function<bool(uint64_t start, uint32_t count, uint8_t* out)>;

// The data of a table, one piece at a time: a cluster of plain data or of
// zeros, or a whole expanded unit. Units are expanded with LZNT1; every unit
// gives its full size, so data after a short unit stays at its place. Pieces
// end once `wantBytes` are given.
class Stream
{
public:
    Stream(const tagNTCompRun* table, size_t count, uint32_t clusterBytes, uint64_t wantBytes,
           ClusterReader readClusters);
    // The next piece; its bytes stay valid until the next call. False at the end.
    bool Next(const uint8_t** data, size_t* size);
    uint64_t Given() const { return m_given; }

private:
    bool Give(const uint8_t* data, uint64_t bytes, const uint8_t** out, size_t* size);

    const tagNTCompRun* m_table;
    size_t m_count;
    uint32_t m_clusterBytes;
    uint64_t m_want;
    ClusterReader m_read;
    size_t m_index = 0;
    uint32_t m_cluster = 0;        // next cluster of m_table[m_index]
    uint64_t m_given = 0;
    std::vector<uint8_t> m_packed;
    std::vector<uint8_t> m_piece;
};

// Reads the data of a table into `out` (see Stream). Returns the bytes placed.
uint64_t Read(const tagNTCompRun* table, size_t count, uint32_t clusterBytes, uint64_t wantBytes,
              const ClusterReader& readClusters, std::vector<uint8_t>& out);

}  // namespace NtfsCompressedRuns
