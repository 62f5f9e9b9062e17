#include "recovery/pages/CoreStorageUnlock.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/PasswordDialogs.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

QString Text(const char* source)
{
    return QCoreApplication::translate("DriveListWindow", source);
}

} // namespace

bool AskAndUnlockCoreStorage(const QString& logicalVolumeId)
{
    QString passphrase;
    {
        EFSPasswordDlg dialog(nullptr);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        // A dialog closed without Unlock is a Cancel.
        if (!accepted || !dialog.UnlockButton->isChecked())
            return false;
        passphrase = dialog.TakePassword();
    }
    const QString failedHeading = Text("The password entered might be wrong.");
    const QString failedText = Text("Logical Volume failed to unlock.");
    if (passphrase.isEmpty()) {
        pApp.ShowMessage(2, failedHeading, failedText);
        return false;
    }
    const CoreStorageUnlockResult result = UnlockCoreStorageVolume(logicalVolumeId, passphrase);
    passphrase.fill(QLatin1Char(' '));
    switch (result) {
    case CoreStorageUnlockResult::Unlocked:
        pApp.ShowMessage(2, Text("Logical Volume successfully unlocked."), 1);
        return true;
    case CoreStorageUnlockResult::Unavailable:
        // Not the passphrase's fault: this system cannot unlock such volumes.
        pApp.ShowMessage(2, failedText, Text("Core Storage volumes cannot be unlocked on this system."));
        return false;
    case CoreStorageUnlockResult::Failed:
        break;
    }
    pApp.ShowMessage(2, failedHeading, failedText);
    return false;
}
