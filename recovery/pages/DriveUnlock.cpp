/*
 * Asks for and carries out the unlocking of a CoreStorage volume, then acts on the outcome:
 * Dropped goes to OnNoSelection, Reload starts the drive refresh thread, others change nothing
 * here.
 */
#include "recovery/pages/DriveListWindow.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/pages/CoreStorageUnlock.h"

#include <QLabel>

void DriveListWindow::UnlockEFSDrive(const QString& logicalVolumeId)
{
    const CoreStorageOutcome outcome = AskAndUnlockCoreStorage(logicalVolumeId);
    if (outcome == CoreStorageOutcome::Dropped)
        OnNoSelection();
    if (outcome != CoreStorageOutcome::Reload)
        return;
    m_pRefreshLabel->setText(tr("Refreshing Drive List, Please wait..."));
    m_DriveRefreshThread.start(QThread::InheritPriority);
    pApp.m_bDriveChangePending = 0;
}
