#include "recovery/filesystems/hfs/MacFileSys.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/DirectorySectors.h"
#include "recovery/filesystems/common/GroupedFolderTreeRules.h"
#include "recovery/results/ScanResults.h"

#include <QFile>

#include <vector>

namespace {

// Ids of the folders and files of former FAT and NTFS volumes met by the
// deep scan: above the catalog ids of small volumes, below the ranges of
// carved files and recovered catalogs.
constexpr unsigned long long kFirstForeignId = 10000000;

}  // namespace

MacFileSys::MacFileSys(QObject* parent) : QObject(parent), m_tree(GroupedFolderTreeRules(2, 5))
{
    pApp.m_bStopProcess = 0;
    OnInit();
}

MacFileSys::~MacFileSys()
{
    CleanList();
    delete m_pRawFileSys;
}

void MacFileSys::OnInit()
{
    // Lists are freed by CleanList; a reset only forgets the geometry.
    m_nTotalSectors = m_nSourceSectors = 0;
    m_nStartSector = 0;
    m_nCatalogNodeSize = m_nExtentsNodeSize = 0;
    m_extentsTree = BTreeGeometry();
    m_catalogTree = BTreeGeometry();
    m_nExtentsRootSector = m_nExtentsFileExtents = 0;
    m_nBlockSize = 0;
    m_nFirstBlockSector = 0;
    m_bStartUnproved = false;
    std::fill(std::begin(m_abyVolumeHeader), std::end(m_abyVolumeHeader), 0);
    std::fill(std::begin(m_abyMdb), std::end(m_abyMdb), 0);
    m_header = HfsPlusVolumeHeader();
    m_mdb = HfsMasterDirectoryBlock();
    m_nDirCount = 0;
    m_nStatusCount = 0;
    m_nFragmentNodeSize = 0;
    m_bForeignIds = false;
    m_bCatalogFoundBySweep = false;
    m_bAttributesRead = false;
    m_attributes.clear();
    m_compression.clear();
}

void MacFileSys::CleanList()
{
    m_extentsFile.Free();
    m_catalogFile.Free();
    m_catalogFragments.Free();
    m_extentsLeaves.clear();
    m_fatCandidates.clear();
    m_nForeignFATSectorsPerCluster = 0;
    m_formerVolumes.Clear();
    m_ntfsRecords.Clear();
    m_nNextForeignId = kFirstForeignId;
    m_rawHits.Free();
    m_rawHits.m_nRawHitCount = 0;
    m_bAttributesRead = false;
    m_attributes.clear();
    m_compression.clear();
    CleanUpTempDirs();
}

void MacFileSys::CleanUpTempDirs()
{
    m_tree.Clear();
    m_seenFiles.Clear();
    m_hashFoundDirById.clear();
}

void MacFileSys::SetParameters(uint64_t startSector, uint64_t sectorCount, const QString& source, bool fromImage,
                               bool classic, unsigned int sectorMultiplier)
{
    pApp.m_bLostFoldersAdded = 0;
    pApp.m_nFilesFound = pApp.m_nFoldersFound = pApp.m_nEntriesFound = pApp.m_nBytesFound = 0;
    m_bSourceIsImage = fromImage ? 1 : 0;
    m_byVolumeKind = classic ? 1 : 0;
    m_nSectorMultiplier = sectorMultiplier ? sectorMultiplier : 1;
    m_nStartSector = startSector;
    m_nTotalSectors = sectorCount;
    m_nExtentsNodeSize = 0;
    m_bStartUnproved = false;
    pApp.m_strSourcePath = source;
    MakeCarver();
    // A hybrid disc keeps its HFS+ files beside the ISO 9660 tree, past the
    // end of the HFS+ partition: the size check of a file takes the source.
    m_nSourceSectors = 0;
    QFile file(source);
    if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
        const uint64_t sectors = static_cast<uint64_t>(file.size()) / SectorBytes();
        if (sectors > startSector)
            m_nSourceSectors = sectors - startSector;
    }
}

bool MacFileSys::ReadSectors(long long sector, unsigned long count, void* buffer)
{
    if (sector < 0 || count == 0)
        return false;
    return ReadSourceSectors(m_nSectorMultiplier, false, sector, count, static_cast<unsigned char*>(buffer), 0);
}

bool MacFileSys::ReadSectorsAroundUnreadable(long long sector, unsigned long count, void* buffer)
{
    if (sector < 0 || count == 0)
        return false;
    const auto read = [this](long long at, unsigned long sectors, unsigned char* into) {
        return ReadSectors(at, sectors, into);
    };
    std::vector<bool> unreadable;
    const bool any = ReadSectorsAround(read, sector, count, kReadAroundPieceSectors, SectorBytes(),
                                       static_cast<unsigned char*>(buffer), unreadable);
    for (size_t s = 0; s < unreadable.size(); ++s)
        if (unreadable[s])
            m_tree.m_unreadableSectors.insert(sector + static_cast<long long>(s) - static_cast<long long>(m_nStartSector));
    return any;
}

void MacFileSys::StandardScan()
{
    pApp.m_bScanStopped = 0;
    emit PhaseMsgStart(1);
    const bool structures = FillAllStructureTypes();
    emit PhaseMsgEnd();
    if (structures) {
        GetRootDirHandle();
        if (pApp.m_nFilesFound != 0 || pApp.m_nFoldersFound != 0)
            return;
    }
    // A scan the person stopped ends with what it found.
    if (pApp.m_bStopProcess || pApp.m_bScanStopped)
        return;
    // Nothing usable: the same volume is searched again by the deep scan.
    const uint64_t start = m_nStartSector;
    const uint64_t sectors = m_nTotalSectors;
    const QString source = pApp.m_strSourcePath;
    const bool image = m_bSourceIsImage;
    const bool classic = m_byVolumeKind;
    const unsigned int unit = m_nSectorMultiplier;
    emit ResetPixmap();
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 1;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    // The notice travels to the window queued; the scan thread goes straight on.
    if (pApp.m_pResultsWindow) {
        pApp.m_pResultsWindow->SwitchToDeepScanMode(false);
        pApp.m_pResultsWindow->SwitchToDeepScanModeClose();
    }
    CleanList();
    OnInit();
    SetParameters(start, sectors, source, image, classic, unit);
    pApp.m_bDeepSearchRunning = 1;
    DeepScan();
}

