// The three lists of the left tree: the kept copies, the switch to the
// Classic List, the parent lookups and the default selection.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/FileSystemMatch.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/TreeWalk.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/FindBox.h"
#include "recovery/widgets/PictureFlow.h"
#include "recovery/widgets/ResultViews.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Empties `target` and fills it with deep copies of the top-level items of `source`.
void CopyTree(QTreeWidget* source, QTreeWidget* target)
{
    // This deletes the target's rows, so row pointers taken from it earlier are dead afterwards.
    // Source and target must differ, or nothing would be left to copy.
    target->clear();
    for (int row = 0; row < source->topLevelItemCount(); ++row)
        target->addTopLevelItem(source->topLevelItem(row)->clone());
}

// Stamps the rows at every depth, children included, not just the top-level ones.
void SetListColumn(QTreeWidget* tree, const QString& list)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        (*it)->setText(LeftColumn::List, list);
}


}  // namespace

// The copy is taken before the column is written, so the kept rows still carry their earlier list
// texts. That does no harm, since ShowNormalListFromDupTree stamps the rows again after copying
// them back.
void ScanResults::CreateNormalDupTree()
{
    CopyTree(m_treeLeft, m_treeClassicDup);
    SetListColumn(m_treeLeft, QStringLiteral("1"));
}

void ScanResults::CreateFileListDupTree()
{
    CopyTree(m_treeLeft, m_treeFileListDup);
}

void ScanResults::GetCreatedDuplicateFilterList()
{
    CopyTree(m_treeLeft, m_treeDeletedDup);
}

// Starts the Deleted List's copy from the kept Classic List, whatever the left tree shows.
// GetCreatedDuplicateFilterList, in contrast, keeps the tree that is on screen.
void ScanResults::CreateDuplicateFilterList()
{
    CopyTree(m_treeClassicDup, m_treeDeletedDup);
}

void ScanResults::ShowNormalListFromDupTree()
{
    CopyTree(m_treeClassicDup, m_treeLeft);
    SetListColumn(m_treeLeft, QStringLiteral("1"));
}

void ScanResults::ShowFileListFromDupTree()
{
    CopyTree(m_treeFileListDup, m_treeLeft);
    // Expansion belongs to the view and is not part of a cloned item, so the root comes back
    // collapsed and is opened again here.
    if (QTreeWidgetItem* root = m_treeLeft->topLevelItem(0))
        root->setExpanded(true);
}

void ScanResults::ShowFilteredListFromDupTree()
{
    CopyTree(m_treeDeletedDup, m_treeLeft);
    // Needed because the kept copy may have been made from the Classic List and then still carries
    // that list's texts.
    SetListColumn(m_treeLeft, QStringLiteral("3"));
}

// Makes the right side ready for the active view before a list is shown.
void ScanResults::PrepareRightSide(bool itemSelected)
{
    if (pApp.m_bCoverFlowView) {
        m_listThumbs->clear();
        m_listThumbs->hide();
        m_treeRight->show();
        m_coverFlow->show();
        m_lblCoverFlowCaption->show();
        return;
    }
    if (pApp.m_bThumbView || pApp.m_bColumnView) {
        // With nothing selected the right tree is left as it was, shown or hidden.
        if (itemSelected)
            m_treeRight->hide();
        m_listThumbs->show();
        return;
    }
    m_listThumbs->clear();
    m_listThumbs->hide();
    m_treeRight->show();
}

// Lists a folder row of the list just shown in the active view.
void ScanResults::FillActiveView(QTreeWidgetItem* folder, bool deletedList)
{
    // OnNormalList passes the first top-level row, which is null when the tree is empty.
    if (!folder)
        return;
    if (pApp.m_bThumbView || pApp.m_bColumnView) {
        ShowRightThumbAndListWidgetItem(folder);
        if (deletedList)
            folder->setExpanded(true);
        return;
    }
    if (pApp.m_bCoverFlowView)
        LoadImageInCoverFlow(folder);
    else
        ListDetails(folder, false);
    UpdateMasterCheckBox();
    folder->setExpanded(true);
}

void ScanResults::OnNormalList()
{
    // Has to come before the active list is changed below, because it compares the wanted list
    // with the one still shown. Once it returns true the toolbar is locked, and this method must
    // release it.
    if (!BeginListSwitch(1))
        return;
    m_btnClassicList->setChecked(true);
    m_btnFileList->setChecked(false);
    m_btnDeletedList->setChecked(false);
    // The selection is asked for now because it is lost with the old rows when the tree is
    // refilled.
    PrepareRightSide(TreeWalk::FirstSelected(m_treeLeft) != nullptr);

    // Set before the right side is filled and the totals are restored: RestoreMarkedTotals and the
    // parent lookup both go by this number.
    pApp.m_nActiveParentHash = 1;
    if (m_treeLeft->topLevelItemCount() > 0) {
        // The list being left is saved into its own copy before the tree is overwritten, so the
        // check marks made in it are there on the next switch. The number is read from the tree's
        // rows, since the active list has already changed.
        if (TreeWalk::ListInTree(m_treeLeft) == 2)
            CreateFileListDupTree();
        else if (TreeWalk::ListInTree(m_treeLeft) == 3)
            GetCreatedDuplicateFilterList();
    }
    ShowNormalListFromDupTree();
    FillActiveView(m_treeLeft->topLevelItem(0), false);
    LockToolbar(false);
    RestoreMarkedTotals();
    // The scan end writes no found summary of the Classic List: the status
    // line composes it when nothing is marked.
    if (pApp.m_strClassicMarkedText.isEmpty() && pApp.m_strClassicFoundText.isEmpty())
        SetStatusMsgForDrive();
    else
        m_lblStatus->setText(pApp.m_strClassicMarkedText.isEmpty() ? pApp.m_strClassicFoundText
                                                                   : pApp.m_strClassicMarkedText);
    if (auto* search = qobject_cast<CustomSearchWidget*>(m_searchBox))
        search->OnClearSearchBox();
}

unsigned long ScanResults::GetCorrectParentID(unsigned long id)
{
    const QList<unsigned long> parents = MultiValues(pApp.m_hashParentById, id);
    return parents.isEmpty() ? 0 : parents.first();
}

// Tries each parent the id is filed under and each record below it; the first record that fits id,
// attribute and file system decides. The mask needs one common bit: with 0x20 a record holding
// only 0x10 is passed over. The File List gets the record's extension id, the other lists its
// parent id, and callers use the result as key into the found entries. 0 means that nothing
// fitted.
unsigned long ScanResults::GetCorrectParentID(unsigned long id, unsigned char attributeMask, unsigned int fileSystem)
{
    const int list = pApp.m_nActiveParentHash;
    if (list < 1 || list > 3)
        return 0;
    const bool listView = pApp.m_bThumbView || pApp.m_bColumnView;
    for (unsigned long parent : MultiValues(pApp.m_hashParentById, id)) {
        for (const tagNTDIR* e : MultiValues(pApp.m_hashFoundByExt, parent)) {
            if (!e || e->qwEntryId != id || !(e->bAttributes & attributeMask))
                continue;
            const bool fits = FolderTakesEveryCode(parent) || e->bFileSystem == fileSystem;
            if (list == 2) {
                // In the File List the thumbnail and column views accept a record even if its
                // file-system code does not fit.
                if (fits || listView)
                    return static_cast<unsigned long>(e->qwExtensionId);
            } else if (fits) {
                return static_cast<unsigned long>(e->qwParentId);
            }
        }
    }
    return 0;
}

long ScanResults::GetNormalRootPID()
{
    QTreeWidgetItem* first = m_treeLeft->topLevelItem(0);
    return first ? first->text(LeftColumn::Parent).toLong() : 0;
}

void ScanResults::ExpandItemsInLeftTreeForFilterList(unsigned long id)
{
    m_treeLeft->clearSelection();
    QTreeWidgetItem* row = LeftRowById(id);
    if (!row)
        return;
    row->setSelected(true);
    m_treeLeft->setCurrentItem(row);
    m_treeLeft->scrollToItem(row);
    // The walk begins at the row itself, so its own children are opened along with the branches
    // above it.
    for (QTreeWidgetItem* up = row; up; up = up->parent())
        up->setExpanded(true);
}

void ScanResults::ExpandItemsInLeftTreeForFileList(unsigned long id)
{
    ExpandItemsInLeftTreeForFilterList(id);
}

void ScanResults::SetDefaultSelectedData(unsigned long folders)
{
    // A list number outside 1 to 3 has null totals, and there is nothing to record.
    if (!LiveTotals(pApp.m_nActiveParentHash).files)
        return;
    // The records say what is marked: counting them keeps the totals equal to
    // the marked files whatever the engines counted while they scanned.
    RecountMarkedFiles(pApp.m_nActiveParentHash);
    RecordDefaultSelection(folders);
}

// Takes the folder count from the caller but files and bytes from the live totals, which must be
// right by now; SetDefaultSelectedData recounts them first for that reason. The same numbers then
// go to the published totals and the program-wide ones, so all three agree.
void ScanResults::RecordDefaultSelection(unsigned long folders)
{
    const MarkedTotals live = LiveTotals(pApp.m_nActiveParentHash);
    if (!live.files)
        return;
    *live.folders = folders;
    const MarkedTotals shown = PublishedTotals(pApp.m_nActiveParentHash);
    *shown.files = *live.files;
    *shown.bytes = *live.bytes;
    pApp.m_nMarkedFolders = folders;
    pApp.m_nMarkedFiles = *live.files;
    pApp.m_nMarkedBytes = *live.bytes;
}
