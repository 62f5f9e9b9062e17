/*
 * Hands the scanned volume's bounds to the HFS fragment recovery, and empties what was collected
 * about FAT directories, former volumes and HFS fragments.
 */
#include "recovery/filesystems/hfs/HfsFragmentRecovery.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"

void NTFileSys::RecoverHfsFragments()
{
    RecoverEngineHfsFragments(*this, m_nVolumeStart, m_nVolumeSectors, Ntfs::kRootId, m_nHfsBlockSectors);
}

void NTFileSys::FreeForeignRecords()
{
    m_fatDirs.clear();
    m_nFatDirCount = 0;
    m_formerVolumes.Clear();
    m_hfsFragments.Reset(SectorBytes(), 0, 0, m_nHfsBlockSectors);
}
