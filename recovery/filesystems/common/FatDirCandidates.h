#pragma once

#include <cstdint>
#include <vector>

// The first sector of a subdirectory of a former FAT volume, met by a deep
// scan in the free space of the volume that replaced it.
struct FATDirCandidate
{
    uint32_t parentCluster = 0;   // from the ".." entry
    long long sector = 0;         // of the directory's first sector, relative to the scanned volume
    bool handled = false;
    uint32_t ownCluster = 0;      // from the "." entry
};

// Whether a sector starts with the "." and ".." entries of a FAT directory.
bool IsFatDirectoryStart(const unsigned char* sector);

// The candidate of a sector that IsFatDirectoryStart accepts.
FATDirCandidate FatDirectoryCandidate(const unsigned char* sector, long long sectorNumber);

// The sectors per cluster of the former volume (2 to 128), from how far apart
// the candidates lie on the disk against their cluster numbers. Without
// pairs the volume size decides.
unsigned char FindFATSpc(const std::vector<FATDirCandidate>& candidates, unsigned long long volumeBytes);

// Whether two candidates at least lie as `sectorsPerCluster` puts them
// (their sectors as far apart as their clusters): only then is the size
// more than a guess.
bool FATSpcProven(const std::vector<FATDirCandidate>& candidates, unsigned char sectorsPerCluster);
