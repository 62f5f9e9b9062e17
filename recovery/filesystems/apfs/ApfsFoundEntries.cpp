#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/filesystems/apfs/ApfsExtentLists.h"
#include "recovery/filesystems/apfs/ApfsKeyValues.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/RecordList.h"
#include "recovery/filesystems/common/FoundEntryHandOver.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/ResultsSink.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QMutexLocker>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

using namespace ApfsIds;

constexpr long long kNanoseconds = 1000000000;


} // namespace

// The extents of a found file in logical order, without the repeats that
// several versions of one leaf leave.
_APFSFileExtent* SortedExtentCopy(const _APFSFileExtent* chain)
{
    // Most files have one extent: nothing to order.
    if (chain && !chain->pNext) {
        auto* copy = static_cast<_APFSFileExtent*>(calloc(1, sizeof(_APFSFileExtent)));
        if (copy) {
            memcpy(copy, chain, sizeof *copy);
            copy->pNext = nullptr;
        }
        return copy;
    }
    std::vector<const _APFSFileExtent*> extents;
    for (const _APFSFileExtent* e = chain; e; e = e->pNext)
        extents.push_back(e);
    // Among equal offsets the extent added later comes first.
    std::reverse(extents.begin(), extents.end());
    std::stable_sort(extents.begin(), extents.end(), [](const _APFSFileExtent* a, const _APFSFileExtent* b) {
        return a->qwLogicalOffset < b->qwLogicalOffset;
    });
    _APFSFileExtent* head = nullptr;
    _APFSFileExtent* tail = nullptr;
    for (const _APFSFileExtent* e : extents) {
        if (tail && tail->qwLogicalOffset == e->qwLogicalOffset
            && (e->qwPhysicalBlock == 0
                || (e->qwPhysicalBlock == tail->qwPhysicalBlock && e->qwLengthAndFlags == tail->qwLengthAndFlags)))
            continue;
        auto* copy = static_cast<_APFSFileExtent*>(calloc(1, sizeof(_APFSFileExtent)));
        if (!copy)
            break;
        memcpy(copy, e, sizeof *copy);
        copy->pNext = nullptr;
        if (tail)
            tail->pNext = copy;
        else
            head = copy;
        tail = copy;
    }
    return head;
}

bool QAPFS::VerifyForSpecificSearch(QString name)
{
    const std::u16string units = name.toStdU16String();
    std::vector<QChar> text(units.size() + 1, QChar(0));
    for (size_t i = 0; i < units.size(); ++i)
        text[i] = QChar(static_cast<ushort>(units[i]));
    return ::VerifyForSpecificSearch(text.data());
}

bool QAPFS::ValidateIdForSpecificSearch(QString name, long long parent)
{
    if (!SpecificSearchInForce())
        return true;
    if (!VerifyForSpecificSearch(name))
        return false;
    MultiInsert(m_hashWantedParents, parent, parent);
    return true;
}

long long QAPFS::AssignedParentId(long long parent) const
{
    const auto candidates = ValuesOf(m_hashTempByOid, parent);
    const auto first = candidates.begin();
    if (first == candidates.end())
        return parent;
    if (std::next(first) == candidates.end())
        return (*first)->wKind == kFolder ? (*first)->llId : parent;
    const long long named = m_hashNamesUnder.value(parent, 0);
    _APFSTempList* chosen = nullptr;
    for (_APFSTempList* c : candidates) {
        if (c->wKind != kFolder)
            continue;
        if (!chosen)
            chosen = c;
        if (c->llChildCount == named) {
            chosen = c;
            break;
        }
    }
    return chosen ? chosen->llId : parent;
}

void QAPFS::ParentUpdateFromAssignId()
{
    // The records of one folder come together, and what a parent's id
    // becomes depends on that id alone (the walk changes no id, kind or
    // child count it looks at): it is looked up once for each run of them.
    // A parent whose folder record is gone is known by its inode number
    // only, which may be any record's id as well: it gets an id of its own
    // past every one given out, the same for all its children, and keeps
    // the inode number for the name of its folder under "Lost Folders".
    m_hashLostParentInode.clear();
    QHash<long long, long long> lostIdOfInode;
    bool known = false;
    long long lastParent = 0;
    long long lastAssigned = 0;
    for (_APFSTempList* r = m_pTempHead; r; r = r->pNext) {
        if (r->bRawFolder)
            continue;
        if (!known || r->llParent != lastParent) {
            lastParent = r->llParent;
            lastAssigned = AssignedParentId(lastParent);
            if (lastAssigned == lastParent && lastParent != kRoot && lastParent != kLostFolders
                && !HasFolderRecord(lastParent)) {
                auto lost = lostIdOfInode.find(lastParent);
                if (lost == lostIdOfInode.end()) {
                    lost = lostIdOfInode.insert(lastParent, m_nNextId);
                    m_hashLostParentInode.insert(m_nNextId, lastParent);
                    m_nNextId += m_nIdStep;
                }
                lastAssigned = lost.value();
            }
            known = true;
        }
        r->llParent = lastAssigned;
    }
}

bool QAPFS::HasFolderRecord(long long oid) const
{
    for (const _APFSTempList* c : ValuesOf(m_hashTempByOid, oid)) {
        if (c->wKind == kFolder)
            return true;
    }
    return false;
}

long long QAPFS::LostFolderNumber(long long id) const
{
    return m_hashLostParentInode.value(id, id);
}

tagNTDIR* QAPFS::AppendFound(tagNTDIR& entry, const QChar* name, _APFSTempList* record)
{
    HandOverRules rules;
    rules.rootId = kRoot;
    rules.rootCode = kFileSystemCode;
    rules.parentZeroIsRoot = false;
    rules.sectorMultiplier = m_nSectorMultiplier;
    rules.volumeSectors = m_nTotalSectors;
    const HandOverResult result = HandOverFoundEntry(rules, &entry, name);
    if (!result.record)
        return nullptr;
    if (record) {
        const auto fileId = static_cast<uint32_t>(result.record->qwEntryId);
        KeepExtentsOfFile(*record, fileId, pApp.m_pApfsListHead, pApp.m_pApfsListTail, pApp.m_hashExtentsById);
        KeepAttributesOfFile(*record, fileId);
    }
    // The lost-files walk passes over an id that repeats the one before it:
    // the files of one folder, which come together, leave one id.
    const auto parent = static_cast<long long>(result.record->qwParentId);
    if (m_listParentIds.isEmpty() || m_listParentIds.constLast() != parent)
        m_listParentIds.append(parent);
    if (result.previewDue)
        emit APFSRunningPreview(result.record, result.name);
    return result.record;
}

void QAPFS::IndexFilesByParent()
{
    QMutexLocker locker(&FoundEntryLock());
    // Every file found adds a key to the index by id: made large enough at
    // once, it is not rehashed a dozen times on the way.
    pApp.m_hashParentById.reserveFurtherKeys(pApp.m_nFilesFound);
    for (tagNTDIR* e = pApp.m_pNTDirHead; e; e = e->pNext) {
        // Folders were filed as they went into the tree.
        if (e == pApp.m_pNTDirHead || (e->bAttributes & 0x10) || e->bFileSystem != kFileSystemCode)
            continue;
        const auto parent = static_cast<unsigned long>(e->qwParentId);
        MultiInsert(pApp.m_hashParentById, static_cast<unsigned long>(e->qwEntryId), parent);
        MultiInsert(pApp.m_hashFoundByExt, parent, e);
    }
}

void QAPFS::MakeFoundFile(_APFSTempList* record)
{
    tagNTDIR entry;
    memset(&entry, 0, sizeof entry);
    entry.llFileSize = static_cast<int64_t>(record->qwSize);
    entry.qwEntryId = static_cast<uint64_t>(record->llId);
    entry.qwParentId = static_cast<uint64_t>(record->llParent);
    entry.bTreeCheck = 2;
    entry.qwModifyTime = static_cast<uint64_t>(record->llModifyTime / kNanoseconds);
    entry.qwCreateTime = static_cast<uint64_t>(record->llCreateTime / kNanoseconds);
    entry.bAttributes = 0x20;
    entry.bFileSystem = kFileSystemCode;
    // The name goes over as the record keeps it, ended by a zero, without a
    // copy; a file without one is listed by its id.
    if (NameKeptAsIs(record)) {
        AppendFound(entry, reinterpret_cast<const QChar*>(record->pName), record);
        return;
    }
    QString name = RecordName(record);
    if (name.isEmpty())
        name = QString::number(record->llId);
    AppendFound(entry, name.constData(), record);
}

void QAPFS::AddFilesEntry(void* entryPtr, QChar* name)
{
    auto* entry = static_cast<tagNTDIR*>(entryPtr);
    if (!entry)
        return;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    int length = 0;
    while (name && length < 255 && name[length] != QChar(0))
        ++length;
    const QString text = name ? QString(name, length) : QString();
    if (SpecificSearchInForce()) {
        if (!VerifyForSpecificSearch(text))
            return;
        MultiInsert(m_hashWantedParents, static_cast<long long>(entry->qwParentId),
                    static_cast<long long>(entry->qwParentId));
    }
    tagNTDIR copy;
    memcpy(&copy, entry, sizeof copy);
    copy.pNext = nullptr;
    AppendFound(copy, text.constData(), nullptr);
    entry->llFileSize = copy.llFileSize;
}

void QAPFS::AddFilesFoldersFoundInList()
{
    ParentUpdateFromAssignId();
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    if (pApp.m_bDeepScan || pApp.m_bQuickScan) {
        emit ProcessInfo(tr("Gathering files and folders information..."));
        pApp.m_strPhaseText = pApp.m_bDeepScan ? tr("Phase 3 of 4") : tr("Phase 2 of 3");
        pApp.m_nPhaseCode = 5;
        emit SetMaxProgress(static_cast<unsigned long>(m_nFileRecords));
    }
    const bool specific = SpecificSearchInForce();
    // Each file with extents adds one to the index of extents by id: made
    // that large at once, it is not rehashed on the way.
    const unsigned long long wanted = static_cast<unsigned long long>(pApp.m_hashExtentsById.size()) + m_nFileRecords;
    pApp.m_hashExtentsById.reserve(static_cast<int>(std::min<unsigned long long>(wanted, INT_MAX / 2)));
    unsigned long files = 0;
    for (_APFSTempList* r = m_pTempHead; r && !pApp.m_bStopProcess; r = r->pNext) {
        if (r->wKind == kFolder && !r->bPlaceholder) {
            MultiInsert(pApp.m_hashFoldersByParent, static_cast<long long>(r->llParent), r);
            r->bMarked = 0;
            if (specific)
                MultiInsert(pApp.m_hashFoldersById, static_cast<long long>(r->llId), r);
        } else if ((r->wKind == kFile || (r->wKind == kLink && r->pLinkTarget)) && r->llParent != kLostFolders
                   && (r->qwSize != 0 || r->bInodeRead || HasResourceFork(r->llObjectId)) && !r->bPlaceholder) {
            // A file whose own record says it is empty is saved as an empty
            // file; one known by its name alone has no size to go by.
            if ((files & 0xFF) == 0)
                emit SetProgress(files);
            ++files;
            // The name is made only for the by-type search that looks at it.
            if (!specific || ValidateIdForSpecificSearch(RecordName(r), r->llParent)) {
                MakeFoundFile(r);
                // The found entry keeps its own copy of the name, and nothing
                // after this looks at a file's: given back now, it no longer
                // adds to the scan's highest use of memory.
                DropName(r);
            }
        }
    }
    if (!pApp.m_bStopProcess && m_rawHits.m_pRawHitHead)
        AddRawFilesAndFolders();
}

void QAPFS::MarkSpecificFolder()
{
    if (!SpecificSearchInForce())
        return;
    for (auto it = m_hashWantedParents.constBegin(); it != m_hashWantedParents.constEnd(); ++it) {
        long long id = it.value();
        // Each step marks a new folder, so the walk ends within the folder count.
        while (id != kRoot) {
            _APFSTempList* folder = pApp.m_hashFoldersById.value(id, nullptr);
            if (!folder || folder->bMarked)
                break;
            folder->bMarked = 1;
            id = folder->llParent;
        }
    }
}

void QAPFS::RegisterFolder(long long id, QTreeWidgetItem* item)
{
    QueueFolder(id);
    m_hashInsertedFolders.insert(id, 1);
    pApp.m_hashTreeItemById.insert(id, item);
}

void QAPFS::QueueFolder(long long id)
{
    auto* node = static_cast<_FolderQueueNode*>(calloc(1, sizeof(_FolderQueueNode)));
    if (node) {
        node->llId = id;
        if (m_pFolderQueueTail)
            m_pFolderQueueTail->pNext = node;
        else
            m_pFolderQueueHead = node;
        m_pFolderQueueTail = node;
    }
}

QTreeWidgetItem* QAPFS::InsertFolder(long long id, long long parent, long long create, long long modify,
                                     const QString& name)
{
    if (!pApp.m_pResultsWindow)
        return nullptr;
    tagNTDIR entry;
    memset(&entry, 0, sizeof entry);
    entry.bAttributes = 0x10;
    entry.qwEntryId = static_cast<uint64_t>(id);
    entry.qwParentId = static_cast<uint64_t>(parent);
    entry.bTreeCheck = 2;
    entry.qwModifyTime = static_cast<uint64_t>(modify / kNanoseconds);
    entry.qwCreateTime = static_cast<uint64_t>(create / kNanoseconds);
    entry.bFileSystem = kFileSystemCode;
    return pApp.m_pResultsWindow->InsertFoldersInTree(&entry, name, true);
}

void QAPFS::InsertFoldersInTreeSequentially()
{
    if (pApp.m_bStopProcess) {
        pApp.m_bScanStopped = 1;
        pApp.m_bStopProcess = 0;
    }
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    m_nTreeProgress = 0;
    emit ProcessInfo(tr("Creating directory tree..."));
    if (!m_rawHits.m_pRawHitHead) {
        if (pApp.m_bDeepScan) {
            pApp.m_strPhaseText = tr("Phase 4 of 4");
            pApp.m_nPhaseCode = 2;
        }
        emit SetMaxProgress(static_cast<unsigned long>(pApp.m_hashFoldersByParent.size()));
        pApp.m_nProgressCount = 0;
    }
    if (pApp.m_bQuickScan) {
        pApp.m_strPhaseText = tr("Phase 3 of 3");
        pApp.m_nPhaseCode = 2;
    }
    FreeFolderQueue();
    QueueFolder(kRoot);
    m_hashInsertedFolders.insert(kRoot, 1);
    const bool everything = pApp.m_bRecoverType[0] != 0;
    const bool specific = SpecificSearchInForce();
    bool aborted = false;
    for (_FolderQueueNode* node = m_pFolderQueueHead; node && !aborted; node = node->pNext) {
        for (_APFSTempList* folder : MultiValues(pApp.m_hashFoldersByParent, node->llId)) {
            if (pApp.m_bStopProcess) {
                aborted = true;
                break;
            }
            if (m_nTreeProgress == 0 || m_nTreeProgress % 1024 != 0)
                emit SetProgress(static_cast<unsigned long>(m_nTreeProgress));
            ++m_nTreeProgress;
            if (!(everything || folder->bMarked || !specific))
                continue;
            // A folder met twice (two names of one id) is placed once.
            if (m_hashInsertedFolders.value(folder->llId, 0) == 1)
                continue;
            if (pApp.m_nFoldersFound == 0)
                AddRootItemIfNotAdded();
            QTreeWidgetItem* item = InsertFolder(folder->llId, folder->llParent, folder->llCreateTime,
                                                 folder->llModifyTime, RecordName(folder));
            if (item)
                RegisterFolder(folder->llId, item);
        }
        if (pApp.m_bStopProcess)
            aborted = true;
    }
    emit APFSExpandedTree();
    if (!aborted) {
        if (pApp.m_bQuickScan && pApp.m_bScanStopped) {
            pApp.m_nPhaseCode = 2;
            emit SetMaxProgress(100);
            emit SetProgress(99);
        }
        if (!pApp.m_bStopProcess)
            AddAPFSLostFolders(false);
        if (!pApp.m_bStopProcess)
            AddAPFSLostFiles(false);
    }
    ReleaseTempRecords();
}
