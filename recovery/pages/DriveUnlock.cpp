#include "recovery/pages/DriveListWindow.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/pages/CoreStorageUnlock.h"

#include <QLabel>

void DriveListWindow::UnlockEFSDrive(const QString& logicalVolumeId)
{
    if (!AskAndUnlockCoreStorage(logicalVolumeId)) {
        OnNoSelection();
        return;
    }
    // The unlocked volume appears as a new record after a rebuild.
    m_pRefreshLabel->setText(tr("Refreshing Drive List, Please wait..."));
    m_DriveRefreshThread.start(QThread::InheritPriority);
    pApp.m_bDriveChangePending = 0;
}
