/*
 * Keeps the state of one exFAT scan and turns volume-relative sectors and clusters into reads of
 * the source. SetParameters stores the source range and sector size, which ReadSectors adds and
 * counts in; ReadCluster also needs the cluster size and heap start that the boot region supplies.
 * OnInitialize and CleanUp reach beyond the object as well, resetting results kept in the shared
 * pApp.
 */
#include "recovery/filesystems/exfat/CexFAT.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/GroupedFolderTreeRules.h"

#include <cstring>

CexFAT::CexFAT(QObject* parent) : QObject(parent), m_tree(GroupedFolderTreeRules(1, 3))
{
    OnInitialize();
}

CexFAT::~CexFAT()
{
    CleanUp();
}

void CexFAT::OnInitialize()
{
    m_deletedFolders = FolderList{};
    m_tree.m_folders = FolderList{};
    m_tree.m_unreadableFolders.clear();
    m_fat.clear();
    m_nStartSector = m_nEndSector = m_nTotalSectors = 0;
    m_nFatOffset = 0;
    m_nFatLength = 0;
    m_nFatCount = 1;
    m_nClusterCount = 0;
    m_nRootCluster = 0;
    m_nSectorsPerCluster = 0;
    m_nDataAreaStart = 0;
    m_nBitmapCluster = 0;
    m_nBitmapLength = 0;
    m_bFromImage = 0;
    m_nLinkingMode = 0;
    m_nForeignFATSectorsPerCluster = 0;
    m_bDeepSearch = 0;
    m_nBootKind = 0;
    m_nNtfsRecordCount = 0;
    m_nNtfsSectorsPerCluster = 0;
    m_nUnreadChunks = 0;
    m_walkedClusters.clear();
    m_deletedWalkBitmap.clear();
    m_bDeletedWalkBitmapRead = false;
    m_tree.m_unreadableSectors.clear();
    // The carver holds this same pointer without owning it, so both are cleared together and
    // neither is left dangling.
    delete m_pRawFileSys;
    m_pRawFileSys = nullptr;
    m_carver.m_pRawFileSys = nullptr;
    m_fatCandidates.clear();
    m_formerVolumes.Clear();
    m_formerDirectories.clear();
    m_nFATCandidateCount = 0;
    m_ntfsRecords.Clear();
    // The volume's range is not known yet; _AdvanceSearch resets the collector again with the real
    // one.
    m_hfsFragments.Reset(SectorBytes(), 0, 0, m_nHFSSectorsPerBlock);
    std::memset(m_HFSRecoveryBlock, 0, sizeof m_HFSRecoveryBlock);
    m_nNextId = 2;
    m_folderLengths.clear();

    pApp.m_nFilesFound = pApp.m_nFoldersFound = pApp.m_nEntriesFound = pApp.m_nBytesFound = 0;
    pApp.m_bScanInfoSaved = 0;
    pApp.m_bOfficeBinary = pApp.m_bOfficeOpenXml = pApp.m_bOfficeWord = pApp.m_bOfficeExcel = 0;
    pApp.m_bOfficePowerPoint = pApp.m_bPlainZip = pApp.m_bEpsTitleFound = pApp.m_bIllustratorPdf = 0;
    pApp.m_bPdfTitleFound = pApp.m_bMailFlag1 = pApp.m_bMailFlag2 = pApp.m_bCarveSpare = 0;
    pApp.m_strSourcePath = QString(QChar(0x0002));
    pApp.m_strCarvingName.clear();
}

void CexFAT::CleanUp()
{
    // The FAT copy lives in memory: nothing is left in the temporary folder.
    m_fat.clear();
    // Clearing alone keeps the capacity, which can be four bytes for every cluster of the volume.
    m_fat.shrink_to_fit();
    delete m_pRawFileSys;
    m_pRawFileSys = nullptr;
    m_carver.m_pRawFileSys = nullptr;
    m_rawHits.Free();
    m_rawHits.m_nRawHitCount = 0;
    m_fatCandidates.clear();
    m_formerVolumes.Clear();
    m_formerDirectories.clear();
    m_ntfsRecords.records.clear();
    m_nNtfsRecordCount = 0;
    CleanUpTempDirs();
    CleanUpDelTempDirs();
}

void CexFAT::CleanUpTempDirs()
{
    m_tree.Clear();
    m_folderLengths.clear();
    pApp.m_listFoundExtIds.clear();
}

void CexFAT::CleanUpDelTempDirs()
{
    m_deletedFolders.Free();
    m_hashDeletedDirByCluster.clear();
}

void CexFAT::SetParameters(long long start, long long end, QString path, unsigned char fromImage)
{
    m_nStartSector = start;
    m_nEndSector = end;
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    // A missing drive or a zero multiplier counts as 512-byte sectors, so SectorBytes never gives
    // a zero divisor.
    m_nSectorMultiplier = drive && drive->dwSectorMultiplier ? drive->dwSectorMultiplier : 1;
    m_nBootKind = 3;
    pApp.m_strSourcePath = path;
    pApp.m_strSaveSourcePath = path;
    m_nBitmapCluster = 2;
    m_bFromImage = fromImage;
    // Reads the boot sector with the start, multiplier and image flag set above, and may rescale
    // the range: sectors 2048 to 10240 of 512 bytes become 256 to 1280 of 4096. The saved range,
    // the total and the carver must therefore follow it.
    AdoptBootSectorSize();
    // FillClassValues later overwrites m_nEndSector with the length the boot sector claims; the
    // saved pair still tells where the source ends.
    m_nSavedStartSector = m_nStartSector;
    m_nSavedEndSector = m_nEndSector;
    m_nTotalSectors = m_nEndSector - m_nStartSector;
    m_nHFSSectorsPerBlock = 8;
    MakeCarver();
}

void CexFAT::MakeCarver()
{
    delete m_pRawFileSys;
    m_pRawFileSys = new RawFileSys;
    m_pRawFileSys->SetPhysicalSectorSize(m_nSectorMultiplier, false);
    m_carver.m_pRawFileSys = m_pRawFileSys;
    m_carver.m_nSectorMultiplier = m_nSectorMultiplier;
    m_carver.m_bFromImage = m_bFromImage != 0;
}

bool CexFAT::ReadSectors(long long sector, unsigned long count, void* buffer, int descriptor)
{
    return ReadSourceSectors(m_nSectorMultiplier, m_bFromImage != 0, sector + m_nStartSector, count,
                             static_cast<unsigned char*>(buffer), descriptor);
}

// The 16-bit count stops at 65535, one short of a 32 MiB cluster of 512-byte sectors; ReadSectors
// takes such a cluster whole.
bool CexFAT::ReadCluster(long long cluster, unsigned short sectorOffset, void* buffer, unsigned short count,
                         int descriptor)
{
    return ReadSectors(GetSectorNoForClusterNo(cluster) + sectorOffset, count, buffer, descriptor);
}

long long CexFAT::GetSectorNoForClusterNo(long long cluster) const
{
    // Cluster numbers begin at 2: with 8 sectors per cluster and the heap at 4096, cluster 5
    // starts at 3 * 8 + 4096 = 4120.
    return (cluster - 2) * static_cast<long long>(m_nSectorsPerCluster) + m_nDataAreaStart;
}

// The choice rests on m_bDeepSearch, so a deep scan has to set that flag before its first phase.
void CexFAT::SetPhase(int deepPhase, int quickPhase, unsigned int deepCode, unsigned int quickCode)
{
    if (m_bDeepSearch) {
        pApp.m_strPhaseText = tr("Phase %1 of 7").arg(deepPhase);
        pApp.m_nPhaseCode = deepCode;
    } else {
        pApp.m_strPhaseText = tr("Phase %1 of 4").arg(quickPhase);
        pApp.m_nPhaseCode = quickCode;
    }
    emit ResetProgress();
}
