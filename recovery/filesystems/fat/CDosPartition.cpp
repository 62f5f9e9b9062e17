/*
 * Holds the state of the FAT engine: set-up, release, geometry and sector reads. After
 * OnInitialize, SetParameters takes the source and sector range and creates the carving helper,
 * and FillClassValues takes the layout from parsed boot sector values. The sector arithmetic rests
 * on that layout: clusters are mapped to volume-relative sectors, and ReadSectors adds the volume
 * start. CleanUp frees what a scan has gathered, and the destructor calls it.
 */
#include "recovery/filesystems/fat/CDosPartition.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/core/GlobalApp.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned long kLostFoldersId = 0x7FFFFFFF;
constexpr unsigned long kNtfsFoldersId = 0xFFFFFE;

// Result-tree rules of the FAT engine: its own folders have code 1, NTFS
// folders met by the deep scan code 2 under "NTFS Folders", HFS+ folders
// recovered from catalog nodes code 5; every other lost folder goes under
// "Lost Folders".
FolderTreeRules FatTreeRules()
{
    const GroupFolder lost{kLostFoldersId, 1, QStringLiteral("Lost Folders"), 0};
    const GroupFolder ntfs{kNtfsFoldersId, 2, QStringLiteral("NTFS Folders"), 0};
    FolderTreeRules rules;
    rules.rootId = 1;
    rules.rootCode = 1;
    rules.entryCode = [](uint8_t kind) -> uint8_t { return kind == 2 || kind == 5 ? kind : 1; };
    // Kind 2 goes under the NTFS group, 1 and 5 under the lost one; another kind gets an empty
    // group.
    rules.lostFolderGroup = [=](uint8_t kind) {
        return kind == 1 || kind == 5 ? lost : kind == 2 ? ntfs : GroupFolder{};
    };
    rules.lostFileGroup = rules.lostFolderGroup;
    rules.placeholderParent = [=](uint8_t kind) {
        GroupFolder home = kind == 2 ? ntfs : lost;
        if (kind == 2)
            home.clusterBase = 0xFFFFFE;
        return home;
    };
    rules.groupIds = {kNtfsFoldersId, kLostFoldersId};
    return rules;
}

}  // namespace

CDosPartition::CDosPartition(QObject* parent) : QObject(parent), m_tree(FatTreeRules())
{
    std::memset(m_byBootSectorWork, 0, sizeof m_byBootSectorWork);
    OnInitialize();
}

CDosPartition::~CDosPartition()
{
    CleanUp();
}

// Pointers are set to null without being freed, so CleanUp has to run first on an engine that has
// been used. SetParameters has to come after, since the source path, the start and end sectors and
// the next id are reset here.
void CDosPartition::OnInitialize()
{
    m_pFat = nullptr;
    m_nFatBytes = 0;
    m_pClusterMap = nullptr;
    m_nClusterMapSize = 0;
    m_pDotHits = nullptr;
    m_nDotHitsLength = 0;
    m_pNtfsRecordTable = nullptr;
    m_nNtfsRecordCount = 0;
    m_nNtfsTableBytes = 0;
    m_nNtfsMirroredListed = 0;
    m_deletedFolders = FolderList{};
    m_tree.m_folders = FolderList{};
    m_tree.m_unreadableFolders.clear();
    m_tree.m_unreadableSectors.clear();
    m_nSectorsPerCluster = 0;
    m_nFatType = 0;
    m_nFatCount = 2;
    m_nFatSectors = 0;
    m_nRootCluster = 0;
    m_nRootDirSectors = 0;
    m_nReservedSectors = 0;
    m_nStartSector = m_nEndSector = m_nTotalSectors = 0;
    m_nNextId = 0;
    m_nFatEntryCount = 0;
    m_nLinkingMode = 0;
    m_bFromImage = 0;
    m_bDeepSearch = 0;
    m_nNtfsSectorsPerCluster = 0;
    std::memset(m_nSizeVotes, 0, sizeof m_nSizeVotes);
    m_ntfsMftStarts.clear();
    m_formerVolumes.Clear();
    m_formerDirectories.clear();
    std::memset(m_byBootSectorWork, 0, sizeof m_byBootSectorWork);
    m_madeUpParents.clear();
    m_bRootWalked = false;
    m_bDotGeometryAccepted = false;

    pApp.m_nFilesFound = pApp.m_nFoldersFound = pApp.m_nEntriesFound = pApp.m_nBytesFound = 0;
    pApp.m_bDeepSearchRunning = 0;
    pApp.m_bOfficeBinary = pApp.m_bOfficeOpenXml = pApp.m_bOfficeWord = pApp.m_bOfficeExcel = 0;
    pApp.m_bOfficePowerPoint = pApp.m_bPlainZip = pApp.m_bEpsTitleFound = pApp.m_bIllustratorPdf = 0;
    pApp.m_bPdfTitleFound = pApp.m_bMailFlag1 = pApp.m_bMailFlag2 = pApp.m_bCarveSpare = 0;
    pApp.m_strSourcePath = QString(QChar(0x0002));
    pApp.m_strCarvingName.clear();
}

void CDosPartition::CleanUp()
{
    delete m_pRawFileSys;
    m_pRawFileSys = nullptr;
    // The carver holds a copy of the pointer just deleted, so it has to be cleared as well.
    m_carver.m_pRawFileSys = nullptr;
    m_rawHits.Free();
    m_rawHits.m_nRawHitCount = 0;
    // Each freed buffer is nulled and its size zeroed, so a second CleanUp, such as the
    // destructor's, frees nothing twice.
    std::free(m_pClusterMap);
    m_pClusterMap = nullptr;
    m_nClusterMapSize = 0;
    std::free(m_pDotHits);
    m_pDotHits = nullptr;
    m_nDotHitsLength = 0;
    std::free(m_pFat);
    m_pFat = nullptr;
    m_nFatBytes = 0;
    std::free(m_pNtfsRecordTable);
    m_pNtfsRecordTable = nullptr;
    m_nNtfsRecordCount = 0;
    m_nNtfsTableBytes = 0;
    m_nNtfsMirroredListed = 0;
    CleanUpTempDirs();
    CleanUpDelTempDirs();
}

void CDosPartition::CleanUpTempDirs()
{
    m_tree.Clear();
    m_madeUpParents.clear();
    pApp.m_listFoundExtIds.clear();
}

void CDosPartition::CleanUpDelTempDirs()
{
    m_deletedFolders.Free();
    m_hashDeletedClusters.clear();
}

void CDosPartition::SetParameters(long long start, long long end, QString path, unsigned char fromImage)
{
    pApp.m_strSourcePath = path;
    pApp.m_strSaveSourcePath = path;
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    m_nFatType = 0;
    m_nSectorMultiplier = 1;
    if (drive) {
        // Lost volumes store the FAT kind itself; enumerated ones the MBR type byte.
        const uint8_t type = drive->bPartitionType;
        // Of the MBR types, 0x0B and 0x0C give FAT32 (2), and 0x04, 0x06 and 0x0E give FAT16 (1);
        // an unlisted one such as 0x07 leaves 0.
        if (drive->dwVolumeKind == 1 || type <= 2)
            m_nFatType = type <= 2 ? type : 0;
        else if (type == 0x0B || type == 0x0C)
            m_nFatType = 2;
        else if (type == 0x04 || type == 0x06 || type == 0x0E)
            m_nFatType = 1;
        m_nSectorMultiplier = drive->dwSectorMultiplier ? drive->dwSectorMultiplier : 1;
    }
    m_nNextId = 2;
    m_nStartSector = start;
    m_nEndSector = end;
    m_bFromImage = fromImage;
    // This may change the sector size and with it the bounds, so the saved bounds, the total and
    // the carver's sector size are taken afterwards.
    AdoptBootSectorSize();
    m_nSavedStartSector = m_nStartSector;
    m_nSavedEndSector = m_nEndSector;
    // The end sector is exclusive: 100 to 1100 gives 1000 sectors.
    m_nTotalSectors = m_nEndSector - m_nStartSector;
    delete m_pRawFileSys;
    m_pRawFileSys = new RawFileSys;
    m_pRawFileSys->SetPhysicalSectorSize(m_nSectorMultiplier, false);
    m_carver.m_pRawFileSys = m_pRawFileSys;
    m_carver.m_nSectorMultiplier = m_nSectorMultiplier;
    m_carver.m_bFromImage = fromImage != 0;
    m_carver.m_kindRule = SignatureCarver::KindRule::WholeDisk;
}

void CDosPartition::FillClassValues(void* bpbInfo)
{
    const auto* bpb = static_cast<const BpbInfo*>(bpbInfo);
    m_nSectorsPerCluster = bpb->SectorsPerCluster;
    // A type above 2 is not a FAT kind and leaves the one set before.
    if (bpb->FatType <= 2)
        m_nFatType = bpb->FatType;
    m_nRootDirSectors = bpb->RootDirSectors;
    m_nFatSectors = bpb->FatSectors;
    m_nRootCluster = bpb->RootCluster;
    m_nReservedSectors = bpb->ReservedSectors;
    // Zero copies would put the start of the data area inside the FATs, so 0 is read as the usual
    // 2.
    m_nFatCount = bpb->FatCount ? bpb->FatCount : 2;
}

bool CDosPartition::ReadSectors(long long sector, unsigned long count, void* buffer, int descriptor)
{
    return ReadSourceSectors(m_nSectorMultiplier, m_bFromImage != 0, sector + m_nStartSector, count,
                             static_cast<unsigned char*>(buffer), descriptor);
}

bool CDosPartition::ReadCluster(long long cluster, unsigned short sectorOffset, void* buffer, unsigned short count,
                                int descriptor)
{
    return ReadSectors(GetSectorNoForClusterNo(cluster) + sectorOffset, count, buffer, descriptor);
}

long long CDosPartition::DataAreaStart() const
{
    // With 1 reserved sector, 2 FATs of 200 and 32 root directory sectors, the data area starts at
    // sector 433.
    return static_cast<long long>(m_nFatCount) * static_cast<long long>(m_nFatSectors) + m_nReservedSectors
           + m_nRootDirSectors;
}

long long CDosPartition::GetSectorNoForClusterNo(long long cluster) const
{
    // Data clusters are numbered from 2. With the data area at 433 and 8 sectors per cluster,
    // cluster 5 lies at 433 + 3 * 8 = 457.
    return DataAreaStart() + (cluster - 2) * m_nSectorsPerCluster;
}

long long CDosPartition::GetDataAreaSize() const
{
    return m_nTotalSectors - DataAreaStart();
}

unsigned long long CDosPartition::ClusterCount() const
{
    const long long data = GetDataAreaSize();
    // Damaged geometry can make the data area negative or the cluster size zero; both give 0
    // clusters. Trailing sectors too few for a whole cluster are left out by the division.
    if (data <= 0 || m_nSectorsPerCluster == 0)
        return 0;
    return static_cast<unsigned long long>(data) / m_nSectorsPerCluster;
}

unsigned long long CDosPartition::EntriesPerFatSector() const
{
    const unsigned long long bytes = SectorBytes();
    // FAT12 packs two entries into three bytes, so a 512-byte sector holds 341 whole ones; FAT16
    // holds 256 and FAT32 128.
    return m_nFatType == 0 ? bytes * 2 / 3 : m_nFatType == 1 ? bytes / 2 : bytes / 4;
}

void CDosPartition::SetPhase(int deepPhase, int quickPhase, unsigned int deepCode, unsigned int quickCode)
{
    // Callers pass numbers for both scans, because the same step can have a different place among
    // the 7 deep phases than among the 5 quick ones.
    if (m_bDeepSearch) {
        pApp.m_strPhaseText = tr("Phase %1 of 7").arg(deepPhase);
        pApp.m_nPhaseCode = deepCode;
    } else {
        pApp.m_strPhaseText = tr("Phase %1 of 5").arg(quickPhase);
        pApp.m_nPhaseCode = quickCode;
    }
}
