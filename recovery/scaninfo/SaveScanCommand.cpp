// The results window's Save Scan command and the end of a save.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/scaninfo/SavedScanList.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/SmallDialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QTextEdit>

namespace {

// Builds the name offered in the dialog from a translated title and the current date and time.
QString DefaultScanFileName()
{
    const QDateTime now = QDateTime::currentDateTime();
    QString name = QCoreApplication::translate("ScanResults", "Save Scan Information") + QStringLiteral(" (")
                   + now.date().toString(Qt::TextDate) + QLatin1Char(' ') + now.time().toString(Qt::TextDate)
                   + QLatin1Char(')');
    // The time text, such as 10:15:30, holds colons, which many file systems refuse in a name; it
    // becomes 10-15-30.
    return name.replace(QLatin1Char(':'), QLatin1Char('-'));
}

}  // namespace

// Returns silently when there is nothing to save or it is saved already. Mode 3 keeps the window
// open once the save ends.
void ScanResults::OnSaveScanWindow()
{
    if (pApp.m_bScanInfoLoaded || pApp.m_bCDMode || pApp.m_bScanInfoSaved || pApp.m_hashFoundByExt.isEmpty())
        return;
    SaveScanInformation(3);
}

// Asks for a file, checks it and hands the work to the thread. False covers a cancelled dialog as
// well as a refused path; true is only the thread's answer to being started, as the outcome is
// handled in OnCompleteProcess_SaveScan or OnAbortProcess_SaveScan. Their mode tells what follows:
// 3 stays here, 1 goes to the start page, 0 closes the window.
bool ScanResults::SaveScanInformation(unsigned int mode)
{
    // No writer serves an optical disc's result.
    if (pApp.m_bCDMode || !pApp.m_pCurrentDrive) {
        pApp.ShowMessage(2, tr("The scan of this source cannot be saved."), 1);
        return false;
    }
    const QString proposed = DefaultScanFileName();
    const bool recoveryBoot = pApp.m_nBootMode == 32;
    QFileDialog dialog(this, tr("Save Scan"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, recoveryBoot);
    if (recoveryBoot) {
        // A recovery system's own disk is read-only: start where volumes are mounted.
        dialog.setStyleSheet(pApp.m_strComboBoxStyle);
        dialog.setDirectory(QStringLiteral("/media/"));
    }
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().first();
    if (path.isEmpty())
        return false;
    // The mount roots themselves take no files; a volume below them does.
    if (recoveryBoot && QSavingMainWindow::MountRoots().contains(QDir::cleanPath(QFileInfo(path).absolutePath()))) {
        pApp.ShowMessage(2, tr("Selected destination path is read-only (restricted by the operating system)."),
                         tr("Select a different location to proceed."));
        return false;
    }
    if (!GetValidDestination(QFileInfo(path).absolutePath(), path))
        return false;
    // Measures the whole path, not just the file name, in UTF-16 units: 255 passes, 256 is
    // refused.
    if (path.size() > 255) {
        pApp.ShowMessage(2, tr("The path of the scan file is too long.") + QLatin1Char('\n')
                                + tr("Select a different location to proceed."),
                         2);
        return false;
    }
    SetConfigFile(path);
    // Cleared before the start, so that a failure message cannot carry the status text of an
    // earlier save.
    m_strScanFileStatus.clear();
    // The pointer leads into path's own buffer and holds only while path lives, so the callee must
    // take the text before it returns.
    return m_threadScanInfo.SetInitialSettings(reinterpret_cast<const QChar*>(path.utf16()), true, mode);
}

void ScanResults::SetConfigFile(QString path)
{
    RecordSavedScan(path);
}

void ScanResults::OnSaveScanMaxProgressValue(unsigned long max)
{
    m_dlgBusy->progressBar->reset();
    // The bar counts in int, so a larger total is cut to INT_MAX; OnSaveScanProgressValue cuts its
    // values the same way, keeping them within the range.
    m_dlgBusy->progressBar->setMaximum(static_cast<int>(qMin<unsigned long>(max, INT_MAX)));
    m_dlgBusy->InfoLabel->setText(tr("Saving scan information, Please wait..."));
    if (m_dlgBusy->m_pCaptionLabel)
        m_dlgBusy->m_pCaptionLabel->setText(tr("Save Scan Information"));
    m_dlgBusy->OnStart();
}

void ScanResults::OnSaveScanProgressValue(unsigned long value)
{
    m_dlgBusy->progressBar->setValue(static_cast<int>(qMin<unsigned long>(value, INT_MAX)));
}

// The end of a save that was not aborted. Success is read from m_bScanInfoSaved, not from the call
// itself, and only success goes on to the step that mode asks for.
void ScanResults::OnCompleteProcess_SaveScan(unsigned int mode)
{
    m_dlgBusy->OnFinish();
    if (!pApp.m_bScanInfoSaved) {
        // The file is not whole on disk: the save failed, whatever ended it.
        QString text = tr("Scan information could not be saved.");
        if (!m_strScanFileStatus.isEmpty())
            text += QLatin1Char('\n') + m_strScanFileStatus;
        pApp.ShowMessage(3, text, 2);
        // Whether it was asked on Back, on close or from the menu, a save that
        // failed keeps the window and every found entry: the person can save
        // again elsewhere, or leave and answer No.
        m_actSaveScan->setEnabled(true);
        return;
    }
    ExtendedSmallMessageDlg message(2);
    message.textEdit->clear();
    message.textEdit->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    message.textEdit->setPlainText(QStringLiteral("\n\n") + tr("Scan information is saved successfully."));
    message.exec();
    switch (mode) {
    case 3: m_actSaveScan->setEnabled(false); break;
    case 1: LeaveToStartPage(); break;
    case 0:
        CleanList();
        // Set before close(), which delivers the close event before it returns.
        pApp.m_nCloseState = 2;
        pApp.m_hashIconCache.clear();
        close();
        break;
    default: break;
    }
}

void ScanResults::OnAbortProcess_SaveScan(unsigned int mode)
{
    m_dlgBusy->OnFinish();
    pApp.ShowMessage(2, QLatin1Char('\n') + tr("Scan information saving aborted."), 1);
    OnAbortProcess_SaveScanAction(mode);
}

// The step after an abort, kept apart from the message. Unlike a failed save, modes 1 and 0 still
// give up the results here; mode 3 enables the action again for another try.
void ScanResults::OnAbortProcess_SaveScanAction(unsigned int mode)
{
    switch (mode) {
    case 3: m_actSaveScan->setEnabled(true); break;
    case 1: LeaveToStartPage(); break;
    case 0:
        CleanList();
        pApp.m_nCloseState = 2;
        pApp.m_hashIconCache.clear();
        break;
    default: break;
    }
}
