/*
 * Asks for the passphrase, runs the unlock, tells the user the result and returns what the calling
 * page should do next. Closing the dialog changes nothing, while Cancel, an empty passphrase and a
 * failure make the page drop its selection. An unlock that worked and a volume found open lead to
 * different outcomes, since the second calls for a reload of the drive list.
 */
#include "recovery/pages/CoreStorageUnlock.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/PasswordDialogs.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

QString Text(const char* source)
{
    // Free functions have no tr of their own, so the texts are looked up in the DriveListWindow
    // context.
    return QCoreApplication::translate("DriveListWindow", source);
}

} // namespace

CoreStorageOutcome AskAndUnlockCoreStorage(const QString& logicalVolumeId)
{
    QString passphrase;
    {
        // The enclosing block destroys the dialog before the unlock tool runs.
        EFSPasswordDlg dialog(nullptr);
        if (dialog.exec() != QDialog::Accepted)
            return CoreStorageOutcome::Unchanged;
        if (dialog.CancelButton->isChecked())
            return CoreStorageOutcome::Dropped;
        if (!dialog.UnlockButton->isChecked())
            return CoreStorageOutcome::Unchanged;
        passphrase = dialog.TakePassword();
    }
    const QString failedHeading = Text("The password entered might be wrong.");
    const QString failedText = Text("Logical Volume failed to unlock.");
    if (passphrase.isEmpty()) {
        pApp.ShowMessage(2, failedHeading, failedText);
        return CoreStorageOutcome::Dropped;
    }
    const CoreStorageUnlockResult result = UnlockCoreStorageVolume(logicalVolumeId, passphrase);
    // Overwritten as soon as the tool has had it, before a message waits for the user.
    passphrase.fill(QLatin1Char(' '));
    switch (result) {
    case CoreStorageUnlockResult::Unlocked:
        pApp.ShowMessage(2, Text("Logical Volume successfully unlocked."), 1);
        return CoreStorageOutcome::Unlocked;
    case CoreStorageUnlockResult::AlreadyUnlocked:
        // The tool says nothing about a volume it finds open: the drive list
        // is older than the volume's state.
        pApp.ShowMessage(2, Text("Logical Volume already unlocked."), 1);
        return CoreStorageOutcome::Reload;
    case CoreStorageUnlockResult::Unavailable:
        // Not the passphrase's fault: this system cannot unlock such volumes.
        pApp.ShowMessage(2, failedText, Text("Core Storage volumes cannot be unlocked on this system."));
        return CoreStorageOutcome::Dropped;
    case CoreStorageUnlockResult::Failed:
        break;
    }
    pApp.ShowMessage(2, failedHeading, failedText);
    return CoreStorageOutcome::Dropped;
}
