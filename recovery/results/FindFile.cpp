#include "recovery/results/FindFile.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/preview/PreviewEntry.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ResultsSink.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/ResultViews.h"

#include <QHash>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <limits>

namespace {

constexpr int kLongestSearchedName = 255;

// The entry's own row: two file systems of one scan may number entries alike.
QTreeWidgetItem* FirstRowOf(QTreeWidget* tree, const tagNTDIR& e)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(RightColumn::Id).toULongLong() == e.qwEntryId
            && (*it)->text(RightColumn::FileSystem).toUInt() == e.bFileSystem)
            return *it;
    return nullptr;
}

}  // namespace

void FindFile::FindName(const QString& text)
{
    m_strText = text;
    m_bFirstSearch = true;
    pApp.m_nFindPosition = 0;
    TakeSnapshot();
    FindInFile(text);
    m_bFirstSearch = false;
}

void FindFile::FindNext(const QString& text)
{
    m_bFirstSearch = false;
    if (text.isEmpty())
        return;
    m_strText = text;
    if (m_candidates.isEmpty())
        TakeSnapshot();
    FindInFile(text);
}

void FindFile::TakeSnapshot()
{
    m_candidates.clear();
    QMutexLocker lock(&FoundEntryLock());
    m_candidates.reserve(pApp.m_hashFoundByExt.size());
    for (auto it = pApp.m_hashFoundByExt.cbegin(); it != pApp.m_hashFoundByExt.cend(); ++it) {
        const tagNTDIR* e = it.value();
        if (!e)
            continue;
        m_candidates.append({it.key(), e->qwEntryId, e->qwParentId, e->qwExtensionId, e->bFileSystem, e->bTypeFlags,
                             FoundEntryNameUpTo(e->pName, kLongestSearchedName), QString()});
    }
    lock.unlock();
    PutInListOrder();
}

void FindFile::PutInListOrder()
{
    // The walk meets the matches as a person reads the lists: folder by folder
    // down the left tree, and within a folder by name as the right list sorts
    // it. Entries of folders without a row come last; they are passed over.
    QHash<unsigned long long, int> folderRow;
    if (ScanResults* w = pApp.m_pScanResults) {
        int row = 0;
        for (QTreeWidgetItemIterator it(w->m_treeLeft); *it; ++it, ++row) {
            const unsigned long long id = (*it)->text(LeftColumn::Id).toULongLong();
            if (!folderRow.contains(id))
                folderRow.insert(id, row);
        }
    }
    auto place = [&folderRow](const Candidate& c) { return folderRow.value(c.key, std::numeric_limits<int>::max()); };
    for (Candidate& c : m_candidates)
        c.sortName = c.name.toLower();
    std::stable_sort(m_candidates.begin(), m_candidates.end(), [&place](const Candidate& a, const Candidate& b) {
        const int aPlace = place(a);
        const int bPlace = place(b);
        return aPlace != bPlace ? aPlace < bPlace : a.sortName < b.sortName;
    });
}

void FindFile::FindInFile(const QString& text)
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    ScanResults* w = pApp.m_pResultsWindow;
    m_bFound = false;
    // Without a results window there is nothing to search.
    if (!w)
        return;
    for (QTreeWidgetItemIterator it(w->m_treeRight); *it; ++it)
        (*it)->setSelected(false);
    if (text.isEmpty())
        return;

    const int list = pApp.m_nActiveParentHash;
    auto accepted = [list](const Candidate& c) {
        switch (list) {
        case 1:
            return c.parentId == c.key && !(c.id == 0 && c.parentId == 0);
        case 2:
            return c.fileListParentId == c.key && !(c.id == 0 && c.fileListParentId == 0);
        case 3:
            return (c.listFlags & 0x04) && c.parentId == c.key;
        default:
            return false;
        }
    };
    // The record a candidate was copied from, while the list still holds it.
    auto live = [](const Candidate& c) -> tagNTDIR* {
        QMutexLocker lock(&FoundEntryLock());
        for (tagNTDIR* e : MultiValues(pApp.m_hashFoundByExt, c.key))
            if (e && e->qwEntryId == c.id && e->bFileSystem == c.fileSystem && e->qwParentId == c.parentId)
                return e;
        return nullptr;
    };

    int position = qMax(0, pApp.m_nFindPosition);
    while (position < m_candidates.size()) {
        const Candidate& c = m_candidates.at(position++);
        if (!accepted(c) || !c.name.contains(text, Qt::CaseInsensitive))
            continue;
        tagNTDIR* entry = live(c);
        pApp.m_nFindPosition = position;
        // A match that cannot be shown is passed over.
        if (!entry || !FindExistingItems(entry))
            continue;
        m_bFound = true;
        emit ShowFindNext();
        return;
    }
    pApp.m_nFindPosition = position;
    emit InfoSignal(m_bFirstSearch ? tr("No matching entries found.") : tr("No more matching entries found."));
    emit ClearSearchBox();
}

bool FindFile::FindExistingItems(void* record)
{
    auto* e = static_cast<tagNTDIR*>(record);
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    ScanResults* w = pApp.m_pResultsWindow;
    if (!e || !w)
        return false;
    w->m_treeLeft->clearSelection();
    pApp.m_bShowingItems = 1;

    const int list = pApp.m_nActiveParentHash;
    const bool folder = e->bAttributes & 0x10;
    const bool deletedListed = e->bTypeFlags & 0x04;
    bool known = false;
    unsigned long long folderId = 0;
    if (folder) {
        folderId = e->qwEntryId;
        known = (list == 1 || list == 2) || (list == 3 && deletedListed);
    } else if (list == 1 || (list == 3 && deletedListed)) {
        folderId = e->qwParentId;
        known = true;
    } else if (list == 2) {
        folderId = e->qwExtensionId;
        known = true;
    }
    // The folder's own row where its file system has one; else the row of
    // that id, whose listing then follows the entry's file system (below).
    QTreeWidgetItem* item = known ? w->LeftRowById(folderId, e->bFileSystem) : nullptr;
    if (known && !item)
        item = w->LeftRowById(folderId);
    if (!item) {
        pApp.m_bShowingItems = 0;
        return false;
    }
    item->setSelected(true);
    w->m_treeLeft->setCurrentItem(item);
    for (QTreeWidgetItem* up = item; up; up = up->parent())
        up->setExpanded(true);
    w->m_treeLeft->scrollToItem(item);

    // The fillers of the views set and clear the busy byte themselves.
    pApp.m_bShowingItems = 0;
    if (!folder)
        pApp.m_nLastSelectionId = e->qwEntryId;
    // The folder's row may stand for a folder of another file system with
    // the same id: the listing follows the entry's own file system.
    if (pApp.m_bDetailsView && list == 1)
        w->ShowRightTreeItems(folderId, e->bFileSystem);
    else if (pApp.m_bDetailsView)
        w->ListDetails(item, false);
    else if (pApp.m_bCoverFlowView)
        w->LoadImageInCoverFlow(item, e->bFileSystem);
    else if (pApp.m_bColumnView || pApp.m_bThumbView)
        w->ShowThumbsAndListOf(item, e->bFileSystem);
    if (folder)
        return true;

    if (pApp.m_bDetailsView || pApp.m_bCoverFlowView) {
        if (QTreeWidgetItem* row = FirstRowOf(w->m_treeRight, *e)) {
            row->setSelected(true);
            w->m_treeRight->setCurrentItem(row);
            w->m_treeRight->scrollToItem(row);
        }
    } else if (pApp.m_bColumnView || pApp.m_bThumbView) {
        for (int i = 0; i < w->m_listThumbs->count(); ++i) {
            auto* listed = dynamic_cast<ImageItem*>(w->m_listThumbs->item(i));
            if (listed && listed->fId() == e->qwEntryId && listed->GetFileSystemType() == e->bFileSystem) {
                w->m_listThumbs->clearSelection();
                listed->setSelected(true);
                w->m_listThumbs->setCurrentItem(listed);
                w->m_listThumbs->scrollToItem(listed);
                break;
            }
        }
    }
    return true;
}
