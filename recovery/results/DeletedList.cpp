// The Deleted List: built by its filter behind the "Deleted List" mask on the
// first press, kept afterwards, and its folders' contents in the details view.
#include "recovery/results/ScanResults.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/FileSystemMatch.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/TreeWalk.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/DeepScanInfoDlg.h"
#include "recovery/widgets/FindBox.h"
#include "recovery/widgets/PictureFlow.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "platform/desktop/WhenExposed.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>


// Shows the kept tree at once if there is one, and otherwise opens the mask and starts the filter
// run. When BeginListSwitch refuses, the method leaves before anything here changes.
void ScanResults::OnFilteredList()
{
    if (!BeginListSwitch(3))
        return;

    // The list being left is copied before either branch refills m_treeLeft, or its rows and their
    // checks would be lost. An empty tree gives 0, and nothing is copied.
    const int leaving = m_treeLeft->topLevelItemCount() > 0 ? TreeWalk::ListInTree(m_treeLeft) : 0;
    if (leaving == 1)
        CreateNormalDupTree();
    else if (leaving == 2)
        CreateFileListDupTree();

    // A run that found nothing leaves this tree empty, so the next press filters again instead of
    // showing a kept result.
    if (m_treeDeletedDup->topLevelItemCount() > 0) {
        m_btnClassicList->setChecked(false);
        m_btnFileList->setChecked(false);
        m_btnDeletedList->setChecked(true);
        // Set before the views are filled, because ChildShown and ShowFilterRightTree choose
        // entries by this number.
        pApp.m_nActiveParentHash = 3;
        ShowFilteredListFromDupTree();
        PrepareRightSide(true);
        FillActiveView(m_treeLeft->topLevelItem(0), true);
        RestoreMarkedTotals();
        m_lblStatus->setText(pApp.m_strDeletedMarkedText.isEmpty() ? pApp.m_strDeletedFoundText
                                                                   : pApp.m_strDeletedMarkedText);
    } else {
        m_listFilterIds.clear();
        m_dlgFileMask->setModal(true);
        m_dlgFileMask->show();
        QCoreApplication::processEvents();
        m_lblStatus->clear();
        // The run starts from the event loop once this slot has returned.
        m_threadFilter.start(QThread::InheritPriority);
    }
    LockToolbar(false);
    if (auto* search = qobject_cast<CustomSearchWidget*>(m_searchBox))
        search->OnClearSearchBox();
}

// Builds the list from start to end: the filter marks records and rows, the phases turn the
// Classic copy into the Deleted tree, and the result is shown and counted. Events are let through
// between the steps so that the mask can show each new text.
void ScanResults::OnFilterStart()
{
    m_btnClassicList->setChecked(false);
    m_btnFileList->setChecked(false);
    m_btnDeletedList->setChecked(true);
    pApp.m_nActiveParentHash = 3;
    m_dlgFileMask->OnScanningStart();
    m_dlgFileMask->SearchLabel->setText(tr("Creating fresh filter list..."));
    m_dlgFileMask->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    CreateFreshFilterList();

    // The filter's folder list decides: with no folder marked there is no tree to cut, and the
    // right side is emptied instead.
    if (!pApp.m_listFilteredParentIds.isEmpty()) {
        // The order is binding. The cut needs the levels that the filter wrote, the checks are set
        // only on rows that stay, and the last phase copies those checks into the records and
        // overwrites the levels.
        const QPair<const char*, void (ScanResults::*)()> phases[] = {
            {QT_TR_NOOP("Removing duplicate entries..."), &ScanResults::CreateDuplicateFilterList},
            {QT_TR_NOOP("Filtering files..."), &ScanResults::KeepFilteredFolderOnly},
            {QT_TR_NOOP("Marking items..."), &ScanResults::MarksFreshUncheckedEveryItem},
            {QT_TR_NOOP("Updating list..."), &ScanResults::MarkedDefinedFolderFiltered_UpdateIntoList}};
        for (const auto& phase : phases) {
            m_dlgFileMask->SearchLabel->setText(tr(phase.first));
            QCoreApplication::processEvents();
            (this->*phase.second)();
        }
        // A file that a save took before the list was first shown stays
        // unmarked in it, and its folders show so.
        SettleFolderMarks(3, m_treeDeletedDup);
        ShowFilteredListFromDupTree();
        PrepareRightSide(true);
        FillActiveView(m_treeLeft->topLevelItem(0), true);
    } else {
        m_treeRight->clear();
        m_treeLeft->clear();
        m_lblStatus->clear();
        m_listThumbs->clear();
        m_coverFlow->clear();
        m_lblCoverFlowCaption->clear();
        PrepareRightSide(false);
        // An empty list marks nothing: Recover says so, as on the other
        // lists, rather than saving by the marks of the list left.
        m_nMarkedFilesDeleted = m_nMarkedFoldersDeleted = m_nMarkedBytesDeleted = 0;
        PublishMarkedTotals();
    }
    m_dlgFileMask->OnScanningFinish();
    // A small scan is filtered within milliseconds: the mask goes once the
    // window system has shown it. A question that follows goes over it.
    WhenExposed(m_dlgFileMask, [mask = m_dlgFileMask] { mask->close(); });

    // Counted on the tree as shown, so folders kept only because they lead to others are included.
    const int folders = TreeWalk::CountRows(m_treeLeft);
    if (folders == 0)
        ShowDeletedListEmpty();
    if (m_nDeletedListFiles != 0) {
        // Gives for example "12 files found in 3 folders." and, on a second line, the size
        // followed by "of Data Recoverable."
        pApp.m_strDeletedFoundText = QString::number(m_nDeletedListFiles) + QLatin1Char(' ') + tr("files found in")
                                     + QLatin1Char(' ') + QString::number(folders) + QLatin1Char(' ')
                                     + tr("folders") + QStringLiteral(". ") + QLatin1Char('\n')
                                     + GetSizeOfItem(static_cast<long long>(m_nDeletedListBytes)) + QLatin1Char(' ')
                                     + tr("of Data Recoverable.");
        // Counted only now, after SettleFolderMarks has brought the folder checks in line with
        // files that a save had unmarked.
        m_nMarkedFoldersDeleted = static_cast<unsigned long long>(TreeWalk::CountMarkedRows(m_treeLeft));
        PublishMarkedTotals();
        SetStatusMsgForDrive();
    }
}

// Chooses between a plain notice and the offer of a deep scan. CD mode, a scan that was not quick,
// loaded scan information or no current drive lead straight to the notice.
void ScanResults::ShowDeletedListEmpty()
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    bool message = pApp.m_bCDMode || !pApp.m_bQuickScan || pApp.m_bScanInfoLoaded || !drive;
    // The drive can be read here and below without a null test, since a missing drive has already
    // set message.
    if (!message && pApp.m_nEdition == 32 && drive->dwParentId == 0) {
        const uint32_t kind = drive->dwDiskType;
        message = kind == 1 || kind == 5 || kind == 8 || kind == 9;
    }
    if (!message) {
        const unsigned int code = drive->bFileSystem;
        // Codes 0 to 4, 6 and 7 lead to the offer; 5, 8 and anything higher lead to the notice.
        message = !(code <= 4 || code == 6 || code == 7);
    }
    m_lblNoDeletedData->setText(message ? tr("No deleted data found...") : tr("To list deleted data,"));
    m_lblNoDeletedData->show();
    m_lblRun->setVisible(!message);
    m_btnRunDeepScan->setVisible(!message);
    m_lblLeftTreeOverlay->show();
    if (message)
        return;
    // Asked after the labels are set, so that someone who declines still has the button on the
    // page. The scan starts only if the dialog was accepted and its Yes button is checked.
    DeepScanInfoDlg question(this);
    question.setModal(true);
    if (question.exec() == 1 && question.YesButton->isChecked())
        OnDeepScan();
}

// Fills the details view with the entries of one folder of the Deleted List. If the left tree has
// no row for the id, the old rows are cleared so that they do not stand under another folder.
void ScanResults::ShowFilterRightTree(unsigned long id, unsigned int fileSystem)
{
    if (!LeftRowById(id)) {
        m_treeRight->clear();
        return;
    }
    FillDetailsView(
        MultiValues(pApp.m_hashFoundByExt, id),
        [&](const tagNTDIR& e) {
            // While another list is active nothing passes, whatever the flags say. Bit 0x04 keeps
            // out entries of the same folder that the filter did not take.
            return pApp.m_nActiveParentHash == 3 && (e.bTypeFlags & 0x04) && e.qwParentId == id
                   && FolderHoldsEntry(id, fileSystem, e);
        },
        [](QTreeWidgetItem* row, tagNTDIR& e) {
            // The check comes from the entry's own byte; unlike the cover flow, this fill does not
            // pass the folder's state on or write to the record.
            EntryRow::Fill(row, e, e.qwParentId);
            EntryRow::SetCheck(row, EntryRow::StateOfByte(e.bListCheck));
        },
        false);
}
