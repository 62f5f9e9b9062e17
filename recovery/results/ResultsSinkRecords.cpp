// The found-entry records: appended, indexed and classified by type, the ids
// of the file extensions, and the found entries of a scan reset and released.

#include "recovery/results/ResultsSink.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/BackgroundFree.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/core/ScanUnreadableSectors.h"
#include "recovery/filetypes/ExtensionCatalogue.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/filetypes/tagAppendHdrFile.h"
#include "recovery/results/FoundEntryBlocks.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/ResultsSinkTree.h"
#include "recovery/results/TreeChange.h"
#include "recovery/results/tagNTDIR.h"

#include <QMutex>
#include <QTreeWidget>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

using namespace ResultsSinkTree;

namespace {

// Times the dynamic extension tables were emptied, by any sink.
unsigned long long g_nOtherExtTablesCleared = 0;

}  // namespace

// ---- records ----

tagNTDIR* ResultsSink::AppendCopy(const tagNTDIR& working)
{
    if (!pApp.m_pNTDirTail)
        return nullptr;
    auto* record = static_cast<tagNTDIR*>(FoundEntryStorage().Take(sizeof(tagNTDIR), alignof(uint64_t)));
    if (!record)
        return nullptr;
    std::memcpy(record, &working, sizeof *record);
    record->pNext = nullptr;
    record->pName = nullptr;
    record->pTreeItem = nullptr;
    record->pCarveExtra = nullptr;   // a record's extra block is its own, made by the appender
    pApp.m_pNTDirTail->pNext = record;
    pApp.m_pNTDirTail = record;
    return record;
}

void ResultsSink::IndexParent(tagNTDIR* r)
{
    MultiInsert(pApp.m_hashFoundByExt, static_cast<unsigned long>(r->qwParentId), r);
    MultiInsert(pApp.m_hashParentById, static_cast<unsigned long>(r->qwEntryId),
                static_cast<unsigned long>(r->qwParentId));
}

void ResultsSink::ClassifyFile(tagNTDIR* r, const QString& name)
{
    // The ids follow from the text after the name's last dot (the catalogue
    // trims and upper-cases it), the file system and the kind of scan; the
    // files of a folder mostly share it, so the last answer is kept. A name
    // is short: the dot and the comparison are plain loops here, cheaper than
    // a call into the library for each file.
    const QChar* units = name.constData();
    int dot = name.size() - 1;
    while (dot >= 0 && units[dot] != QLatin1Char('.'))
        --dot;
    const QStringView suffix = dot < 0 ? QStringView() : QStringView(units + dot + 1, name.size() - dot - 1);
    const bool baseIds = pApp.m_bQuickScan || pApp.m_bCDMode;
    LastType& last = m_lastType;
    if (!last.known || last.tablesCleared != g_nOtherExtTablesCleared || last.dotted != (dot >= 0)
        || last.fileSystem != r->bFileSystem || last.baseIds != baseIds
        || !std::equal(suffix.begin(), suffix.end(), last.suffix.constBegin(), last.suffix.constEnd())) {
        last.known = true;
        last.tablesCleared = g_nOtherExtTablesCleared;
        last.dotted = dot >= 0;
        last.fileSystem = r->bFileSystem;
        last.baseIds = baseIds;
        last.suffix = suffix.toString();
        last.category = GetCategory_ID(name);
        last.extension = GetExt_ID(name, r->bFileSystem);
        last.categoryCounted = false;
    }
    const unsigned long long category = last.category;
    const unsigned long long extension = last.extension;
    if (category == 0 || extension == 0)
        return;
    r->bTypeFlags |= 0x60;
    r->qwExtensionId = extension;
    r->bTypeCheck = 2;
    const auto ext = static_cast<unsigned long>(extension);
    const auto cat = static_cast<unsigned long>(category);
    if (!pApp.m_listFoundExtIds.contains(ext)) {
        pApp.m_listFoundExtIds.append(ext);
        MultiInsert(pApp.m_hashExtByCategory, cat, ext);
    }
    // The count of categories is emptied only with the tables the answer
    // belongs to: one filing serves every file of the same answer.
    if (!last.categoryCounted) {
        pApp.m_hashCategoryCount.insert(cat, cat);
        last.categoryCounted = true;
    }
}

tagNTDIR* ResultsSink::RecordWithItem(unsigned long long id, int fileSystem) const
{
    const QList<tagNTDIR*> records = MultiValues(pApp.m_hashNTDirById, static_cast<unsigned long>(id));
    for (tagNTDIR* r : records)
        if (fileSystem < 0 || r->bFileSystem == fileSystem)
            return r;
    return nullptr;
}

QTreeWidgetItem* ResultsSink::RootItemFor(unsigned long long parentId) const
{
    const tagNTDIR* head = pApp.m_pNTDirHead;
    if (head && head->pTreeItem && head->qwEntryId == parentId)
        return head->pTreeItem;
    return nullptr;
}

QTreeWidgetItem* ResultsSink::NewFolderItem(const tagNTDIR& r, const QString& shown) const
{
    auto* item = new QTreeWidgetItem;
    item->setText(kColumnName, shown);
    item->setText(kColumnId, QString::number(r.qwEntryId));
    item->setText(kColumnParent, QString::number(r.qwParentId));
    item->setText(kColumnMarker, QStringLiteral("1"));
    item->setText(kColumnFileSystem, QString::number(r.bFileSystem));
    item->setSizeHint(kColumnName, QSize(22, 22));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(kColumnName, Qt::Checked);
    return item;
}

tagNTDIR* ResultsSink::CreateRootItemEntry(unsigned long id, unsigned int code)
{
    QMutexLocker locker(&FoundEntryLock());
    auto* root = static_cast<tagNTDIR*>(std::calloc(1, sizeof(tagNTDIR)));
    if (!root)
        return nullptr;
    root->qwEntryId = id;
    const bool known = code == 1 || code == 2 || code == 3 || code == 5 || code == 6;
    root->bFileSystem = known ? static_cast<uint8_t>(code) : 0;
    root->bAttributes = kFolder;
    root->bTreeCheck = 2;
    pApp.m_pNTDirHead = root;
    pApp.m_pNTDirTail = root;
    return root;
}

tagNTDIR* ResultsSink::CreateMacTreeRoot(unsigned long id)
{
    return CreateRootItemEntry(id, 0);
}

tagNTDIR* ResultsSink::CreateAPFSTreeRoot(long long id, long long parentId)
{
    QMutexLocker locker(&FoundEntryLock());
    tagNTDIR* root = CreateRootItemEntry(static_cast<unsigned long>(id), 0);
    if (root)
        root->qwParentId = static_cast<uint64_t>(parentId);
    return root;
}

tagNTDIR* ResultsSink::CreateT2M1TreeRoot(long long id, long long parentId)
{
    return CreateAPFSTreeRoot(id, parentId);
}

tagNTDIR* ResultsSink::AppendFoundEntry(void* entry, const QChar* name, bool parentIndexes)
{
    QMutexLocker locker(&FoundEntryLock());
    auto* working = static_cast<tagNTDIR*>(entry);
    if (!working)
        return nullptr;
    working->bTreeCheck = 2;
    tagNTDIR* r = AppendCopy(*working);
    if (!r)
        return nullptr;
    const QString text = FoundEntryName::Text(name, r->qwEntryId);
    r->pName = FoundEntryStorage().TakeName(text);
    if (working->bExtraKind == 8 && working->pCarveExtra) {
        r->pCarveExtra = static_cast<tagExtentInfo*>(std::malloc(sizeof(tagExtentInfo)));
        if (r->pCarveExtra)
            std::memcpy(r->pCarveExtra, working->pCarveExtra, sizeof(tagExtentInfo));
    }
    if (!IsFolder(*r))
        ClassifyFile(r, text);
    MultiInsert(pApp.m_hashNTDirById, static_cast<unsigned long>(r->qwEntryId), r);
    if (r->bTypeFlags & 0x60 && r->qwExtensionId) {
        MultiInsert(pApp.m_hashFileListByExt, static_cast<unsigned long>(r->qwExtensionId), r);
        MultiInsert(pApp.m_hashFoundByExt, static_cast<unsigned long>(r->qwExtensionId), r);
    }
    if (parentIndexes) {
        IndexParent(r);
        MultiInsert(pApp.m_hashParentByStart, static_cast<long long>(r->qwStartLocation),
                    static_cast<unsigned long>(r->qwParentId));
    }
    // The engines count a file before they hand it over.
    if (!IsFolder(*r) && pApp.m_nFilesFound <= 1)
        pApp.m_timeScan = QTime::currentTime();
    return r;
}

bool ResultsSink::AlreadyInserted(unsigned long extensionId)
{
    QMutexLocker locker(&FoundEntryLock());
    return pApp.m_listFoundExtIds.contains(extensionId);
}

bool ResultsSink::GetParent(long long id)
{
    QMutexLocker locker(&FoundEntryLock());
    QTreeWidgetItem* item = RootItemFor(static_cast<unsigned long long>(id));
    if (!item) {
        // The oldest record of that id with an item comes first in the tree.
        const QList<tagNTDIR*> records =
            MultiValues(pApp.m_hashNTDirById, static_cast<unsigned long>(id));
        for (auto it = records.crbegin(); it != records.crend() && !item; ++it)
            item = (*it)->pTreeItem;
    }
    if (!item)
        return false;
    pApp.m_pCurrentTreeItem = item;
    return true;
}

void ResultsSink::CreateAPFSTreeHash()
{
    QMutexLocker locker(&FoundEntryLock());
    for (const tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        if (QTreeWidgetItem* item = r->pTreeItem)
            MultiInsert(pApp.m_hashTreeItemById, static_cast<long long>(r->qwEntryId), item);
}

void ResultsSink::RemoveFromRootList(void* entry, QChar* name)
{
    QMutexLocker locker(&FoundEntryLock());
    const auto* e = static_cast<const tagNTDIR*>(entry);
    if (!e)
        return;
    const unsigned long parent = pApp.m_hashParentByStart.value(static_cast<long long>(e->qwStartLocation));
    for (tagNTDIR* folder : MultiValues(pApp.m_hashFoundByExt, parent)) {
        if (!IsFolder(*folder) || folder->qwStartLocation != e->qwStartLocation
            || folder->bFileSystem != e->bFileSystem)
            continue;
        folder->qwCreateTime = e->qwCreateTime;
        folder->qwModifyDate = e->qwModifyDate;
        folder->qwModifyTime = e->qwModifyTime;
        const QString text = FoundEntryName::Text(name, 0, false);
        FoundEntryStorage().Drop(folder->pName);
        folder->pName = FoundEntryStorage().TakeName(text);
        if (folder->qwEntryId != 0) {
            TreeChange change{TreeChange::RenameById};
            change.id = folder->qwEntryId;
            change.text = text;
            Post(change);
        }
        return;
    }
}

// ---- extension catalogue ----

unsigned long long ResultsSink::GetCategory_ID(QString name)
{
    return ExtensionCatalogue::CategoryOf(name);
}

unsigned long long ResultsSink::GetExt_ID(QString name, unsigned int code)
{
    QMutexLocker locker(&FoundEntryLock());
    const bool baseIds = pApp.m_bQuickScan || pApp.m_bCDMode;
    return ExtensionCatalogue::ExtensionIdOf(name, code, baseIds, pApp.m_hashOtherExt, m_nNextUnknownExtId);
}

unsigned long long ResultsSink::GetGraphicsFiles(QString name)
{
    return ExtensionCatalogue::GraphicsCategoryOf(name);
}

QString ResultsSink::GetExtensionName(unsigned int extensionId, unsigned int)
{
    QMutexLocker locker(&FoundEntryLock());
    // The file-system suffix tells a volume's own finds from those of other
    // file systems met on it; a volume without a file system has none of its
    // own, and its carved files are not labelled after the engine that
    // searched it.
    const tagDriveInfo* source = pApp.m_pCurrentDrive;
    const bool noFileSystem = source && source->dwParentId != 0 && source->szFileSystemName[0] == 0;
    const bool split = pApp.m_bDeepScan && !pApp.m_bCDMode && !noFileSystem;
    return ExtensionCatalogue::NameOf(extensionId, split, pApp.m_hashOtherExt, m_nUnknownExtIdFloor,
                                      m_nUnknownExtIdBound);
}

int ResultsSink::GetExtensionFileSystemType(unsigned int extensionId)
{
    QMutexLocker locker(&FoundEntryLock());
    const bool split = pApp.m_bDeepScan && !pApp.m_bCDMode;
    return ExtensionCatalogue::FileSystemOf(extensionId, split, pApp.m_bCDMode, m_nUnknownExtIdFloor,
                                            m_nUnknownExtIdBound);
}

// ---- scan lifecycle ----

void ResultsSink::ResetFoundEntryState()
{
    QMutexLocker locker(&FoundEntryLock());
    pApp.m_nFilesFound = 0;
    pApp.m_nFoldersFound = 0;
    pApp.m_nEntriesFound = 0;
    pApp.m_nBytesFound = 0;
    pApp.m_unreadableFolders.clear();
    pApp.m_strVolumeUnread.clear();
    ScanUnreadableSectors().clear();
    pApp.m_nProgressCount = 0;
    pApp.m_nFilesAdded = 0;
    pApp.m_nRawFilesAdded = 0;
    pApp.m_bCreatingTreePhase = 0;
    pApp.m_pNTDirHead = nullptr;
    pApp.m_pNTDirTail = nullptr;
    while (tagRawFolderCount* node = pApp.m_pRawCountHead) {
        pApp.m_pRawCountHead = node->pNext;
        std::free(node);
    }
    pApp.m_pRawCountTail = nullptr;
    pApp.m_pCurrentTreeItem = nullptr;
    pApp.m_pCDRootItem = nullptr;
    m_nAddedSinceExpand = 0;
    m_lastType.known = false;   // the dynamic ids start again
    m_nUnknownExtIdFloor = ExtensionCatalogue::kDynamicFloor;
    for (int slot = 0; slot < 6; ++slot) {
        m_nNextUnknownExtId[slot] = ExtensionCatalogue::kDynamicTop[slot];
        m_nUnknownExtIdBound[slot] = ExtensionCatalogue::kDynamicTop[slot];
    }
    LoadScanSettings();
}

void ResultsSink::ReserveFoundEntries(unsigned long long records)
{
    QMutexLocker locker(&FoundEntryLock());
    // A file of a known type is filed twice in some indexes: by parent and by type.
    const auto room = [records](auto& index, unsigned long long perRecord) {
        const unsigned long long wanted = static_cast<unsigned long long>(index.size()) + records * perRecord;
        index.reserve(static_cast<int>(std::min<unsigned long long>(wanted, INT_MAX / 2)));
    };
    room(pApp.m_hashNTDirById, 1);
    room(pApp.m_hashFoundByExt, 2);
    room(pApp.m_hashFileListByExt, 1);
    room(pApp.m_hashParentById, 2);
    room(pApp.m_hashParentByStart, 1);
    // Every record brings an id of its own to the indexes by id.
    pApp.m_hashNTDirById.reserveFurtherKeys(records);
    pApp.m_hashParentById.reserveFurtherKeys(records);
}

namespace {

// What a given-up list held: its records and their blocks, the large indexes
// over them and the raw-data counters. Nothing else reaches any of it once
// taken, so it is freed on the freeing thread while the person goes on.
struct ReleasedResults
{
    FoundEntryBlocks storage;
    tagNTDIR* head = nullptr;
    tagRawFolderCount* rawCountHead = nullptr;
    MultiIndex<unsigned long, tagNTDIR*> byId;
    MultiIndex<unsigned long, tagNTDIR*> foundByExt;
    MultiIndex<unsigned long, tagNTDIR*> fileListByExt;
    MultiIndex<unsigned long, unsigned long> parentById;
    MultiIndex<long long, unsigned long> parentByStart;
    QHash<unsigned long, unsigned long> filteredIds;
    QHash<unsigned long, unsigned long> listRowIds;
    QHash<long long, QTreeWidgetItem*> treeItemById;

    // Records of an earlier list that a new root replaced are reachable only
    // through the id index, and roots made without an item only through the
    // list. Records carved from the store's chunks go with the chunks, their
    // own blocks freed as they are met (met again, they hold none); the few
    // made on the heap (roots, the loader's, some engines') are sorted out of
    // the duplicates, so that each is freed once. The list runs in the order
    // the records were carved, so the chunk hint spares nearly every search.
    void FreeRecords()
    {
        std::vector<tagNTDIR*> onHeap;
        const char* recordChunk = nullptr;
        const char* nameChunk = nullptr;
        const auto releaseBlocks = [&](tagNTDIR* r) {
            storage.Drop(r->pName, &nameChunk);
            std::free(r->pCarveExtra);
            std::free(r->pHfsExtra);
            r->pName = nullptr;
            r->pCarveExtra = nullptr;
            r->pHfsExtra = nullptr;
        };
        const auto meet = [&](tagNTDIR* r) {
            if (storage.Owns(r, &recordChunk))
                releaseBlocks(r);
            else
                onHeap.push_back(r);
        };
        for (tagNTDIR* r = head; r; r = r->pNext)
            meet(r);
        // The id index meets the records in no order of their addresses: each
        // is asked for a few steps ahead, so that the waits for memory overlap.
        constexpr int kAhead = 8;
        auto ahead = byId.cbegin();
        const auto askAhead = [&] {
            const auto* record = reinterpret_cast<const char*>(*ahead);
            __builtin_prefetch(record + offsetof(tagNTDIR, pName));   // through pCarveExtra's end
            __builtin_prefetch(record + sizeof(tagNTDIR) - 1);
            ++ahead;
        };
        for (int i = 0; i < kAhead && ahead != byId.cend(); ++i)
            askAhead();
        for (tagNTDIR* r : qAsConst(byId)) {
            if (ahead != byId.cend())
                askAhead();
            meet(r);
        }
        std::sort(onHeap.begin(), onHeap.end());
        onHeap.erase(std::unique(onHeap.begin(), onHeap.end()), onHeap.end());
        for (tagNTDIR* r : onHeap) {
            releaseBlocks(r);
            std::free(r);
        }
        storage.Release();
        while (tagRawFolderCount* node = rawCountHead) {
            rawCountHead = node->pNext;
            std::free(node);
        }
    }
};

}  // namespace

void ResultsSink::ReleaseFoundEntries()
{
    QMutexLocker locker(&FoundEntryLock());
    ApplyPendingTreeChanges();

    // The indexes are emptied at once, so that nothing can reach a record
    // through them; the records and the indexes' nodes go on the freeing thread.
    auto* released = new ReleasedResults;
    released->storage.Swap(FoundEntryStorage());
    std::swap(released->head, pApp.m_pNTDirHead);
    std::swap(released->rawCountHead, pApp.m_pRawCountHead);
    released->byId.swap(pApp.m_hashNTDirById);
    released->foundByExt.swap(pApp.m_hashFoundByExt);
    released->fileListByExt.swap(pApp.m_hashFileListByExt);
    released->parentById.swap(pApp.m_hashParentById);
    released->parentByStart.swap(pApp.m_hashParentByStart);
    released->filteredIds.swap(pApp.m_hashFilteredIds);
    released->listRowIds.swap(pApp.m_hashListRowIds);
    released->treeItemById.swap(pApp.m_hashTreeItemById);
    pApp.m_hashExtByCategory.clear();
    pApp.m_hashCategoryCount.clear();
    pApp.m_hashPreviewSeconds.clear();
    pApp.m_hashRawCountIds.clear();
    pApp.m_hashRawCountNodes.clear();
    pApp.m_listFoundExtIds.clear();
    for (auto& table : pApp.m_hashOtherExt)
        table.clear();
    ++g_nOtherExtTablesCleared;   // a kept dynamic id may have been in them
    pApp.m_listFilteredParentIds.clear();
    pApp.m_hashIconCache.clear();   // pictures belong to the GUI thread
    pApp.m_pNTDirTail = nullptr;
    pApp.m_pRawCountTail = nullptr;
    pApp.m_pCurrentTreeItem = nullptr;
    FreeInBackground([released] {
        released->FreeRecords();
        delete released;
    });

    if (m_pTree)
        m_pTree->clear();
    qDeleteAll(m_detachedRoots);
    m_detachedRoots.clear();
    qDeleteAll(m_orphanItems);
    m_orphanItems.clear();
}
