#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned long long kMiB = 1ull << 20;

}  // namespace

void NTFileSys::_SearchDirsAdvance()
{
    if (ClustersTooSmallToRead())
        return;
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    const auto driveClusterSectors = static_cast<unsigned short>(drive ? InEngineSectors(drive->wSectorsPerCluster) : 0);
    if (!ValidClusterSize(m_nSectorsPerCluster) && ValidClusterSize(driveClusterSectors)) {
        m_nSectorsPerCluster = driveClusterSectors;
        m_nMftSector = InEngineSectors(static_cast<long long>(drive->llMFTSector));
    }
    if (m_hDevice == 0 && !m_bFromImage)
        m_hDevice = OpenDisk(pApp.m_strSourcePath);
    bool forcedSingle = false;
    if (!ValidClusterSize(m_nSectorsPerCluster))
        GetSpcAndMftPos();
    SetPhase(tr("Phase 1 of 5"), 3);
    if (!ValidClusterSize(m_nSectorsPerCluster)) {
        const unsigned long spc = FindSpc(32);
        m_nSectorsPerCluster = static_cast<unsigned short>(spc ? spc : 1);
        forcedSingle = spc == 0;
    }
    if (!m_pMftRunTable && !forcedSingle && m_nMftSector > 0)
        GetMasterMftHandle();
    SetPhase(tr("Phase 2 of 5"), 6);
    _SearchDriveForFilesAndFolder();
    // The tree is built whenever any search found something: a volume
    // formatted over an HFS+ one may hold nothing of its own but $Extend's
    // entries, which are left out, and still the former volume's B-tree nodes.
    if (m_nSearchedMftCount != 0 || m_rawHits.m_pRawHitHead || m_tree.m_folders.head || !m_fatDirs.empty()
        || !m_hfsFragments.Empty() || !m_formerVolumes.Fat().empty() || !m_formerVolumes.ExFat().empty()) {
        // A stopped search goes no further than its tree.
        if (pApp.m_bStopProcess)
            pApp.m_bScanStopped = 1;
        pApp.m_bStopProcess = 0;
        pApp.m_bThreadBusy = 1;
        _MakeTreeFromSearchedMFT(true);
    }
}

void NTFileSys::_SearchDriveForFilesAndFolder()
{
    unsigned long capacity = 10;
    if (m_nMftHandleCount > 0) {
        const unsigned long long q = m_nMftHandleCount * 84 / (2 * kMiB);
        capacity = static_cast<unsigned long>(10 + q + (q > 0 ? 1 : 0));
    }
    QMutexLocker locker(&m_recordLock);
    std::free(m_pSearchedMftTable);
    // A small volume needs no more rows than it has record slots; the table
    // grows from there when it must.
    const unsigned long long recordSlots = static_cast<unsigned long long>(m_nVolumeSectors) * SectorBytes() / 512 + 1;
    const unsigned long long wanted = capacity * kMiB;
    m_nSearchedCapacityBytes = recordSlots * sizeof(tagSearchedMft) < wanted ? recordSlots * sizeof(tagSearchedMft) : wanted;
    m_pSearchedMftTable = static_cast<tagSearchedMft*>(std::calloc(1, m_nSearchedCapacityBytes));
    m_nSearchedMftCount = 0;
    // The folders below $Extend are met again in this volume's records; an
    // earlier scan's may belong to another volume.
    m_volumeFolders.clear();
    if (!m_pSearchedMftTable) {
        m_nSearchedCapacityBytes = 0;
        return;
    }
    locker.unlock();
    if (!m_pMftRunTable) {
        _SearchForMoreFilesAndFolders_NO_MFT(capacity);
        return;
    }
    if (m_nMftHandleCount > 0 && m_bMftHandlesWhole)
        ConvertMftTableToSearchedMftHandle();
    else
        _ConvertMftTableToSearchedMftHandle(&capacity);
    // While the MFT's runs still place its records: the search lets them go,
    // and the folders it meets in free clusters are a former volume's.
    NameFoldersListing(RecordsOverUnreadableSectors());
    _SearchForMoreFilesAndFolders(capacity);
}
