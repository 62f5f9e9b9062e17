// Stopping a scan, and giving up its results with the busy dialog.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/preview/QPreviewThread.h"
#include "recovery/preview/ThreadQuickLookPreview.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/SmallDialogs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

void ScanResults::OnStop()
{
    if (!pApp.m_bThreadBusy)
        return;
    // The question waits for the scan to stand still, so that the scan
    // neither goes on nor ends behind it. A job past its last pause point is
    // not held: the hold would stop the next scan instead.
    JobPause::Instance().RequestOfRunningJob(this);
}

void ScanResults::AskStopScan(QObject* asker)
{
    if (asker != this)
        return;
    const QString style = QStringLiteral(
        "QPushButton{border-image: url(:/images/Resources/img_NotActiveSmall.png)}QPushButton:hover { "
        "border-image: url(:/images/Resources/img_NotActiveSmall.png)}QPushButton:pressed { border-image: "
        "url(:/images/Resources/img_NotActiveSmall.png);}");
    ExtendedMessageDlg* question = StopQuestion();
    for (QPushButton* button : {question->YesButton, question->NoButton}) {
        button->setStyleSheet(style);
        button->setChecked(false);
    }
    ShowOnlyButtons(*question, {question->YesButton, question->NoButton});
    if (question->exec() == 1 && question->YesButton->isChecked() && pApp.m_bThreadBusy) {
        ScanThread::RequestStop();
        // The scan ends at its next read or step; until then Stop says so.
        m_btnStop->setEnabled(false);
        m_btnStop->setText(tr("Stopping..."));
    }
    JobPause::Instance().Release();
}

void ScanResults::ReleaseResults(bool finishSignal)
{
    // Nothing reads the entries while they go: the slots that would are
    // refused meanwhile, and the records are freed only after the event loop
    // has last run.
    m_bCleaning = true;
    // A running preview holds only copies, but ends before the list goes;
    // so does the helper showing an opened file of these results.
    if (m_threadPreview)
        m_threadPreview->StopAndWait();
    if (m_QuickLook)
        m_QuickLook->CloseRunning();
    // A save reads the entries to its last file: it is stopped and waited
    // for before they go, its questions still answered meanwhile.
    if (m_threadSaving.isRunning()) {
        pApp.m_bStopProcess = 1;
        JobPause::Instance().Release();
        m_threadSaving.m_wait.wakeAll();
        while (!m_threadSaving.wait(20))
            QCoreApplication::processEvents();
    }
    const unsigned long count = static_cast<unsigned long>(pApp.m_hashNTDirById.size());
    emit CleanListStarted(count + 7);
    for (unsigned long i = 0; i < count; i += 50) {
        QCoreApplication::processEvents();
        emit CleanListProgress(i);
    }
    ReleaseFoundEntries();
    // The HFS+ engine holds copies of the catalog and its hits until told.
    if (pApp.m_pMacFileSys)
        pApp.m_pMacFileSys->CleanList();
    emit CleanListProgress(count + 1);
    if (pApp.m_pDosPartition)
        pApp.m_pDosPartition->CleanUp();
    if (pApp.m_pAPFSEngine)
        pApp.m_pAPFSEngine->CleanUp();
    emit CleanListProgress(count + 2);
    if (pApp.m_pT2M1ChipEngine)
        pApp.m_pT2M1ChipEngine->CleanUp();
    emit CleanListProgress(count + 3);
    if (pApp.m_pExFAT)
        pApp.m_pExFAT->CleanUp();
    emit CleanListProgress(count + 4);
    if (pApp.m_pNTFileSys)
        pApp.m_pNTFileSys->CleanUp();
    emit CleanListProgress(count + 5);
    m_listFilterIds.clear();
    m_bCleaning = false;
    if (finishSignal)
        emit CleanListFinished();
}

void ScanResults::CleanList()
{
    ReleaseResults(true);
}

void ScanResults::CleanListForDeepScan()
{
    ReleaseResults(false);
}

void ScanResults::OnCleanListStarted(unsigned long maximum)
{
    m_dlgBusy->progressBar->reset();
    m_dlgBusy->progressBar->setMaximum(static_cast<int>(maximum));
    m_dlgBusy->InfoLabel->setText(tr("Cleaning temporary list, Please wait..."));
    if (m_dlgBusy->m_pCaptionLabel)
        m_dlgBusy->m_pCaptionLabel->setText(tr("Cleaning List"));
    m_dlgBusy->OnStart();
}

void ScanResults::OnCleanListProgress(unsigned long value)
{
    m_dlgBusy->SetProgress(static_cast<int>(value));
}

void ScanResults::OnCleanListFinished()
{
    m_dlgBusy->OnFinish();
}
