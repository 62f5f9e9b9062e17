#include "recovery/filesystems/hfs/MacFileSys.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FoundEntryHandOver.h"
#include "recovery/filesystems/hfs/HfsCatalogRecords.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The catalog is read in runs of 128 KiB: a large catalog then costs a few
// thousand reads, not tens of thousands, and each run is walked while it is
// still in the processor's cache.
constexpr uint32_t kCatalogRunBytes = 128u << 10;
// The smallest folder or file record with its key and offset, HFS or HFS+:
// no catalog holds more records than its bytes allow for these. The table
// of files met is sized for at most so many up front; a larger volume grows it.
constexpr uint64_t kSmallestCatalogRecordBytes = 64;
constexpr uint64_t kMostFilesSizedFor = 1u << 21;
constexpr uint32_t kLostFoldersId = 0x7FFFFFFF;
constexpr unsigned long kStatusEvery = 8192;

bool FinderInfoIs(const unsigned char* info, const char* type, const char* creator)
{
    return std::memcmp(info, type, 4) == 0 && std::memcmp(info + 4, creator, 4) == 0;
}

// A very long name shows its first and last ten characters.
QString FileName(const CatalogRecord& r, bool classic)
{
    QString name = r.name;
    if (!classic && name.size() >= 251)
        name = name.left(10) + QStringLiteral("--") + name.right(10);
    const int zero = name.indexOf(QChar(0));
    if (zero >= 0)
        name.truncate(zero);
    return name.left(255);
}

}  // namespace

void MacFileSys::SearchForFoldersSequentially()
{
    emit ProcessInfo(tr("Gathering files and folders information..."));
    pApp.m_nProgressCount = 0;
    m_nDirCount = 0;
    m_nStatusCount = 0;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    pApp.m_hashFileLinkInode.clear();
    pApp.m_hashDirLinkInode.clear();

    const unsigned int bytes = SectorBytes();
    const uint32_t nodeSize = m_nCatalogNodeSize;
    // A node smaller than a sector cannot be stepped through.
    const uint64_t step = nodeSize / bytes;
    uint64_t nodesOnSource = 0;
    for (const ExtentInfo* e = m_catalogFile.head; e && step; e = e->pNext)
        nodesOnSource += SectorsOnSource(ExtentSector(*e), ExtentBytes(*e) / bytes) / step;
    emit SetMaxProgress(static_cast<unsigned long>(nodesOnSource));
    // Every HFS+ file and folder also has a thread record; a classic file
    // mostly has none. The count is the header's word, bounded by the
    // catalog's bytes on the source.
    const uint64_t leafRecords = m_byVolumeKind == 1 ? m_catalogTree.leafRecords : m_catalogTree.leafRecords / 2;
    const uint64_t recordsFit = nodesOnSource * nodeSize / kSmallestCatalogRecordBytes;
    m_seenFiles.Reserve(static_cast<size_t>(std::min({leafRecords, recordsFit, kMostFilesSizedFor})));

    std::vector<unsigned char> buffer;
    std::vector<CatalogRecord> records;
    unsigned long done = 0;
    m_catalogGaps.Clear();
    if (step != 0 && nodeSize % bytes == 0) {
        long long number = 0;
        const uint64_t origin = m_catalogFile.head ? ExtentSector(*m_catalogFile.head) : 0;
        for (const ExtentInfo* e = m_catalogFile.head; e && !pApp.m_bStopProcess; e = e->pNext) {
            const uint64_t first = ExtentSector(*e);
            // The sweep's leaves, in the order it met them, by their place.
            if (m_bCatalogFoundBySweep)
                number = first >= origin ? static_cast<long long>((first - origin) / step) : -1;
            WalkCatalogNodes(first, SectorsOnSource(first, ExtentBytes(*e) / bytes) / step, buffer, records, &done,
                             number);
            if (m_bCatalogFoundBySweep && number >= 0)
                NoteUnreadableNodesAfter(*e, origin);
            number += static_cast<long long>(ExtentBytes(*e) / nodeSize);
        }
    }
    NameFoldersOfUnreadableNodes();

    {
        // An HFS+ result always has its root folder, id 2.
        QMutexLocker locker(&FoundEntryLock());
        if (!pApp.m_pNTDirHead && pApp.m_pScanResults)
            pApp.m_pScanResults->CreateRootItemEntry(2, 5);
    }
    pApp.m_nProgressCount = 0;
    // A stopped walk still shows what it found, and goes no further.
    if (pApp.m_bStopProcess)
        pApp.m_bScanStopped = 1;
    pApp.m_bStopProcess = 0;
    OnUpdateFolderHierarchy();
    pApp.m_bStopProcess = 0;
}

void MacFileSys::WalkForeignFragments()
{
    const unsigned int bytes = SectorBytes();
    const uint32_t nodeSize = m_nCatalogNodeSize;
    const uint64_t step = nodeSize / bytes;
    if (step == 0 || nodeSize % bytes != 0)
        return;
    std::vector<unsigned char> buffer;
    std::vector<CatalogRecord> records;
    for (const ExtentInfo* e = m_catalogFragments.head; e && !pApp.m_bStopProcess; e = e->pNext)
        WalkCatalogNodes(e->qwStart, SectorsOnSource(e->qwStart, e->dwCount) / step, buffer, records, nullptr, -1);
}

void MacFileSys::WalkCatalogNodes(uint64_t first, uint64_t nodes, std::vector<unsigned char>& buffer,
                                  std::vector<CatalogRecord>& records, unsigned long* walked, long long firstNumber)
{
    const uint32_t nodeSize = m_nCatalogNodeSize;
    const uint64_t step = nodeSize / SectorBytes();
    const uint64_t perRun = std::max<uint64_t>(1, kCatalogRunBytes / nodeSize);
    for (uint64_t n = 0; n < nodes && !pApp.m_bStopProcess; n += perRun) {
        if (walked)
            emit SetProgress(*walked);
        const uint64_t chunk = std::min(perRun, nodes - n);
        const size_t runBytes = static_cast<size_t>(chunk) * nodeSize;
        if (buffer.size() < runBytes)
            buffer.resize(runBytes);
        std::fill_n(buffer.begin(), runBytes, 0);
        const uint64_t sector = first + n * step;
        const bool whole = ReadSectors(static_cast<long long>(sector), static_cast<unsigned long>(chunk * step),
                                       buffer.data());
        for (uint64_t k = 0; k < chunk && !pApp.m_bStopProcess; ++k) {
            unsigned char* node = buffer.data() + static_cast<size_t>(k) * nodeSize;
            // A run that cannot be read is read node by node: one bad
            // sector then costs only its node.
            const long long number = firstNumber < 0 ? -1 : firstNumber + static_cast<long long>(n + k);
            if (!whole
                && (chunk == 1
                    || !ReadSectors(static_cast<long long>(sector + k * step), static_cast<unsigned long>(step), node))) {
                if (number >= 0)
                    m_catalogGaps.NoteUnreadable(static_cast<uint32_t>(number));
                continue;
            }
            if (number >= 0)
                m_catalogGaps.NoteLeaf(static_cast<uint32_t>(number), node, nodeSize);
            WalkNode(node, records);
        }
        if (walked)
            *walked += static_cast<unsigned long>(chunk);
    }
}

HandOverRules MacFileSys::FoundEntryRules()
{
    HandOverRules rules;
    rules.rootId = 2;
    rules.rootCode = 5;
    rules.parentZeroIsRoot = false;
    rules.checkFolders = true;
    rules.sectorMultiplier = m_nSectorMultiplier;
    rules.volumeSectors = static_cast<long long>(std::max(m_nTotalSectors, m_nSourceSectors));
    const AbsoluteSectorRead read = [this](long long sector, unsigned long count, unsigned char* buffer) {
        return ReadSectors(sector, count, buffer);
    };
    // Only records of a former FAT or NTFS volume met by the deep scan are
    // probed: the catalog's own files are not.
    rules.firstDataSector = [this, read](const tagNTDIR& e) -> long long {
        const auto start = static_cast<long long>(m_nStartSector);
        if (e.bFileSystem == 1)
            return static_cast<long long>(e.bSectorsPerCluster * e.qwStartLocation + e.qwDataAreaStart) + start;
        if (e.bFileSystem == 2)
            return ForeignNtfsDataSector(e, m_nSectorMultiplier, m_ntfsRecords.sectorsPerCluster, start, read);
        return 0;
    };
    rules.readSector = [read](long long sector, unsigned char* buffer) { return read(sector, 1, buffer); };
    rules.signatureCheck = CarverSignatureCheck(m_carver);
    return rules;
}

void MacFileSys::WalkNode(const unsigned char* node, std::vector<CatalogRecord>& records)
{
    const bool classic = m_byVolumeKind == 1;
    records.clear();
    if (!ReadCatalogLeaf(node, m_nCatalogNodeSize, classic, records))
        return;
    for (const CatalogRecord& r : records) {
        if (pApp.m_bStopProcess)
            return;
        if (r.kind == CatalogRecordKind::Folder) {
            TakeFolder(r.id, r.parentId, r.createDate, r.name);
            continue;
        }
        // A directory hard link stands for the folder it links to.
        if (!classic && FinderInfoIs(r.finderInfo, "fdrp", "MACS") && r.linkTarget != 1) {
            MultiInsert(pApp.m_hashDirLinkInode, static_cast<unsigned long>(r.id),
                        static_cast<unsigned long>(r.linkTarget));
            TakeFolder(r.id, r.parentId, r.createDate, r.name);
            continue;
        }
        TakeFile(r);
    }
}

void MacFileSys::TakeFolder(uint32_t id, uint32_t parentId, uint32_t date, const QString& raw)
{
    const auto key = static_cast<unsigned long>(id);
    for (auto known = m_hashFoundDirById.constFind(key); known != m_hashFoundDirById.cend() && known.key() == key;
         ++known)
        if (known.value()->bKind == 5)
            return;
    // The private folders of HFS+ begin with zero units or end in a carriage
    // return; each control unit shows as "^", as fls shows it.
    QString name = raw;
    for (QChar& unit : name) {
        if (unit.unicode() < 0x20)
            unit = QLatin1Char('^');
    }
    if (name.isEmpty())
        name = QString::number(id);
    const FolderDates dates{date, date, date, date};
    const uint8_t flags = m_byVolumeKind == 1 ? EntryFlag::LocalClock : 0;
    if (m_pForeign) {
        // The old root folder is the found tree's root already.
        if (id == 2)
            return;
        const uint64_t parent = parentId == 2 ? m_pForeign->rootId : ForeignId(parentId);
        MyNTDirList* folder = NewFolderRecord(ForeignId(id), 0, parent, dates, flags, name, 5);
        if (!folder)
            return;
        m_pForeign->addFolder(folder);
        MultiInsert(m_hashFoundDirById, static_cast<unsigned long>(id), folder);
        return;
    }
    MyNTDirList* folder = NewFolderRecord(id, 0, parentId, dates, flags, name, 5);
    if (!folder)
        return;
    m_tree.AddFolder(folder);
    ++m_nDirCount;
    MultiInsert(m_hashFoundDirById, static_cast<unsigned long>(id), folder);
}

bool MacFileSys::IsDuplicate(uint32_t id, uint64_t size, uint32_t date, uint64_t& entryId)
{
    entryId = id;
    const HfsSeenFiles::Verdict verdict = m_seenFiles.Meet(id, size, date);
    if (verdict == HfsSeenFiles::Verdict::OtherFile)
        entryId = --pApp.m_nDuplicateIdCounter;
    return verdict == HfsSeenFiles::Verdict::SameFile;
}

uint64_t MacFileSys::ResourceForkSize(const CatalogRecord& r) const
{
    // The fork's own header tells its length more exactly than the catalog
    // when its map follows its data.
    if (r.resourceSize == 0 || r.resourceExtents[0].start == 0)
        return r.resourceSize;
    std::vector<unsigned char> sector(SectorBytes());
    if (!const_cast<MacFileSys*>(this)->ReadSectors(SectorOfBlock(r.resourceExtents[0].start), 1, sector.data()))
        return r.resourceSize;
    const uint64_t dataOffset = LoadBE32(sector.data());
    const uint64_t mapOffset = LoadBE32(sector.data() + 4);
    const uint64_t dataLength = LoadBE32(sector.data() + 8);
    const uint64_t mapLength = LoadBE32(sector.data() + 12);
    return mapOffset == dataOffset + dataLength ? mapOffset + mapLength : r.resourceSize;
}

void MacFileSys::TakeFile(const CatalogRecord& r)
{
    const bool classic = m_byVolumeKind == 1;
    uint64_t id = 0;
    if (IsDuplicate(r.id, r.dataSize, r.modifyDate, id))
        return;
    if (m_pForeign && id == r.id)
        id = ForeignId(r.id);

    tagNTDIR entry;
    std::memset(&entry, 0, sizeof entry);
    entry.qwParentId = r.parentId;
    entry.bAttributes = 0x20;
    entry.qwEntryId = id;
    entry.bFileSystem = 5;
    // Classic HFS keeps local times, HFS+ UTC.
    if (classic)
        entry.bEntryFlags = EntryFlag::LocalClock;
    entry.qwModifyTime = r.modifyDate;
    entry.qwModifyDate = r.modifyDate;
    entry.qwCreateDate = r.accessDate;
    entry.qwCreateTime = r.createDate;
    if (!classic && (r.ownerFlags & kHfsCompressedFlag))
        entry.bEntryFlags |= EntryFlag::MacCompressed;
    uint64_t size = r.dataSize;
    if (!classic && size == 0 && r.dataExtents[0].start != 0) {
        for (const HfsExtent& e : r.dataExtents) {
            if (e.start == 0)
                break;
            size += static_cast<uint64_t>(e.count) * m_nBlockSize;
        }
    }
    if (!classic && r.dataSize == 0 && r.dataExtents[0].start == 0 && r.dataExtents[0].count == 0
        && r.resourceExtents[0].start == 0 && r.resourceExtents[0].count == 0
        && FinderInfoIs(r.finderInfo, "hlnk", "hfs+"))
        MultiInsert(pApp.m_hashFileLinkInode, static_cast<unsigned long>(id), static_cast<unsigned long>(r.linkTarget));
    entry.llFileSize = static_cast<long long>(size);

    HFSCatalogInfo info;
    std::memset(&info, 0, sizeof info);
    std::memcpy(info.abyFinderInfo, r.finderInfo, 16);
    std::memcpy(info.abyExtendedFinderInfo, r.extendedFinderInfo, 16);
    info.qwResourceSize = ResourceForkSize(r);
    for (int i = 0; i < 8; ++i) {
        info.dataExtents[i] = {r.dataExtents[i].start, r.dataExtents[i].count};
        info.resourceExtents[i] = {r.resourceExtents[i].start, r.resourceExtents[i].count};
    }

    const uint64_t bound = std::max(m_nTotalSectors, m_nSourceSectors);
    const uint64_t sectors = size / SectorBytes();
    // An empty inode of the private folder ("iNode" and its number; the
    // folder's own id differs from volume to volume) is left out; one smaller
    // than a sector is the target of hard links and stays.
    if ((bound != 0 && sectors >= bound) || r.parentId == kLostFoldersId
        || (r.dataSize == 0 && r.resourceSize == 0 && r.name.startsWith(QLatin1String("iNode"))))
        return;

    // A QString keeps a zero after its units: it is handed over as it is.
    QString name = FileName(r, classic);
    if (m_pForeign) {
        HandToForeignEngine(entry, info, r, name.data());
        return;
    }
    const HandOverResult result = HandOverFoundEntry(FoundEntryRules(), &entry, name.constData());
    if (result.record) {
        result.record->bTreeCheck = 2;
        result.record->qwModifyDate = result.record->qwModifyTime;
        result.record->pHfsExtra = static_cast<HFSCatalogInfo*>(std::malloc(sizeof(HFSCatalogInfo)));
        if (result.record->pHfsExtra)
            std::memcpy(result.record->pHfsExtra, &info, sizeof info);
        m_seenFiles.MarkHandedOver(r.id);
        if (result.previewDue)
            emit HFS_PLUSRunningPreview(result.record, result.name);
    }
    if (++m_nStatusCount == kStatusEvery) {
        emit OnSetStatusMsg(true);
        m_nStatusCount = 0;
    }
}

void MacFileSys::HandToForeignEngine(tagNTDIR& entry, const HFSCatalogInfo& info, const CatalogRecord& r, QChar* name)
{
    // The other engine's list copy takes the catalog facts along; when its
    // filter drops the entry they are freed here.
    entry.qwParentId = r.parentId == 2 ? kForeignRootFilesParent : ForeignId(r.parentId);
    auto* extra = static_cast<HFSCatalogInfo*>(std::malloc(sizeof(HFSCatalogInfo)));
    if (!extra)
        return;
    std::memcpy(extra, &info, sizeof info);
    entry.pHfsExtra = extra;
    m_pForeign->addFile(&entry, name);
    bool kept = false;
    {
        QMutexLocker locker(&FoundEntryLock());
        kept = pApp.m_pNTDirTail && pApp.m_pNTDirTail->pHfsExtra == extra;
    }
    if (!kept) {
        std::free(extra);
        return;
    }
    m_seenFiles.MarkHandedOver(r.id);
}
