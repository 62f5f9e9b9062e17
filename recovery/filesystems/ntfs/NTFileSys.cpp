/*
 * Sets up and tears down the NTFS engine and gives its walks their sector reads, buffer sizes and
 * made-up ids. A source is chosen by SetParameters, or by SetParametersFromScanFile from a saved
 * header; both build a new RawFileSys and lend it to the carver. Reads end in ReadSectors, which
 * adds the volume's start, so that start and the sector multiplier must be set first. CleanUp
 * frees the scan's tables, while the pool of MFT records outlives it until CleanHandle, and
 * PoolIsOfThisVolume tells whether that pool still matches the source.
 */
#include "recovery/filesystems/ntfs/NTFileSys.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/DirectorySectors.h"
#include "recovery/filesystems/common/ScanFilePath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned int kHeaderBytes = 2267;
// The two path fields lie back to back: 256 bytes for the device path (1081 to 1337), then 930 for
// the image path, up to the header's end at 2267.
constexpr unsigned int kDevicePathAt = 1081;
constexpr unsigned int kImagePathAt = 1337;

// Result-tree rules of the NTFS engine: its folders have code 2 under the
// root record 5; folders whose parents are gone go under "Lost Folders".
FolderTreeRules NtfsTreeRules()
{
    const GroupFolder lost{Ntfs::kLostFoldersId, 2, QStringLiteral("Lost Folders"), 0};
    const GroupFolder fat{Ntfs::kFatFoldersId, 1, QStringLiteral("FAT Folders"), 0};
    FolderTreeRules rules;
    rules.rootId = Ntfs::kRootId;
    rules.rootCode = 2;
    rules.ntfsFoldersAreForeign = false;
    // Kinds 1 and 5 keep their code and all others become 2; only kind 1 is then grouped under
    // "FAT Folders".
    rules.entryCode = [](uint8_t kind) -> uint8_t { return kind == 1 || kind == 5 ? kind : 2; };
    // The groups are captured by value because the rules outlive this function's locals.
    rules.lostFolderGroup = [=](uint8_t kind) { return kind == 1 ? fat : lost; };
    rules.lostFileGroup = rules.lostFolderGroup;
    rules.placeholderParent = rules.lostFolderGroup;
    rules.groupIds = {Ntfs::kLostFoldersId, Ntfs::kFatFoldersId};
    return rules;
}

}  // namespace

NTFileSys::NTFileSys(QObject* parent) : QObject(parent), m_tree(NtfsTreeRules())
{
    NtfsRecordReader() = &NTFileSys::TakeForeignRecords;
    NtfsDataClusterOfRecord() = &NTFileSys::DataClusterOfForeignRecord;
    OnInit();
}

NTFileSys::~NTFileSys()
{
    CleanUp();
    CleanHandle();
}

// Clears the table pointers without freeing what they point to, so on an engine that has already
// run, CleanUp must come first. The pool of MFT records is left alone.
void NTFileSys::OnInit()
{
    m_pMftRunTable = nullptr;
    m_nMftRunCount = m_nMftRunTableSize = m_nMftSectors = 0;
    m_pSearchedMftTable = nullptr;
    m_nSearchedMftCount = m_nSearchedFirstRecord = m_nSearchedCapacityBytes = 0;
    m_nNextFreeId = 0;
    m_volumeFolders.clear();
    m_nRecordsPerSector = 1;
    m_nSectorsPerCluster = 0;
    m_nRecordShift = 0;
    m_bClustersUnplaced = false;
    m_bHasAttributeList = 0;
    m_nMftSector = m_nMftMirrSector = 0;
    m_nExtentsHeaderSector = 0;
    m_wHfsNodeSize = 0;
    pApp.m_pMftRunBuffer = nullptr;
    pApp.m_nMftRunBufferSize = 0;
    pApp.m_nFilesFound = pApp.m_nFoldersFound = pApp.m_nEntriesFound = pApp.m_nBytesFound = 0;
    pApp.m_nBadSectorCount = 0;
    pApp.m_bOfficeBinary = pApp.m_bOfficeOpenXml = pApp.m_bOfficeWord = pApp.m_bOfficeExcel = 0;
    pApp.m_bOfficePowerPoint = pApp.m_bPlainZip = pApp.m_bEpsTitleFound = pApp.m_bIllustratorPdf = 0;
    pApp.m_bPdfTitleFound = pApp.m_bMailFlag1 = pApp.m_bMailFlag2 = pApp.m_bCarveSpare = 0;
    pApp.m_bDeepSearchRunning = 0;
    pApp.m_strSourcePath.clear();
    pApp.m_strCarvingName.clear();
}

void NTFileSys::SetParameters(long long start, long long end, QString path, unsigned char fromImage)
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    m_nSectorMultiplier = drive && drive->dwSectorMultiplier ? drive->dwSectorMultiplier : 1;
    m_nVolumeStart = m_nOrigStart = start;
    m_nVolumeEnd = m_nOrigEnd = end;
    m_nVolumeSectors = end - start;
    m_nRecordShift = 0;
    m_bClustersUnplaced = false;
    m_nDriveFsKind = drive ? drive->bFileSystem : 0;
    pApp.m_strSourcePath = path;
    pApp.m_strSaveSourcePath = path;
    m_bFromImage = fromImage;
    // This settles the sector size the engine counts in, so the record size, the RawFileSys and
    // the carver below take the multiplier only afterwards.
    AdoptBootSectorSize();
    // A starting value until the volume gives its own: 1024 bytes with 512-byte sectors, one whole
    // sector with larger ones (multiplier 8 gives 4096).
    m_nRecordBytes = m_nSectorMultiplier < 2 ? 1024 : m_nSectorMultiplier * 512;
    m_bRecordBytesRead = false;
    m_nHfsBlockSectors = 8;
    m_bLostFoldersAdded = 0;
    delete m_pRawFileSys;
    m_pRawFileSys = new RawFileSys;
    m_pRawFileSys->SetPhysicalSectorSize(m_nSectorMultiplier, false);
    m_carver.m_pRawFileSys = m_pRawFileSys;
    m_carver.m_nSectorMultiplier = m_nSectorMultiplier;
    m_carver.m_bFromImage = fromImage != 0;
}

// Reads little-endian fields at fixed byte offsets, many of them unaligned, so `header` must hold
// the full kHeaderBytes. The result is 0 in every case.
int NTFileSys::SetParametersFromScanFile(void* header)
{
    const auto* h = static_cast<const unsigned char*>(header);
    m_nMftRunCount = LoadLE32(h + 12);
    m_nMftRunTableSize = LoadLE32(h + 16);
    m_nSearchedMftCount = LoadLE32(h + 20);
    m_nSearchedFirstRecord = LoadLE32(h + 24);
    m_nFatSectorsPerCluster = h[87];
    m_bFromImage = h[91];
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 0;
    if (h[97] == 2)
        pApp.m_bDeepScan = 1;
    else if (h[97] == 1)
        pApp.m_bQuickScan = 1;
    // A zero here or in the multiplier below becomes 1, which keeps the record size's division
    // defined: multiplier 8 with 4 records per sector gives 8 * 512 / 4 = 1024 bytes.
    m_nRecordsPerSector = h[106] ? h[106] : 1;
    m_nSectorMultiplier = LoadLE32(h + 107) ? LoadLE32(h + 107) : 1;
    m_nRecordBytes = m_nSectorMultiplier < 2 ? 1024 : m_nSectorMultiplier * 512 / m_nRecordsPerSector;
    m_nExtentsHeaderSector = LoadLE64(h + 131);
    m_nMftSector = static_cast<long long>(LoadLE64(h + 139));
    m_nMftMirrSector = static_cast<long long>(LoadLE64(h + 147));
    m_nVolumeStart = static_cast<long long>(LoadLE64(h + 155));
    m_nVolumeEnd = static_cast<long long>(LoadLE64(h + 163));
    m_nVolumeSectors = static_cast<long long>(LoadLE64(h + 171));
    m_nRecordShift = 0;
    m_bClustersUnplaced = false;
    m_nSectorsPerCluster = LoadLE16(h + 205);
    m_nHfsBlockSectors = LoadLE16(h + 211);
    m_wHfsNodeSize = LoadLE16(h + 267);
    m_nDriveFsKind = 7;
    m_bLostFoldersAdded = 0;
    pApp.m_nFilesFound = pApp.m_nFoldersFound = pApp.m_nEntriesFound = pApp.m_nBytesFound = 0;

    QString path;
    if (m_bFromImage) {
        path = ScanFilePath(h, kImagePathAt, LoadLE32(h + 301), kHeaderBytes - kImagePathAt);
    } else {
        // The device path's length comes from the current drive, not from the header as the image
        // path's does; with no drive selected it is 0.
        const unsigned int bytes = pApp.m_pCurrentDrive ? pApp.m_pCurrentDrive->dwDevicePathLength : 0;
        path = ScanFilePath(h, kDevicePathAt, bytes, kImagePathAt - kDevicePathAt);
    }
    pApp.m_strSourcePath = path;
    pApp.m_strSaveSourcePath = path;
    delete m_pRawFileSys;
    m_pRawFileSys = new RawFileSys;
    m_pRawFileSys->SetPhysicalSectorSize(m_nSectorMultiplier, false);
    m_carver.m_pRawFileSys = m_pRawFileSys;
    m_carver.m_nSectorMultiplier = m_nSectorMultiplier;
    m_carver.m_bFromImage = m_bFromImage != 0;
    return 0;
}

// Takes m_recordLock because a running preview may be using the tables freed here. QMutex is not
// recursive by default, so the caller must not hold that lock already.
void NTFileSys::CleanUp()
{
    QMutexLocker locker(&m_recordLock);
    CloseDisk(m_hDevice);
    m_hDevice = 0;
    delete m_pRawFileSys;
    m_pRawFileSys = nullptr;
    // The carver only borrows this pointer, so it is cleared along with its owner's.
    m_carver.m_pRawFileSys = nullptr;
    std::free(m_pMftRunTable);
    m_pMftRunTable = nullptr;
    m_nMftRunCount = 0;
    m_nMftRunTableSize = 0;
    std::free(m_pSearchedMftTable);
    m_pSearchedMftTable = nullptr;
    m_nSearchedMftCount = 0;
    m_nSearchedCapacityBytes = 0;
    m_rawHits.Free();
    m_rawHits.m_nRawHitCount = 0;
    FreeForeignRecords();
    m_deferredRecords.clear();
    CleanUpTempDirs();
}

void NTFileSys::CleanUpTempDirs()
{
    m_tree.Clear();
}

// Each name is a separate allocation and goes before the table that points to it. With the count
// and the pointer reset, a second call frees nothing.
void NTFileSys::CleanHandle()
{
    for (unsigned long long i = 0; i < m_nMftHandleCount; ++i)
        std::free(m_pMftHandleTable[i].pName);
    std::free(m_pMftHandleTable);
    m_pMftHandleTable = nullptr;
    m_nMftHandleCount = 0;
    m_nMftHandleCapacity = 0;
    m_bMftHandlesWhole = false;
    m_poolLinks.clear();
    m_poolVolumeMark.clear();
    m_nPoolMftSector = 0;
    m_nPoolRecordBytes = 0;
    m_nPoolSectorMultiplier = 0;
}

std::vector<unsigned char> NTFileSys::VolumeMark(long long mftSector, unsigned int recordBytes)
{
    // Bytes 3 to 0x50 of the boot sector: the OEM name, the geometry (sector
    // and cluster size, volume size, where the MFT and its mirror lie, record
    // and index sizes) and the serial number.
    constexpr unsigned int kBootFrom = 3;
    constexpr unsigned int kBootEnd = 0x50;
    // The MFT's first records, the volume's own files: the MFT's own runs,
    // the label ($Volume) and the root folder's index among them. Two
    // volumes one tool made in the same second of the same size share the
    // boot sector's fields and often the MFT's first record.
    constexpr unsigned int kOwnRecords = 16;
    const unsigned int sectorBytes = SectorBytes();
    // Zero-filled and one engine sector long, 512 bytes at the least, so the slice up to kBootEnd
    // lies inside it.
    std::vector<unsigned char> boot(sectorBytes, 0);
    if (!ReadSectors(0, 1, boot.data(), m_hDevice))
        return {};
    const unsigned long long bytes = static_cast<unsigned long long>(recordBytes) * kOwnRecords;
    // Rounded up to whole sectors: 16 records of 1024 bytes take 32 sectors of 512 bytes, or 4 of
    // 4096.
    const auto sectors = static_cast<unsigned long>((bytes + sectorBytes - 1) / sectorBytes);
    if (recordBytes == 0 || mftSector <= 0 || mftSector + static_cast<long long>(sectors) > m_nVolumeSectors)
        return {};
    std::vector<unsigned char> records(static_cast<size_t>(sectors) * sectorBytes, 0);
    if (!ReadSectors(mftSector, sectors, records.data(), m_hDevice))
        return {};
    // Only the records' own bytes are kept, not the rounding: with 1024-byte records the mark is
    // 77 + 16384 bytes long.
    std::vector<unsigned char> mark(boot.begin() + kBootFrom, boot.begin() + kBootEnd);
    mark.insert(mark.end(), records.begin(), records.begin() + static_cast<std::ptrdiff_t>(bytes));
    return mark;
}

bool NTFileSys::PoolIsOfThisVolume()
{
    // An empty mark must be refused here: VolumeMark also returns an empty one when a read fails,
    // and the two would compare equal. The multiplier must match because the pool's MFT position
    // is counted in sectors of that size.
    if (m_nMftHandleCount == 0 || m_poolVolumeMark.empty() || m_nPoolSectorMultiplier != m_nSectorMultiplier)
        return false;
    return VolumeMark(m_nPoolMftSector, m_nPoolRecordBytes) == m_poolVolumeMark;
}

bool NTFileSys::ReadSector(long long sector, unsigned char* buffer, unsigned long bytes)
{
    // Whole sectors only: a remainder of `bytes` is dropped, and fewer bytes than one sector ask
    // for none.
    return ReadSectors(sector, bytes / SectorBytes(), buffer, 0);
}

bool NTFileSys::ReadSectors(long long sector, unsigned long count, void* buffer, int descriptor)
{
    return ReadSourceSectors(m_nSectorMultiplier, m_bFromImage != 0, m_nVolumeStart + sector, count,
                             static_cast<unsigned char*>(buffer), descriptor);
}

bool NTFileSys::ReadCluster(unsigned long cluster, unsigned short sectorOffset, void* buffer, unsigned short count,
                            int descriptor)
{
    // `count` and `sectorOffset` are sectors, not clusters: with 8 sectors per cluster, cluster 10
    // at offset 3 starts at sector 83.
    return ReadSectors(GetSectorNoForCluster(cluster) + sectorOffset, count, buffer, descriptor);
}

long long NTFileSys::GetSectorNoForCluster(unsigned long cluster) const
{
    // NTFS counts clusters from the volume's first sector, so no data-area offset is added.
    // Casting first keeps the product 64 bits wide where unsigned long has only 32.
    return static_cast<long long>(cluster) * m_nSectorsPerCluster;
}

unsigned int NTFileSys::GetQCharLen(const QChar* text)
{
    if (!text)
        return 0;
    unsigned int n = 0;
    // Stops at 260 units even without a terminator, so the text must hold a zero unit or at least
    // 260 units.
    while (n < 260 && !text[n].isNull())
        ++n;
    return n;
}

unsigned int NTFileSys::UnitSectors() const
{
    const unsigned int sector = SectorBytes();
    // A record of 1024 bytes takes two 512-byte sectors; with 4096-byte sectors the unit is one
    // sector, which then holds several records.
    return m_nRecordBytes > sector ? m_nRecordBytes / sector : 1;
}

bool NTFileSys::ReadVolume(long long sector, unsigned long count, unsigned char* buffer)
{
    // One unreadable sector costs only itself: a run that fails is read
    // again around it, so that a caller taking what could be read (a chunk
    // of MFT records) loses no more than the records that sector holds.
    const auto read = [this](long long at, unsigned long sectors, unsigned char* into) {
        return ReadSectors(at, sectors, into, m_hDevice);
    };
    std::vector<bool> unreadable;
    ReadSectorsAround(read, sector, count, kReadAroundPieceSectors, SectorBytes(), buffer, unreadable);
    bool whole = true;
    for (size_t s = 0; s < unreadable.size(); ++s) {
        if (!unreadable[s])
            continue;
        whole = false;
        ++pApp.m_nBadSectorCount;
        // `s` counts from the start of this read, so the sector is added back to name a place in
        // the volume.
        m_tree.m_unreadableSectors.insert(sector + static_cast<long long>(s));
    }
    return whole;
}

void NTFileSys::SetPhase(const QString& text, unsigned int code)
{
    // Text and code are stored before the signal, so that a directly connected slot sees the new
    // phase.
    pApp.m_strPhaseText = text;
    pApp.m_nPhaseCode = code;
    emit ResetProgress();
}

unsigned long NTFileSys::ChunkSectors() const
{
    // The byte size stays the same as sectors grow: 16384 sectors of 512 bytes or 2048 of 4096. A
    // volume size of 0, not yet known, leaves the full chunk.
    const unsigned long chunk = 16384 / m_nSectorMultiplier;
    if (m_nVolumeSectors > 0 && static_cast<unsigned long long>(m_nVolumeSectors) < chunk)
        return static_cast<unsigned long>(m_nVolumeSectors);
    return chunk;
}

unsigned long NTFileSys::WindowSectors() const
{
    constexpr unsigned long kWindowBytes = 1024 * 1024;
    // Gives 2048 sectors of 512 bytes or 256 of 4096, fewer on a smaller volume. The lower bound
    // of 1 keeps a walk that steps by this value moving.
    return std::max<unsigned long>(1, std::min<unsigned long>(ChunkSectors(), kWindowBytes / SectorBytes()));
}

unsigned long long NTFileSys::NextFreeId()
{
    // Made-up ids never take a fixed id of the result tree.
    auto fixed = [](unsigned long long id) {
        return id == Ntfs::kRootId || id == Ntfs::kLostFoldersId || id == Ntfs::kFatFoldersId
               || id == Ntfs::kReservedId || id < Ntfs::kFirstMadeUpId;
    };
    // OnInit starts the counter at 0, so the first call climbs to kFirstMadeUpId or just past it.
    // The counter then only goes up, so no id is given twice before the next OnInit.
    while (fixed(m_nNextFreeId))
        ++m_nNextFreeId;
    return m_nNextFreeId++;
}
