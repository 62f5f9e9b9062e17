// The folder tree of each scanned volume.

#include "recovery/results/ResultsSink.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/core/UnitText.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/FoundEntryBlocks.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/ResultsSinkTree.h"
#include "recovery/results/TreeChange.h"
#include "recovery/results/tagNTDIR.h"

#include <QMutex>
#include <QTreeWidget>

#include <cstdlib>

using namespace ResultsSinkTree;

namespace {

// Root id of a volume tree by entry code; 0 for codes without one.
unsigned long long RootIdFor(unsigned int code)
{
    // The ids overlap: codes 1 and 3 share id 1, and 5, 6 and 7 share id 2. An id therefore does
    // not tell one volume's records from another's unless the file system code is compared as
    // well.
    switch (code) {
    case 1: case 3: return 1;
    case 2: return 5;
    case 5: case 6: case 7: return 2;
    default: return 0;
    }
}

}  // namespace

// ---- volume folder tree ----

void ResultsSink::BuildRootItem(tagNTDIR* head)
{
    // This method takes no lock of its own; both callers hold FoundEntryLock. Without a current
    // drive the name stays empty and the root gets no tooltip.
    QString driveName;
    if (const tagDriveInfo* drive = pApp.m_pCurrentDrive) {
        // The length is in bytes, two to a unit, and capped at 128 units: 24 gives 12, 300 gives
        // 128.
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
    // A head that was there before may already have a name, so the storage gets the old one back
    // before the pointer is overwritten.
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
    // The zeroed record leaves id and file system code at 0 for codes not listed below. Code 6, by
    // contrast, gives id 2 and file system 6.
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

// Reuses the head record already in the list and does nothing if there is none.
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

// Files a copy of the entry under its parent and returns the new item, or null if the scan is
// stopping or no root, parent item or copy can be had. Parents must come before their children. A
// negative parentCode means the entry's own file system code.
QTreeWidgetItem* ResultsSink::InsertFoldersInTree(void* entry, QString name, bool countProgress, int parentCode)
{
    QMutexLocker locker(&FoundEntryLock());
    auto* working = static_cast<tagNTDIR*>(entry);
    if (pApp.m_bStopProcess || !working)
        return nullptr;
    // Set before AppendCopy, so that the copy carries the mark too.
    working->bTreeCheck = 2;
    // Counted before the parent is looked up, so folders that find no place count as well;
    // progress goes out at 64, 128 and so on.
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

    // A folder without a readable name shows its id in the tree, while the record keeps the empty
    // name.
    const QString text = FoundEntryName::Text(name.isNull() ? nullptr : name.constData(), 0, false);
    QTreeWidgetItem* item = NewFolderItem(*r, text.isEmpty() ? QString::number(r->qwEntryId) : text);
    r->pName = FoundEntryStorage().TakeName(text);

    // A single record with the parent's id is taken as it is; among several, the first with the
    // right file system code gets the item. The new record is filed only afterwards, so it cannot
    // match itself when its id equals its parent id.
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
        // Counting from 0, additions 1 to 4 each ask for expansion, then none does until the
        // threshold, which asks once and starts the count again. This keeps a large scan from
        // flooding the window with requests.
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
