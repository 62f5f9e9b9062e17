#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

// One run of a file's data: `clusters` clusters from cluster `lcn` of the
// volume, or, sparse, none of the disk (`lcn` below 0).
struct NtfsExtent
{
    long long lcn = -1;
    unsigned long long clusters = 0;
};

// The runs of the unnamed data attribute of a FILE record of `recordBytes`
// (repaired by its update-sequence array in place), from its first cluster
// on: empty when the record is torn, an extension record, or its data is
// resident or begins past the first cluster. Runs kept in further records
// (an attribute list) are not among them. `inUse`, where given, tells
// whether the record is in use (else its file was deleted); `initialized`
// the bytes of it written, behind which it reads as zeros.
std::vector<NtfsExtent> UnnamedDataRuns(uint8_t* record, uint32_t recordBytes, bool* inUse, uint64_t* initialized);

// The runs of the file found, and whether it was deleted; none found where
// `found` is false.
struct NtfsFileRuns
{
    std::vector<NtfsExtent> runs;
    uint64_t initialized = 0;   // bytes written, zeros behind them
    unsigned long long vcn = 0;   // where in the file the cluster asked for lies, in clusters
    bool found = false;
    bool deleted = false;
};

// The files of an NTFS volume whose data holds the clusters `lcns` (at its
// start or further on), by cluster: the volume's MFT, placed by its own
// record's runs, is read record by record, once for all of them. `boot` is
// the volume's boot sector, which lies at sector `volumeStart`; `read` reads
// `count` sectors of `sectorBytes` from `sector` on. A file in use comes
// first; else a deleted one's runs up to the first cluster a file holds now
// from the cluster asked for on. None where the volume's sectors are not of
// `sectorBytes`.
using NtfsSectorRead = std::function<bool(long long sector, unsigned long count, unsigned char* buffer)>;
std::map<unsigned long long, NtfsFileRuns> NtfsFilesAt(const unsigned char* boot, long long volumeStart,
                                                       unsigned int sectorBytes, const NtfsSectorRead& read,
                                                       const std::set<unsigned long long>& lcns);
