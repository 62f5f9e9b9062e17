#pragma once

#include "recovery/filesystems/fat/FatRecords.h"

#include <QChar>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class FoundFolderTree;
struct tagNTDIR;

// The engine whose deep scan meets the FILE records of a former NTFS volume
// in its free space.
class ForeignNtfsTarget
{
public:
    virtual ~ForeignNtfsTarget() = default;
    virtual unsigned long long NextId() = 0;
    virtual FoundFolderTree& Tree() = 0;
    virtual void AddFilesEntry(tagNTDIR* entry, QChar* name) = 0;
};

// What a deep scan keeps of the NTFS records it met: one reference per
// record handled (for the NTFS saver), and the votes of the files' sizes for
// the former volume's sectors per cluster.
struct ForeignNtfsRecords
{
    unsigned int sectorMultiplier = 1;   // of the scanned volume
    long long volumeSectors = 0;
    std::vector<NtfsRecordRef> records;
    unsigned long long clusterVotes[9] = {};   // 1, 2, 4 … 256 sectors per cluster
    unsigned int votes = 0;
    unsigned short sectorsPerCluster = 0;
    uint8_t mirroredListed = 0;   // see FirstListingOfRecord

    void Clear();
    // The size with the most votes, the smaller one on a tie (1 without votes).
    void FindNTFSSpc();
};

// Where the $MFT's record (0) or its mirror's record (1), met by a deep scan,
// says that file's data begins.
struct NtfsMftStart
{
    uint32_t ownRecord;
    unsigned long cluster;
};

// The NTFS cluster size, in sectors of `sectorBytes`, that the records met
// prove by where they lie: record n met at byte X of the volume is in the
// MFT's first run when X - n x 1024 = that run's cluster x cluster bytes (for
// the mirror, records 0 to 3 only). Each record so placed counts for the one
// size from 1 to 256 sectors it gives; 0 when no size or two sizes equally
// often are proven.
unsigned short NtfsClusterSizeFromRecords(const NtfsRecordRef* records, size_t count,
                                          const std::vector<NtfsMftStart>& starts, unsigned int sectorBytes);

// A volume's first records (0 to 3) stand twice on it: in the MFT and in
// the MFT's mirror. `listed` keeps which of them a scan listed (bit n for
// record n): false for the second copy of one, which is no second file.
bool FirstListingOfRecord(uint8_t& listed, uint32_t ownRecord);

// Whether a sector begins like an NTFS FILE record.
bool NtfsRecordStart(const unsigned char* sector);

// Turns the records of a sector that NtfsRecordStart accepts (and, for
// sectors of 2 KiB or more, the further 1 KiB slots of the sector) into
// folders of kind 2 and found entries of code 2. `sector` is relative to the
// scanned volume; `available` bytes follow `data` in the caller's buffer.
using ForeignNtfsRecordReader = void (*)(ForeignNtfsRecords& state, ForeignNtfsTarget& target, long long sector,
                                         unsigned char* data, size_t available);
// The reader, which the NTFS engine offers when it is made: engines that do
// not link the NTFS parser reach it through here; null before.
ForeignNtfsRecordReader& NtfsRecordReader();

// The first cluster of the data of a FILE record (0 when the record has no
// data runs), which the NTFS engine offers like the reader; null before.
using NtfsRecordDataCluster = unsigned long (*)(unsigned char* record);
NtfsRecordDataCluster& NtfsDataClusterOfRecord();

// The absolute sector where the data of an NTFS record met by a deep scan
// begins: its FILE record is read at `volumeStart` + the entry's start (two
// sectors of 512 bytes, or one larger sector, through `read`), and its first
// cluster counts in clusters of `clusterSectors`. 0 when the cluster size is
// not known, the record lies past the block read or gives no cluster.
using AbsoluteSectorRead = std::function<bool(long long sector, unsigned long count, unsigned char* buffer)>;
long long ForeignNtfsDataSector(const tagNTDIR& entry, unsigned int multiplier, unsigned int clusterSectors,
                                long long volumeStart, const AbsoluteSectorRead& read);
