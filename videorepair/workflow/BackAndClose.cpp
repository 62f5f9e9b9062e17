// Leaving the results: Back to the add-file page, and the exit with its
// clean-up.
#include "common/dialogs/CloseApplicationDlg.h"
#include "videorepair/engine/VideoRepairGlobals.h"
#include "videorepair/workflow/NoticeBoxes.h"
#include "videorepair/workflow/VideoRepairWindow.h"
#include "videorepair/workflow/WorkflowGlobals.h"
#include "videorepair/workflow/WorkflowSeams.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

// One box asks two different questions, and the answer that leaves the page differs. With a failed
// row, No goes back and Yes stays so that the advance repair can be run. Without one, Yes goes
// back and No stays.
void VideoRepairWindow::OnBackBtnClicked()
{
    bBackBtnClicked = true;
    bAdd_Video_Files = true;
    refChkBox = bRepairMOVFile = bSave = bAdvancedRepair = bHomePage = false;
    // Read once, so that the answer is judged by the same question that was put to the user.
    const bool failedRow = HasFailedRow();
    demoDlg->label->clear();
    demoDlg->label->setFont(QFont(QStringLiteral("Helvetica neue Medium"), 14));
    demoDlg->label->setText(
        failedRow ? tr("Do you want to run advance repair on the severely corrupted video before leaving this page?")
                  : tr("This action will clear repair results.\nDo you want to go back to previous screen?"));
    // A box closed without Yes or No (Escape) answers nothing: stay.
    demoDlg->ClearAnswer();
    WorkflowSeams::runModal(demoDlg);
    if (!demoDlg->Answered())
        return;
    if (failedRow && !bYesBtnClicked)
        GoBack(false);
    else if (!failedRow && bYesBtnClicked)
        GoBack(true);
}

// Returns to the add-file page and forgets the last batch. The tree of added files is shown again
// without being cleared here. repairStep becomes the new bRepairMOVFile.
void VideoRepairWindow::GoBack(bool repairStep)
{
    if (m_pLanguageBtn)
        m_pLanguageBtn->setEnabled(true);
    bSave = bAdvancedRepair = bHomePage = bSavingWin = false;
    bAdd_Video_Files = true;
    bRepairMOVFile = repairStep;
    ui.frame_2->hide();
    // The casts give the braced list a single element type; with mixed widget pointers the loop
    // would not compile.
    for (QWidget* shown : {static_cast<QWidget*>(ui.AddFile_frame), static_cast<QWidget*>(ui.AddFileBtn),
                           static_cast<QWidget*>(m_AddFileTree), static_cast<QWidget*>(ui.ProductImage),
                           static_cast<QWidget*>(ui.RepairBtn), static_cast<QWidget*>(ui.SelectAllBtn),
                           static_cast<QWidget*>(m_pMoreToolsBtn)})
        shown->show();
    for (QWidget* hidden : {static_cast<QWidget*>(ui.ChnageLoc_Btn), static_cast<QWidget*>(ui.Frame1_ListLabl_2),
                            static_cast<QWidget*>(ui.MainString_labl), static_cast<QWidget*>(ui.RemoveBtn),
                            static_cast<QWidget*>(ui.chnageLoc_Labl), static_cast<QWidget*>(ui.BackBtn)})
        hidden->hide();
    // The tree and m_RowButtonList are emptied together because they are matched by index:
    // OnClickAddReference takes entry i of the list for row i of the tree.
    m_RepairTree->clear();
    bHeaderFound = false;
    m_RowButtonList.clear();
    m_RepairPathList.clear();
    m_BatchRows.clear();
    ui.PercentLabl->setText(QStringLiteral("0%"));
    m_RepairedFileCount = 0;
    m_FailedFileCount = 0;
    bAddReferenceBtnClicked = false;
    BuildMoreToolsAndAbout();
}

// Yes means leave for the plain question but stay for the advance repair question, and No is the
// reverse. The advance question is asked only while bSavingWin is set and a row has failed.
void VideoRepairWindow::closeEvent(QCloseEvent* event)
{
    const bool advanceQuestion = bSavingWin && HasFailedRow();
    closeApp->ui.label_2->clear();
    closeApp->ui.label_2->setText(
        advanceQuestion ? tr("Do you want to run advance repair on the severely corrupted files before exiting?")
                        : tr("Are you sure you want to exit?"));
    // A dialog closed without Yes or No (Escape) answers nothing: stay.
    senderObjName.clear();
    WorkflowSeams::runModal(closeApp);
    bool leave = false;
    if (senderObjName == QLatin1String("YesBtn"))
        leave = !advanceQuestion;
    else if (senderObjName == QLatin1String("NoBtn"))
        leave = advanceQuestion;
    if (!leave) {
        // Ignoring the event keeps the window open, and returning here leaves the workers and
        // their outputs untouched.
        event->ignore();
        return;
    }
    // A running repair is stopped and a running copy finished before the
    // clean-up looks at what they wrote.
    WaitForWorkers();
    // With bDefaultLoc set, this clean-up is skipped.
    if (!bDefaultLoc)
        m_RunOutputs.CleanUp(strDeletedList);
    event->accept();
    // Ends the event loop even if another top-level window is still open. DeravidivMain then
    // deletes this window.
    QCoreApplication::quit();
}

// Escape in the exit box closes it without an answer. senderObjName then stays empty as closeEvent
// left it, so the program keeps running. Returning true stops the key from being handled a second
// time.
bool VideoRepairWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == closeApp && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        closeApp->reject();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
