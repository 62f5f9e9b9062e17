#pragma once

#include "recovery/filesystems/fat/FatRecords.h"

// The boot-sector geometry of FAT volumes, read alike by the FAT engine, the
// lost-volume search and the other engines' deep scans that meet a former
// FAT volume.

// 1, 2, 4 ... 128 sectors per cluster.
inline bool FatClusterSizeValid(unsigned int sectorsPerCluster)
{
    return sectorsPerCluster >= 1 && sectorsPerCluster <= 128 && (sectorsPerCluster & (sectorsPerCluster - 1)) == 0;
}

// A FAT16 FAT holds at most 65,536 entries, under 266 sectors of 512 bytes;
// mkfs.fat pads it to a whole cluster where clusters are larger than that.
inline bool Fat16FatTooLarge(unsigned long long fatSectors, unsigned int multiplier, unsigned int sectorsPerCluster)
{
    return fatSectors >= 266 / multiplier && fatSectors > sectorsPerCluster;
}

// Fills `bpbInfo` (a BpbInfo) from a boot sector of at least 512 bytes and
// tells whether its geometry is acceptable.
bool FillBPB(unsigned char* bootSector, void* bpbInfo);
