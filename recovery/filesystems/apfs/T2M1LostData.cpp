/*
 * Builds the results tree for folders and files recovered from leaf records.
 * CreateSystemDataRootNode first makes the "Lost Data" record, whose id the later steps rely on.
 * CreateDeepScanTree then works down from that id through a folder queue, adds folders that were
 * not reached, and finally makes holders for parents known only from files. m_hashInsertedFolders
 * prevents double insertion, and pApp.m_hashTreeItemById tells where children attach. In a search
 * by type, names are validated and their parent chains marked before the tree is built, since
 * building it ends by releasing the records and hashes.
 */
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/RecordList.h"
#include "recovery/filesystems/common/FoundEntryHandOver.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/ResultsSink.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Record times are divided by this to give the seconds InsertFolder expects: 5000000000 becomes 5.
constexpr long long kNanoseconds = 1000000000;
constexpr uint16_t kSystemDataKind = 0x10;

// Gives a holder folder a readable name, such as "Folder 57" for number 57, when only its id is
// known.
QString LostFolderName(long long id)
{
    return QCoreApplication::translate("T2M1ChipEngine", "Folder") + QLatin1Char(' ') + QString::number(id);
}

} // namespace

void T2M1ChipEngine::AddRootItemIfNotAdded()
{
    QAPFS::AddVolumeRootItem(&ResultsSink::CreateT2M1TreeRoot, m_hashInsertedFolders);
}

// Call this only once the folder has its tree item. Queueing lets its children be visited, the
// inserted mark stops a second copy, and the stored item is where children attach.
void T2M1ChipEngine::RegisterFolder(long long id, QTreeWidgetItem* item)
{
    QueueFolder(id);
    m_hashInsertedFolders.insert(id, 1);
    pApp.m_hashTreeItemById.insert(id, item);
}

// Accepts every record when the first recover type is set or no search by type is in force;
// otherwise the record must have been marked by SearchSpecificFolder.
bool T2M1ChipEngine::Wanted(const _APFSTempList* record) const
{
    return pApp.m_bRecoverType[0] != 0 || record->bMarked || !SpecificSearchInForce();
}

// Takes one id from the shared counter: if that is 4294967294, the next entry gets 4294967293. If
// the record can't be allocated, neither the counter nor m_nLostDataId changes.
void T2M1ChipEngine::CreateSystemDataRootNode()
{
    // Zeroed memory leaves the remaining fields, such as the mark and the placeholder flag, at 0.
    auto* record = static_cast<_T2M1TempList*>(calloc(1, sizeof(_T2M1TempList)));
    if (!record)
        return;
    record->llParent = kRoot;
    record->llId = m_nNextId;
    record->llObjectId = m_nNextId;
    m_nLostDataId = m_nNextId;
    --m_nNextId;
    record->bSystemNode = 7;
    record->wKind = kSystemDataKind;
    // Not a record of the volume: the parent repair leaves it where it is.
    record->bRawFolder = 4;
    const QString name = tr("Lost Data");
    // One extra zeroed unit ends the text: nine characters take ten units, while wNameLength stays
    // 9. If this allocation fails the length stays 0.
    record->pName = static_cast<char16_t*>(calloc(static_cast<size_t>(name.size()) + 1, sizeof(char16_t)));
    if (record->pName) {
        memcpy(record->pName, name.utf16(), static_cast<size_t>(name.size()) * sizeof(char16_t));
        record->wNameLength = static_cast<uint16_t>(name.size());
    }
    AppendListRecord(m_records.m_pTempHead, m_records.m_pTempTail, static_cast<_APFSTempList*>(record));
    MultiInsert(m_records.m_hashTempById, record->llId, static_cast<_APFSTempList*>(record));
    MultiInsert(pApp.m_hashT2M1FoldersByParent, kRoot, record);
    // SearchSpecificFolder climbs through this hash, so the node must be in it for a climb to pass
    // "Lost Data" on its way to the root.
    if (SpecificSearchInForce())
        pApp.m_hashT2M1FoldersById.insert(record->llId, record);
}

// Doesn't queue the node, because CreateDeepScanTree has already started its queue with this id.
void T2M1ChipEngine::AddSystemDataRootTree()
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    if (!pApp.m_pResultsWindow)
        return;
    // Several records can share an id, so bSystemNode picks out the one made by
    // CreateSystemDataRootNode.
    for (_APFSTempList* r : MultiValues(m_records.m_hashTempById, m_nLostDataId)) {
        auto* record = static_cast<_T2M1TempList*>(r);
        if (record->bSystemNode != 7)
            continue;
        tagNTDIR entry;
        memset(&entry, 0, sizeof entry);
        entry.qwEntryId = static_cast<uint64_t>(record->llId);
        entry.qwParentId = static_cast<uint64_t>(kRoot);
        entry.bTreeCheck = 2;
        entry.bAttributes = 0x10;
        entry.bFileSystem = kFileSystemCode;
        QString name = QAPFS::RecordName(record);
        std::vector<QChar> text(name.begin(), name.end());
        // The name is passed as a bare pointer, so it needs its own terminating zero.
        text.push_back(QChar(0));
        pApp.m_pResultsWindow->SetDirToTree(&entry, text.data(), kFileSystemCode);
        ++pApp.m_nFoldersFound;
        ++pApp.m_nEntriesFound;
        // The folders found in leaf records go below it by its id.
        {
            // The tree item is found again through the entry's id, under the lock that guards the
            // found entries. Ids start at 4294967294, so the cast loses nothing even where
            // unsigned long has 32 bits.
            QMutexLocker locker(&FoundEntryLock());
            for (const tagNTDIR* made : MultiValues(pApp.m_hashNTDirById, static_cast<unsigned long>(record->llId)))
                if (QTreeWidgetItem* item = made->pTreeItem; item && made->bFileSystem == kFileSystemCode)
                    pApp.m_hashTreeItemById.insert(record->llId, item);
        }
        m_hashInsertedFolders.insert(record->llId, 1);
        return;
    }
}

// Can run once per collected set of records, because it releases them at the end, even after a
// stop.
void T2M1ChipEngine::CreateDeepScanTree()
{
    pApp.m_bStopProcess = 0;
    m_nTreeProgress = 0;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    pApp.m_strPhaseText = tr("Phase 6 of 6");
    pApp.m_nPhaseCode = 2;
    emit ProcessInfo(tr("Inserting found folder items..."));
    emit SetMaxProgress(static_cast<unsigned long>(pApp.m_hashT2M1FoldersByParent.size()));
    pApp.m_nProgressCount = 0;

    FreeFolderQueue();
    QueueFolder(m_nLostDataId);
    bool stopped = false;
    // The next node is read after the body has run, so folders that RegisterFolder queues
    // meanwhile are visited too, level by level.
    for (_FolderQueueNode* node = m_pFolderQueueHead; node && !stopped; node = node->pNext) {
        for (_T2M1TempList* folder : MultiValues(pApp.m_hashT2M1FoldersByParent, node->llId)) {
            if (pApp.m_bStopProcess) {
                stopped = true;
                break;
            }
            if (m_nTreeProgress == 0 || m_nTreeProgress % 512 != 0)
                emit SetProgress(static_cast<unsigned long>(m_nTreeProgress));
            ++m_nTreeProgress;
            // Skipping inserted ids also ends loops in damaged parent links. A skipped folder
            // isn't queued, so its children aren't reached from here.
            if (!Wanted(folder) || m_hashInsertedFolders.value(folder->llId, 0) == 1)
                continue;
            if (pApp.m_nFoldersFound == 0)
                AddRootItemIfNotAdded();
            // The first wanted folder brings in "Lost Data", so the node doesn't appear when there
            // is nothing to put below it.
            if (!m_bSystemDataAdded) {
                AddSystemDataRootTree();
                m_bSystemDataAdded = 1;
            }
            QTreeWidgetItem* item = InsertFolder(folder->llId, folder->llParent, folder->llCreateTime / kNanoseconds,
                                                 folder->llModifyTime / kNanoseconds, QAPFS::RecordName(folder), false);
            if (item)
                RegisterFolder(folder->llId, item);
        }
    }
    if (!stopped && !pApp.m_bStopProcess) {
        // "Lost Data" goes in first, so lost folders and files have their place.
        bool lostItems = !m_listParentIds.isEmpty();
        // One real folder record is enough, so the search ends at the first; placeholders don't
        // count.
        for (const _APFSTempList* r = m_records.m_pTempHead; r && !lostItems; r = r->pNext)
            lostItems = r->wKind == ApfsIds::kFolder && !r->bPlaceholder;
        if (!m_bSystemDataAdded && lostItems) {
            if (pApp.m_nFoldersFound == 0)
                AddRootItemIfNotAdded();
            AddSystemDataRootTree();
            m_bSystemDataAdded = 1;
        }
        AddT2M1OrphansFolders();
        if (!pApp.m_bStopProcess)
            AddT2M1OrphanFiles();
    }
    // The folder hashes point into these records, so both go together and neither may be used
    // afterwards.
    m_records.ReleaseTempRecords();
    ClearHashList();
}

// Returns false only when stopTest is set and the user has stopped. True doesn't promise an item:
// the flag is set before the insertion, so a failed one isn't tried again.
bool T2M1ChipEngine::MakeLostFoldersItem(bool stopTest)
{
    if (pApp.m_bLostFoldersAdded)
        return true;
    QueueFolder(kLostFolders);
    pApp.m_bLostFoldersAdded = 1;
    if (stopTest && pApp.m_bStopProcess)
        return false;
    pApp.m_pLostFoldersItem = InsertFolder(kLostFolders, m_nLostDataId, 0, 0, tr("Lost Folders"), false);
    if (pApp.m_pLostFoldersItem)
        RegisterFolder(kLostFolders, pApp.m_pLostFoldersItem);
    return true;
}

// Goes over the record list until a pass inserts nothing. Each further pass needs at least one
// newly registered id, and registered ids are skipped, so the loop ends.
void T2M1ChipEngine::AddT2M1OrphansFolders()
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    const bool specific = SpecificSearchInForce();
    bool inserted = true;
    while (inserted && !pApp.m_bStopProcess) {
        inserted = false;
        emit ProcessInfo(tr("Searching lost folders, please wait..."));
        for (_APFSTempList* r = m_records.m_pTempHead; r; r = r->pNext) {
            if (pApp.m_bStopProcess)
                return;
            if (r->wKind != ApfsIds::kFolder || r->bPlaceholder || r->llId == kRoot || r->llId == m_nLostDataId
                || m_hashInsertedFolders.value(r->llId, 0) == 1)
                continue;
            if (specific && !r->bMarked)
                continue;
            // The parent has no tree item yet, so a holder for it is made below "Lost Folders" and
            // registered under the parent's id. Later folders with the same parent then find that
            // item and share the holder.
            if (!pApp.m_hashTreeItemById.value(r->llParent, nullptr)) {
                // The parent counts as inserted but has no item to attach to, so the folder is
                // left out of this pass.
                if (m_hashInsertedFolders.value(r->llParent, 0) == 1)
                    continue;
                if (pApp.m_nFoldersFound == 0)
                    AddRootItemIfNotAdded();
                if (!MakeLostFoldersItem(true) || pApp.m_bStopProcess)
                    return;
                pApp.m_pCurrentTreeItem = pApp.m_pLostFoldersItem;
                if (QTreeWidgetItem* holder = InsertFolder(r->llParent, kLostFolders, 0, 0, LostFolderName(m_records.LostFolderNumber(r->llParent)), false))
                    RegisterFolder(r->llParent, holder);
                if (pApp.m_bStopProcess)
                    return;
            }
            emit ProcessInfo(tr("Adding lost folders") + QStringLiteral(" (") + tr("Id: ") + QString::number(r->llId)
                             + QStringLiteral(")"));
            // Reports only at multiples of 128 (0, 128, 256), which keeps the signal rate low.
            if (m_nTreeProgress % 128 == 0 && !pApp.m_bScanStopped)
                emit SetProgress(static_cast<unsigned long>(m_nTreeProgress));
            ++m_nTreeProgress;
            if (QTreeWidgetItem* item = InsertFolder(r->llId, r->llParent, r->llCreateTime / kNanoseconds,
                                                     r->llModifyTime / kNanoseconds, QAPFS::RecordName(r), false)) {
                RegisterFolder(r->llId, item);
                inserted = true;
            }
        }
    }
}

// Makes folders only for the parent ids of files; the files themselves aren't placed here.
void T2M1ChipEngine::AddT2M1OrphanFiles()
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    // Remembers the previous id so that runs are skipped cheaply. For 57, 57, 90, 57 the second is
    // caught here and the last by m_hashInsertedFolders, leaving two holders.
    long long last = kLostFolders;
    for (int i = 0; i < m_listParentIds.size() && !pApp.m_bStopProcess; ++i) {
        const long long id = m_listParentIds.at(i);
        if (id == m_nLostDataId || id == last)
            continue;
        if (id == kRoot && pApp.m_nFoldersFound == 0)
            AddRootItemIfNotAdded();
        if (m_hashInsertedFolders.value(id, 0) == 1) {
            last = id;
            continue;
        }
        if (pApp.m_nFoldersFound == 0)
            AddRootItemIfNotAdded();
        // No stop test is needed, as the loop condition checks for a stop before the next id.
        MakeLostFoldersItem(false);
        if (QTreeWidgetItem* item = InsertFolder(id, kLostFolders, 0, 0, LostFolderName(m_records.LostFolderNumber(id)), false))
            RegisterFolder(id, item);
        last = id;
    }
}

bool T2M1ChipEngine::VerifyForSpecificSearch(QString name)
{
    std::vector<QChar> text(name.begin(), name.end());
    text.push_back(QChar(0));
    // The leading :: selects the free function rather than this member of the same name.
    return ::VerifyForSpecificSearch(text.data());
}

// Without a search by type everything passes and nothing is recorded. With one, a matching name
// also records its parent, which MarkSpecificFolder needs later.
bool T2M1ChipEngine::ValidateIdForSpecificSearch(QString name, long long parentId)
{
    if (!SpecificSearchInForce())
        return true;
    if (!VerifyForSpecificSearch(name))
        return false;
    MultiInsert(m_hashWantedParents, parentId, parentId);
    return true;
}

// Run this after the names have been validated and before the tree is built, because Wanted reads
// the marks and ClearHashList empties the recorded parents.
void T2M1ChipEngine::MarkSpecificFolder(bool walk)
{
    if (!SpecificSearchInForce())
        return;
    for (auto it = m_hashWantedParents.constBegin(); it != m_hashWantedParents.constEnd(); ++it)
        SearchSpecificFolder(it.value(), walk);
}

// Marks a folder and its ancestors so the path to a wanted file is kept. If 40 lies in 12 and 12
// in the root 2, starting at 40 marks 40 and 12. A later start at 41, also in 12, marks 41 and
// stops at 12, whose ancestors are already done.
void T2M1ChipEngine::SearchSpecificFolder(long long id, bool walk)
{
    // Each step marks a new folder, so the walk ends within the folder count.
    while (id != kRoot) {
        // The flag selects the folders met by the walk or those from leaf records. An id not found
        // in the chosen hash ends the climb, keeping the marks set so far.
        if (walk) {
            MyNTDirList* folder = pApp.m_hashWalkFoldersById.value(id, nullptr);
            if (!folder || folder->bMarked)
                return;
            folder->bMarked = 1;
            id = static_cast<long long>(folder->qwParentId);
        } else {
            _T2M1TempList* folder = pApp.m_hashT2M1FoldersById.value(id, nullptr);
            if (!folder || folder->bMarked)
                return;
            folder->bMarked = 1;
            id = folder->llParent;
        }
    }
}
