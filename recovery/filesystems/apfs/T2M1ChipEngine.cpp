/*
 * Holds the life cycle of a scan engine: construction, reset, the settings of a new scan or a
 * saved one, and the release of what a scan collected. SetParameters takes its values from the
 * current drive, while SetParametersFromScanFile takes them from a stored header. Both replace the
 * raw reader and hand the carver a borrowed pointer to it. Lists, counters and flags in the global
 * pApp are shared with the rest of the program, so resetting an engine resets those too. The last
 * two methods link a carving hit to its tree entry through m_nRawCategory.
 */
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/ResultsRawTreeSink.h"
#include "recovery/carving/T2M1RawTree.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/RecordList.h"
#include "recovery/filesystems/apfs/ApfsExtentLists.h"

#include <QFileInfo>
#include <QTime>

#include <cstdlib>
#include <cstring>

namespace {

// Byte offsets into the saved scan header: a 16-bit block size, a one-byte scan kind, a 32-bit
// multiplier and a path of 16-bit units.
constexpr int kScanHeaderBlockSize = 211;
constexpr int kScanHeaderKind = 97;
constexpr int kScanHeaderMultiplier = 107;
constexpr int kScanHeaderDevicePath = 1081;

} // namespace

// The raw tree takes a reference to the sink, which works because m_pRawSink is declared before
// m_pRawTree and so is built first.
T2M1ChipEngine::T2M1ChipEngine(QObject* parent)
    : QObject(parent)
    , m_pRawSink(std::make_unique<ResultsRawTreeSink>())
    , m_pRawTree(std::make_unique<T2M1RawTree>(*m_pRawSink, m_nNextId))
{
    // The collector keeps this engine's longer records and counts ids down.
    m_records.m_nIdStep = -1;
    // Later casts from _APFSTempList to _T2M1TempList hold only if the list's records have this
    // larger size.
    m_records.m_nTempRecordBytes = sizeof(_T2M1TempList);
    m_carver.m_kindRule = SignatureCarver::KindRule::RawCategory;
    m_carver.m_extension = SignatureCarver::Extension::DeviceOnly;
    // Direct connections re-emit the sink's signals at once in the thread that raised them,
    // without waiting for an event loop.
    connect(m_pRawSink.get(), &ResultsRawTreeSink::OnSetStatusMsg, this, &T2M1ChipEngine::SetStatusMsg,
            Qt::DirectConnection);
    connect(m_pRawSink.get(), &ResultsRawTreeSink::OnFileFoundForPID, this, &T2M1ChipEngine::FileFoundForPID,
            Qt::DirectConnection);
    Initialize();
}

T2M1ChipEngine::~T2M1ChipEngine()
{
    CleanUp();
}

// Only drops the pointers and frees nothing, so lists that still hold nodes must go through
// CleanUp first.
void T2M1ChipEngine::Initialize()
{
    m_walkFolders.head = m_walkFolders.tail = nullptr;
    m_pFolderQueueHead = m_pFolderQueueTail = nullptr;
    m_pLeafNodeHead = m_pLeafNodeTail = nullptr;
    m_records.m_pTempHead = m_records.m_pTempTail = nullptr;
    pApp.m_pT2M1ListHead = pApp.m_pT2M1ListTail = nullptr;
    m_pRawFileSys = nullptr;
    m_carver.m_pRawFileSys = nullptr;
    pApp.m_bLostFoldersAdded = 0;
    pApp.m_bScanStopped = 0;
    m_bSystemDataAdded = 0;
    pApp.m_nFilesFound = 0;
    pApp.m_nFoldersFound = 0;
    pApp.m_nEntriesFound = 0;
    pApp.m_nBytesFound = 0;
}

void T2M1ChipEngine::FreeFolderQueue()
{
    FreeList(m_pFolderQueueHead, m_pFolderQueueTail);
}

void T2M1ChipEngine::FreeT2M1Extents()
{
    FreeExtentsOfFiles(pApp.m_pT2M1ListHead, pApp.m_pT2M1ListTail, pApp.m_hashT2M1ExtentsById);
}

void T2M1ChipEngine::ClearHashList()
{
    pApp.m_hashWalkFoldersByParent.clear();
    pApp.m_hashWalkFoldersById.clear();
    pApp.m_hashT2M1FoldersByParent.clear();
    pApp.m_hashT2M1FoldersById.clear();
    m_hashWantedParents.clear();
}

// The carver only borrows m_pRawFileSys, so its pointer is cleared together with the owned one.
// Nothing may look up folder records between their release and ClearHashList, because those hashes
// hold bare pointers.
void T2M1ChipEngine::CleanUp()
{
    m_walkFolders.Free();
    FreeFolderQueue();
    FreeList(m_pLeafNodeHead, m_pLeafNodeTail);
    m_records.ReleaseTempRecords();
    m_records.m_hashPrivateId.clear();
    m_records.m_hashStreamOwner.clear();
    m_records.m_hashNamesUnder.clear();
    FreeT2M1Extents();
    delete m_pRawFileSys;
    m_pRawFileSys = nullptr;
    m_carver.m_pRawFileSys = nullptr;
    m_pRawTree->Reset();
    m_hashInsertedFolders.clear();
    m_listParentIds.clear();
    ClearHashList();
    pApp.m_hashTreeItemById.clear();
    pApp.m_mapNXSBCopies.clear();
}

// Ids start again at kFirstId, and m_nLostDataId stands at kRoot until CreateSystemDataRootNode
// assigns the real id. Without a current drive the multiplier stays 1.
void T2M1ChipEngine::SetParameters(QString path, bool image)
{
    m_strVolumePath = path;
    m_bImageSource = image ? 1 : 0;
    m_nNextId = kFirstId;
    m_nFileRecords = 0;
    m_nLostDataId = kRoot;
    m_bSystemDataAdded = 0;
    pApp.m_bLostFoldersAdded = 0;
    pApp.m_bScanStopped = 0;
    pApp.m_pLostFoldersItem = nullptr;
    pApp.m_nFilesFound = 0;
    pApp.m_nFoldersFound = 0;
    pApp.m_nBytesFound = 0;
    m_pRawTree->Reset();

    m_nSectorMultiplier = 1;
    m_nBlockSize = 4096;
    m_bFusion = 0;
    m_nTotalSectors = 0;
    m_nStartSector = 0;
    if (const tagDriveInfo* drive = pApp.m_pCurrentDrive) {
        pApp.m_strSourcePath = QAPFS::SourcePathOf(*drive, m_bImageSource);
        pApp.m_strSaveSourcePath = pApp.m_strSourcePath;
        m_bFusion = drive->APFSVolumeEntry.bFusion;
        const uint32_t multiplier = drive->dwSectorMultiplier;
        // A zero multiplier becomes 1, which also keeps the image size division below from
        // dividing by zero.
        m_nSectorMultiplier = multiplier ? multiplier : 1;
        m_nStartSector = static_cast<long long>(drive->llStartSector);
        m_nTotalSectors = drive->llSectorCount;
        // An image has its sectors counted from the file size. With multiplier 8 a sector is 4096
        // bytes, so 40960000 bytes give 10000 sectors; a partial last sector is dropped.
        if (m_bImageSource)
            m_nTotalSectors = QFileInfo(pApp.m_strSourcePath).size() / (m_nSectorMultiplier * 512LL);
        unsigned char block[4096] = {};
        // An APFS container superblock has its magic at byte 32 and its block count at byte 40.
        // Multiplier, path and start sector must be set before this read.
        if (_ReadDisk(m_nSectorMultiplier, pApp.m_strSourcePath, m_nStartSector, block, sizeof block, 0) > 0
            && memcmp(block + 32, "NXSB", 4) == 0)
            m_nContainerBlocks = static_cast<long long>(LoadLE64(block + 40));
    }

    delete m_pRawFileSys;
    m_pRawFileSys = new RawFileSys();
    m_pRawFileSys->SetPhysicalSectorSize(m_nSectorMultiplier, false);
    m_carver.m_pRawFileSys = m_pRawFileSys;
    m_carver.m_nSectorMultiplier = m_nSectorMultiplier;
    m_carver.m_bFromImage = false;

    // The collector receives copies, so this comes after the values above are final.
    m_records.m_nBlockSize = static_cast<uint64_t>(m_nBlockSize);
    m_records.m_nSectorMultiplier = m_nSectorMultiplier;
    m_records.m_nContainerBlocks = m_nContainerBlocks;
    m_records.m_bFusion = m_bFusion;
    pApp.m_timeScan = QTime::currentTime();
}

// A null header changes nothing. Otherwise the buffer must reach byte 1209 for a path of the full
// 64 units (1081 + 128).
void T2M1ChipEngine::SetParametersFromScanFile(void* header)
{
    const auto* bytes = static_cast<const unsigned char*>(header);
    if (!bytes)
        return;
    const uint16_t blockSize = LoadLE16(bytes + kScanHeaderBlockSize);
    m_nBlockSize = blockSize ? blockSize : 4096;
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 0;
    // Kind 2 means deep and 1 means quick; with another value both flags stay 0.
    if (bytes[kScanHeaderKind] == 2)
        pApp.m_bDeepScan = 1;
    else if (bytes[kScanHeaderKind] == 1)
        pApp.m_bQuickScan = 1;
    pApp.m_nEntriesFound = 0;
    pApp.m_nBytesFound = 0;
    pApp.m_nFilesFound = 0;
    pApp.m_nFoldersFound = 0;
    const uint32_t multiplier = LoadLE32(bytes + kScanHeaderMultiplier);
    m_nSectorMultiplier = multiplier ? multiplier : 1;
    delete m_pRawFileSys;
    m_pRawFileSys = new RawFileSys();
    m_pRawFileSys->SetPhysicalSectorSize(m_nSectorMultiplier, false);
    m_carver.m_pRawFileSys = m_pRawFileSys;
    m_carver.m_nSectorMultiplier = m_nSectorMultiplier;
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    const uint32_t pathBytes = drive ? drive->dwDevicePathLength : 0;
    // The length is in bytes, so 24 bytes give 12 units and 200 bytes give 100, cut to 64. With no
    // drive the path stays empty.
    const int units = static_cast<int>(qMin<uint32_t>(pathBytes / 2, 64));
    QString path;
    for (int i = 0; i < units; ++i) {
        const char16_t unit = LoadLE16(bytes + kScanHeaderDevicePath + 2 * i);
        if (unit == 0)
            break;
        path.append(QChar(unit));
    }
    pApp.m_strSourcePath = path;
    pApp.m_strSaveSourcePath = path;
}

// The category is stored only on a hit, so a later miss leaves it intact for
// AddRawFilesAndFoldersForHDD.
bool T2M1ChipEngine::CompareFilesList(unsigned char* buffer, QChar* extension, int device, void* header,
                                      tagNTDIR* candidate, long long sector, unsigned long unused, bool* exact)
{
    const bool hit = m_carver.CompareFilesList(buffer, extension, device, header, candidate, sector, unused, exact);
    if (hit)
        m_nRawCategory = m_carver.m_nRawHitKind;
    return hit;
}

// Uses the category of the latest hit, so call it before another comparison succeeds. A non-null
// hit must point to a tagRawHit.
void T2M1ChipEngine::AddRawFilesAndFoldersForHDD(void* hit, QChar* name)
{
    if (hit)
        m_pRawTree->AddRawFilesAndFoldersForHDD(*static_cast<const tagRawHit*>(hit), name, m_nRawCategory);
}
