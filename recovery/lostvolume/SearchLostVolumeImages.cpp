// Leaving the lost-volume window for the image windows: unsaved lost
// volumes are offered for saving first.
#include "recovery/lostvolume/SearchLostVolume.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/ScanAnimation.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>

bool SearchLostVolume::LeaveNowOrAfterRefresh(QThreadLoad& refresh)
{
    if (IsBusy())
        return false;
    // With nothing left unsaved the drive list is rebuilt first, so that the
    // next window lists the drives as they are now; its end opens that window.
    if (pApp.m_bLostVolumeSaving || m_startSectors.isEmpty()) {
        refresh.start(QThread::InheritPriority);
        return false;
    }
    if (AskToSaveBeforeLeaving() == LeaveAnswer::Stay)
        return false;
    m_pDiskItem = nullptr;
    return true;
}

void SearchLostVolume::OnCreateImageWindow()
{
    if (LeaveNowOrAfterRefresh(m_CreateImageRefreshThread))
        MainWindowFrame::OnCreateImageWindow();
}

bool SearchLostVolume::EndRefreshBeforeHandOver()
{
    if (!isVisible())
        return false;
    if (m_pRefreshMovie)
        m_pRefreshMovie->stop();
    m_pBackButton->setEnabled(true);
    for (QPushButton* button : {m_pForwardButton, m_pSearchButton, m_pScanButton})
        button->setEnabled(false);
    m_pRefreshMovieLabel->clear();
    m_pRefreshMovieLabel->hide();
    m_pRefreshLabel->hide();
    pApp.m_bDriveListRefreshing = 0;
    // The rebuild replaced every record: nothing chosen before is left.
    pApp.m_pCurrentDrive = nullptr;
    m_pDiskItem = nullptr;
    for (QPushButton* button : {m_pLabServiceButton, m_pSettingsButton, m_pResumeButton, m_pHelpButton})
        button->setEnabled(true);
    return true;
}

void SearchLostVolume::OnLoadingDriveForCreateImage()
{
    if (EndRefreshBeforeHandOver())
        MainWindowFrame::OnCreateImageWindow();
}

void SearchLostVolume::OnLoadingDriveForResumeScan()
{
    if (EndRefreshBeforeHandOver())
        MainWindowFrame::OnLoadScanWindow();
}

void SearchLostVolume::OnLoadImageWindow()
{
    if (IsBusy() || AskToSaveBeforeLeaving() == LeaveAnswer::Stay)
        return;
    m_pDiskItem = nullptr;
    OpenLoadImageWindow(true);
}
