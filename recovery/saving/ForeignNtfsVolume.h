#pragma once

class CDosPartition;
class CexFAT;
class MacFileSys;
struct NtfsRecordRef;

// The volume on which the FAT, exFAT or HFS+ deep scan met NTFS FILE records, as
// that engine saw it: the records' table and the NTFS cluster size its
// file sizes voted for.
struct ForeignNtfsVolume
{
    unsigned short sectorsPerCluster = 0;
    long long start = 0;
    long long sectors = 0;
    const NtfsRecordRef* table = nullptr;
    unsigned long long count = 0;
    unsigned char fromImage = 0;
    unsigned int multiplier = 1;

    static ForeignNtfsVolume OfFat(const CDosPartition& engine);
    static ForeignNtfsVolume OfExFat(const CexFAT& engine);
    static ForeignNtfsVolume OfMac(const MacFileSys& engine);
    bool operator==(const ForeignNtfsVolume& o) const
    {
        return sectorsPerCluster == o.sectorsPerCluster && start == o.start && sectors == o.sectors
               && table == o.table && count == o.count && fromImage == o.fromImage && multiplier == o.multiplier;
    }
};

// Makes the application's NTFS engine read that volume's records and their
// data, for the NTFS saver and extractor; false when there is no engine.
bool GiveNtfsEngine(const ForeignNtfsVolume& volume);
