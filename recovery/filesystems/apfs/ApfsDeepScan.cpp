#include "recovery/filesystems/apfs/QAPFS.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/MappedSource.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/core/RecordList.h"
#include "recovery/core/ScanUnreadableSectors.h"
#include "recovery/filesystems/apfs/ApfsBlock.h"
#include "recovery/filesystems/apfs/ApfsSpaceManager.h"
#include "recovery/filesystems/apfs/ApfsSweepAhead.h"
#include "recovery/results/tagNTDIR.h"

#include <QMap>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr long long kWindowSectors = 16384;
constexpr long long kLookAheadSectors = 64;
// Real checkpoint descriptor areas hold a few hundred blocks.
constexpr uint64_t kMaxAreaBlocks = 65536;
constexpr unsigned int kMaxSpaceManagerRetries = 3;
constexpr uint32_t kMaxLeafKeys = 202;

} // namespace

bool QAPFS::RawScanNXSBBlocksAllCopiesTraverse(long long areaBase, uint64_t areaBlocks, uint64_t blockSize)
{
    // The descriptor area alternates checkpoint maps and superblock copies:
    // every block of the area that holds a container superblock is a copy.
    pApp.m_mapNXSBCopies.clear();
    const uint64_t blocks = std::min<uint64_t>(areaBlocks & 0x7FFFFFFFu, kMaxAreaBlocks);
    std::vector<unsigned char> block(blockSize, 0);
    const uint64_t sectorsPerBlock = blockSize / (m_nSectorMultiplier * 512ull);
    bool found = false;
    for (uint64_t i = 0; i < blocks && !pApp.m_bStopProcess; ++i) {
        const uint64_t at = static_cast<uint64_t>(areaBase) + i;
        const int got = ReadBlock(at, block.data(), static_cast<unsigned int>(blockSize));
        // A block of the area that cannot be read costs its copy only: the
        // others still serve, and the scan's end names its sectors.
        if (got < 0 && sectorsPerBlock > 0) {
            const QString run = QStringLiteral("%1-%2").arg(at * sectorsPerBlock).arg((at + 1) * sectorsPerBlock - 1);
            if (!ScanUnreadableSectors().contains(run))
                ScanUnreadableSectors() << run;
        }
        if (got <= 0)
            continue;
        if (memcmp(block.data() + 32, "NXSB", 4) != 0)
            continue;
        const long long xid = static_cast<long long>(LoadLE64(block.data() + 16));
        const long long omap = static_cast<long long>(LoadLE64(block.data() + 160));
        m_nNextObjectId = std::max(m_nNextObjectId, static_cast<long long>(LoadLE64(block.data() + 88)));
        // Among copies of one transaction the one read first stays last in the map.
        QMap<long long, long long>::iterator it = pApp.m_mapNXSBCopies.find(xid);
        if (it == pApp.m_mapNXSBCopies.end())
            pApp.m_mapNXSBCopies.insert(xid, omap);
        found = true;
    }
    if (found) {
        m_llNewestXid = pApp.m_mapNXSBCopies.lastKey();
        m_llNewestOmap = pApp.m_mapNXSBCopies.last();
    }
    return true;
}

void QAPFS::GetRawScanProcess()
{
    for (;;) {
        const QByteArray superblock = ContainerSuperblock();
        if (superblock.isEmpty())
            return;
        const auto* block = reinterpret_cast<const unsigned char*>(superblock.constData());
        const uint32_t blockSize = LoadLE32(block + 36);
        if (blockSize < 4096 || blockSize > 65536 || (blockSize & (blockSize - 1)) != 0
            || blockSize % (m_nSectorMultiplier * 512u) != 0)
            return;
        m_nBlockSize = blockSize;
        m_nContainerBlocks = static_cast<long long>(LoadLE64(block + 40));
        m_nNextObjectId = static_cast<long long>(LoadLE64(block + 88));
        m_llAreaBase = static_cast<long long>(LoadLE64(block + 112));
        m_nAreaBlocks = LoadLE32(block + 104);
        RawScanNXSBBlocksAllCopiesTraverse(m_llAreaBase, m_nAreaBlocks, m_nBlockSize);
        if (m_llNewestXid == 0 || m_llNewestOmap == 0)
            return;
        PickUpdatedSpaceManager(m_llAreaBase, m_nAreaBlocks, m_nBlockSize, m_llNewestXid, m_llNewestOmap);
        if (m_pFreeExtentHead || m_nSpaceManagerRetries > kMaxSpaceManagerRetries)
            return;
        ++m_nSpaceManagerRetries;
    }
}

void QAPFS::PickUpdatedSpaceManager(long long areaBase, uint64_t areaBlocks, uint64_t blockSize, long long xid,
                                    long long omap)
{
    const auto size = static_cast<unsigned int>(blockSize);
    const ApfsNodeRead read = [this, size](uint64_t block, unsigned char* buffer) { return ReadBlock(block, buffer, size) > 0; };
    const std::optional<ApfsFreeRuns> runs =
        ApfsSpaceManagerFreeRuns(read, size, static_cast<uint64_t>(areaBase), areaBlocks, static_cast<uint64_t>(xid),
                                 static_cast<uint64_t>(omap), [] { return pApp.m_bStopProcess != 0; });
    if (!runs)
        return;
    for (const auto& [first, end] : *runs) {
        auto* extent = NewListRecord<_APFSFreeExtent>();
        if (!extent)
            return;
        extent->qwFirstBlock = first;
        extent->qwEndBlock = end;
        AppendListRecord(m_pFreeExtentHead, m_pFreeExtentTail, extent);
    }
}

void QAPFS::CollectSweptLeaf(const unsigned char* sector, long long at, long long window, bool encrypted,
                             const unsigned char* held, size_t heldBytes)
{
    const uint32_t keys = LoadLE32(sector + 36);
    const long long oid = static_cast<long long>(LoadLE64(sector + 8));
    // The node's id is virtual: below the container's block count, or, in a
    // container of a few blocks, below the next id the container gives out.
    const bool plausibleId = oid <= m_nContainerBlocks || oid < m_nNextObjectId;
    if (keys < 1 || keys > kMaxLeafKeys || LoadLE16(sector + 34) != 0 || oid < 0 || oid == window / 8 || !plausibleId)
        return;
    if (!m_leafPlaces.Own(static_cast<uint64_t>(at) / (m_nBlockSize / 512)))
        return;
    // The search has just read the node: its records are collected from
    // there, in the order the search meets the nodes, instead of reading
    // every node a second time once the search is over.
    const auto blockBytes = static_cast<uint32_t>(m_nBlockSize);
    if (!encrypted && held && heldBytes >= blockBytes && at % m_nSectorMultiplier == 0) {
        CollectLeaf(held, blockBytes);
        return;
    }
    // An enciphered node, or one that runs past what the search read, is read
    // whole (and deciphered) from its first sector.
    std::vector<unsigned char> block(blockBytes, 0);
    if (ReadAtSector(m_nStartSector + at / m_nSectorMultiplier, block.data(), blockBytes, encrypted) <= 0
        || LoadLE16(block.data() + 34) != 0)
        return;
    CollectLeaf(block.data(), blockBytes);
}

// One window of the sweep: its sectors in 512-byte units from `window`, the
// bytes read of it (a mapping of the source or a copy in memory), and where
// the sweep of its sectors stands.
struct ApfsSweepWindow
{
    long long window = 0;
    long long total = 0;
    const unsigned char* data = nullptr;
    size_t filled = 0;
    bool mapped = false;
    long long sectorsRead = 0;
    long long k = 0;
    // Set when a carved file runs past the window: where the sweep goes on.
    long long next = 0;
    long long carried = 0;
    // What each sector may hold (ApfsSectorMark); null when every sector is
    // looked at whole (an enciphered volume's are deciphered first).
    const uint8_t* marks = nullptr;
    // The bytes of the sector in hand, copied out of `data`.
    std::vector<unsigned char> copy;
};

namespace {

// Copies `size` bytes at `from` of the window, zeros past what it holds;
// false when a mapped page of them could not be read.
bool CopyOut(const ApfsSweepWindow& w, size_t from, size_t size, unsigned char* to)
{
    const size_t held = w.filled > from ? std::min(size, w.filled - from) : 0;
    std::memset(to + held, 0, size - held);
    if (held == 0)
        return true;
    if (!w.mapped) {
        std::memcpy(to, w.data + from, held);
        return true;
    }
    return ReadMapped(w.data, w.filled, [&] { std::memcpy(to, w.data + from, held); });
}

// Asks for the bytes of the window's next leaf from sector `k` on while the
// records of this one are collected, so that they are at hand when it is
// copied out. Asking never touches the page: a page that cannot be read
// fails later, where the leaf is copied.
void PrefetchNextLeaf(const ApfsSweepWindow& w, long long k, size_t blockBytes)
{
    while (k < w.sectorsRead && !(w.marks[k] & kLeafHeader))
        ++k;
    if (k >= w.sectorsRead)
        return;
    const size_t from = static_cast<size_t>(k) * 512;
    const size_t end = std::min(w.filled, from + blockBytes);
    for (size_t at = from; at < end; at += 64)
        __builtin_prefetch(w.data + at);
}

// The sector after `k` where the sweep has something to do: one marked, or
// one where it reports its progress.
long long NextStop(const ApfsSweepWindow& w, long long k)
{
    const long long end = std::min(w.sectorsRead, (k / 4096 + 1) * 4096);
    for (++k; k < end && w.marks[k] == 0;)
        ++k;
    return k;
}

} // namespace

bool QAPFS::SweepWindow(ApfsSweepWindow& w)
{
    const unsigned int multiplier = m_nSectorMultiplier;
    const long long sectorsPerBlockUnit = static_cast<long long>(m_nBlockSize / (multiplier * 512ull));
    const long long sectorsPerBlockUnit512 = static_cast<long long>(m_nBlockSize / 512);
    const size_t blockBytes = static_cast<size_t>(m_nBlockSize);
    const size_t carvedBytes = static_cast<size_t>(multiplier) * 512;
    const bool decrypting = !w.marks;
    unsigned char* const copy = w.copy.data();
    unsigned char plain[512];
    for (long long& k = w.k; k < w.sectorsRead && !pApp.m_bStopProcess; ++k) {
        const long long at = w.window + k;
        if (k % 4096 == 0) {
            emit ProcessInfo(tr("Reading Sector ") + QString::number(at) + tr(" of ") + QString::number(w.total));
            emit SetProgress(static_cast<unsigned long>(at * 100 / w.total));
        }
        const uint8_t mark = decrypting ? kLeafHeader | kMayOpenFile | kContainerHeader : w.marks[k];
        if (mark == 0) {
            k = NextStop(w, k) - 1;
            continue;
        }
        const size_t from = static_cast<size_t>(k) * 512;
        if ((mark & kContainerHeader) && at % sectorsPerBlockUnit512 == 0) {
            // Container superblocks are never enciphered.
            if (!CopyOut(w, from, blockBytes, copy))
                return false;
            if (std::memcmp(copy + 32, "NXSB", 4) == 0) {
                MeetContainerSuperblock(static_cast<uint64_t>(at / sectorsPerBlockUnit512), copy, blockBytes);
                continue;
            }
        }
        if (mark & kLeafHeader) {
            if (!CopyOut(w, from, 512, copy))
                return false;
            // The nodes of an unlocked volume are enciphered on disk: a
            // deciphered copy is tested first, the raw sector after.
            if (decrypting) {
                std::memcpy(plain, copy, sizeof plain);
                m_crypto.Decrypt(plain, sizeof plain, static_cast<unsigned long long>(at / multiplier));
                if (CarriesLeafHeader(plain)) {
                    CollectSweptLeaf(plain, at, w.window, true, nullptr, 0);
                    continue;
                }
            }
            if (CarriesLeafHeader(copy)) {
                const size_t held = w.filled > from ? std::min(blockBytes, w.filled - from) : 0;
                if (!CopyOut(w, from + 512, held - 512, copy + 512))
                    return false;
                if (w.marks)
                    PrefetchNextLeaf(w, k + 1, blockBytes);
                CollectSweptLeaf(copy, at, w.window, false, copy, held);
                continue;
            }
        }
        const long long device = at / multiplier;
        while (m_pFreeExtentHead && device > static_cast<long long>(m_pFreeExtentHead->qwEndBlock) * sectorsPerBlockUnit) {
            _APFSFreeExtent* done = m_pFreeExtentHead;
            m_pFreeExtentHead = done->pNext;
            if (!m_pFreeExtentHead)
                m_pFreeExtentTail = nullptr;
            free(done);
        }
        // Only a sector that holds a signature's first bytes can open a file.
        if (!m_pFreeExtentHead || device < static_cast<long long>(m_pFreeExtentHead->qwFirstBlock) * sectorsPerBlockUnit
            || !m_pRawFileSys || at % multiplier != 0 || !(mark & kMayOpenFile))
            continue;
        // The carver deciphers an unlocked volume's sector where it lies.
        if (!CopyOut(w, from, carvedBytes, copy))
            return false;
        bool skip = false;
        unsigned long size = 0;
        const unsigned long long before = m_rawHits.m_nRawHitCount;
        m_carver.SignatureSearch(m_rawHits, static_cast<unsigned long>(m_nStartSector + device), m_nStartSector + device,
                                 copy, 0, &skip, &size, m_nStartSector + device);
        if (m_rawHits.m_nRawHitCount == before || !m_rawHits.m_pRawHitTail)
            continue;
        m_rawHits.m_pRawHitTail->qwCluster = static_cast<uint64_t>(m_nStartSector + device);
        if (skip) {
            const long long end = k + m_rawHits.m_pRawHitTail->llSize / 512;
            if (end < kWindowSectors) {
                k = end;
            } else {
                w.next = w.window + (end / kWindowSectors) * kWindowSectors;
                w.carried = end % kWindowSectors;
                break;
            }
        }
    }
    return true;
}

void QAPFS::PrepareLeafPlaces()
{
    m_leafPlaces.Clear();
    m_containerUuid.clear();
    const QByteArray superblock = ContainerSuperblock();
    if (superblock.size() >= 88)
        m_containerUuid = superblock.mid(72, 16);
    std::vector<std::pair<uint64_t, uint64_t>> runs;
    for (const _APFSFreeExtent* e = m_pFreeExtentHead; e; e = e->pNext)
        runs.emplace_back(e->qwFirstBlock, e->qwEndBlock);
    std::sort(runs.begin(), runs.end());
    m_leafPlaces.SetFreeRuns(std::move(runs));
    // The object map, read here only for the blocks it names.
    QSet<uint64_t> mapped;
    if (ValidateIntermediateBlock(m_nVolumeOmapBlock)) {
        for (const _ObjectMapNode* v = m_pOmapHead; v; v = v->pNext)
            if (v->llPhysicalBlock > 0)
                mapped.insert(static_cast<uint64_t>(v->llPhysicalBlock));
    }
    FreeList(m_pOmapHead, m_pOmapTail);
    pApp.m_hashObjectMap.clear();
    m_leafPlaces.SetMappedBlocks(std::move(mapped));
}

void QAPFS::MeetContainerSuperblock(uint64_t block, const unsigned char* bytes, size_t size)
{
    if (m_containerUuid.size() != 16 || block == 0 || size < 4096
        || std::memcmp(bytes + 72, m_containerUuid.constData(), 16) == 0 || !VerifyBlock(bytes, size))
        return;
    // Block 0 of a container holds the newest checkpoint's superblock, whose
    // copy ends the checkpoint area's newest entries; a copy in the area
    // names a block past itself instead.
    const uint32_t descBlocks = LoadLE32(bytes + 104);
    const uint64_t descBase = LoadLE64(bytes + 112);
    const uint32_t descIndex = LoadLE32(bytes + 136);
    const uint32_t descLength = LoadLE32(bytes + 140);
    if (descBlocks == 0 || descLength == 0 || (descBase >> 63) != 0)
        return;
    const uint64_t last = descBase + (static_cast<uint64_t>(descIndex) + descLength - 1) % descBlocks;
    std::vector<unsigned char> copy(size, 0);
    if (last == 0 || ReadBlock(block + last, copy.data(), static_cast<unsigned int>(size)) <= 0
        || std::memcmp(copy.data() + 32, "NXSB", 4) != 0 || LoadLE64(copy.data() + 16) != LoadLE64(bytes + 16)
        || std::memcmp(copy.data() + 72, bytes + 72, 16) != 0)
        return;
    m_leafPlaces.MeetContainer(block, LoadLE64(bytes + 40));
}

void QAPFS::ScanDataOnAPFSBlocks()
{
    pApp.m_strPhaseText = tr("Phase 1 of 4");
    pApp.m_nPhaseCode = 6;
    emit SetMaxProgress(100);
    const long long blockSectors = static_cast<long long>(m_nBlockSize / 512);
    // The whole container, whatever its block size.
    long long total = m_nContainerBlocks > 0 && m_nContainerBlocks < (INT64_MAX / 65536)
                          ? m_nContainerBlocks * blockSectors
                          : 0;
    // A damaged block count never sends the search past the end of the volume.
    if (m_nTotalSectors > 0 && m_nTotalSectors < INT64_MAX / 64)
        total = std::min(total, m_nTotalSectors * static_cast<long long>(m_nSectorMultiplier));
    // A small container is searched too: one of a few MiB holds files as well.
    if (!pApp.m_bStopProcess && total > 0) {
        const unsigned int multiplier = m_nSectorMultiplier;
        const long long windowBytes = kWindowSectors * 512;
        const size_t bufferBytes = static_cast<size_t>((kWindowSectors + kLookAheadSectors) * 512);
        const bool decrypting = SoftwareEncrypted() && m_crypto.HasKey();
        // Read by pread only where the source cannot be mapped or a mapped
        // page fails, so made on first need.
        std::unique_ptr<unsigned char[]> buffer;
        std::vector<uint8_t> bufferMarks;
        if (m_nFd <= 0)
            m_nFd = OpenDisk(pApp.m_strSourcePath);
        // Reads made to fail on purpose, and those of a volume in fragments,
        // happen in the read family alone.
        const bool family = ReadsOnlyThroughFamily(pApp.m_strSourcePath);
        ApfsSweepAhead ahead(family ? -1 : m_nFd,
                             static_cast<unsigned long long>(m_nStartSector) * multiplier * 512, total, kWindowSectors,
                             kLookAheadSectors, decrypting ? nullptr : &m_carver);
        ApfsSweepWindow w;
        w.total = total;
        w.copy.resize(std::max<size_t>(static_cast<size_t>(m_nBlockSize), multiplier * 512u));
        long long firstSector = 0;
        while (w.window < total && !pApp.m_bStopProcess) {
            const long long remaining = total - w.window;
            const long long wanted = std::min<long long>(remaining, kWindowSectors + kLookAheadSectors) * 512;
            // What a read gives is taken as far as it goes.
            const auto readSectors = [&](long long got) {
                return std::min<long long>(std::min<long long>(got, windowBytes) / 512,
                                           std::min(remaining, kWindowSectors));
            };
            // The sweep stands still here while the person is asked about
            // it; the threads ahead of it stop a bounded way further on.
            JobPause::Instance().Point();
            std::unique_ptr<ApfsSweepAhead::Window> mapped = ahead.Take(w.window);
            w.next = w.window + kWindowSectors;
            w.carried = 0;
            w.k = firstSector;
            w.data = mapped->data;
            w.mapped = mapped->marked || (decrypting && w.data);
            w.filled = static_cast<size_t>(wanted);
            w.sectorsRead = readSectors(wanted);
            w.marks = decrypting ? nullptr : mapped->marks.data();
            // A window that could not be mapped, or a mapped page that
            // fails under the sweep, leaves the rest of the window to pread
            // and its handling of read errors.
            if (!w.mapped || !SweepWindow(w)) {
                if (!buffer) {
                    buffer.reset(new unsigned char[bufferBytes]);
                    bufferMarks.resize(static_cast<size_t>(kWindowSectors));
                }
                int got = ReadAtSector(m_nStartSector + w.window / multiplier, buffer.get(),
                                       static_cast<unsigned int>(wanted));
                // An unreadable sector costs the window nothing but itself.
                if (got < 0)
                    got = ReadAroundUnreadable(m_nStartSector + w.window / multiplier, buffer.get(),
                                               static_cast<unsigned int>(wanted));
                // What the read did not fill is zeroed, so nothing of an
                // earlier window is taken for data past a short read.
                // Clearing the whole window before each read cost a tenth
                // of the search.
                w.filled = got > 0 ? std::min(static_cast<size_t>(got), bufferBytes) : 0;
                std::memset(buffer.get() + w.filled, 0, bufferBytes - w.filled);
                w.data = buffer.get();
                w.mapped = false;
                w.sectorsRead = got > 0 ? readSectors(got) : 0;
                if (!decrypting) {
                    MarkSweptSectors(w.data, w.k, w.sectorsRead, m_carver, bufferMarks.data());
                    w.marks = bufferMarks.data();
                }
                SweepWindow(w);
            }
            ahead.Return(std::move(mapped));
            firstSector = w.carried;
            w.window = w.next;
        }
    }
    if (pApp.m_bStopProcess) {
        pApp.m_bScanStopped = 1;
        pApp.m_bStopProcess = 0;
    }
    pApp.m_strPhaseText = tr("Phase 2 of 4");
    pApp.m_nPhaseCode = 1;
    emit ProcessInfo(tr("Scanning file system records..."));
}

void QAPFS::BuildResults()
{
    // Raw hits are filed even when no record was collected.
    if (!m_pTempHead && !m_rawHits.m_pRawHitHead)
        return;
    AddFilesFoldersFoundInList();
    if (!m_hashWantedParents.isEmpty())
        MarkSpecificFolder();
    // Files at the root of a volume without folders are placed there too.
    if (!pApp.m_hashFoldersByParent.isEmpty() || !m_listParentIds.isEmpty())
        InsertFoldersInTreeSequentially();
    IndexFilesByParent();
}
