#include "recovery/results/ResultsSink.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/BackgroundFree.h"
#include "recovery/core/Edition.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanUnreadableSectors.h"
#include "recovery/filetypes/ExtensionCatalogue.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/filetypes/tagAppendHdrFile.h"
#include "recovery/results/FoundEntryBlocks.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/TreeChange.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/core/UnitText.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kFolder = 0x10;
constexpr unsigned long long kRawCategoryBase = 0x801E7D48ULL;   // + kind 1..7
constexpr int kColumnName = 0;
constexpr int kColumnId = 1;
constexpr int kColumnParent = 2;
constexpr int kColumnMarker = 5;
constexpr int kColumnFileSystem = 8;

bool IsFolder(const tagNTDIR& r)
{
    return (r.bAttributes & kFolder) != 0;
}

// Root id of a volume tree by entry code; 0 for codes without one.
unsigned long long RootIdFor(unsigned int code)
{
    switch (code) {
    case 1: case 3: return 1;
    case 2: return 5;
    case 5: case 6: case 7: return 2;
    default: return 0;
    }
}


bool IsWholeDiskPhotoScan()
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (pApp.m_nEdition != kPhotoEdition || pApp.m_bCDMode || !drive || drive->dwParentId != 0)
        return false;
    const uint32_t type = drive->dwDiskType;
    return type == 1 || type == 5 || type == 8 || type == 9;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("ScanResults", text);
}

QString RawCategoryName(int kind, bool t2)
{
    static const char* const names[7] = {"Photos", "Audio", "Video", "Document",
                                         "Archive", "Application", "Others"};
    const int kinds = t2 ? 7 : 3;
    return kind >= 1 && kind <= kinds ? Tr(names[kind - 1]) : QString();
}

// The rewritten text of a counted folder: the name before " (" and the count.
QString CountedText(const QString& text, unsigned long long count)
{
    const QStringList parts = text.split(QStringLiteral(" ("), Qt::SkipEmptyParts, Qt::CaseSensitive);
    const QString base = parts.isEmpty() ? text : parts.first();
    return base + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

void SetCount(QTreeWidgetItem* item, unsigned long long count)
{
    item->setText(9, QString::number(count));
    item->setText(kColumnName, CountedText(item->text(kColumnName), count));
}

// Times the dynamic extension tables were emptied, by any sink.
unsigned long long g_nOtherExtTablesCleared = 0;

template <typename F>
void WalkPreOrder(QTreeWidgetItem* item, F&& visit)
{
    visit(item);
    for (int i = 0; i < item->childCount(); ++i)
        WalkPreOrder(item->child(i), visit);
}

template <typename F>
void WalkAll(const QList<QTreeWidgetItem*>& tops, F&& visit)
{
    for (QTreeWidgetItem* top : tops)
        WalkPreOrder(top, visit);
}

}  // namespace

QRecursiveMutex& FoundEntryLock()
{
    static QRecursiveMutex lock;
    return lock;
}

ResultsSink::ResultsSink() : m_pPoster(std::make_unique<QObject>())
{
    m_nUnknownExtIdFloor = ExtensionCatalogue::kDynamicFloor;
    for (int slot = 0; slot < 6; ++slot) {
        m_nNextUnknownExtId[slot] = ExtensionCatalogue::kDynamicTop[slot];
        m_nUnknownExtIdBound[slot] = ExtensionCatalogue::kDynamicTop[slot];
    }
}

// The found entries belong to pApp and outlive a replaced window; only items
// that never reached a tree are this object's to free.
ResultsSink::~ResultsSink()
{
    QMutexLocker locker(&FoundEntryLock());
    for (const TreeChange& change : m_pending)
        if (change.kind == TreeChange::AddTopLevel || change.kind == TreeChange::AddChild
            || change.kind == TreeChange::InsertFirstChild)
            delete change.item;
    m_pending.clear();
    qDeleteAll(m_detachedRoots);
    qDeleteAll(m_orphanItems);
}

void ResultsSink::SetTreeTarget(QTreeWidget* tree)
{
    m_pTree = tree;
}

QList<QTreeWidgetItem*> ResultsSink::TopLevelItems() const
{
    if (!m_pTree)
        return m_detachedRoots;
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
        items.append(m_pTree->topLevelItem(i));
    return items;
}

// ---- hand-over of tree changes to the GUI thread ----

void ResultsSink::Post(TreeChange change)
{
    QMutexLocker locker(&FoundEntryLock());
    const bool wasEmpty = m_pending.empty();
    m_pending.push_back(std::move(change));
    if (QThread::currentThread() == m_pPoster->thread()) {
        ApplyPendingTreeChanges();
        return;
    }
    if (wasEmpty)
        QMetaObject::invokeMethod(m_pPoster.get(), [this] { ApplyPendingTreeChanges(); },
                                  Qt::QueuedConnection);
}

void ResultsSink::ApplyPendingTreeChanges()
{
    std::vector<TreeChange> batch;
    {
        QMutexLocker locker(&FoundEntryLock());
        batch.swap(m_pending);
    }
    for (const TreeChange& change : batch)
        Apply(change);
}

void ResultsSink::Decorate(QTreeWidgetItem* item, bool deleted, int lastFontColumn)
{
    if (m_iconFolder.isNull()) {
        m_iconFolder = QIcon(QStringLiteral(":/images/Resources/img_Folder.png"));
        m_iconFolderDeleted = QIcon(QStringLiteral(":/images/Resources/img_FolderDeleted.png"));
    }
    if (item->icon(kColumnName).isNull())   // optical items bring their own
        item->setIcon(kColumnName, deleted ? m_iconFolderDeleted : m_iconFolder);
    const QFont font(QStringLiteral("Helvetica Neue"), 13);
    for (int column = 0; column <= lastFontColumn; ++column)
        item->setFont(column, font);
    item->setForeground(kColumnName, QBrush(Qt::white, Qt::SolidPattern));
}

void ResultsSink::Apply(const TreeChange& change)
{
    switch (change.kind) {
    case TreeChange::AddTopLevel:
        Decorate(change.item, change.deleted, change.lastFontColumn);
        if (m_pTree) {
            m_pTree->setIconSize(QSize(16, 16));
            m_pTree->addTopLevelItem(change.item);
        } else {
            m_detachedRoots.append(change.item);
        }
        change.item->setExpanded(change.expand);
        break;
    case TreeChange::AddChild:
    case TreeChange::InsertFirstChild:
        Decorate(change.item, change.deleted, change.lastFontColumn);
        if (change.kind == TreeChange::AddChild)
            change.parent->addChild(change.item);
        else
            change.parent->insertChild(0, change.item);
        if (change.expand)
            change.item->setExpanded(true);
        break;
    case TreeChange::Expand:
        if (!change.item->isExpanded())
            change.item->setExpanded(true);
        break;
    case TreeChange::RenameById: {
        bool done = false;
        WalkAll(TopLevelItems(), [&](QTreeWidgetItem* item) {
            if (!done && item->text(kColumnId).toUInt() == static_cast<uint32_t>(change.id)) {
                item->setText(kColumnName, change.text);
                done = true;
            }
        });
        break;
    }
    case TreeChange::RequestExpand:
        ExpandItemById(static_cast<unsigned long>(change.id));
        break;
    case TreeChange::RootShown:
        OnRootItemShown(change.expand);
        break;
    }
}

void ResultsSink::RefreshScanSettings()
{
    LoadScanSettings();
}

void ResultsSink::OnFolderProgress(unsigned long)
{
}

void ResultsSink::RequestRunningPreview(void*, unsigned int, const QString&)
{
}

void ResultsSink::OnRootItemShown(bool)
{
}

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

// ---- volume folder tree ----

void ResultsSink::BuildRootItem(tagNTDIR* head)
{
    QString driveName;
    if (const tagDriveInfo* drive = pApp.m_pCurrentDrive) {
        const int units = static_cast<int>(qMin<uint32_t>(drive->dwNameLength / 2, 128));
        driveName = UnitText(drive->wszDisplayName, units);
        const int end = driveName.indexOf(QChar(0));
        if (end >= 0)
            driveName.truncate(end);
    }
    QTreeWidgetItem* item = NewFolderItem(*head, driveName);
    if (!driveName.isEmpty())
        item->setToolTip(kColumnName, driveName);
    pApp.m_pCurrentTreeItem = item;
    head->pTreeItem = item;
    FoundEntryStorage().Drop(head->pName);
    head->pName = FoundEntryStorage().TakeName(driveName);
    MultiInsert(pApp.m_hashNTDirById, static_cast<unsigned long>(head->qwEntryId), head);
    IndexParent(head);

    TreeChange add{TreeChange::AddTopLevel};
    add.item = item;
    add.expand = true;
    add.lastFontColumn = 1;
    Post(add);
    if (pApp.m_bDeepScan)
        pApp.m_bCreatingTreePhase = 1;
    TreeChange shown{TreeChange::RootShown};
    shown.expand = pApp.m_bDeepScan != 0;
    Post(shown);
}

void ResultsSink::AddDirTreeRootItem(unsigned int code)
{
    QMutexLocker locker(&FoundEntryLock());
    auto* root = static_cast<tagNTDIR*>(std::calloc(1, sizeof(tagNTDIR)));
    if (!root)
        return;
    if (code == 1 || code == 2 || code == 3 || code == 5 || code == 6 || code == 7) {
        root->qwEntryId = RootIdFor(code);
        root->bFileSystem = static_cast<uint8_t>(code);
    }
    root->bAttributes = kFolder;
    root->bTreeCheck = 2;
    pApp.m_pNTDirHead = root;
    pApp.m_pNTDirTail = root;
    BuildRootItem(root);
}

void ResultsSink::AddMacTreeRootItem()
{
    QMutexLocker locker(&FoundEntryLock());
    if (pApp.m_pNTDirHead)
        BuildRootItem(pApp.m_pNTDirHead);
}

void ResultsSink::RequestExpansion(unsigned long long parentId)
{
    TreeChange change{TreeChange::RequestExpand};
    change.id = parentId;
    Post(change);
}

QTreeWidgetItem* ResultsSink::InsertFoldersInTree(void* entry, QString name, bool countProgress, int parentCode)
{
    QMutexLocker locker(&FoundEntryLock());
    auto* working = static_cast<tagNTDIR*>(entry);
    if (pApp.m_bStopProcess || !working)
        return nullptr;
    working->bTreeCheck = 2;
    if (countProgress && ++pApp.m_nProgressCount % 64 == 0)
        OnFolderProgress(static_cast<unsigned long>(pApp.m_nProgressCount));
    if (!pApp.m_pNTDirTail)
        return nullptr;

    QTreeWidgetItem* parentItem = RootItemFor(working->qwParentId);
    if (!parentItem) {
        const tagNTDIR* parent =
            RecordWithItem(working->qwParentId, parentCode >= 0 ? parentCode : working->bFileSystem);
        parentItem = parent ? parent->pTreeItem : nullptr;
    }
    if (!parentItem)
        return nullptr;
    pApp.m_pCurrentTreeItem = parentItem;

    tagNTDIR* r = AppendCopy(*working);
    if (!r)
        return nullptr;
    ++pApp.m_nFoldersFound;
    ++pApp.m_nEntriesFound;
    MultiInsert(pApp.m_hashParentById, static_cast<unsigned long>(r->qwEntryId),
                static_cast<unsigned long>(r->qwParentId));

    const QString text = FoundEntryName::Text(name.isNull() ? nullptr : name.constData(), 0, false);
    QTreeWidgetItem* item = NewFolderItem(*r, text.isEmpty() ? QString::number(r->qwEntryId) : text);
    r->pName = FoundEntryStorage().TakeName(text);

    const QList<tagNTDIR*> parents = MultiValues(pApp.m_hashNTDirById, static_cast<unsigned long>(r->qwParentId));
    if (parents.size() == 1) {
        parents.first()->pTreeItem = parentItem;
    } else {
        for (tagNTDIR* p : parents)
            if (p->bFileSystem == (parentCode >= 0 ? parentCode : r->bFileSystem)) {
                p->pTreeItem = parentItem;
                break;
            }
    }
    r->pTreeItem = item;
    MultiInsert(pApp.m_hashNTDirById, static_cast<unsigned long>(r->qwEntryId), r);
    MultiInsert(pApp.m_hashFoundByExt, static_cast<unsigned long>(r->qwParentId), r);
    ++m_nAddedSinceExpand;

    TreeChange add{TreeChange::AddChild};
    add.item = item;
    add.parent = parentItem;
    add.deleted = (r->bEntryFlags & EntryFlag::Deleted) != 0;
    Post(add);

    if (PreviewDuringScanning()) {
        const unsigned long long threshold = pApp.m_bT2Machine || pApp.m_bAppleM1Machine ? 16384 : 4096;
        if (m_nAddedSinceExpand == threshold) {
            m_nAddedSinceExpand = 0;
            RequestExpansion(r->qwParentId);
        } else if (m_nAddedSinceExpand <= 4) {
            RequestExpansion(r->qwParentId);
        }
    }
    return item;
}

// ---- category and Raw Data folders ----

tagNTDIR* ResultsSink::T2M1Anchor() const
{
    const QList<tagNTDIR*> beneathRoot = MultiValues(pApp.m_hashFoundByExt, 2UL);
    if (beneathRoot.size() == 1)
        return beneathRoot.first();
    for (tagNTDIR* r : beneathRoot)
        if (r->bEntryFlags & EntryFlag::SecondarySource)
            return r;
    return nullptr;
}

void ResultsSink::SetDirToTree(void* entry, QChar* name, unsigned int code)
{
    QMutexLocker locker(&FoundEntryLock());
    auto* e = static_cast<tagNTDIR*>(entry);
    if (!e)
        return;
    e->bTreeCheck = 2;
    const bool folder = IsFolder(*e);

    if (code == 7 && e->bFileSystem == 7 && (e->bEntryFlags & EntryFlag::SecondarySource)
        && e->qwParentId != 2) {
        SetCounterOfRawDataFound(static_cast<long long>(e->qwParentId), false);
        if (folder && e->bRawFolderKind >= 1 && e->bRawFolderKind <= 7) {
            AddRawDirToTree(e, name, 0, true);
            return;
        }
    }
    if (IsWholeDiskPhotoScan()) {
        SetCounterOfRawDataFound(static_cast<long long>(e->qwParentId), false);
        if (folder && e->bRawFolderKind >= 1 && e->bRawFolderKind <= 3) {
            AddRawDirToTree(e, name, 0, false);
            return;
        }
    }

    // Parent repair; the repaired id is the entry's parent from here on.
    QTreeWidgetItem* madeUpItem = nullptr;
    if (code == 1 || code == 3) {
        if (e->qwParentId == 0)
            e->qwParentId = 1;
        QTreeWidgetItem* root = RootItemFor(1);
        if (e->qwParentId != 1 && pApp.m_nEntriesFound == 1 && root && pApp.m_pNTDirTail) {
            tagNTDIR stand{};
            stand.qwEntryId = e->qwParentId;
            stand.qwParentId = 1;
            stand.qwStartLocation = 1;
            stand.bAttributes = kFolder;
            stand.bTreeCheck = 2;
            stand.bFileSystem = static_cast<uint8_t>(code);
            if (tagNTDIR* madeUp = AppendCopy(stand)) {
                const QString text = Tr("Folder") + QLatin1Char(' ') + QString::number(e->qwParentId);
                madeUp->pName = FoundEntryStorage().TakeName(text);
                ++m_nAddedSinceExpand;
                MultiInsert(pApp.m_hashNTDirById, static_cast<unsigned long>(madeUp->qwEntryId), madeUp);
                IndexParent(madeUp);
                MultiInsert(pApp.m_hashParentByStart, 1LL, 1UL);
                madeUpItem = NewFolderItem(*madeUp, text);
                madeUp->pTreeItem = madeUpItem;
                TreeChange add{TreeChange::AddChild};
                add.item = madeUpItem;
                add.parent = root;
                Post(add);
            }
        }
    } else if (code == 5) {
        if (e->qwParentId == 0 || e->qwParentId == 1 || e->qwParentId == 5)
            e->qwParentId = 2;
    } else if (code == 2) {
        if (e->qwEntryId == 0) {
            if (folder) {
                --pApp.m_nFoldersFound;
                --pApp.m_nEntriesFound;
                return;
            }
            pApp.m_nBytesFound -= static_cast<unsigned long long>(e->llFileSize);
            --pApp.m_nFilesFound;
            --pApp.m_nEntriesFound;
        }
        if (e->qwParentId == 0 || e->qwParentId == 1)
            e->qwParentId = 5;
    }

    QString text = FoundEntryName::Text(name, 0, false);
    if (text.isEmpty()) {
        text = QString::number(e->qwEntryId);
        if (name) {
            for (int i = 0; i < text.size(); ++i)
                name[i] = text[i];
            name[text.size()] = QChar(0);
        }
    }

    QTreeWidgetItem* parentItem = nullptr;
    if (folder) {
        parentItem = RootItemFor(e->qwParentId);
        if (!parentItem)
            parentItem = madeUpItem;
        if (!parentItem) {
            const tagNTDIR* parent = RecordWithItem(e->qwParentId, e->bFileSystem);
            parentItem = parent ? parent->pTreeItem : nullptr;
            if (parentItem && m_nAddedSinceExpand == 512 && PreviewDuringScanning()) {
                m_nAddedSinceExpand = 0;
                RequestExpansion(e->qwParentId);
            }
        }
    }

    tagNTDIR* r = AppendCopy(*e);
    if (!r)
        return;
    ++m_nAddedSinceExpand;
    r->pName = FoundEntryStorage().TakeName(text);

    if (folder) {
        if (parentItem) {
            QTreeWidgetItem* item = NewFolderItem(*r, text);
            r->pTreeItem = item;
            const bool t2Top = code == 7 && r->bFileSystem == 7 && r->qwParentId == 2;
            TreeChange add{t2Top ? TreeChange::InsertFirstChild : TreeChange::AddChild};
            add.item = item;
            add.parent = parentItem;
            add.deleted = (r->bEntryFlags & EntryFlag::Deleted) != 0;
            add.expand = t2Top && !(r->bEntryFlags & EntryFlag::SecondarySource);
            add.lastFontColumn = 2;
            Post(add);
        }
    } else {
        // The extra block is the record's own; a reloaded scan hands its block over.
        if (pApp.m_bScanInfoLoaded) {
            r->pCarveExtra = e->pCarveExtra;
        } else if (e->bExtraKind == 8 && e->pCarveExtra) {
            r->pCarveExtra = static_cast<tagExtentInfo*>(std::malloc(sizeof(tagExtentInfo)));
            if (r->pCarveExtra)
                std::memcpy(r->pCarveExtra, e->pCarveExtra, sizeof(tagExtentInfo));
        }
        if (++pApp.m_nFilesAdded == 1)
            pApp.m_timeScan = QTime::currentTime();
        ClassifyFile(r, text);
        r->pTreeItem = madeUpItem;
        if (r->bTypeFlags & 0x60 && r->qwExtensionId) {
            MultiInsert(pApp.m_hashFileListByExt, static_cast<unsigned long>(r->qwExtensionId), r);
            MultiInsert(pApp.m_hashFoundByExt, static_cast<unsigned long>(r->qwExtensionId), r);
        }
    }
    MultiInsert(pApp.m_hashNTDirById, static_cast<unsigned long>(r->qwEntryId), r);
    IndexParent(r);
    MultiInsert(pApp.m_hashParentByStart, static_cast<long long>(r->qwStartLocation),
                static_cast<unsigned long>(r->qwParentId));

    if (!folder && r->bTypeFlags & 0x60)
        RunningPreview(r, text);
}

void ResultsSink::RunningPreview(tagNTDIR* r, const QString& name)
{
    if (GetGraphicsFiles(name) != static_cast<uint32_t>(CatalogueCategory::Photos)
        || r->llFileSize > 0x200000 || !PreviewDuringScanning())
        return;
    const long ms = static_cast<long>(pApp.m_timeScan.msecsTo(QTime::currentTime()));
    if (ms > -1000 && ms < 1000)
        return;
    const long seconds = ms / 1000;
    if (!pApp.m_hashPreviewSeconds.contains(seconds)) {
        pApp.m_hashPreviewSeconds.insert(seconds, seconds);
        unsigned int kind = 0;
        if (r->bFileSystem == 1)
            kind = pApp.m_pCurrentDrive && pApp.m_pCurrentDrive->bFileSystem == 6 ? 6 : 1;
        else if (r->bFileSystem == 2 || r->bFileSystem == 3)
            kind = r->bFileSystem;
        if (kind)
            RequestRunningPreview(r, kind, name);
    }
    if ((seconds % 3600) / 60 == 30) {
        pApp.m_hashPreviewSeconds.clear();
        pApp.m_timeScan = QTime::currentTime();
    }
}

void ResultsSink::AddRawDirToTree(void* entry, QChar* name, unsigned int, bool t2)
{
    QMutexLocker locker(&FoundEntryLock());
    auto* e = static_cast<tagNTDIR*>(entry);
    if (!e || !IsFolder(*e))
        return;
    e->bTreeCheck = 2;

    QTreeWidgetItem* parentItem = nullptr;
    const unsigned long long lastKind = t2 ? 7 : 3;
    const tagNTDIR* anchor = t2 ? T2M1Anchor() : nullptr;
    if (t2 && anchor && e->qwParentId == anchor->qwEntryId) {
        parentItem = anchor->pTreeItem;
    } else if (!t2 && e->qwParentId == 1) {
        parentItem = RootItemFor(1);
    } else {
        if (e->qwParentId > kRawCategoryBase && e->qwParentId <= kRawCategoryBase + lastKind)
            e->bRawFolderKind = static_cast<uint8_t>(e->qwParentId - kRawCategoryBase);
        else
            // Any other parent files the folder under the catch-all category,
            // and the indexes follow the parent the folder is shown under.
            e->qwParentId = kRawCategoryBase + (t2 ? 7 : 1);
        const unsigned long long categoryId = e->qwParentId;
        const char categoryKind = static_cast<char>(categoryId - kRawCategoryBase);
        const tagNTDIR* category = RecordWithItem(categoryId, -1);
        if (!category) {
            SetDirTreeItem(categoryKind, static_cast<long long>(categoryId), t2);
            category = RecordWithItem(categoryId, -1);
        } else if (!t2 && category->pTreeItem) {
            TreeChange expand{TreeChange::Expand};
            expand.item = category->pTreeItem;
            Post(expand);
        }
        parentItem = category ? category->pTreeItem : nullptr;
    }
    if (!parentItem)
        return;

    tagNTDIR* r = AppendCopy(*e);
    if (!r)
        return;
    const QString text = FoundEntryName::Text(name, r->qwEntryId);
    r->pName = FoundEntryStorage().TakeName(text);
    QTreeWidgetItem* item = NewFolderItem(*r, text);
    r->pTreeItem = item;
    MultiInsert(pApp.m_hashNTDirById, static_cast<unsigned long>(r->qwEntryId), r);
    IndexParent(r);
    TreeChange add{TreeChange::AddChild};
    add.item = item;
    add.parent = parentItem;
    add.deleted = (r->bEntryFlags & EntryFlag::Deleted) != 0;
    Post(add);
}

void ResultsSink::SetDirTreeItem(char kind, long long id, bool t2)
{
    QMutexLocker locker(&FoundEntryLock());
    if (!pApp.m_pNTDirTail)
        return;
    tagNTDIR folder{};
    folder.qwEntryId = static_cast<uint64_t>(id);
    folder.bTreeCheck = 2;
    folder.bAttributes = kFolder;
    folder.bRawFolderKind = static_cast<uint8_t>(kind);
    QTreeWidgetItem* parentItem = nullptr;
    if (t2) {
        const tagNTDIR* anchor = T2M1Anchor();
        folder.qwParentId = anchor ? anchor->qwEntryId : 0;
        parentItem = anchor ? anchor->pTreeItem : nullptr;
        folder.bFileSystem = 7;
    } else {
        folder.qwParentId = 1;
        parentItem = RootItemFor(1);
        folder.bFileSystem = 1;
    }
    tagNTDIR* r = AppendCopy(folder);
    if (!r)
        return;
    const QString text = RawCategoryName(kind, t2);
    r->pName = FoundEntryStorage().TakeName(text);
    QTreeWidgetItem* item = NewFolderItem(*r, text);
    r->pTreeItem = item;
    MultiInsert(pApp.m_hashNTDirById, static_cast<unsigned long>(r->qwEntryId), r);
    IndexParent(r);
    if (!parentItem) {
        // Without a parent the folder is not shown; its entries still count.
        m_orphanItems.append(item);
        return;
    }
    TreeChange add{TreeChange::AddChild};
    add.item = item;
    add.parent = parentItem;
    add.lastFontColumn = 2;
    add.expand = !t2;
    Post(add);
}

bool ResultsSink::CheckIfExists(long long id, bool)
{
    QMutexLocker locker(&FoundEntryLock());
    tagRawFolderCount* node = pApp.m_hashRawCountNodes.value(id, nullptr);
    if (!node)
        return false;
    ++node->dwFileCount;
    return true;
}

void ResultsSink::SetCounterOfRawDataFound(long long id, bool flag)
{
    QMutexLocker locker(&FoundEntryLock());
    if (CheckIfExists(id, flag))
        return;
    auto* node = static_cast<tagRawFolderCount*>(std::calloc(1, sizeof(tagRawFolderCount)));
    if (!node)
        return;
    node->qwFolderId = static_cast<uint64_t>(id);
    node->dwFileCount = 1;
    if (pApp.m_pRawCountTail)
        pApp.m_pRawCountTail->pNext = node;
    else
        pApp.m_pRawCountHead = node;
    pApp.m_pRawCountTail = node;
    pApp.m_hashRawCountIds.insert(id, id);
    pApp.m_hashRawCountNodes.insert(id, node);
}

// ---- per-folder counts (GUI thread) ----

void ResultsSink::RefreshRawFolderCounts()
{
    ApplyPendingTreeChanges();
    QMutexLocker locker(&FoundEntryLock());
    const QList<QTreeWidgetItem*> tops = TopLevelItems();
    for (const tagRawFolderCount* c = pApp.m_pRawCountHead; c; c = c->pNext) {
        WalkAll(tops, [&](QTreeWidgetItem* item) {
            if (item->text(kColumnId).toLongLong() == static_cast<long long>(c->qwFolderId)
                && item->text(9).toULongLong() != c->dwFileCount)
                SetCount(item, c->dwFileCount);
        });
    }
    unsigned long long sums[3] = {};
    for (int k = 0; k < 3; ++k) {
        const long long category = static_cast<long long>(kRawCategoryBase) + 1 + k;
        WalkAll(tops, [&](QTreeWidgetItem* item) {
            if (item->text(kColumnParent).toLongLong() == category)
                sums[k] += item->text(9).toULongLong();
        });
    }
    WalkAll(tops, [&](QTreeWidgetItem* item) {
        const long long id = item->text(kColumnId).toLongLong();
        for (int k = 0; k < 3; ++k)
            if (id == static_cast<long long>(kRawCategoryBase) + 1 + k) {
                SetCount(item, sums[k]);
                break;
            }
    });
}

void ResultsSink::RefreshT2M1FolderCounts()
{
    ApplyPendingTreeChanges();
    QMutexLocker locker(&FoundEntryLock());
    for (const tagRawFolderCount* c = pApp.m_pRawCountHead; c; c = c->pNext) {
        tagNTDIR* folder = nullptr;
        for (tagNTDIR* r : MultiValues(pApp.m_hashNTDirById, static_cast<unsigned long>(c->qwFolderId)))
            if (r->bFileSystem == 7 && (r->bEntryFlags & EntryFlag::SecondarySource)) {
                folder = r;
                break;
            }
        if (!folder || !folder->pTreeItem)
            continue;
        if (folder->pTreeItem->text(9).toULongLong() != c->dwFileCount)
            SetCount(folder->pTreeItem, c->dwFileCount);
    }
    unsigned long long sums[7] = {};
    unsigned long long total = 0;
    for (int k = 0; k < 7; ++k) {
        const auto category = static_cast<unsigned long>(kRawCategoryBase + 1 + static_cast<unsigned>(k));
        for (const tagNTDIR* child : MultiValues(pApp.m_hashFoundByExt, category))
            if (child->pTreeItem)
                sums[k] += child->pTreeItem->text(9).toULongLong();
        total += sums[k];
        const QList<tagNTDIR*> folders = MultiValues(pApp.m_hashNTDirById, category);
        if (!folders.isEmpty() && folders.first()->pTreeItem) {
            SetCount(folders.first()->pTreeItem, sums[k]);
            folders.first()->pTreeItem->setExpanded(true);
        }
    }
    const QList<tagNTDIR*> beneathRoot = MultiValues(pApp.m_hashFoundByExt, 2UL);
    tagNTDIR* target = nullptr;
    if (beneathRoot.size() == 1) {
        target = beneathRoot.first();
    } else {
        for (tagNTDIR* r : beneathRoot)
            if ((r->bEntryFlags & EntryFlag::SecondarySource) && r->pTreeItem) {
                target = r;
                break;
            }
    }
    if (target && target->pTreeItem) {
        SetCount(target->pTreeItem, total);
        target->pTreeItem->setExpanded(true);
    }
}

void ResultsSink::ExpandItemById(unsigned long id)
{
    bool done = false;
    WalkAll(TopLevelItems(), [&](QTreeWidgetItem* item) {
        if (done || item->text(kColumnId).toULongLong() != id)
            return;
        done = true;
        item->setExpanded(true);
        if (m_pTree)
            m_pTree->scrollToItem(item);
    });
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
