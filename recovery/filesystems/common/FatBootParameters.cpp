/*
 * Decodes a FAT boot sector into a BpbInfo and judges whether its geometry is usable. The fields
 * are filled as the checks go on, so after a false result the record may be only partly set.
 */
#include "recovery/filesystems/common/FatBootParameters.h"

#include "recovery/DiskManager/ByteOrder.h"

// The kind follows the standard rule: a 16-bit FAT size of 0 means FAT32,
// otherwise the count of data clusters tells FAT12 from FAT16. Lengths in
// sectors are in the boot sector's own sector size.
bool FillBPB(unsigned char* b, void* bpbInfo)
{
    auto* bpb = static_cast<BpbInfo*>(bpbInfo);
    bpb->FatType = 1;
    bpb->SectorsPerCluster = b[13];
    if (!FatClusterSizeValid(b[13]))
        return false;
    unsigned int bytesPerSector = LoadLE16(b + 11);
    // An unexpected sector size is taken as 512 and does not refuse the volume.
    if (bytesPerSector != 512 && bytesPerSector != 1024 && bytesPerSector != 2048 && bytesPerSector != 4096)
        bytesPerSector = 512;
    const unsigned int m = bytesPerSector / 512;
    bpb->BytesPerSector = static_cast<uint16_t>(bytesPerSector);
    bpb->ReservedSectors = static_cast<int16_t>(LoadLE16(b + 14));
    bpb->FatCount = b[16];
    bpb->Media = b[21];
    const unsigned int rootEntries = LoadLE16(b + 17);
    // Rounded up to whole sectors: 512 entries of 32 bytes take 32 sectors of 512 bytes.
    bpb->RootDirSectors = static_cast<uint16_t>((rootEntries * 32 + bytesPerSector - 1) / bytesPerSector);
    bpb->RootCluster = 0;
    const unsigned int fat16 = LoadLE16(b + 22);
    bpb->FatSectors = fat16;
    bpb->EndOfChain = 0xFFF8;
    if (bpb->FatCount == 0 || bpb->FatCount > 4)
        return false;

    if (fat16 == 0) {
        bpb->FatType = 2;
        bpb->RootDirSectors = 0;
        bpb->FatSectors = LoadLE32(b + 36);
        bpb->RootCluster = LoadLE32(b + 44);
        bpb->EndOfChain = 0x0FFFFFF8;
        // The bound is scaled to the sector size: at 4096 bytes `m` is 8, 266 / 8 gives 33, and
        // the FAT needs at least 34 sectors.
        return bpb->FatSectors > 266 / m && bpb->RootCluster > 1;
    }
    unsigned long long total = LoadLE16(b + 19);
    if (total == 0)
        total = LoadLE32(b + 32);
    // Signed, so that areas larger than the total count as no clusters. A total of 2880 less 1
    // reserved, two FATs of 9 and 14 root sectors leaves 2847, which at one sector per cluster
    // means FAT12.
    const long long data = static_cast<long long>(total) - bpb->ReservedSectors
                           - static_cast<long long>(bpb->FatCount) * fat16 - bpb->RootDirSectors;
    const long long clusters = data > 0 ? data / bpb->SectorsPerCluster : 0;
    if (clusters < 4085) {
        bpb->FatType = 0;
        bpb->EndOfChain = 0xFF8;
        return true;
    }
    return !Fat16FatTooLarge(fat16, m, bpb->SectorsPerCluster);
}
