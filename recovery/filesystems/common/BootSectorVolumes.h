#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// The FAT and exFAT volumes that a boot sector met on a disk begins. A boot
// sector alone proves little (a copy of one may lie in any file), so a
// volume counts only when its FAT begins where the boot sector says. The
// lost-volume search lists the volumes so confirmed; the deep scans of the
// other file systems read the former volumes they meet with this geometry.

// Reads one sector (of the `sectorBytes` the caller names) into `buffer`;
// false when it cannot be read.
using OneSectorRead = std::function<bool(long long sector, unsigned char* buffer)>;

// Whether a sector begins like a FAT (media byte F8 or F0, then FF FF).
bool IsFatSignature(const unsigned char* sector);

// A FAT12, FAT16 or FAT32 volume; sectors in the reader's sectors, counted
// as the sector the boot sector was met at.
struct FatBootVolume
{
    long long start = 0;            // the volume's first sector
    uint8_t kind = 0;               // 0 FAT12, 1 FAT16, 2 FAT32
    uint8_t sectorsPerCluster = 0;
    uint8_t fatCount = 0;
    uint16_t bytesPerSector = 512;  // as the boot sector gives it
    uint32_t reservedSectors = 0;
    uint32_t fatSectors = 0;
    uint16_t rootDirSectors = 0;    // FAT12 and FAT16
    uint32_t rootCluster = 0;       // FAT32
    unsigned long long ownSectors = 0;   // the boot sector's count, 0 when it gives none
    unsigned long long addressable = 0;  // sectors its FAT can address (of the reader's size)
    char label[12] = {};            // the boot sector's volume label, blanks dropped

    long long FirstFatSector() const { return start + reservedSectors; }
    long long RootDirSector() const { return FirstFatSector() + static_cast<long long>(fatCount) * fatSectors; }
    // Where cluster 2 begins.
    long long DataStart() const { return RootDirSector() + rootDirSectors; }
    // The sectors it spans: its own count, else what its FAT addresses.
    unsigned long long Sectors() const { return ownSectors != 0 ? ownSectors : addressable; }
};

// The volume whose boot sector, or FAT32 backup boot sector, lies at
// `sector`; nothing when neither of its FATs begins where it says or its
// FAT addresses fewer than 4097 sectors.
std::optional<FatBootVolume> FatVolumeOfBootSector(const unsigned char* bootSector, long long sector,
                                                   unsigned int sectorBytes, const OneSectorRead& read);

struct ExFatBootVolume
{
    long long start = 0;
    unsigned long long length = 0;   // sectors, as the boot sector gives it
    uint32_t fatOffset = 0;
    uint32_t fatLength = 0;
    uint32_t heapOffset = 0;
    uint32_t clusterCount = 0;
    uint32_t rootCluster = 0;
    uint8_t sectorShift = 9;         // bytes per sector 2^shift
    uint8_t clusterShift = 0;        // sectors per cluster 2^shift

    unsigned long long SectorsPerCluster() const { return 1ull << clusterShift; }
    // Where cluster 2 begins.
    long long HeapStart() const { return start + heapOffset; }
};

// The volume whose main or backup boot sector (12 sectors on) lies at
// `sector`; nothing when its FAT does not begin where it says or it is
// smaller than 4097 sectors.
std::optional<ExFatBootVolume> ExFatVolumeOfBootSector(const unsigned char* bootSector, long long sector,
                                                       unsigned int sectorBytes, const OneSectorRead& read);
