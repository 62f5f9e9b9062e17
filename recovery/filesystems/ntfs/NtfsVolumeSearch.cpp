/*
 * Searches a volume cluster by cluster for FILE records and the remains of other file systems,
 * then turns the finds into the result tree. With an MFT the walk skips the clusters a bitmap
 * marks as used; without one it visits them all. Clusters that begin with a FILE record go to the
 * record code; the others are probed by sector for FAT directories, HFS+ nodes, former volumes and
 * file signatures. These finds collect in members of the engine, which _MakeTreeFromSearchedMFT
 * reads, so it belongs after the walk.
 */
#include "recovery/carving/RawDataListAdder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanUnreadableSectors.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr unsigned long kBitmapRecord = 6;

// A sector that starts with 16 zero bytes is spared the signature search in ProbeCluster.
bool ZeroStart(const unsigned char* sector)
{
    for (int i = 0; i < 16; ++i)
        if (sector[i])
            return false;
    return true;
}

// Tells whether a cluster's bit is set: cluster 19 is bit 3 of byte 2. Without a bitmap, or past
// its end, the answer is false, so a cluster of which nothing is known gets searched.
bool Allocated(const std::vector<uint8_t>* bitmap, unsigned long long cluster)
{
    if (!bitmap)
        return false;
    const unsigned long long byte = cluster / 8;
    return byte < bitmap->size() && ((*bitmap)[byte] >> (cluster % 8)) & 1;
}

// The NTFS engine as the target of the Raw Data list adder: made-up folders
// keep the parent id they are given (flag bit 2).
class NtfsRawListTarget : public RawListTarget
{
public:
    explicit NtfsRawListTarget(NTFileSys& engine) : m_engine(engine) {}

    unsigned long long NextId() override { return m_engine.NextFreeId(); }
    void AddRawFolder(unsigned long long id, unsigned long long parentId, const QString& name, bool) override
    {
        m_engine.m_tree.m_folders.Append(NewFolderRecord(id, 0, parentId, {}, EntryFlag::SecondarySource, name, 2));
    }
    unsigned long FolderKeyCount() const override
    {
        return static_cast<unsigned long>(m_engine.m_tree.m_hashFoldersByCluster.size());
    }
    void AddFilesEntry(tagNTDIR* record, const QString& name) override
    {
        QString text = name;
        m_engine.AddFilesEntry(record, text.data());
    }
    void ProcessInfo(const QString& text) override { emit m_engine.ProcessInfo(text); }
    void SetMaxProgressValue(unsigned long maximum) override { emit m_engine.SetMaxProgressValue(maximum); }
    void SetProgressValue(unsigned long value) override { emit m_engine.SetProgressValue(value); }

private:
    NTFileSys& m_engine;
};

}  // namespace

// Reads the bitmap, one bit per cluster, from the runs of record 6. It returns true only when the
// runs cover every wanted byte; after false the vector may hold just a part and must not be used.
bool NTFileSys::LoadVolumeBitmap(std::vector<uint8_t>& bitmap)
{
    bitmap.clear();
    const unsigned long long clusters = static_cast<unsigned long long>(m_nVolumeSectors) / m_nSectorsPerCluster;
    const unsigned long long wanted = (clusters + 7) / 8;
    const unsigned long long clusterBytes = static_cast<unsigned long long>(m_nSectorsPerCluster) * SectorBytes();
    // Appends the clusters one piece of the bitmap's run list names.
    const auto readPiece = [&](unsigned char* rec, tagRoffset& r) {
        unsigned long sectors = 0;
        tagNTRun* runs = InterpretFatReturnList(rec, &r, &sectors);
        // Offsets in a run list build on the run before, and each record's list starts anew, so
        // the sum is kept per piece.
        int64_t start = 0;
        for (tagNTRun* run = runs; run && bitmap.size() < wanted; run = run->pNext) {
            start = Ntfs::RunStart(start, run->dwOffset, run->bOffsetWidth, run->bMarker);
            // At most one cluster more than is still missing is taken, so a damaged run length
            // cannot make the vector huge. With 4096-byte clusters and 5000 bytes missing, a run
            // of 100 clusters is cut to 9096 bytes, which the next step rounds up to 3 clusters.
            const unsigned long long bytes =
                std::min<unsigned long long>(run->dwLength * clusterBytes, wanted - bitmap.size() + clusterBytes);
            const size_t at = bitmap.size();
            // The new bytes start as zero. A sparse run is not read, so the clusters its bits
            // stand for count as free.
            bitmap.resize(at + (bytes + clusterBytes - 1) / clusterBytes * clusterBytes, 0);
            if (run->bOffsetWidth != 0)
                ReadVolume(start * m_nSectorsPerCluster,
                           static_cast<unsigned long>((bitmap.size() - at) / SectorBytes()), bitmap.data() + at);
        }
        FreeChain(runs);
    };
    std::vector<unsigned char> unit(UnitBytes());
    unsigned int offset = 0;
    if (!ReadMftRecord(kBitmapRecord, unit.data(), &offset, false))
        return false;
    unsigned char* rec = unit.data() + offset;
    tagRoffset r{};
    if (!CalculateRoffset(rec, &r) || r.bResident)
        return false;
    if (r.wPosition != 0 && r.bKind == 0x20) {
        readPiece(rec, r);
    } else if (m_bHasAttributeList) {
        // A fragmented bitmap keeps its run list in extension records,
        // named in order by its attribute list.
        tagExtensionRef* refs = FindFileRefrenceOfBreakMft(rec);
        std::vector<unsigned char> extension(UnitBytes());
        for (tagExtensionRef* ref = refs; ref && bitmap.size() < wanted; ref = ref->pNext) {
            unsigned int at = 0;
            tagRoffset er{};
            // The pieces are joined purely by their order. One unusable extension record therefore
            // ends the loop: going on would put later bits at the wrong clusters. The size test at
            // the end then reports the failure.
            if (!ReadMftRecord(ref->dwRecord, extension.data(), &at, false)
                || !NtfsRecord::IsFileRecord(extension.data() + at) || !CalculateRoffset(extension.data() + at, &er)
                || er.wPosition == 0 || er.bResident || er.bKind != 0x20)
                break;
            readPiece(extension.data() + at, er);
        }
        FreeChain(refs);
    }
    if (bitmap.size() > wanted)
        bitmap.resize(wanted);
    return bitmap.size() == wanted;
}

// Builds the substitute for an unreadable bitmap, with only the MFT's own clusters set. At 8
// sectors per cluster, a run of 16 sectors from sector 24 sets clusters 3 and 4, which is 0x18 in
// byte 0. Runs with a negative start are passed over.
void NTFileSys::MarkMftClusters(std::vector<uint8_t>& bitmap) const
{
    const unsigned long long clusters = static_cast<unsigned long long>(m_nVolumeSectors) / m_nSectorsPerCluster;
    bitmap.assign((clusters + 7) / 8, 0);
    ForEachMftRun(false, [&](long long first, unsigned long long sectors) {
        if (first >= 0) {
            const auto start = static_cast<unsigned long long>(first) / m_nSectorsPerCluster;
            for (unsigned long long c = start; c < start + sectors / m_nSectorsPerCluster && c < clusters; ++c)
                bitmap[c / 8] |= static_cast<uint8_t>(1u << (c % 8));
        }
        return true;
    });
}

void NTFileSys::_SearchForMoreFilesAndFolders(unsigned long)
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    std::vector<uint8_t> bitmap;
    bool haveBitmap = false;
    bool whole = false;
    {
        QMutexLocker locker(&m_recordLock);
        // Either bitmap has to be made before the run table is freed below. Without a run table
        // neither is made, and the cluster walk is left out.
        haveBitmap = m_pMftRunTable && LoadVolumeBitmap(bitmap);
        // Without the bitmap every cluster is searched but the MFT's own,
        // whose records are taken in already.
        if (m_pMftRunTable && !haveBitmap) {
            MarkMftClusters(bitmap);
            haveBitmap = whole = true;
        }
        // The records in free clusters are a former volume's: its record
        // numbers say nothing of this volume's folders below $Extend.
        m_volumeFolders.clear();
        // From here on the searched rows find the records again.
        std::free(m_pMftRunTable);
        m_pMftRunTable = nullptr;
        m_nMftSectors = m_nMftRunTableSize = m_nMftRunCount = 0;
    }
    SetPhase(tr("Phase 3 of 5"), 1);
    emit SetMaxProgressValue(100);
    if (whole)
        emit ProcessInfo(tr("The volume bitmap cannot be read: every cluster is searched"));
    if (haveBitmap)
        WalkVolumeForRecords(0, m_nVolumeSectors / m_nSectorsPerCluster, true, &bitmap);
    TakeDeferredRecords();
    if (!m_fatDirs.empty())
        FindFATSpc();
    ConfirmFormerVolumes();
}

void NTFileSys::_SearchForMoreFilesAndFolders_NO_MFT(unsigned long)
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    // Made-up ids start at 10, clear of the root folder's id 5.
    m_nNextFreeId = Ntfs::kFirstMadeUpId;
    SetPhase(tr("Phase 3 of 5"), 1);
    emit SetMaxProgressValue(100);
    WalkVolumeForRecords(0, m_nVolumeSectors / m_nSectorsPerCluster, false, nullptr);
    TakeDeferredRecords();
    if (!m_fatDirs.empty())
        FindFATSpc();
    ConfirmFormerVolumes();
}

// Walks the clusters from `from` up to but not including `to`, a window at a time. The bitmap
// counts only when freeOnly is set. skipTo lives across windows, so a carved file that reaches
// into the next one is still passed over.
void NTFileSys::WalkVolumeForRecords(long long from, long long to, bool freeOnly, const std::vector<uint8_t>* bitmap)
{
    const unsigned int spc = m_nSectorsPerCluster ? m_nSectorsPerCluster : 1;
    const unsigned int sectorBytes = SectorBytes();
    const size_t clusterBytes = static_cast<size_t>(spc) * sectorBytes;
    const unsigned long chunkClusters = std::max<unsigned long>(1, WindowSectors() / spc);
    const std::vector<uint8_t>* used = freeOnly ? bitmap : nullptr;
    // Every read fills the window whole (zeros where it fails): no need to clear it first.
    const std::unique_ptr<unsigned char[]> window(new unsigned char[chunkClusters * clusterBytes]);
    unsigned char* const buffer = window.get();
    m_hfsFragments.RestartWalk(sectorBytes, static_cast<uint64_t>(m_nVolumeStart), static_cast<uint64_t>(m_nVolumeSectors),
                               m_nHfsBlockSectors);
    unsigned long long skipTo = 0;
    // The bar follows every percent walked: a volume smaller than a few
    // hundred chunks would otherwise sit at 0 % for the whole phase.
    unsigned long shownPercent = ~0ul;
    for (long long b = from; b < to && !pApp.m_bStopProcess; b += static_cast<long long>(chunkClusters)) {
        const auto n = static_cast<unsigned long>(std::min<long long>(chunkClusters, to - b));
        bool anyFree = false;
        // A window is read only if at least one of its clusters is neither in use nor inside a
        // carved file.
        for (unsigned long k = 0; k < n && !anyFree; ++k)
            anyFree = !Allocated(used, static_cast<unsigned long long>(b) + k)
                      && static_cast<unsigned long long>(b) + k >= skipTo;
        const auto percent = static_cast<unsigned long>(b * spc * 100 / std::max<long long>(1, m_nVolumeSectors));
        if (percent != shownPercent) {
            shownPercent = percent;
            emit ProcessInfo(tr("Reading Cluster ") + QString::number(b * spc) + tr(" of ")
                             + QString::number(m_nVolumeSectors));
            emit SetProgressValue(percent);
        }
        if (!anyFree)
            continue;
        ReadVolume(b * spc, n * spc, buffer);
        for (unsigned long k = 0; k < n && !pApp.m_bStopProcess; ++k) {
            const unsigned long long c = static_cast<unsigned long long>(b) + k;
            if (c < skipTo || Allocated(used, c))
                continue;
            unsigned char* data = buffer + k * clusterBytes;
            // A FILE record settles what the cluster holds: no probe for other formats or
            // signatures follows.
            if (NtfsRecord::IsFileRecord(data)) {
                AdoptRecordBytesOf(data);
                WalkRecordUnits(data, spc, static_cast<long long>(c * spc), true);
                continue;
            }
            ProbeCluster(c, data, skipTo);
        }
    }
}

// Tests each sector in a fixed order: FAT directory, HFS+ node, former volume, signature. The
// first two claim a sector and end its tests; the result of the third is not looked at, so the
// sector may still start a carved file. `data` must hold the whole cluster, and skipTo changes
// only for a carved file longer than a cluster.
void NTFileSys::ProbeCluster(unsigned long long cluster, unsigned char* data, unsigned long long& skipTo)
{
    const bool carve = pApp.m_bDeepSearchRunning && m_pRawFileSys;
    const unsigned int sectorBytes = SectorBytes();
    const unsigned long long clusterBytes = static_cast<unsigned long long>(m_nSectorsPerCluster) * sectorBytes;
    const long long relative = static_cast<long long>(cluster) * m_nSectorsPerCluster;
    const long long first = m_nVolumeStart + relative;
    const auto readNode = [this](uint64_t sector, uint32_t count, unsigned char* node) {
        return ReadVolume(static_cast<long long>(sector), count, node);
    };
    for (unsigned int s = 0; s < m_nSectorsPerCluster && !pApp.m_bStopProcess;) {
        unsigned char* sector = data + static_cast<size_t>(s) * sectorBytes;
        // Remains of earlier file systems: FAT directories, HFS+ B-tree nodes.
        if (IsFatDirectoryStart(sector)) {
            m_fatDirs.push_back(FatDirectoryCandidate(sector, relative + s));
            ++s;
            continue;
        }
        if (m_hfsFragments.TakeSector(static_cast<uint64_t>(relative + s), sector, readNode)) {
            ++s;
            continue;
        }
        m_formerVolumes.TakeSector(relative + s, sector, sectorBytes);
        if (!carve || ZeroStart(sector)) {
            ++s;
            continue;
        }
        // Only a measured length is stepped over (see the FAT probe).
        bool exact = false;
        unsigned long size = 0;
        _SignatureSearch(static_cast<unsigned long>(cluster), first + s, sector, m_hDevice, &exact, &size);
        // A length that is not exact, or is no more than a sector, moves on by one sector only, so
        // a file that begins in the next sector is not missed.
        if (!exact || size <= sectorBytes) {
            ++s;
        } else if (size > clusterBytes) {
            // The clusters of a carved file are not searched again.
            skipTo = cluster + (size + clusterBytes - 1) / clusterBytes;
            // For 10000 bytes found in cluster 100, with clusters of 4096 bytes, skipTo is now 100
            // + 3 = 103. The remaining sectors of this cluster are left unprobed too.
            return;
        } else {
            // With 512-byte sectors, 1300 bytes step over 3 of them. A step past the cluster's end
            // just ends the loop.
            s += static_cast<unsigned int>((size + sectorBytes - 1) / sectorBytes);
        }
    }
}

void NTFileSys::_SignatureSearch(unsigned long cluster, long long sector, unsigned char* data, int descriptor,
                                 bool* exact, unsigned long* size)
{
    const long long clusterFirst = m_nVolumeStart + static_cast<long long>(cluster) * m_nSectorsPerCluster;
    m_carver.SignatureSearch(m_rawHits, cluster, sector, data, descriptor, exact, size, clusterFirst);
}

void NTFileSys::AddRawFilesAndFolders()
{
    NtfsRawListTarget target(*this);
    RawListRules rules;
    rules.rawDataParent = Ntfs::kRootId;
    rules.fileSystemCode = 2;
    rules.sectorInCluster = true;
    ::AddRawFilesAndFolders(m_rawHits, target, rules);
}

// Adds the finds in the order FAT folders, HFS+ fragments, carved files, then builds the tree
// once. A new stop during these steps skips the HFS+ and carving steps still ahead, but the tree
// is built all the same.
void NTFileSys::_MakeTreeFromSearchedMFT(bool deep)
{
    // A stopped search still shows what it found, and goes no further.
    if (pApp.m_bStopProcess)
        pApp.m_bScanStopped = 1;
    // Without this reset a stopped search would skip the HFS+ and carving steps below and lose
    // what it had already found.
    pApp.m_bStopProcess = 0;
    // The FAT folders are phase 4; the tree is built in the last phase.
    if (!m_fatDirs.empty() || !m_formerVolumes.Fat().empty() || !m_formerVolumes.ExFat().empty())
        AddFATFilesAndFolders();
    if (deep)
        SetPhase(tr("Phase 5 of 5"), 2);
    if (!m_hfsFragments.Empty() && !pApp.m_bStopProcess)
        RecoverHfsFragments();
    const bool carved = m_rawHits.m_pRawHitHead != nullptr;
    if (carved && !pApp.m_bStopProcess)
        AddRawFilesAndFolders();
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    pApp.m_unreadableFolders = m_tree.UnreadableFolderPaths();
    ScanUnreadableSectors() = m_tree.UnreadableSectorRuns();
    m_bLostFoldersAdded = 0;
    m_tree.BuildTree(
        pApp.m_pScanResults, !carved, [this](const QString& text) { emit ProcessInfo(text); },
        [this](unsigned long maximum) { emit SetMaxProgressValue(maximum); });
    CleanUpTempDirs();
    m_rawHits.Free();
    m_rawHits.m_nRawHitCount = 0;
}
