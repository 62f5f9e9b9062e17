/*
 * Deep-scans an APFS volume in two passes once the ordinary walk is over. The first pass reads the
 * source window by window, notes sectors that look like metadata leaf nodes in a linked list, and
 * carves files by content from the other sectors. The second pass rereads the noted leaves as
 * whole blocks, gathers file and folder records from them in m_records, and turns those into
 * result entries and a folder tree. A Stop travels through m_bStopProcess, and m_bScanStopped
 * remembers it.
 */
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/carving/WholeDiskRawTree.h"
#include "recovery/carving/tagRawHit.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/RecordList.h"
#include "recovery/filesystems/apfs/ApfsExtentLists.h"
#include "recovery/filesystems/common/FoundEntryHandOver.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr long long kWindowSectors = 16384;
constexpr uint32_t kMaxLeafKeys = 202;
constexpr long long kNanoseconds = 1000000000;
constexpr uint64_t kLeafType = 0x0000000E00000003ull;
constexpr uint64_t kPhysicalLeafType = 0x0000000E10000003ull;

// The 64-bit load at 24 spans two 32-bit fields, and the two accepted values differ only in bit 28
// of the lower one. The 32-bit load at 32 spans two 16-bit fields, so it demands 2 at offset 32
// and 0 at offset 34 together.
bool CarriesLeafHeader(const unsigned char* sector)
{
    const uint64_t type = LoadLE64(sector + 24);
    return (type == kLeafType || type == kPhysicalLeafType) && LoadLE32(sector + 32) == 2;
}

} // namespace

void T2M1ChipEngine::SearchDirsAdvance()
{
    // A Stop during the walk comes back in m_bScanStopped with m_bStopProcess already cleared,
    // while a Stop during the tree that follows stays in m_bStopProcess. Both flags are therefore
    // tested, and either one skips the raw scan.
    SearchDirsStandard(true);
    // Stopped in the walk or in the tree of existing folders.
    const bool walkStopped = pApp.m_bScanStopped != 0 || pApp.m_bStopProcess != 0;
    if (walkStopped)
        pApp.m_bScanStopped = 1;
    emit SetExpandedCreatingTree();
    // A Stop ends the whole deep scan: what was found so far stays listed.
    if (!walkStopped) {
        ScanDataOnT2M1ChipBlocks();
        const bool rawStopped = pApp.m_bStopProcess != 0;
        emit SetExpandedCreatingTree();
        if (rawStopped)
            pApp.m_bScanStopped = 1;
        else if (m_pLeafNodeHead)
            T2M1LeafCreateTree();
    }
    pApp.m_bStopProcess = 0;
}

void T2M1ChipEngine::ScanDataOnT2M1ChipBlocks()
{
    const unsigned int multiplier = m_nSectorMultiplier ? m_nSectorMultiplier : 1;
    const long long sectorBytes = multiplier * 512LL;
    // Keeps the window near 8 MiB for larger sectors too: 16384 sectors of 512 bytes, or 2048
    // sectors of 4096 bytes with a multiplier of 8.
    const long long windowSectors = multiplier < 2 ? kWindowSectors : kWindowSectors / multiplier;
    std::vector<unsigned char> window(static_cast<size_t>(windowSectors * sectorBytes), 0);
    const int fd = OpenDisk(pApp.m_strSourcePath);

    pApp.m_strPhaseText = tr("Phase 3 of 6");
    pApp.m_nPhaseCode = 4;
    emit SetMaxProgress(100);
    pApp.m_nProgressCount = 1;
    emit SetProgress(1);

    const long long start = m_nStartSector;
    const long long total = m_nTotalSectors;
    const long long end = start + total;
    long long current = start;
    unsigned long long windowCounter = 0;
    bool first = true;
    // The test of total also guards the division by it in the progress step.
    while (total > 0 && current < end) {
        ++pApp.m_nProgressCount;
        if (pApp.m_bStopProcess)
            break;
        // Progress goes out on the first window and then after each multiplier * 128 windows,
        // about 1 GiB of reading with 512-byte sectors.
        if (first || windowCounter == multiplier * 128ull) {
            first = false;
            windowCounter = 0;
            emit ProcessInfo(tr("Scanning sector ") + QString::number(current - start) + tr(" of ")
                             + QString::number(total));
            emit SetProgress(static_cast<unsigned long>((current - start) * 100 / total));
        }
        ++windowCounter;
        const int got = _ReadDisk(multiplier, pApp.m_strSourcePath, current, window.data(),
                                  static_cast<unsigned int>(window.size()), fd);
        // Only the sectors this read returned are tested; a failed window is
        // skipped, never tested with the bytes of the one before.
        const long long inWindow = std::min(windowSectors, end - current);
        // The division drops a sector that was read only in part: 10000 bytes at 512 per sector
        // give 19 sectors. The rest of the window is counted as bad.
        const long long count = got > 0 ? std::min<long long>(inWindow, got / sectorBytes) : 0;
        if (count < inWindow)
            pApp.m_nBadSectorCount += static_cast<unsigned long long>(inWindow - count);
        long long next = current + windowSectors;
        const long long windowBlock = current / 8;
        for (long long i = 0; i < count && !pApp.m_bStopProcess; ++i) {
            unsigned char* sector = window.data() + i * sectorBytes;
            if (CarriesLeafHeader(sector)) {
                const uint32_t keys = LoadLE32(sector + 36);
                // Held as a signed number, so an id with its top bit set turns negative and is
                // refused below.
                const auto oid = static_cast<long long>(LoadLE64(sector + 8));
                if (keys >= 1 && keys <= kMaxLeafKeys && LoadLE16(sector + 34) == 0 && oid >= 0
                    && oid <= m_nContainerBlocks && oid != windowBlock) {
                    if (auto* ref = NewListRecord<_APFSLeafNodeRef>()) {
                        ref->llSectorOffset = current + i;
                        AppendListRecord(m_pLeafNodeHead, m_pLeafNodeTail, ref);
                    }
                }
                // A leaf header settles the matter for this sector even when its counts were
                // refused, so metadata is not offered to the carver.
                continue;
            }
            tagNTDIR record{};
            tagExtentInfo extra{};
            // The extra data lives for this one sector, so the pointer to it must not be kept
            // beyond the iteration.
            record.pCarveExtra = &extra;
            QChar typeName[260] = {};
            bool exact = false;
            int measuring = 0;
            if (!CompareFilesList(sector, typeName, fd, &measuring, &record, current + i, 0, &exact))
                continue;
            tagRawHit hit = RawHitOf(record, extra, typeName, current + i);
            AddRawFilesAndFoldersForHDD(&hit, nullptr);
            // Only an exact size lets the scan jump over the file's body. Without one the next
            // sector is tested as usual, so files lying behind it are not missed.
            if (!exact || record.llFileSize <= 0)
                continue;
            // Rounds up to whole sectors: 5000 bytes at 512 give 10. A hit at i = 100 then sets i
            // to 109, and the loop's own step goes on at 110.
            const long long covered = (record.llFileSize + sectorBytes - 1) / sectorBytes;
            if (i + covered - 1 <= count) {
                i += covered - 1;
            } else {
                // The file runs past the sectors read, so the next window opens at its last
                // sector. With count 16384, a hit at 16380 covering 10 sectors gives current +
                // 16389. At least two sectors are covered here, so the scan moves forward.
                next = current + i + covered - 1;
                break;
            }
        }
        current = next;
    }
    CloseDisk(fd);
    emit FileFoundForPID();
}

void T2M1ChipEngine::FillEntries(void* node, void* locations, bool flag)
{
    Q_UNUSED(flag);
    m_records.FillEntries(static_cast<const unsigned char*>(node), static_cast<_KeyValueLocation*>(locations));
}

void T2M1ChipEngine::FillExtentsOfCloneData()
{
    m_records.FillExtentsOfCloneData();
}

void T2M1ChipEngine::ParentUpdateFromAssignId()
{
    // Parents whose folder record is missing take ids the engine gives out.
    m_records.m_nNextId = m_nNextId;
    m_records.ParentUpdateFromAssignId();
    // Taken back so that ids given out later do not repeat the ones just used.
    m_nNextId = m_records.m_nNextId;
}

void T2M1ChipEngine::T2M1LeafCreateTree()
{
    std::vector<unsigned char> block(static_cast<size_t>(m_nBlockSize), 0);
    unsigned long count = 0;
    for (const _APFSLeafNodeRef* r = m_pLeafNodeHead; r; r = r->pNext)
        ++count;
    pApp.m_strPhaseText = tr("Phase 4 of 6");
    pApp.m_nPhaseCode = 6;
    emit ProcessInfo(tr("Searching metadata for files and folders..."));
    emit SetMaxProgress(count);

    m_records.m_nNextId = m_nNextId;
    m_records.m_nFileRecords = 0;
    unsigned long index = 0;
    for (const _APFSLeafNodeRef* r = m_pLeafNodeHead; r && !pApp.m_bStopProcess; r = r->pNext, ++index) {
        emit SetProgress(index);
        // Zeroed for each leaf, so that after a short read the tail holds zeros and not entries of
        // the block before.
        std::fill(block.begin(), block.end(), 0);
        if (_ReadDisk(m_nSectorMultiplier, pApp.m_strSourcePath, r->llSectorOffset, block.data(),
                      static_cast<unsigned int>(block.size()), 0)
                <= 0
            || LoadLE16(block.data() + 34) != 0 || LoadLE32(block.data() + 36) == 0)
            continue;
        m_records.CollectLeaf(block.data(), static_cast<uint32_t>(block.size()));
    }
    m_nNextId = m_records.m_nNextId;
    m_nFileRecords = static_cast<long long>(m_records.m_nFileRecords);
    // A Stop here ends only the reading of leaves. Clearing the flag lets the listing loop below
    // run, so the records gathered so far still reach the results.
    if (pApp.m_bStopProcess) {
        pApp.m_bScanStopped = 1;
        pApp.m_bStopProcess = 0;
    }

    CreateSystemDataRootNode();
    // Has to come before the listing, because MakeFoundFile passes on the extents of each record
    // as it stands at that moment.
    FillExtentsOfCloneData();
    if (m_records.m_pTempHead) {
        AddFilesFoldersFoundInList(false);
        if (!m_hashWantedParents.isEmpty())
            MarkSpecificFolder(false);
        if (!pApp.m_hashT2M1FoldersByParent.isEmpty())
            CreateDeepScanTree();
    }
}

void T2M1ChipEngine::MakeFoundFile(_T2M1TempList* record)
{
    tagNTDIR entry;
    memset(&entry, 0, sizeof entry);
    entry.llFileSize = static_cast<int64_t>(record->qwSize);
    entry.qwEntryId = static_cast<uint64_t>(record->llId);
    entry.qwParentId = static_cast<uint64_t>(record->llParent);
    entry.bTreeCheck = 2;
    // Nanoseconds become whole seconds: 1600000000500000000 gives 1600000000.
    entry.qwModifyTime = static_cast<uint64_t>(record->llModifyTime / kNanoseconds);
    entry.qwCreateTime = static_cast<uint64_t>(record->llCreateTime / kNanoseconds);
    entry.bAttributes = 0x20;
    entry.bFileSystem = kFileSystemCode;

    HandOverRules rules;
    rules.rootId = static_cast<unsigned long>(kRoot);
    rules.rootCode = kFileSystemCode;
    rules.parentZeroIsRoot = false;
    rules.sectorMultiplier = m_nSectorMultiplier;
    rules.volumeSectors = m_nTotalSectors;
    QString name = QAPFS::RecordName(record);
    if (name.isEmpty())
        name = QString::number(record->llId);
    std::vector<QChar> text(name.begin(), name.end());
    text.push_back(QChar(0));
    const HandOverResult result = HandOverFoundEntry(rules, &entry, text.data());
    // Without a record there is nothing that extents, the parent index or a preview could refer
    // to.
    if (!result.record)
        return;
    KeepExtentsOfFile(*record, static_cast<uint32_t>(result.record->qwEntryId), pApp.m_pT2M1ListHead,
                      pApp.m_pT2M1ListTail, pApp.m_hashT2M1ExtentsById);
    m_listParentIds.append(static_cast<long long>(result.record->qwParentId));
    IndexFileByParent(result.record);
    T2M1ChipRunningPreview(result.record, result.name, result.record->llFileSize);
}

void T2M1ChipEngine::AddFilesFoldersFoundInList(bool deletedFlag)
{
    pApp.m_strPhaseText = tr("Phase 5 of 6");
    pApp.m_nPhaseCode = 5;
    emit ProcessInfo(tr("Scanning for files and folders..."));
    emit SetMaxProgress(static_cast<unsigned long>(m_nFileRecords));
    // Runs before the loop, which files the records by their parent ids.
    ParentUpdateFromAssignId();
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    const bool specific = SpecificSearchInForce();
    unsigned long files = 0;
    for (_APFSTempList* r = m_records.m_pTempHead; r && !pApp.m_bStopProcess; r = r->pNext) {
        auto* record = static_cast<_T2M1TempList*>(r);
        // What lay directly below the volume's root is shown below "Lost Data".
        if (record->llParent == kRoot && record->bSystemNode != 7)
            record->llParent = m_nLostDataId;
        if (record->wKind == ApfsIds::kFolder && !record->bPlaceholder) {
            MultiInsert(pApp.m_hashT2M1FoldersByParent, record->llParent, record);
            record->bMarked = 0;
            if (!deletedFlag && specific)
                pApp.m_hashT2M1FoldersById.insert(record->llId, record);
        } else if (record->wKind == ApfsIds::kFile && record->llParent != kLostFolders && record->qwSize != 0
                   && !record->bPlaceholder) {
            if (!deletedFlag && (files & 0xFF) == 0)
                emit SetProgress(files);
            // Counted before the by-type filter, so progress also moves for files that are then
            // dropped.
            ++files;
            if (ValidateIdForSpecificSearch(QAPFS::RecordName(record), record->llParent))
                MakeFoundFile(record);
        }
    }
}
