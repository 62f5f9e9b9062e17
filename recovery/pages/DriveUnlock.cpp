#include "recovery/pages/DriveListWindow.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/pages/CoreStorageUnlock.h"
#include "recovery/widgets/PasswordDialogs.h"

#include <QLabel>
#include <QPushButton>

void DriveListWindow::UnlockEFSDrive(const QString& logicalVolumeId)
{
    QString passphrase;
    {
        EFSPasswordDlg dialog(nullptr);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        // A dialog closed without Unlock is a Cancel.
        if (!accepted || !dialog.UnlockButton->isChecked()) {
            OnNoSelection();
            return;
        }
        passphrase = dialog.TakePassword();
    }
    const QString failedHeading = tr("The password entered might be wrong.");
    const QString failedText = tr("Logical Volume failed to unlock.");
    if (passphrase.isEmpty()) {
        pApp.ShowMessage(2, failedHeading, failedText);
        OnNoSelection();
        return;
    }
    const bool unlocked = UnlockCoreStorageVolume(logicalVolumeId, passphrase);
    passphrase.fill(QLatin1Char(' '));
    if (!unlocked) {
        pApp.ShowMessage(2, failedHeading, failedText);
        OnNoSelection();
        return;
    }
    pApp.ShowMessage(2, tr("Logical Volume successfully unlocked."), 1);
    // The unlocked volume appears as a new record after a rebuild.
    m_pRefreshLabel->setText(tr("Refreshing Drive List, Please wait..."));
    m_DriveRefreshThread.start(QThread::InheritPriority);
    pApp.m_bDriveChangePending = 0;
}
