// The category and Raw Data folders of the tree, and the counts they show.

#include "recovery/results/ResultsSink.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/Edition.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/filetypes/ExtensionCatalogue.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/filetypes/tagAppendHdrFile.h"
#include "recovery/results/FoundEntryBlocks.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/ResultsSinkTree.h"
#include "recovery/results/TreeChange.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTreeWidget>

#include <cstdlib>
#include <cstring>

using namespace ResultsSinkTree;

namespace {

// The category folders have no id on the disk, so theirs are made up as this base plus the kind:
// Photos is 0x801E7D49, Others 0x801E7D4F. These values exceed a signed 32-bit integer, so compare
// them as 64-bit or unsigned values.
constexpr unsigned long long kRawCategoryBase = 0x801E7D48ULL;   // + kind 1..7

// Decides whether SetDirToTree keeps raw folder counts and routes folders of kinds 1 to 3 to the
// category folders. With no drive selected the answer is false.
bool IsWholeDiskPhotoScan()
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (pApp.m_nEdition != kPhotoEdition || pApp.m_bCDMode || !drive || drive->dwParentId != 0)
        return false;
    const uint32_t type = drive->dwDiskType;
    return type == 1 || type == 5 || type == 8 || type == 9;
}

// The sink is not a QObject and has no tr() of its own, so the translation context is named here
// and has to match the one in the translation files.
QString Tr(const char* text)
{
    return QCoreApplication::translate("ScanResults", text);
}

QString RawCategoryName(int kind, bool t2)
{
    static const char* const names[7] = {"Photos", "Audio", "Video", "Document",
                                         "Archive", "Application", "Others"};
    // Without t2 only the first three categories exist: kind 5 gives "Archive" with t2 and an
    // empty name without it. The range test also guards the array index.
    const int kinds = t2 ? 7 : 3;
    return kind >= 1 && kind <= kinds ? Tr(names[kind - 1]) : QString();
}

// The rewritten text of a counted folder: the name before " (" and the count.
QString CountedText(const QString& text, unsigned long long count)
{
    // Cutting at " (" drops the count written last time, so repeated refreshes do not pile up:
    // "Photos (12)" with a count of 15 becomes "Photos (15)". An empty text splits into no parts
    // and is then used as it is.
    const QStringList parts = text.split(QStringLiteral(" ("), Qt::SkipEmptyParts, Qt::CaseSensitive);
    const QString base = parts.isEmpty() ? text : parts.first();
    return base + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

// Column 9 keeps the bare number next to the readable name. The refresh passes read it back to
// skip unchanged folders and to add up totals, so both texts have to change together.
void SetCount(QTreeWidgetItem* item, unsigned long long count)
{
    item->setText(9, QString::number(count));
    item->setText(kColumnName, CountedText(item->text(kColumnName), count));
}

}  // namespace

// ---- category and Raw Data folders ----

tagNTDIR* ResultsSink::T2M1Anchor() const
{
    // Looks for the folder under root 2 that holds the t2 categories. A single record there is
    // taken whatever its flags; among several the first marked SecondarySource wins, and with no
    // match the result is null, which callers must handle.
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
    // The lock is held to the end, so a reader that takes it never meets a record that is appended
    // but not yet indexed. The helpers called below take it again, which a recursive lock allows.
    QMutexLocker locker(&FoundEntryLock());
    auto* e = static_cast<tagNTDIR*>(entry);
    if (!e)
        return;
    e->bTreeCheck = 2;
    const bool folder = IsFolder(*e);

    // The parent's count goes up before the routing, so a folder passed on to AddRawDirToTree is
    // counted as well. Entries directly under root 2 stay out of these counts and take the
    // ordinary path below.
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
        // Record 5 is an NTFS volume's root: the entries of a former NTFS
        // volume met by the deep scan keep the folder that stands for it.
        if (e->qwParentId == 0 || e->qwParentId == 1 || (e->qwParentId == 5 && e->bFileSystem != 2))
            e->qwParentId = 2;
    } else if (code == 2) {
        // Entry 0 is taken out of the totals again, which relies on the caller having counted it
        // already. A folder ends here; a file loses its count and its bytes but is still appended
        // below.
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

    // A nameless entry is called by its id, and the id is also written back into the caller's
    // buffer so that both sides use the same name. The buffer needs room for up to 20 digits and
    // the terminator, since the id is a 64-bit number.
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

    // The copy is taken after the parent repair, so the record and all indexes below agree on the
    // repaired id. If no record can be had, nothing of this entry is indexed or shown.
    tagNTDIR* r = AppendCopy(*e);
    if (!r)
        return;
    ++m_nAddedSinceExpand;
    // The record gets a name block of its own, because the caller's buffer is not the record's to
    // keep.
    r->pName = FoundEntryStorage().TakeName(text);

    if (folder) {
        // A folder whose parent has no item is still recorded and indexed below; it just gets no
        // new item here.
        if (parentItem) {
            QTreeWidgetItem* item = NewFolderItem(*r, text);
            r->pTreeItem = item;
            // Folders directly under root 2 of file system 7 go to the front of their parent. They
            // open at once unless they are the SecondarySource folder, which
            // RefreshT2M1FolderCounts expands when it writes the total.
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
            // The block is copied so that the record does not share memory with the working entry.
            // If the allocation fails, the pointer stays null and the file is listed without the
            // block.
            r->pCarveExtra = static_cast<tagExtentInfo*>(std::malloc(sizeof(tagExtentInfo)));
            if (r->pCarveExtra)
                std::memcpy(r->pCarveExtra, e->pCarveExtra, sizeof(tagExtentInfo));
        }
        // The first file added starts the clock from which RunningPreview measures its seconds.
        if (++pApp.m_nFilesAdded == 1)
            pApp.m_timeScan = QTime::currentTime();
        // The type has to be settled before the test below, which reads the type flags and the
        // extension id.
        ClassifyFile(r, text);
        r->pTreeItem = madeUpItem;
        // Either bit of 0x60 is enough, but the extension id must not be 0. m_hashFoundByExt
        // serves two kinds of key: extension ids here, and folder ids in T2M1Anchor and
        // RefreshT2M1FolderCounts.
        if (r->bTypeFlags & 0x60 && r->qwExtensionId) {
            MultiInsert(pApp.m_hashFileListByExt, static_cast<unsigned long>(r->qwExtensionId), r);
            MultiInsert(pApp.m_hashFoundByExt, static_cast<unsigned long>(r->qwExtensionId), r);
        }
    }
    MultiInsert(pApp.m_hashNTDirById, static_cast<unsigned long>(r->qwEntryId), r);
    IndexParent(r);
    MultiInsert(pApp.m_hashParentByStart, static_cast<long long>(r->qwStartLocation),
                static_cast<unsigned long>(r->qwParentId));

    // The preview comes last, when the record has its name, type and index entries.
    if (!folder && r->bTypeFlags & 0x60)
        RunningPreview(r, text);
}

void ResultsSink::RunningPreview(tagNTDIR* r, const QString& name)
{
    // Only photos of at most 0x200000 bytes, which is 2 MiB, are considered, and only while
    // previews during scanning are switched on.
    if (GetGraphicsFiles(name) != static_cast<uint32_t>(CatalogueCategory::Photos)
        || r->llFileSize > 0x200000 || !PreviewDuringScanning())
        return;
    // QTime knows no date, so a scan that runs past midnight gives a negative span. Both signs are
    // accepted, and only the first second on either side of the start is skipped.
    const long ms = static_cast<long>(pApp.m_timeScan.msecsTo(QTime::currentTime()));
    if (ms > -1000 && ms < 1000)
        return;
    const long seconds = ms / 1000;
    // At most one preview is requested per elapsed second. A photo met after 7400 ms claims second
    // 7, and another one at 7900 ms falls into the same second and is passed over.
    if (!pApp.m_hashPreviewSeconds.contains(seconds)) {
        pApp.m_hashPreviewSeconds.insert(seconds, seconds);
        // File system 1 is reported as 6 when the drive itself is of kind 6; 2 and 3 pass through
        // unchanged. For the rest the kind stays 0 and no preview is requested.
        unsigned int kind = 0;
        if (r->bFileSystem == 1)
            kind = pApp.m_pCurrentDrive && pApp.m_pCurrentDrive->bFileSystem == 6 ? 6 : 1;
        else if (r->bFileSystem == 2 || r->bFileSystem == 3)
            kind = r->bFileSystem;
        if (kind)
            RequestRunningPreview(r, kind, name);
    }
    // In the thirtieth minute the clock restarts and the used seconds are forgotten; without the
    // clearing, the seconds counted anew would look used. At 1805 seconds, 1805 / 60 gives 30. If
    // no photo gets this far in that minute, the next chance is from 5400 seconds on.
    if ((seconds % 3600) / 60 == 30) {
        pApp.m_hashPreviewSeconds.clear();
        pApp.m_timeScan = QTime::currentTime();
    }
}

// Places a folder under the anchor, the root or one of the category folders, making the category
// on first need. SetDirToTree calls it for folders with a raw folder kind; files and null entries
// are ignored.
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
    // With t2 but no anchor the entry falls through to the category branch.
    if (t2 && anchor && e->qwParentId == anchor->qwEntryId) {
        parentItem = anchor->pTreeItem;
    } else if (!t2 && e->qwParentId == 1) {
        parentItem = RootItemFor(1);
    } else {
        // A parent id inside the category range also tells the kind: 0x801E7D4A minus the base
        // gives 2, Audio. Without t2 the range ends at kind 3.
        if (e->qwParentId > kRawCategoryBase && e->qwParentId <= kRawCategoryBase + lastKind)
            e->bRawFolderKind = static_cast<uint8_t>(e->qwParentId - kRawCategoryBase);
        else
            // Any other parent files the folder under the catch-all category,
            // and the indexes follow the parent the folder is shown under.
            e->qwParentId = kRawCategoryBase + (t2 ? 7 : 1);
        // From here on the parent is a valid category id, either the entry's own or the fallback,
        // which is 0x801E7D4F with t2 and 0x801E7D49 without.
        const unsigned long long categoryId = e->qwParentId;
        const char categoryKind = static_cast<char>(categoryId - kRawCategoryBase);
        const tagNTDIR* category = RecordWithItem(categoryId, -1);
        // SetDirTreeItem returns nothing, so the record it may have made is looked up again. Its
        // item is queued before the folder's, so the category is in place when the folder is added
        // to it.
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
    // Unlike in SetDirToTree, a folder without a parent item is not recorded at all.
    if (!parentItem)
        return;

    tagNTDIR* r = AppendCopy(*e);
    if (!r)
        return;
    const QString text = FoundEntryName::Text(name, r->qwEntryId);
    r->pName = FoundEntryStorage().TakeName(text);
    QTreeWidgetItem* item = NewFolderItem(*r, text);
    // The record learns its item before the change is posted, so entries that follow can use the
    // item as their parent while it is still on its way to the tree.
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
    // Without a list there is no root to hang a category on, so nothing is made.
    if (!pApp.m_pNTDirTail)
        return;
    tagNTDIR folder{};
    folder.qwEntryId = static_cast<uint64_t>(id);
    folder.bTreeCheck = 2;
    folder.bAttributes = kFolder;
    folder.bRawFolderKind = static_cast<uint8_t>(kind);
    QTreeWidgetItem* parentItem = nullptr;
    if (t2) {
        // Without an anchor the category gets parent id 0 and no parent item, and ends up among
        // the orphans below.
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
    // Apply adds a child through its parent pointer, so an item without a parent must not be
    // posted. The orphan list owns it from here, and the destructor frees it.
    if (!parentItem) {
        // Without a parent the folder is not shown; its entries still count.
        m_orphanItems.append(item);
        return;
    }
    TreeChange add{TreeChange::AddChild};
    add.item = item;
    add.parent = parentItem;
    add.lastFontColumn = 2;
    // The three plain categories open as soon as they appear; the t2 ones are expanded by
    // RefreshT2M1FolderCounts.
    add.expand = !t2;
    Post(add);
}

// This is more than a test: when the folder already has a counter, the call also adds one to it.
// Calling it just to ask would falsify the count.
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
    // A known folder has been counted by this call already; only a new one needs a node, which
    // starts at 1. Three entries with the same parent give 1, 2 and 3.
    if (CheckIfExists(id, flag))
        return;
    // If the allocation fails, this entry goes uncounted, and the next one with the same parent
    // tries again.
    auto* node = static_cast<tagRawFolderCount*>(std::calloc(1, sizeof(tagRawFolderCount)));
    if (!node)
        return;
    node->qwFolderId = static_cast<uint64_t>(id);
    node->dwFileCount = 1;
    // The nodes hang in a list, which the refresh passes walk, and in a hash, which CheckIfExists
    // searches. Both have to name the same nodes.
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
    // Queued folders are placed first, since a walk over the tree cannot meet them otherwise. This
    // happens before the lock is taken, so the scan thread is not held up meanwhile.
    ApplyPendingTreeChanges();
    QMutexLocker locker(&FoundEntryLock());
    const QList<QTreeWidgetItem*> tops = TopLevelItems();
    // Each counter walks the whole tree, so the cost grows with counters times items. The
    // comparison with column 9 spares unchanged items a rewrite.
    for (const tagRawFolderCount* c = pApp.m_pRawCountHead; c; c = c->pNext) {
        WalkAll(tops, [&](QTreeWidgetItem* item) {
            if (item->text(kColumnId).toLongLong() == static_cast<long long>(c->qwFolderId)
                && item->text(9).toULongLong() != c->dwFileCount)
                SetCount(item, c->dwFileCount);
        });
    }
    // A category shows the sum of its direct children, so their own counts must be written first.
    // Two folders with 12 and 5 files under Photos give "Photos (17)".
    unsigned long long sums[3] = {};
    for (int k = 0; k < 3; ++k) {
        const long long category = static_cast<long long>(kRawCategoryBase) + 1 + k;
        WalkAll(tops, [&](QTreeWidgetItem* item) {
            if (item->text(kColumnParent).toLongLong() == category)
                sums[k] += item->text(9).toULongLong();
        });
    }
    // The totals need a walk of their own, because they are complete only after the whole tree has
    // been read. A category without counted children gets 0.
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
        // One id can belong to several records, so only a file system 7 record marked
        // SecondarySource is taken. The stored item pointer then saves walking the tree.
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
        // The children are found by their category's id, and their counts are read from column 9,
        // which the loop above has just brought up to date.
        for (const tagNTDIR* child : MultiValues(pApp.m_hashFoundByExt, category))
            if (child->pTreeItem)
                sums[k] += child->pTreeItem->text(9).toULongLong();
        // The total grows even if the category has no folder of its own to show the sum.
        total += sums[k];
        const QList<tagNTDIR*> folders = MultiValues(pApp.m_hashNTDirById, category);
        if (!folders.isEmpty() && folders.first()->pTreeItem) {
            SetCount(folders.first()->pTreeItem, sums[k]);
            folders.first()->pTreeItem->setExpanded(true);
        }
    }
    // The grand total goes to the folder that T2M1Anchor would choose, except that among several
    // candidates one must also have an item to write to.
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

// Only the first match in walking order is expanded; the flag makes the rest of the walk idle.
// With no tree there is nothing to scroll, and an unknown id changes nothing.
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
