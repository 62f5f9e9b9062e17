#pragma once

#include "recovery/filesystems/ntfs/NtfsFileAtCluster.h"

#include <vector>

// Former FAT and exFAT volumes the NTFS deep scan met inside files of its
// volume (disk images kept as files, live or deleted since): each volume's
// sectors lie where the file whose data holds the volume's first sector (at
// its start or further on) puts them, not in one run from there.
class NtfsFormerHolders
{
public:
    // The files of the volume (read by `read`, sectors of the volume) whose
    // data holds the first sector of one of the former volumes, which begin
    // at `starts` (by the volume's number).
    NtfsFormerHolders(const std::vector<long long>& starts, unsigned int sectorBytes, const NtfsSectorRead& read);

    // Where the `count` sectors from `sector` on of former volume `volume`,
    // as its geometry puts them, lie in the scanned volume: there where no
    // file holds the volume; along the file's runs where one does, and -1
    // where those do not hold them in one run of bytes the file has written
    // (a deleted file's runs end at the first cluster a file holds now).
    long long Sectors(size_t volume, long long sector, unsigned long long count) const;

private:
    struct Holder
    {
        long long start = 0;   // the volume's first sector
        NtfsFileRuns file;
    };
    std::vector<Holder> m_holders;
    unsigned int m_sectorBytes = 512;
    unsigned long long m_clusterSectors = 0;
};
