/*
 * Walks a disk or image sector by sector, recognises file-system structures by their signatures
 * and appends a lost-volume record to the global drive list for those it can confirm.
 * SetInitialSettings takes the disk and options and starts the thread; run() then drives
 * SearchVolume and reports its end by signals. HFS+ headers, boot sectors and first MFT records
 * are judged as the walk meets them, while FAT directory clusters and APFS superblocks are
 * collected and evaluated after it. Trimming lengths and re-reading images held in files need the
 * finished list, so they come last. Stop requests, the busy flag and the count are shared through
 * pApp.
 */
#include "recovery/lostvolume/QSearchVolumeThread.h"

#include "recovery/lostvolume/HostFields.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/DiskSizeText.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/HfsHeaderConversion.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/core/SmallDiskLimit.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"

#include <QSettings>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Chunks are 1 MiB of the disk, read with 16 sectors more so that tests that
// look past a sector see the start of the next chunk.
constexpr long long kChunkBytes = 2048 * 512;
// The farthest test in the walk is the second "FILE" check, 4096 * m_nMultiplier bytes on. That is
// eight sectors at any sector size, so it stays inside these sixteen even from a chunk's last
// sector.
constexpr long long kLookAhead = 16;

} // namespace

QSearchVolumeThread::QSearchVolumeThread(QObject* parent) : QThread(parent)
{
    pApp.m_bStopProcess = 0;
}

QSearchVolumeThread::~QSearchVolumeThread()
{
    // A QThread must not be destroyed while it runs, so the destructor blocks until run() returns.
    // It does not raise the stop flag itself; a caller that wants a quick end sets
    // pApp.m_bStopProcess first.
    m_wait.wakeAll();
    wait();
}

void QSearchVolumeThread::PrepareSearch()
{
    TakeDisk(pApp.m_pCurrentDrive);
    const auto store = OpenOptionsStore();
    m_bHideSmall = store->value(QStringLiteral("HideSmallDisk"), false).toBool();
    m_nSmallThreshold = static_cast<long long>(g_nSmallDiskSectors);
    m_nMftRecordsPerSector = 1;
    // The search uses the engines' record parsers and directory vote; they
    // are made here, in the caller's thread, like every engine object.
    if (!pApp.m_pNTFileSys)
        pApp.m_pNTFileSys = new NTFileSys;
    if (!pApp.m_pDosPartition)
        pApp.m_pDosPartition = new CDosPartition;
}

// A null disk leaves zero sectors and an empty path, on which SearchVolume returns before opening
// anything. The size is in bytes: 1073741824 bytes with a multiplier of 8 (4096-byte sectors) make
// 262144 sectors.
void QSearchVolumeThread::TakeDisk(const tagDriveInfo* disk)
{
    m_nMultiplier = disk && disk->dwSectorMultiplier ? disk->dwSectorMultiplier : 1;
    m_nDiskSectors = disk ? disk->llDiskSize / static_cast<long long>(m_nMultiplier * 512ull) : 0;
    std::memset(m_devicePath, 0, sizeof m_devicePath);
    m_nDevicePathBytes = 0;
    m_nDiskId = 0;
    if (disk) {
        // The stated length is in bytes and is cut to the 128 the array holds, so the copy below
        // cannot run past it.
        m_nDevicePathBytes = std::min<uint32_t>(disk->dwDevicePathLength, sizeof m_devicePath);
        std::memcpy(m_devicePath, disk->wszDevicePath, m_nDevicePathBytes);
        m_nDiskId = disk->dwId;
        m_nDiskHardwareEncryption = disk->bHardwareEncryption;
    }
    m_strDevicePath = Utf16Text(m_devicePath, m_nDevicePathBytes, 64);
}

void QSearchVolumeThread::SetInitialSettings()
{
    // run() holds this mutex for a whole search, so the geometry and path are not changed under a
    // search in progress. A thread started here waits in turn until this function has let go of
    // it.
    QMutexLocker locker(&m_mutex);
    PrepareSearch();
    if (isRunning())
        m_wait.wakeAll();
    else
        start(QThread::LowPriority);
}

void QSearchVolumeThread::run()
{
    QMutexLocker locker(&m_mutex);
    pApp.m_bThreadBusy = 1;
    // A stop that lands before the search begins ends it with nothing found,
    // not with the count an earlier search left.
    pApp.m_nLostVolumeCount = 0;
    emit ShowSearchVolProgress();
    if (pApp.m_bStopProcess) {
        emit ShowSearchVolTreeAborted(pApp.m_nLostVolumeCount);
    } else {
        {
            // Every read of the disk is a point where Stop's question holds the search.
            const JobPause::Job pausable;
            SearchVolume(m_nDiskSectors);
        }
        // SearchVolume returns in the same way after a stop as after a full walk; the flag alone
        // tells which signal to send. It may therefore be cleared only after this test.
        if (pApp.m_bStopProcess)
            emit ShowSearchVolTreeAborted(pApp.m_nLostVolumeCount);
        else
            emit ShowSearchVolTreeCompleted(pApp.m_nLostVolumeCount);
    }
    pApp.m_bThreadBusy = 0;
    // Left set, this flag would end the next search before its first read.
    pApp.m_bStopProcess = 0;
    pApp.m_bImageSource = 0;
}

// Returns what _ReadDisk gave, so a short read is still reported as short although the rest of the
// buffer is zeroed. After a negative result the buffer must not be used.
int QSearchVolumeThread::Read(long long sector, unsigned char* buffer, unsigned int bytes) const
{
    if (sector < 0)
        return -1;
    const int got = _ReadDisk(m_nMultiplier, m_strDevicePath, sector, buffer, bytes, m_fd);
    // What lies past a short read is no part of the disk.
    if (got >= 0 && static_cast<unsigned int>(got) < bytes)
        std::memset(buffer + got, 0, bytes - static_cast<unsigned int>(got));
    return got;
}

// The number is not advanced here. Callers raise it once a record has been added, so a find that
// is refused or hidden uses up no number.
QString QSearchVolumeThread::VolumeName(const char* kind) const
{
    return QString::fromLatin1(kind) + QLatin1Char(' ') + QString::number(m_nVolumeNumber);
}

// The record belongs to the drive list from AppendToDriveList on; the returned pointer is only for
// filling in further fields and must not be freed. Null means that memory ran out and that neither
// the list nor the count changed.
tagDriveInfo* QSearchVolumeThread::AddLostRecord(const QString& name, const char* fsName, unsigned char fsCode,
                                                 unsigned long long start, long long sectorCount,
                                                 long long sizeTextSectors)
{
    // Zeroed memory is relied on: fields not set below, such as bLostVerified and bPartitionType,
    // read as 0 unless the caller sets them.
    auto* record = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    if (!record)
        return nullptr;
    record->dwNameLength = PutUtf16(record->wszVolumeName, 128, name);
    PutUtf16(record->wszDisplayName, 128, name);
    std::memcpy(record->wszDevicePath, m_devicePath, m_nDevicePathBytes);
    record->dwDevicePathLength = m_nDevicePathBytes;
    GetSizeString(sizeTextSectors, reinterpret_cast<unsigned char*>(record->szSizeText), m_nMultiplier * 512);
    PutLatin1(record->szFileSystemName, sizeof record->szFileSystemName - 1, QString::fromLatin1(fsName));
    record->llStartSector = start;
    record->llSectorCount = sectorCount;
    record->dwId = dwGlobalId++;
    record->dwParentId = m_nDiskId;
    record->dwVolumeKind = 1;
    record->bFileSystem = fsCode;
    record->dwSectorMultiplier = m_nMultiplier;
    AppendToDriveList(record);
    ++pApp.m_nLostVolumeCount;
    emit VolumeFoundCount(pApp.m_nLostVolumeCount);
    return record;
}

// The kind is compared with bPartitionType, which AddLostRecord leaves at 0 and MftPath sets to 7.
// A record is recognised under its kind only after its caller has filled that in.
bool QSearchVolumeThread::CheckIfAlreadyIn(unsigned char kind, long long start) const
{
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwVolumeKind != 1 || record->llStartSector != static_cast<unsigned long long>(start)
            || record->bPartitionType != kind)
            continue;
        return record->dwDevicePathLength == m_nDevicePathBytes
               && std::memcmp(record->wszDevicePath, m_devicePath, m_nDevicePathBytes) == 0;
    }
    return false;
}

void QSearchVolumeThread::SearchVolume(long long total)
{
    m_headerList.clear();
    m_hits.clear();
    m_hidden.clear();
    // Finds of a container that could not be placed belong to this disk only.
    m_containers.clear();
    m_volumeFinds.clear();
    pApp.m_nLostVolumeCount = 0;
    m_nVolumeNumber = 1;
    m_nDirClusterSize = 0;
    const long long sectorSize = static_cast<long long>(m_nMultiplier) * 512;
    // The chunk is counted in the disk's own sectors: 2048 of 512 bytes, or 256 of 4096 bytes.
    const long long chunk = kChunkBytes / sectorSize;
    // An HFS+ volume header lies 1024 bytes into its volume. On 512-byte sectors it begins a
    // sector of its own, so it is looked for at offset 0; on larger ones the test looks 1024 bytes
    // past the sector where the volume would begin.
    const int headerOffset = m_nMultiplier < 2 ? 0 : 1024;
    const int alternateOffset = AlternateHeaderOffset();
    m_pFirstLost = nullptr;
    // With three lost volumes of this disk already listed, the next one found is number 4. The
    // first of them becomes the point where RecordFromXMatches starts looking for duplicates.
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwParentId == m_nDiskId && record->dwVolumeKind == 1) {
            if (!m_pFirstLost)
                m_pFirstLost = record;
            // A list kept from an earlier search goes on: the volumes named
            // by their number are numbered after those already listed.
            ++m_nVolumeNumber;
        }
    }
    // The lists and counts of an earlier search are already reset here, and no descriptor is open
    // yet that would need closing.
    if (total <= 0)
        return;

    m_pNtfs = pApp.m_pNTFileSys;
    m_fd = OpenDisk(m_strDevicePath);
    const size_t bufferBytes = static_cast<size_t>((chunk + kLookAhead) * sectorSize);
    std::vector<unsigned char> buffer(bufferBytes);
    long long examined = 0;
    bool aborted = false;
    // Every sector is examined, the last partial chunk too: small disks and
    // the backup boot sectors at the very end of a disk live there.
    for (long long c = 0; c < total && !aborted; c += chunk) {
        if (pApp.m_bStopProcess)
            break;
        const long long wanted = std::min(chunk + kLookAhead, total - c);
        // An unreadable chunk is passed over and the walk goes on behind it, so a damaged area
        // does not end the search.
        if (Read(c, buffer.data(), static_cast<unsigned int>(wanted * sectorSize)) <= 0)
            continue;
        // Near the disk's end the look-ahead is only partly filled. Without the zeros, bytes of
        // the previous chunk would remain there and could match a signature.
        if (wanted < chunk + kLookAhead)
            std::memset(buffer.data() + wanted * sectorSize, 0, static_cast<size_t>((chunk + kLookAhead - wanted) * sectorSize));
        const unsigned long percent = static_cast<unsigned long>((c * 100.0) / total);
        const long long inChunk = std::min(chunk, total - c);
        for (long long i = 0; i < inChunk; ++i, ++examined) {
            if (pApp.m_bStopProcess) {
                aborted = true;
                break;
            }
            const long long s = c + i;
            if (examined % 512 == 0)
                emit SectorRead(tr("Reading Sector ") + QString::number(s) + tr(" of ") + QString::number(total),
                                percent);
            unsigned char* p = buffer.data() + i * sectorSize;
            if ((p[headerOffset] == 'H' && (p[headerOffset + 1] == '+' || p[headerOffset + 1] == 'X'))) {
                HfsPlusPath(p, s, total, headerOffset);
                continue;
            }
            // Unlike the test above, this one does not skip the rest: the alternate header lies
            // further into a large sector, whose beginning may still match another test.
            if (alternateOffset > 0 && p[alternateOffset] == 'H'
                && (p[alternateOffset + 1] == '+' || p[alternateOffset + 1] == 'X'))
                HfsPlusPath(p, s, total, alternateOffset);
            // APFS objects begin with a 32-byte header, so the magic of both superblock kinds
            // stands at offset 32.
            if (std::memcmp(p + 32, "NXSB", 4) == 0) {
                ApfsContainerSuperblock(p, s);
                continue;
            }
            if (std::memcmp(p + 32, "APSB", 4) == 0) {
                ApfsVolumeSuperblock(p, s);
                continue;
            }
            // A FAT subdirectory begins with the entries "." and "..", 32 bytes apart with
            // space-padded names. Once the cap is reached further clusters are ignored, which
            // bounds the memory used.
            if (std::memcmp(p, ".       ", 8) == 0 && std::memcmp(p + 32, "..      ", 8) == 0
                && m_hits.size() < kMaxDirectoryHits) {
                DirectoryHit hit;
                hit.sector = static_cast<unsigned long long>(s);
                // The "." entry names the directory's own cluster, its high word at offset 20 and
                // its low word at 26. High 1 and low 5 give 65541.
                hit.cluster = static_cast<uint32_t>(LoadLE16(p + 20)) * 65536u + LoadLE16(p + 26);
                m_hits.push_back(hit);
            }
            if (std::memcmp(p, "FILE", 4) == 0 && std::memcmp(p + 4096 * m_nMultiplier, "FILE", 4) == 0) {
                // This byte is the low half of the update sequence's offset: '0' is 0x30 and '*'
                // is 0x2A, the two places where NTFS versions put it.
                if (p[4] == '0' || p[4] == '*')
                    MftPath(p, s, total);
                continue;
            }
            if (p[510] != 0x55 || p[511] != 0xAA)
                continue;
            bool found;
            unsigned char code;
            // FAT has no signature tested here, so it is the last choice: any sector ending in 55
            // AA that names neither NTFS nor exFAT goes to the FAT check.
            if (std::memcmp(p + 3, "NTFS", 4) == 0) {
                found = CheckDriveValidity_NTFS(p, s);
                code = 4;
            } else if (std::memcmp(p + 3, "EXFA", 4) == 0 && p[7] == 'T') {
                found = CheckDriveValidity_EXFAT(p, s);
                code = 3;
            } else {
                found = CheckDriveValidity_FAT(p, s);
                code = 2;
            }
            if (found) {
                ++m_nVolumeNumber;
                emit ShowSearchVolume(pApp.m_nLostVolumeCount);
                emit ShowVolumeFound(static_cast<unsigned long>(s / total), code);
            }
        }
    }
    // The directory vote weighs the hits of the whole disk against each other, so it is left out
    // when the walk was cut short.
    if (!aborted && !pApp.m_bStopProcess && !m_hits.empty())
        DirectoryPhase(total);
    // The last container met, also after a stop.
    if (!m_containers.empty())
        ProcessforAPFSLostVolume();
    // Lengths are trimmed only now because any volume found later could be the one that ends an
    // earlier one.
    EndAtNextVolume();
    ReadImagesThroughTheirFiles();
    CloseDisk(m_fd > 0 ? m_fd : 0);
    m_fd = 0;
    m_pNtfs = nullptr;
    m_hits.clear();
    // clear() keeps the capacity; this asks for the memory of up to kMaxDirectoryHits entries back
    // between searches.
    m_hits.shrink_to_fit();
}

// A volume of exactly the threshold size counts as small. Hidden volumes are remembered by start,
// so meeting one twice counts it once, and they still limit their neighbours in EndAtNextVolume
// and cover starts in InsideVolumeFound.
bool QSearchVolumeThread::IsHiddenAsSmall(long long start, long long sectorCount)
{
    if (!m_bHideSmall || sectorCount > m_nSmallThreshold)
        return false;
    if (std::none_of(m_hidden.begin(), m_hidden.end(), [start](const Extent& e) { return e.start == start; }))
        m_hidden.push_back({start, sectorCount});
    return true;
}

namespace {

bool IsLostVolumeOf(const tagDriveInfo* record, uint32_t diskId)
{
    return record->dwVolumeKind == 1 && record->dwParentId == diskId;
}

// A FAT volume rebuilt from its folders: its start is a reading of the
// evidence, not a boot sector's word.
bool IsRebuiltFat(const tagDriveInfo* record)
{
    return record->bLostVerified == 1 && record->bFileSystem == 2;
}

} // namespace

bool QSearchVolumeThread::InsideVolumeFound(long long start) const
{
    // The range is half open: a start exactly at first + count lies outside, so a volume directly
    // behind another is not taken as nested.
    const auto inside = [start](long long first, long long count) { return start >= first && start < first + count; };
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (IsLostVolumeOf(record, m_nDiskId) && record->bLostVerified == 0 && record->bFileSystem != 7
            && inside(static_cast<long long>(record->llStartSector), static_cast<long long>(record->llSectorCount)))
            return true;
    }
    return std::any_of(m_hidden.begin(), m_hidden.end(), [&](const Extent& e) { return inside(e.start, e.count); });
}

// Example: a volume at 1000 with 5000 sectors ends at 6000. One at 2000 with 500 sectors is
// enclosed and changes nothing; one at 4000 with 3000 sectors reaches 7000, so the first is cut to
// 3000 sectors.
void QSearchVolumeThread::EndAtNextVolume()
{
    // This is a snapshot of the extents as found, hidden volumes included. Trimming one record
    // below therefore does not alter the extents that later records are compared with.
    std::vector<Extent> volumes = m_hidden;
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        // A T2 or Apple-silicon container stands for the whole disk.
        if (IsLostVolumeOf(record, m_nDiskId) && !IsRebuiltFat(record) && record->bFileSystem != 7)
            volumes.push_back({static_cast<long long>(record->llStartSector), static_cast<long long>(record->llSectorCount)});
    }
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (!IsLostVolumeOf(record, m_nDiskId) || record->bFileSystem == 7)
            continue;
        const long long start = static_cast<long long>(record->llStartSector);
        long long end = start + static_cast<long long>(record->llSectorCount);
        // A volume that lies wholly inside this one is a disk image kept as
        // one of its files (or one deleted since): this volume goes on
        // around it, and its files behind the image are still its own.
        for (const Extent& next : volumes) {
            const bool enclosed = next.start + next.count <= end;
            if (next.start > start && next.start < end && !enclosed)
                end = next.start;
        }
        if (end == start + static_cast<long long>(record->llSectorCount))
            continue;
        // The size text is rewritten together with the count, so that the listed size keeps
        // matching the sectors.
        record->llSectorCount = static_cast<unsigned long long>(end - start);
        GetSizeString(end - start, reinterpret_cast<unsigned char*>(record->szSizeText), m_nMultiplier * 512);
    }
}

// Whether a record from X on starts at `start`, or two of them lie less than
// 100,000 sectors before it with the same sector count.
bool QSearchVolumeThread::RecordFromXMatches(long long start, long long sectorCount) const
{
    // Example: with records at 1000 and 5000 of the same length, a start of 9000 is taken as known
    // at the second of them. The counter rises only when distance and length both fit, because &&
    // stops at the first failure.
    int near = 0;
    for (const tagDriveInfo* record = m_pFirstLost; record; record = record->pNext) {
        const long long r = static_cast<long long>(record->llStartSector);
        if (r == start)
            return true;
        if (start - r >= 0 && start - r < 100000 && record->llSectorCount == sectorCount && ++near >= 2)
            return true;
    }
    return false;
}

// The header's fields are checked against each other first. Then, where a primary header could
// lie, a volume is tried from there; only if that answers NotHere is the header read as an
// alternate one closing a volume that began earlier.
void QSearchVolumeThread::HfsPlusPath(unsigned char* p, long long s, long long total, int at)
{
    if (pApp.m_bStopProcess)
        return;
    const long long sectorSize = static_cast<long long>(m_nMultiplier) * 512;
    // Met where a primary header lies, the header may begin its volume.
    const bool primaryPlace = at == (m_nMultiplier < 2 ? 0 : 1024);
    // On 512-byte sectors the header is two sectors into the volume: met at sector 2050, it gives
    // start 2048. On larger sectors s is already the start, as the test looked 1024 bytes ahead.
    const long long start = m_nMultiplier >= 2 ? s : s - 2;
    const auto listed = [this](long long sector) {
        return std::find(m_headerList.begin(), m_headerList.end(), static_cast<unsigned long long>(sector))
               != m_headerList.end();
    };
    if (primaryPlace && listed(start))
        return;
    unsigned char header[512];
    // Convert_Vib swaps the fields in place, so it gets a copy; the sector's bytes are still
    // needed as stored for InsertDuplicateVIB.
    std::memcpy(header, p + at, sizeof header);
    if (!ProgramRunningOnPowerPc)
        Convert_Vib(header);
    const uint32_t blockSize = LoadHost32(header + 40);
    const uint32_t totalBlocks = LoadHost32(header + 44);
    const uint64_t catalogSize = LoadHost64(header + 272);
    const uint64_t extentsSize = LoadHost64(header + 192);
    // Offset 272 is the catalog file's fork and 192 the extents file's. Within a fork, 8 is the
    // clump size, 12 the total blocks, and 16 and 20 the start and length of its first extent.
    auto fork = [&](int at, int field) { return LoadHost32(header + at + field); };
    if (!blockSize || !totalBlocks || !LoadHost32(header + 32) || !LoadHost32(header + 56)
        || !LoadHost32(header + 60) || !fork(272, 8) || !fork(272, 12) || !fork(192, 8) || !fork(192, 12)
        || !fork(272, 16) || !fork(272, 20) || !fork(192, 16) || !fork(192, 20))
        return;
    if (fork(272, 20) > totalBlocks || fork(192, 20) > totalBlocks)
        return;
    // The volume's length in disk sectors: 262144 blocks of 4096 bytes on 512-byte sectors give 8
    // * 262144 = 2097152.
    const long long n = static_cast<long long>(blockSize / sectorSize) * totalBlocks;
    if (static_cast<long long>(catalogSize / sectorSize) > n || static_cast<long long>(extentsSize / sectorSize) > n)
        return;
    // Each fork's logical size must be exactly its block count times the block size. The cast
    // keeps the product from wrapping at 32 bits.
    if (catalogSize != static_cast<uint64_t>(blockSize) * fork(272, 12)
        || extentsSize != static_cast<uint64_t>(blockSize) * fork(192, 12))
        return;
    const long long S = n;
    if (primaryPlace) {
        const bool bothHeaders = InsertDuplicateVIB(s, p, total);
        // The start is noted before the volume is judged, so a start that is refused is not tried
        // again from here either.
        m_headerList.push_back(static_cast<unsigned long long>(start));
        if (PlaceHfsPlusVolume(start, S, s, total, bothHeaders) != HfsPlacement::NotHere)
            return;
    }
    // No volume begins here: the header is the alternate one of a volume
    // whose primary header is damaged, which it places by the size it states.
    const long long closed = AlternateHeaderStart(s, at, static_cast<unsigned long long>(blockSize) * totalBlocks);
    if (closed < 0 || listed(closed))
        return;
    m_headerList.push_back(static_cast<unsigned long long>(closed));
    PlaceHfsPlusVolume(closed, S, s, total);
}

// NotHere lets HfsPlusPath go on to the alternate reading, while Known ends the matter without a
// new record. A volume may reach just under 100000 sectors past the disk's end: with S = 2000000,
// 1900001 remaining sectors are enough and 1900000 are not.
QSearchVolumeThread::HfsPlacement QSearchVolumeThread::PlaceHfsPlusVolume(long long start, long long S, long long s,
                                                                          long long total, bool bothHeaders)
{
    const long long sectorSize = static_cast<long long>(m_nMultiplier) * 512;
    // One header alone does not make a small volume: a header of 50 MiB or
    // less is taken only with its alternate one where its size puts it (a
    // Mac's small volume, a memory card's).
    if (start <= 0 || total - start <= S - 100000 || (S <= 52428800 / sectorSize && !bothHeaders))
        return HfsPlacement::NotHere;
    if (RecordFromXMatches(start, S) || pApp.m_bStopProcess)
        return HfsPlacement::Known;
    // Confirmation comes before the small-volume test, so that only volumes that passed it are
    // counted as hidden.
    if (!CheckifValidLostVolume(start, 0, S))
        return HfsPlacement::NotHere;
    if (IsHiddenAsSmall(start, S))
        return HfsPlacement::Known;
    tagDriveInfo* record = AddLostRecord(VolumeName("Lost Volume"), "HFS+", 0, static_cast<unsigned long long>(start), S, S);
    if (!record)
        return HfsPlacement::Known;
    ++m_nVolumeNumber;
    if (!m_pFirstLost)
        m_pFirstLost = record;
    emit ShowSearchVolume(pApp.m_nLostVolumeCount);
    emit ShowVolumeFound(static_cast<unsigned long>(s / total), 0);
    return HfsPlacement::Added;
}

// Fixup changes the record in place, so callers pass a copy they can spare. The size stays 0 when
// the record is refused or no $DATA attribute is reached, and MftPath gives up on 0.
void QSearchVolumeThread::GetApproximateSize(unsigned char* record, long long* size, unsigned char allocated) const
{
    *size = 0;
    if (!record)
        return;
    // Gives 1024 bytes for multipliers 1 and 2, 2048 for 4 and 4096 for 8.
    const uint32_t limit = m_nMultiplier < 2 ? 1024 : (m_nMultiplier % 128) * 512;
    if (!NtfsRecord::Fixup(record, std::max<uint32_t>(limit, 1024)))
        return;
    uint32_t at = LoadLE16(record + 20);
    // Requiring 64 bytes behind the attribute's start keeps the farthest read, eight bytes at
    // offset 56, within the limit.
    for (int passed = 0; at + 64 <= limit; ++passed) {
        const unsigned char type = record[at];
        if (type == 0x80) {
            *size = static_cast<long long>(LoadLE64(record + at + (allocated ? 40 : 56)));
            return;
        }
        const uint32_t length = LoadLE16(record + at + 4);
        // 0xFF is the first byte of the end marker. A zero length would hold the loop in place,
        // and at most twenty attributes are looked at in a damaged record.
        if (type == 0xFF || passed >= 19 || length == 0)
            return;
        at += length;
    }
}

void QSearchVolumeThread::MftPath(unsigned char* p, long long s, long long total)
{
    const long long sectorSize = static_cast<long long>(m_nMultiplier) * 512;
    // The parsers take the record at the size its update sequence gives:
    // 4096 bytes on a volume of 4096-byte sectors.
    if (const uint32_t own = NtfsRecord::RecordBytesOf(p))
        m_pNtfs->m_nRecordBytes = own;
    // The parsers repair the record in place: they work on a copy.
    const size_t recordBytes = std::max<size_t>(static_cast<size_t>(std::max<long long>(1024, sectorSize)),
                                                std::min<size_t>(m_pNtfs->RecordLimit(), 4096));
    std::vector<unsigned char> record(p, p + recordBytes);
    // The name comes back as an allocation this function must free; it is compared before that
    // happens.
    QChar* shortName = m_pNtfs->GetShortFileName(record.data());
    const bool isMft = shortName && QString(shortName) == QLatin1String("$MFT");
    std::free(shortName);
    if (!isMft)
        return;
    // A sector of 2048 or 4096 bytes can hold several 1024-byte records. A second record header at
    // offset 1024 shows that it does, giving 2 or 4 per sector; otherwise it is 1.
    if (m_nMultiplier == 1 || m_nMultiplier == 2) {
        m_nMftRecordsPerSector = 1;
    } else if (m_nMultiplier == 4 || m_nMultiplier == 8) {
        const bool next = std::memcmp(p + 1024, "FILE", 4) == 0 && (p[1028] == '0' || p[1028] == '*');
        m_nMftRecordsPerSector = next ? (m_nMultiplier == 4 ? 2 : 4) : 1;
    }
    tagRoffset offsets{};
    if (!m_pNtfs->CalculateRoffset(record.data(), &offsets) || offsets.bResident != 0)
        return;
    long long size = 0;
    GetApproximateSize(record.data(), &size, 1);
    if (size == 0)
        return;
    long long k = 0;
    long long V = 0;
    if (m_pNtfs->m_bHasAttributeList) {
        // The table goes on in extension records: all its runs are measured.
        if (!GetNumberOfClustersInBreakedMFT(record.data(), offsets.wPosition, s, size))
            return;
        // GetNumberOfClustersInBreakedMFT leaves its results in these members. The start is kept
        // unsigned, so one that fell before the disk's first sector shows as negative after the
        // cast.
        k = m_nClusterSize;
        V = static_cast<long long>(m_nMeasuredStart);
        if (V < 0)
            return;
    } else {
        unsigned long firstCluster = 0;
        const unsigned long clusters = m_pNtfs->GetNumberOfClustersInMFT(record.data(), &offsets, &firstCluster);
        if (clusters == 0)
            return;
        // The cluster size is the power of two that makes the runs add up to the allocated size.
        // With 256 clusters, 1048576 bytes and 512-byte sectors, 256 * 512 * 8 fits, so k is 8. A
        // table starting at cluster 786432 and met at sector 6293504 then puts the volume at
        // 6293504 - 6291456 = 2048.
        for (long long candidate = 1; candidate <= 512; candidate *= 2) {
            if (size == static_cast<long long>(clusters) * sectorSize * candidate) {
                k = candidate;
                break;
            }
        }
        // A volume may begin at the disk's first sector (a whole-device volume).
        if (k == 0 || s < k * static_cast<long long>(firstCluster))
            return;
        V = s - k * static_cast<long long>(firstCluster);
    }
    // The table's record does not give the volume's length, so the volume is taken to run to the
    // disk's end until EndAtNextVolume shortens it.
    if (CheckIfAlreadyIn(7, V) || IsHiddenAsSmall(V, total - V))
        return;
    tagDriveInfo* added = AddLostRecord(VolumeName("Advance Volume"), "NTFS", 4, static_cast<unsigned long long>(V),
                                        total - V, total - V);
    if (!added)
        return;
    added->wSectorsPerCluster = static_cast<uint16_t>(k);
    added->bPartitionType = 7;
    // Stored relative to the volume's start, not the disk's.
    added->llMFTSector = static_cast<unsigned long long>(s - V);
    // The mark keeps InsideVolumeFound from using this record: its provisional length reaches the
    // disk's end and would make every later start look nested.
    added->bLostVerified = 1;
    if (!m_pFirstLost)
        m_pFirstLost = added;
    ++m_nVolumeNumber;
    emit ShowSearchVolume(pApp.m_nLostVolumeCount);
    emit ShowVolumeFound(static_cast<unsigned long>(s / total), 4);
}
