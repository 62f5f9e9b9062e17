#include "recovery/filesystems/hfs/HfsFragmentRecovery.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"

void NTFileSys::RecoverHfsFragments()
{
    MacFileSys::ForeignVolume volume;
    volume.startSector = static_cast<uint64_t>(m_nVolumeStart);
    volume.sectorCount = static_cast<uint64_t>(m_nVolumeSectors);
    volume.sectorMultiplier = m_nSectorMultiplier;
    volume.fromImage = m_bFromImage != 0;
    MacFileSys::ForeignTarget target;
    target.rootId = Ntfs::kRootId;
    target.addFolder = [this](MyNTDirList* folder) { m_tree.AddFolder(folder); };
    target.addFile = [this](tagNTDIR* entry, QChar* name) { AddFilesEntry(entry, name); };
    RecoverHfsCatalogFragments(m_hfsFragments, volume, target);
    m_hfsFragments.Reset(SectorBytes(), 0, 0, m_nHfsBlockSectors);
}

void NTFileSys::FreeForeignRecords()
{
    m_fatDirs.clear();
    m_nFatDirCount = 0;
    m_hfsFragments.Reset(SectorBytes(), 0, 0, m_nHfsBlockSectors);
}
