#include "recovery/permissions/PermissionGate.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/permissions/KextDialogs.h"
#include "recovery/permissions/KextStager.h"
#include "recovery/permissions/T2M1Dialogs.h"

#include <QLabel>
#include <QPushButton>

PermissionFacts MachineFacts(bool recordMarked, unsigned char chipKind, bool startupVolume)
{
    PermissionFacts facts;
    facts.sipEnabled = pApp.m_bSIPEnabled;
    facts.fullDiskAccess = pApp.m_bFullDiskAccess;
    facts.recordMarked = recordMarked;
    facts.chipKind = chipKind;
    facts.startupVolume = startupVolume;
    facts.deepScan = pApp.m_bDeepScanDrivePage;
    facts.consent = pApp.m_bKextAllowed ? PermissionFacts::Allowed : PermissionFacts::NoRecord;
    return facts;
}

PermissionStep DriveScanStep(const PermissionFacts& facts)
{
    const bool chip = facts.chipKind == 16 || facts.chipKind == 32;
    if (facts.startupVolume && chip && !facts.fullDiskAccess)
        return PermissionStep::FullDiskAccess;
    if (!facts.startupVolume || !facts.recordMarked)
        return PermissionStep::Proceed;
    if (facts.chipKind == 16)
        return facts.deepScan ? PermissionStep::RecoveryMode : PermissionStep::Proceed;
    if (!facts.sipEnabled)
        return PermissionStep::Proceed;
    // A quick scan of a T2 startup volume never consults the extension.
    if (facts.chipKind == 32 && !facts.deepScan)
        return PermissionStep::Proceed;
    switch (facts.consent) {
    case PermissionFacts::NoRecord: return PermissionStep::KextNotice;
    case PermissionFacts::NotAllowed: return PermissionStep::KextPending;
    case PermissionFacts::Allowed: return PermissionStep::StageAndProceed;
    }
    return PermissionStep::Proceed;
}

namespace {

// The guidance dialogs of the extension start with their steps: Next shown,
// the hint, Continue and the waiting state hidden.
void PrepareApproval(AllowKEXTLoadDialog& dialog)
{
    dialog.NextButton->show();
    dialog.FinishedButton->hide();
    dialog.HintLabel->hide();
    dialog.LoadingLabel->hide();
    dialog.MovieLabel->hide();
}

} // namespace

bool RunDriveScanGate(QWidget* window, const PermissionFacts& facts)
{
    PermissionFacts current = facts;
    for (;;) {
        switch (DriveScanStep(current)) {
        case PermissionStep::Proceed:
            return true;
        case PermissionStep::FullDiskAccess: {
            auto* dialog = new T2M1FullDiskAccessDialog(window);
            if (dialog->exec() == QDialog::Accepted && dialog->OKButton->isChecked())
                return false;
            current.fullDiskAccess = true;
            break;
        }
        case PermissionStep::RecoveryMode: {
            auto* dialog = new T2M1RecoveryModeInfo(window);
            dialog->exec();
            return false;
        }
        case PermissionStep::KextNotice: {
            auto* notice = new KEXTMessageDialog(window);
            const bool accepted = notice->exec() == QDialog::Accepted;
            if (accepted && notice->NextButton->isChecked()) {
                auto* approval = new AllowKEXTLoadDialog(window);
                PrepareApproval(*approval);
                approval->exec();
                return false;
            }
            return !(accepted && notice->CancelButton->isChecked());
        }
        case PermissionStep::KextPending: {
            auto* pending = new AllowKEXTPendingDialog(window);
            pending->LoadingLabel->hide();
            pending->MovieLabel->hide();
            pending->exec();
            return false;
        }
        case PermissionStep::StageAndProceed:
            pApp.m_bKextAllowed = 1;
            StageKernelExtension();
            return true;
        }
    }
}
