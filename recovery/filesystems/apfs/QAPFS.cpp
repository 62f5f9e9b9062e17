#include "recovery/filesystems/apfs/QAPFS.h"

#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/core/BackgroundFree.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/RecordList.h"
#include "recovery/core/ScanUnreadableSectors.h"
#include "recovery/filesystems/apfs/ApfsExtentLists.h"
#include "recovery/filesystems/apfs/ApfsSuperblockCopies.h"
#include "recovery/filesystems/common/DirectorySectors.h"
#include "recovery/results/ScanResults.h"
#include "recovery/core/UnitText.h"

#include <QTime>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kScanHeaderBlockSize = 211;
constexpr int kScanHeaderKind = 97;
constexpr int kScanHeaderMultiplier = 107;
constexpr int kScanHeaderDevicePath = 1081;

} // namespace

QAPFS::QAPFS(QObject* parent) : QObject(parent)
{
    m_carver.m_extension = SignatureCarver::Extension::SizeLimit;
}

QAPFS::~QAPFS()
{
    if (CurrentApfsSectorDecryptor() == &m_crypto)
        SetApfsSectorDecryptor(nullptr);
    CleanUp();
}

void QAPFS::OnInitialize()
{
    m_pLeafSeqHead = m_pLeafSeqTail = nullptr;
    m_pOmapHead = m_pOmapTail = nullptr;
    m_pTempHead = m_pTempTail = nullptr;
    m_pFolderQueueHead = m_pFolderQueueTail = nullptr;
    m_pFreeExtentHead = m_pFreeExtentTail = nullptr;
    m_rawHits.m_pRawHitHead = m_rawHits.m_pRawHitTail = nullptr;
    m_rawHits.m_nRawHitCount = 0;
    m_pRawFileSys = nullptr;
    pApp.m_pApfsListHead = pApp.m_pApfsListTail = nullptr;
}

// A volume of many files leaves a record of each and their indexes: they are
// freed on the freeing thread, not where the results are given up.
void QAPFS::ReleaseTempRecords()
{
    // The names go with their stores; one the T2/Apple-silicon engine gave
    // from the heap by itself.
    struct Names
    {
        ApfsNameStore files;
        ApfsNameStore folders;
    };
    auto names = std::make_shared<Names>();
    names->files.Swap(m_fileNames);
    names->folders.Swap(m_folderNames);
    FreeInBackground([record = m_pTempHead, names]() mutable {
        while (record) {
            _APFSTempList* next = record->pNext;
            if (!names->files.Owns(record->pName) && !names->folders.Owns(record->pName))
                free(record->pName);
            free(record->pDecmpfs);
            free(record->pLinkTarget);
            if (!record->bExtentsHandedOver)
                FreeExtentChain(record->pExtents);
            free(record);
            record = next;
        }
    });
    m_pTempHead = m_pTempTail = nullptr;
    FreeContentsInBackground(m_hashTempById, m_hashTempByOid, m_hashRawFolderByName, pApp.m_hashFoldersByParent,
                             pApp.m_hashFoldersById);
    FreeAttributes();
    // What a deep scan counted of the folders' entries goes with them.
    m_childCounts.Clear();
}

void QAPFS::FreeFolderQueue()
{
    FreeList(m_pFolderQueueHead, m_pFolderQueueTail);
}

void QAPFS::CleanUp()
{
    m_bReopenedWithoutKeptBeside = false;
    FreeList(m_pOmapHead, m_pOmapTail);
    FreeList(m_pLeafSeqHead, m_pLeafSeqTail);
    ReleaseTempRecords();
    FreeFolderQueue();
    FreeList(m_pFreeExtentHead, m_pFreeExtentTail);
    m_rawHits.Free();
    m_rawHits.m_nRawHitCount = 0;
    FreeInBackground([head = pApp.m_pApfsListHead]() mutable {
        _APFSExtentsOfFile* tail = nullptr;
        QHash<unsigned int, _APFSExtentsOfFile*> none;
        FreeExtentsOfFiles(head, tail, none);
    });
    pApp.m_pApfsListHead = pApp.m_pApfsListTail = nullptr;
    FreeContentsInBackground(pApp.m_hashExtentsById);
    delete m_pRawFileSys;
    m_pRawFileSys = nullptr;
    m_carver.m_pRawFileSys = nullptr;
    pApp.m_hashTreeItemById.clear();
    pApp.m_hashRootItemById.clear();
    pApp.m_mapNXSBCopies.clear();
    FreeContentsInBackground(pApp.m_hashObjectMap, m_hashPrivateId, m_hashStreamOwner, m_hashNamesUnder,
                             m_hashWantedParents, m_hashInsertedFolders, m_listParentIds);
    if (m_nFd > 0)
        CloseDisk(m_nFd);
    m_nFd = 0;
    WipePassword();
}

// The path the raw reads go to: an image file by its name, a device by its path.
QString QAPFS::SourcePathOf(const tagDriveInfo& drive, bool image)
{
    // An opened image's record names its file in the display name; the
    // volume-name field stays empty there.
    if (image) {
        const int units = static_cast<int>(qMin<uint32_t>(drive.dwNameLength / 2, 128));
        return UnitText(drive.wszDisplayName, units);
    }
    const int units = static_cast<int>(qMin<uint32_t>(drive.dwDevicePathLength / 2, 64));
    return UnitText(drive.wszDevicePath, units);
}

void QAPFS::SetPassword(QString password)
{
    // An empty password clears the previous one: it served another volume.
    WipePassword();
    m_strPassword = password.toUtf8();
}

bool QAPFS::SoftwareEncrypted(const tagDriveInfo& drive)
{
    const bool encrypted = drive.bFileVault || drive.APFSVolumeEntry.bEncrypted;
    return encrypted && !ChipEncrypted(drive);
}

bool QAPFS::SoftwareEncrypted() const
{
    return pApp.m_pCurrentDrive && SoftwareEncrypted(*pApp.m_pCurrentDrive);
}

int QAPFS::ReadAtSector(long long sector, unsigned char* buffer, unsigned int size, bool decrypt)
{
    if (m_nFd <= 0)
        m_nFd = OpenDisk(pApp.m_strSourcePath);
    if (m_nFd <= 0)
        return -1;
    return _ReadDisk(m_nSectorMultiplier, decrypt && SoftwareEncrypted(), pApp.m_strSourcePath, sector, buffer,
                     size, m_nFd);
}

int QAPFS::ReadBlock(uint64_t block, unsigned char* buffer, unsigned int size, bool decrypt)
{
    const uint64_t sectorsPerBlock = m_nBlockSize / (m_nSectorMultiplier * 512ull);
    if (sectorsPerBlock == 0 || block > (static_cast<uint64_t>(INT64_MAX) - m_nStartSector) / sectorsPerBlock)
        return -1;
    return ReadAtSector(m_nStartSector + static_cast<long long>(block * sectorsPerBlock), buffer, size, decrypt);
}

int QAPFS::ReadAroundUnreadable(long long sector, unsigned char* buffer, unsigned int size)
{
    const unsigned int sectorBytes = m_nSectorMultiplier * 512u;
    const auto read = [this, sectorBytes](long long at, unsigned long count, unsigned char* into) {
        return ReadAtSector(at, into, static_cast<unsigned int>(count * sectorBytes)) > 0;
    };
    std::vector<bool> unreadable;
    if (!ReadSectorsAround(read, sector, size / sectorBytes, kReadAroundPieceSectors, sectorBytes, buffer,
                           unreadable))
        return -1;
    // Named as runs of the volume's sectors.
    for (size_t s = 0; s < unreadable.size();) {
        if (!unreadable[s]) {
            ++s;
            continue;
        }
        size_t end = s;
        while (end + 1 < unreadable.size() && unreadable[end + 1])
            ++end;
        const long long first = sector - m_nStartSector + static_cast<long long>(s);
        const long long last = sector - m_nStartSector + static_cast<long long>(end);
        const QString run = first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
        if (!ScanUnreadableSectors().contains(run))
            ScanUnreadableSectors() << run;
        s = end + 1;
    }
    return static_cast<int>(size / sectorBytes * sectorBytes);
}

QByteArray QAPFS::ContainerSuperblock()
{
    QByteArray block(4096, '\0');
    auto* b = reinterpret_cast<unsigned char*>(block.data());
    const unsigned int sectorBytes = m_nSectorMultiplier * 512u;
    const int got = ReadAtSector(m_nStartSector, b, static_cast<unsigned int>(block.size()));
    if (got > 0 && memcmp(b + 32, "NXSB", 4) == 0)
        return block;
    if (got == 0)
        return QByteArray();
    // Which of block 0's sectors cannot be read, for the scan's end.
    if (got < 0)
        ReadAroundUnreadable(m_nStartSector, b, static_cast<unsigned int>(block.size()));
    return CheckpointSuperblockCopy([this, sectorBytes](uint64_t offset, unsigned char* buffer, unsigned int size) {
        return ReadAtSector(m_nStartSector + static_cast<long long>(offset / sectorBytes), buffer, size);
    });
}

bool QAPFS::SetParameters(unsigned char imageSource)
{
    tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (!drive)
        return false;
    if (m_nFd > 0)
        CloseDisk(m_nFd);
    m_nFd = 0;
    m_bImageSource = imageSource ? 1 : 0;
    const QString path = SourcePathOf(*drive, m_bImageSource);

    if (!m_bImageSource && drive->dwParentId != 0 && drive->bAPFSVolume && drive->dwVolumeKind != 1
        && drive->dwVolumeKind != 2) {
        APFSVol& container = pApp.m_apfsVol;
        container.InitNXSBList(drive->dwSectorMultiplier);
        QString device = path;
        if (container.ValidateContainerSuperBlocks(device.data(), static_cast<long long>(drive->llStartSector))) {
            container.FillCurrentVolumeSuperBlockList();
            for (_APFSVolumeEntry* e = container.m_pCurrentVolumeHead; e; e = e->pNext) {
                // The volume's own index in its container, as the record's
                // entry holds it (the record's own volume index counts the
                // drive list's volumes of the disk).
                if (e->dwVolumeIndex == drive->APFSVolumeEntry.dwVolumeIndex) {
                    // The drive list's own facts stay: which container the
                    // volume belongs to and the blocks it has allocated, by
                    // which the drive information finds and sizes it.
                    const uint32_t containerId = drive->APFSVolumeEntry.dwContainerId;
                    const uint64_t allocated = drive->APFSVolumeEntry.qwTotalBlocksAlloced;
                    memset(&drive->APFSVolumeEntry, 0, sizeof drive->APFSVolumeEntry);
                    memcpy(&drive->APFSVolumeEntry, e, sizeof drive->APFSVolumeEntry);
                    drive->APFSVolumeEntry.pNext = nullptr;
                    drive->APFSVolumeEntry.dwContainerId = containerId;
                    drive->APFSVolumeEntry.qwTotalBlocksAlloced = allocated;
                    break;
                }
            }
        }
    }

    m_nNextId = 3;
    m_nSpaceManagerRetries = 0;
    m_nLeafSeq = 1;
    m_nFileRecords = 0;
    pApp.m_bLostFoldersAdded = 0;
    pApp.m_bScanStopped = 0;
    pApp.m_pLostFoldersItem = nullptr;
    pApp.m_nBytesFound = 0;
    pApp.m_nFoldersFound = 0;
    pApp.m_nFilesFound = 0;
    pApp.m_strSourcePath = path;
    pApp.m_strSaveSourcePath = path;

    m_nBlockSize = 4096;
    m_nVolumeOmapBlock = static_cast<long long>(drive->APFSVolumeEntry.qwOmapOid);
    m_nRootTreeOid = static_cast<long long>(drive->APFSVolumeEntry.qwRootTreeOid);
    m_bFusion = drive->APFSVolumeEntry.bFusion;
    m_wRole = drive->APFSVolumeEntry.wRole;
    m_nTotalSectors = drive->llSectorCount;
    m_nStartSector = static_cast<long long>(drive->llStartSector);
    m_nSectorMultiplier = drive->dwSectorMultiplier ? drive->dwSectorMultiplier : 1;

    const QByteArray superblock = ContainerSuperblock();
    if (!superblock.isEmpty()) {
        const auto* block = reinterpret_cast<const unsigned char*>(superblock.constData());
        m_nContainerBlocks = static_cast<long long>(LoadLE64(block + 40));
        // Block sizes are powers of two from 4 KiB to 64 KiB.
        const uint32_t blockSize = LoadLE32(block + 36);
        if (blockSize >= 4096 && blockSize <= 65536 && (blockSize & (blockSize - 1)) == 0
            && blockSize % (m_nSectorMultiplier * 512u) == 0)
            m_nBlockSize = blockSize;
        // An image is scanned to the container's end, but a damaged block
        // count never takes the scan past the end of the volume it sits in.
        const long long perBlock = static_cast<long long>(m_nBlockSize) / (m_nSectorMultiplier * 512);
        if (m_bImageSource && m_nContainerBlocks > 0 && perBlock > 0) {
            const long long sectors = m_nContainerBlocks > LLONG_MAX / perBlock
                                          ? LLONG_MAX
                                          : m_nContainerBlocks * perBlock;
            m_nTotalSectors = drive->llSectorCount > 0 ? std::min<long long>(sectors, drive->llSectorCount) : sectors;
        }
    }

    // Software-encrypted volumes are not read until they are unlocked.
    m_carver.m_decryptSector = nullptr;
    if (SoftwareEncrypted() && !UnlockVolume(path))
        return false;

    m_pRawFileSys = new RawFileSys();
    // The carver hands the detectors sectors of the drive's own size, and
    // they read an unlocked volume's sectors deciphered.
    m_pRawFileSys->SetPhysicalSectorSize(m_nSectorMultiplier, SoftwareEncrypted());
    m_carver.m_pRawFileSys = m_pRawFileSys;
    m_carver.m_nSectorMultiplier = m_nSectorMultiplier;
    m_carver.m_bFromImage = m_bImageSource;
    m_carver.m_extension = SignatureCarver::Extension::SizeLimit;
    pApp.m_timeScan = QTime::currentTime();
    return true;
}

int QAPFS::SetParametersFromScanFile(void* header)
{
    const auto* h = static_cast<const unsigned char*>(header);
    if (!h)
        return 0;
    m_nBlockSize = LoadLE16(h + kScanHeaderBlockSize);
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 0;
    if (h[kScanHeaderKind] == 2)
        pApp.m_bDeepScan = 1;
    else if (h[kScanHeaderKind] == 1)
        pApp.m_bQuickScan = 1;
    pApp.m_nBytesFound = 0;
    pApp.m_nEntriesFound = 0;
    pApp.m_nFoldersFound = 0;
    pApp.m_nFilesFound = 0;
    m_nSectorMultiplier = LoadLE32(h + kScanHeaderMultiplier);
    delete m_pRawFileSys;
    m_pRawFileSys = new RawFileSys();
    m_pRawFileSys->SetPhysicalSectorSize(m_nSectorMultiplier, SoftwareEncrypted());
    m_carver.m_pRawFileSys = m_pRawFileSys;
    m_carver.m_nSectorMultiplier = m_nSectorMultiplier;
    pApp.m_bScanInfoLoaded = 1;
    if (const tagDriveInfo* drive = pApp.m_pCurrentDrive) {
        const int units = static_cast<int>(qMin<uint32_t>(drive->dwDevicePathLength / 2, 64));
        QString path;
        for (int i = 0; i < units; ++i)
            path += QChar(LoadLE16(h + kScanHeaderDevicePath + 2 * i));
        pApp.m_strSourcePath = path;
        pApp.m_strSaveSourcePath = path;
    }
    return 0;
}

void QAPFS::SwitchToDeepScan(bool notice)
{
    emit ResetPixmap();
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 1;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    // The notice stays up while the set-up below runs; the window's own event
    // loop shows it, none is spun here.
    if (pApp.m_pResultsWindow)
        pApp.m_pResultsWindow->SwitchToDeepScanMode(notice);
    if (pApp.m_pResultsWindow)
        pApp.m_pResultsWindow->SwitchToDeepScanModeClose();
    CleanUp();
    OnInitialize();
    if (!SetParameters(pApp.m_bImageSource)) {
        emit FailedToScan();
        return;
    }
    pApp.m_bDeepSearchRunning = 1;
    RunDeepScan();
}

void QAPFS::SearchDirsAdvance()
{
    RunDeepScan();
}

void QAPFS::RunDeepScan()
{
    emit PhaseMsgStart(1);
    GetRawScanProcess();
    PrepareLeafPlaces();
    emit PhaseMsgEnd();
    ReserveRecordIndexes();
    m_childCounts.Clear();
    // The search collects the records of the leaf nodes it meets.
    ScanDataOnAPFSBlocks();
    FillExtentsOfCloneData();
    // Named while the records still hold their names.
    NameFoldersOfShortCounts();
    BuildResults();
}
