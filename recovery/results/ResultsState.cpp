#include "recovery/results/ScanResults.h"

#include "platform/desktop/TextFit.h"
#include "recovery/core/GlobalApp.h"

#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

namespace {

// How long the notice of the switch to the deep scan stays up.
constexpr qint64 kSwitchNoticeMilliseconds = 2000;

} // namespace

void ScanResults::OnInit()
{
    ResetFoundEntryState();
    pApp.m_nThumbWidth = 62;
    pApp.m_nThumbHeight = 62;
    pApp.m_bStopProcess = 0;
    pApp.m_bThreadBusy = 0;
    pApp.m_bShowingItems = 0;
    pApp.m_bMarkingChildren = 0;
    pApp.m_bDetailsView = 1;
    pApp.m_bColumnView = 0;
    pApp.m_bThumbView = 0;
    pApp.m_bCoverFlowView = 0;
    pApp.m_nActiveParentHash = 1;
    pApp.m_bScanSessionOpen = 1;
    ResetResultViews();
    m_nProgressMax = 0;
    m_strTimeElapsed.clear();
    m_strTimeLeft.clear();
    m_dlgAllowKext = nullptr;
    m_dlgKextPending = nullptr;
}

void ScanResults::InitialSettings()
{
    pApp.m_bStopProcess = 0;
    pApp.m_bThreadBusy = 0;
    pApp.m_bScanInfoLoaded = 0;
    pApp.m_bScanInfoSaved = 0;
    m_treeLeft->clear();
    m_treeRight->clear();
    m_treeFileListDup.Clear();
    m_treeDeletedDup.Clear();
    m_lblStatus->clear();
    for (QPushButton* button : {m_btnClassicList, m_btnFileList, m_btnDeletedList}) {
        button->setEnabled(false);
        button->setChecked(false);
    }
    m_btnLabService->setEnabled(true);
    m_btnHelp->setEnabled(true);
    for (QPushButton* button : {m_btnSettings, m_btnResume, m_btnBack, m_btnForward, m_btnIconView,
                                m_btnDetailsView, m_btnListView, m_btnCoverFlowView, RecoverButton})
        button->setEnabled(false);
    m_treeLeft->setFocusPolicy(Qt::NoFocus);
    m_treeRight->setFocusPolicy(Qt::NoFocus);
}

void ScanResults::SetHeadingText(QString title, QString subTitle)
{
    // Titles may carry names read from a disk: they are escaped so that the
    // rich text shows them as they are.
    const QString html =
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">"
                       "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">"
                       "p, li { white-space: pre-wrap; }</style></head>"
                       "<body style=\" font-family:'Helvetica Neue'; font-size:13pt; font-weight:400; font-style:normal;\">"
                       "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
                       "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-size:15pt; color:#ffffff;\">%1</span></p>"
                       "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
                       "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-size:13pt; color:#dfdfdf;\">%2</span></p>"
                       "</body></html>")
            .arg(title.toHtmlEscaped(), subTitle.toHtmlEscaped());
    m_lblHeading->setText(html);
    FitHeightToText(m_lblHeading);
}

void ScanResults::CleanWidget()
{
    // Left for another scan without Back (from this window's menus): the
    // found entries and the engines' lists are the whole program's, and a save
    // of the next results would walk these too, reading them from the next
    // source.
    if (pApp.m_bScanSessionOpen)
        CleanList();
}

const tagDriveInfo* ScanResults::DriveRecord() const
{
    return m_bHasDrive ? &m_drive : nullptr;
}

void ScanResults::OnFolderProgress(unsigned long count)
{
    emit OnSetStatusMsg(true);
    emit SearchFoldersProgress(count);
}

void ScanResults::OnRootItemShown(bool creatingTree)
{
    if (creatingTree) {
        m_lblScanProgress->setText(tr("Creating Tree"));
        SetHeadingText(tr("Software is listing all recoverable data for your preview."), tr("Please wait."));
    }
    m_btnClassicList->setChecked(true);
}

void ScanResults::SetFileFoundForPID()
{
    RefreshRawFolderCounts();
}

void ScanResults::SetT2M1FileFoundForPID()
{
    RefreshT2M1FolderCounts();
}

void ScanResults::OnTreeItemExpand(unsigned long id)
{
    ApplyPendingTreeChanges();
    ExpandItemById(id);
}

void ScanResults::CollapseToFirst()
{
    ApplyPendingTreeChanges();
    m_treeLeft->collapseAll();
    if (QTreeWidgetItem* top = m_treeLeft->topLevelItem(0)) {
        top->setExpanded(true);
        m_treeLeft->scrollToItem(top);
    }
}

void ScanResults::SetExpandedCreatingTree()
{
    CollapseToFirst();
}

void ScanResults::OnExpandedTree()
{
    CollapseToFirst();
    if (QTreeWidgetItem* top = m_treeLeft->topLevelItem(0))
        m_treeLeft->setCurrentItem(top);
}

void ScanResults::OnAPFSExpandedTree()
{
    ApplyPendingTreeChanges();
    m_treeLeft->collapseAll();
    if (QTreeWidgetItem* top = m_treeLeft->topLevelItem(0))
        top->setExpanded(true);
    m_treeLeft->scrollToBottom();
}

void ScanResults::SelectItemOfRightTree()
{
    QTreeWidgetItem* match = nullptr;
    for (int row = 0; row < m_treeRight->topLevelItemCount() && !match; ++row) {
        QTreeWidgetItem* item = m_treeRight->topLevelItem(row);
        if (item->text(2).toULongLong() == pApp.m_nLastSelectionId)
            match = item;
    }
    if (!match && m_treeRight->topLevelItemCount() > 0) {
        match = m_treeRight->topLevelItem(0);
        pApp.m_nLastSelectionId = match->text(2).toULongLong();
    }
    if (match) {
        m_treeRight->setCurrentItem(match);
        m_treeRight->scrollToItem(match);
    }
}

void ScanResults::SwitchToDeepScanMode(bool show)
{
    m_switchNoticeShown.start();
    emit ShowSwitchToDeepScanMode(show);
}

void ScanResults::SwitchToDeepScanModeClose()
{
    // The scan thread waits with the deep scan until the notice has been up
    // long enough to be read; a Stop ends the wait. The window's own thread
    // cannot wait: it would hold up the very notice it shows.
    if (QThread::currentThread() != thread() && m_switchNoticeShown.isValid()) {
        while (!pApp.m_bStopProcess && m_switchNoticeShown.elapsed() < kSwitchNoticeMilliseconds)
            QThread::msleep(20);
    }
    m_switchNoticeShown.invalidate();
    emit ShowSwitchToDeepScanModeClose();
}
