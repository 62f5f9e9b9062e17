/*
 * Asks for a Core Storage passphrase on behalf of the lost volume page, then drops the selection
 * or reloads the drive list as the outcome demands.
 */
#include "recovery/lostvolume/SearchLostVolume.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/pages/CoreStorageUnlock.h"
#include "recovery/widgets/InterfaceLanguage.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

void SearchLostVolume::UnlockEFSDrive(const QString& identifier)
{
    const CoreStorageOutcome outcome = AskAndUnlockCoreStorage(identifier);
    if (outcome == CoreStorageOutcome::Dropped)
        OnNoSelection();
    // Unlocked needs nothing more here, because the volume arrives with the automatic refresh.
    if (outcome != CoreStorageOutcome::Reload)
        return;
    m_pRefreshLabel->setText(tr("Refreshing Drive List, Please wait..."));
    m_pRefreshLabel->show();
    m_DriveRefreshThread.start(QThread::InheritPriority);
    pApp.m_bDriveChangePending = 0;
}

void SearchLostVolume::OnNoSelection()
{
    m_pDriveTree->clearSelection();
    m_pDriveTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pScanButton->setEnabled(false);
    m_pForwardButton->setEnabled(false);
    // The deep scan choice is reset only where the slider is configured.
    if (AppPlistFlag(QStringLiteral("DeepScanSlider")))
        pApp.m_bDeepScanDrivePage = 0;
}
