#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/fat/FatRecords.h"
#include "recovery/filesystems/common/VolumeSectorSize.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"

#include <vector>

namespace {

bool ValidClusterSize(unsigned int sectorsPerCluster)
{
    return sectorsPerCluster >= 1 && sectorsPerCluster <= 128 && (sectorsPerCluster & (sectorsPerCluster - 1)) == 0;
}

// A FAT16 FAT holds at most 65,536 entries, under 266 sectors of 512 bytes;
// mkfs.fat pads it to a whole cluster where clusters are larger than that.
bool Fat16FatTooLarge(unsigned long long fatSectors, unsigned int multiplier, unsigned int sectorsPerCluster)
{
    return fatSectors >= 266 / multiplier && fatSectors > sectorsPerCluster;
}

}  // namespace

// The kind follows the standard rule: a 16-bit FAT size of 0 means FAT32,
// otherwise the count of data clusters tells FAT12 from FAT16. Lengths in
// sectors are in the boot sector's own sector size.
bool FillBPB(unsigned char* b, void* bpbInfo)
{
    auto* bpb = static_cast<BpbInfo*>(bpbInfo);
    bpb->FatType = 1;
    bpb->SectorsPerCluster = b[13];
    if (!ValidClusterSize(b[13]))
        return false;
    unsigned int bytesPerSector = LoadLE16(b + 11);
    if (bytesPerSector != 512 && bytesPerSector != 1024 && bytesPerSector != 2048 && bytesPerSector != 4096)
        bytesPerSector = 512;
    const unsigned int m = bytesPerSector / 512;
    bpb->BytesPerSector = static_cast<uint16_t>(bytesPerSector);
    bpb->ReservedSectors = static_cast<int16_t>(LoadLE16(b + 14));
    bpb->FatCount = b[16];
    bpb->Media = b[21];
    const unsigned int rootEntries = LoadLE16(b + 17);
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
        return bpb->FatSectors > 266 / m && bpb->RootCluster > 1;
    }
    unsigned long long total = LoadLE16(b + 19);
    if (total == 0)
        total = LoadLE32(b + 32);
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

void CDosPartition::AdoptBootSectorSize()
{
    std::vector<unsigned char> boot(SectorBytes(), 0);
    BpbInfo bpb{};
    if (!ReadSectors(0, 1, boot.data(), 0) || (boot[0] != 0xEB && boot[0] != 0xE9) || boot[510] != 0x55
        || boot[511] != 0xAA || !FillBPB(boot.data(), &bpb))
        return;
    // The BPB's bytes per sector, where FAT and NTFS keep it alike.
    AdoptVolumeSectorBytes(Ntfs::BootSectorBytes(boot.data()), m_nSectorMultiplier, m_nStartSector, m_nEndSector);
}

bool CDosPartition::ReadBootSector(long long sector)
{
    std::vector<unsigned char> boot(SectorBytes(), 0);
    BpbInfo bpb{};
    if (!ReadSectors(sector, 1, boot.data(), 0))
        return false;
    FillBPB(boot.data(), &bpb);
    FillClassValues(&bpb);
    return !BootSectorRejected();
}

// The engine's own test of the geometry it took from a boot sector.
bool CDosPartition::BootSectorRejected()
{
    const unsigned int m = m_nSectorMultiplier;
    if (!ValidClusterSize(m_nSectorsPerCluster))
        return true;
    if (m_nFatType == 2 && (m_nFatSectors <= 266 / m || m_nRootCluster < 2))
        return true;
    if (m_nFatType == 1 && Fat16FatTooLarge(m_nFatSectors, m, m_nSectorsPerCluster))
        return true;
    if (m_nFatSectors == 0 || m_nReservedSectors <= 0)
        return true;
    if (m_nFatSectors >= static_cast<unsigned long long>(m_nTotalSectors / 10))
        return true;
    return CheckIfValidFat() == 2;
}
