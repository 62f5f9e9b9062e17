#include "recovery/results/ScanResults.h"
#include "recovery/DiskManager/DiskWatcher.h"

#include "recovery/chrome/HelpLinks.h"
#include "recovery/chrome/MainWindowFrame.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/CaptionDrag.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/LabServiceDialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// The caption strip the window is dragged by.
constexpr QRect kCaption{0, 0, 920, 67};

// The yes/no question of leaving, or the save offer with Cancel.
enum class Answer { Yes, No, Cancel };
Answer Ask(QWidget* parent, const QString& heading, const QString& text, bool withCancel)
{
    ExtendedMessageDlg dialog(1, parent);
    dialog.textEdit->clear();
    WriteHeadedMessage(dialog.textEdit, heading, text);
    if (withCancel)
        ShowOnlyButtons(dialog, {dialog.YesButton, dialog.NoButton, dialog.CancelButton});
    else
        ShowOnlyButtons(dialog, {dialog.YesButton, dialog.NoButton});
    dialog.exec();
    if (dialog.YesButton->isChecked())
        return Answer::Yes;
    if (dialog.NoButton->isChecked())
        return Answer::No;
    return Answer::Cancel;
}

bool ViewsBusy()
{
    return pApp.m_bShowingItems || pApp.m_bMarkingChildren || pApp.m_bThumbnailsLoading;
}

}

void ScanResults::mousePressEvent(QMouseEvent* event)
{
    CaptionDrag::Press(this, event, kCaption, &m_ptDragOffset);
    QMainWindow::mousePressEvent(event);
}

void ScanResults::mouseMoveEvent(QMouseEvent* event)
{
    if (!CaptionDrag::Move(this, event, m_ptDragOffset))
        QMainWindow::mouseMoveEvent(event);
}

void ScanResults::mouseReleaseEvent(QMouseEvent* event)
{
    CaptionDrag::Release();
    QMainWindow::mouseReleaseEvent(event);
}

void ScanResults::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (isVisible())
        SaveWindowGeometry(this);
}

void ScanResults::keyPressEvent(QKeyEvent* event)
{
    // Escape would close a frameless window with no way to undo it.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    event->accept();
    // The cover flow has no rows of its own to step through: Up and Down walk
    // the file list it follows.
    if (!pApp.m_bCoverFlowView || (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down))
        return;
    const QModelIndex current = m_treeRight->currentIndex();
    const QModelIndex next = event->key() == Qt::Key_Up ? m_treeRight->indexAbove(current)
                                                        : m_treeRight->indexBelow(current);
    if (next.isValid())
        m_treeRight->setCurrentIndex(next);
}

void ScanResults::OnMinimized()
{
    showMinimized();
}

void ScanResults::OnMaximized()
{
    isMaximized() ? showNormal() : showMaximized();
}

void ScanResults::OnClose()
{
    close();
}

void ScanResults::OnItemStop()
{
    pApp.m_bStopShowingItems = 1;
}

void ScanResults::OnBack()
{
    if (ViewsBusy() || pApp.m_bThreadBusy)
        return;
    SaveWindowGeometry(this);
    if (pApp.m_bCDMode
        && Ask(this, tr("Scan result will be lost if you move away from this page."),
               tr("Are you sure to close this screen?"), false)
               != Answer::Yes)
        return;
    if (!pApp.m_bCDMode && !pApp.m_bScanInfoSaved && !pApp.m_bScanInfoLoaded && !pApp.m_hashFoundByExt.isEmpty()) {
        const Answer answer = Ask(this, tr("Save Scan Information?"),
                                  tr("Click Yes if you wish to resume recovery at a later stage."), true);
        if (answer == Answer::Cancel)
            return;
        // A started save leaves to the start page when it ends.
        if (answer == Answer::Yes) {
            SaveScanInformation(1);
            return;
        }
    }
    LeaveToStartPage();
}

void ScanResults::LeaveToStartPage()
{
    CleanList();
    pApp.m_bScanSessionOpen = 0;
    hide();
    emit OnGoBack();
    // Disks attached or removed while the results were shown reach the page now.
    TakePendingDriveChange();
}

void ScanResults::closeEvent(QCloseEvent* event)
{
    if (ViewsBusy()) {
        event->ignore();
        return;
    }
    if (pApp.m_nCloseState == 2) {
        event->accept();
        QCoreApplication::exit(0);
        return;
    }
    if (pApp.m_bThreadBusy) {
        ExitRefusedMessage()->exec();
        event->ignore();
        return;
    }
    Answer answer;
    if (pApp.m_bCDMode) {
        answer = Ask(this, tr("Scan result will be lost if you move away from this page."),
                     tr("Are you sure to close this screen?"), false);
    } else if (!pApp.m_bScanInfoSaved && !pApp.m_bScanInfoLoaded && !pApp.m_hashFoundByExt.isEmpty()) {
        answer = Ask(this, tr("Save Scan Information?"),
                     tr("Click Yes if you wish to resume recovery at a later stage."), true);
        if (answer == Answer::Yes) {
            // The save's end closes the window again, or leaves it for the next close.
            event->ignore();
            SaveScanInformation(0);
            return;
        }
        if (answer == Answer::No)
            answer = Answer::Yes;
    } else {
        const QString question = pApp.m_nEdition == 32   ? tr("Do you want to close Zuderaz Photo Recovery?")
                                 : pApp.m_nEdition == 16 ? tr("Do you want to close Zuderaz Data Recovery?")
                                                         : QString();
        answer = Ask(this, QString(), question, false);
    }
    if (answer != Answer::Yes) {
        event->ignore();
        return;
    }
    CleanList();
    pApp.m_hashIconCache.clear();
    event->accept();
    // The laboratory offer comes last, once the results are gone; only its
    // Close button ends the program, any other end just closes the window.
    if (AppPlistFlag(QStringLiteral("LabConsultationForData"))) {
        LabConsultDlgForData consultation(this);
        if (consultation.exec() != QDialog::Accepted || !consultation.CloseButton->isChecked())
            return;
    }
    QCoreApplication::exit(0);
}

void ScanResults::OpenHelp()
{
    OpenHelpPage(QStringLiteral("Preview_Scan_Result.htm"));
}

