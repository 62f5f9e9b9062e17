#include "recovery/filesystems/common/FatBootParameters.h"
#include "recovery/filesystems/common/VolumeSectorSize.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"

#include <vector>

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
    if (!FatClusterSizeValid(m_nSectorsPerCluster))
        return true;
    if (m_nFatType == 2 && (m_nFatSectors <= 266 / m || m_nRootCluster < 2))
        return true;
    if (m_nFatType == 1 && Fat16FatTooLarge(m_nFatSectors, m, m_nSectorsPerCluster))
        return true;
    if (m_nFatSectors == 0 || m_nReservedSectors <= 0)
        return true;
    // A FAT of a tenth of the volume or more is not the volume's, unless the
    // volume is so small that the FAT it needs is that large: a 16-sector
    // volume has a FAT of one sector.
    const unsigned long long needed =
        (static_cast<unsigned long long>(m_nTotalSectors) / m_nSectorsPerCluster + 2 + EntriesPerFatSector() - 1)
        / EntriesPerFatSector();
    const long long systemArea = m_nReservedSectors + static_cast<long long>(m_nFatCount * m_nFatSectors) + m_nRootDirSectors;
    if (m_nFatSectors >= static_cast<unsigned long long>(m_nTotalSectors / 10)
        && (m_nFatSectors > needed || systemArea >= m_nTotalSectors))
        return true;
    return CheckIfValidFat() == 2;
}
