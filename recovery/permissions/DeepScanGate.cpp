/*
 * Decides whether a deep scan goes on and which dialogs come before it. Two functions without side
 * effects turn PermissionFacts into a step, one for the start and one for after the person chose
 * to enable the extension; RunDeepScanGate acts on those steps. Its result is true when the caller
 * may go on, which includes declined offers and machines the extension does not concern, and false
 * when a cancel or guidance ends the attempt.
 */
#include "recovery/permissions/PermissionGate.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/permissions/KextDialogs.h"
#include "recovery/permissions/KextStager.h"
#include "recovery/permissions/T2M1Dialogs.h"

#include <QLabel>
#include <QPushButton>

DeepScanStep DeepScanFirstStep(const PermissionFacts& facts)
{
    if (facts.recoveryBoot)
        return DeepScanStep::NotApplicable;
    if (facts.chipKind == 16)
        return facts.recordMarked ? DeepScanStep::ChipOffer : DeepScanStep::NotApplicable;
    if (facts.chipKind != 32 || !facts.sipEnabled)
        return DeepScanStep::NotApplicable;
    // For chipKind 32 with SIP enabled, only Allowed skips the offer; NoRecord and NotAllowed both
    // lead to it and are told apart later, in DeepScanAfterEnable.
    return facts.consent == PermissionFacts::Allowed ? DeepScanStep::StageAndProceed : DeepScanStep::ChipOffer;
}

DeepScanStep DeepScanAfterEnable(const PermissionFacts& facts)
{
    if (!facts.sipEnabled)
        return DeepScanStep::NotApplicable;
    // An unmarked record gets no guidance: without consent the step is NotApplicable and the scan
    // goes on without staging.
    if (!facts.recordMarked)
        return facts.consent == PermissionFacts::Allowed ? DeepScanStep::StageAndProceed
                                                         : DeepScanStep::NotApplicable;
    switch (facts.consent) {
    case PermissionFacts::NoRecord: return DeepScanStep::Approval;
    case PermissionFacts::NotAllowed: return DeepScanStep::Pending;
    case PermissionFacts::Allowed: return DeepScanStep::StageAndProceed;
    }
    return DeepScanStep::NotApplicable;
}

namespace {

// Allowed: a marked record may now be read through the extension.
bool StageAndGoOn(const PermissionFacts& facts)
{
    if (facts.recordMarked)
        pApp.m_bKextAllowed = 1;
    StageKernelExtension();
    return true;
}

// The approval or pending guidance; the deep scan is not started from it.
bool Guide(QWidget* window, DeepScanStep step, const GuidanceHook& guidance)
{
    FramelessDialog* dialog = nullptr;
    if (step == DeepScanStep::Approval) {
        auto* approval = new AllowKEXTLoadDialog(window);
        // The dialog opens in its first stage; its OnNext later swaps Next for Finished and shows
        // the hint.
        approval->NextButton->show();
        approval->FinishedButton->hide();
        approval->HintLabel->hide();
        approval->LoadingLabel->hide();
        approval->MovieLabel->hide();
        dialog = approval;
    } else {
        auto* pending = new AllowKEXTPendingDialog(window);
        pending->LoadingLabel->hide();
        pending->MovieLabel->hide();
        dialog = pending;
    }
    // The hook runs before exec because exec blocks until the dialog closes; afterwards it would
    // be too late to connect to its buttons.
    if (guidance)
        guidance(dialog);
    dialog->exec();
    return false;
}

} // namespace

bool RunDeepScanGate(QWidget* window, const PermissionFacts& facts, const std::function<PermissionFacts()>& refresh,
                     const GuidanceHook& guidance)
{
    switch (DeepScanFirstStep(facts)) {
    case DeepScanStep::NotApplicable:
    case DeepScanStep::Approval:
    case DeepScanStep::Pending:
        return true;
    case DeepScanStep::StageAndProceed:
        return StageAndGoOn(facts);
    case DeepScanStep::ChipOffer:
        break;
    }
    // The offer lives as long as the window.
    auto* offer = new T2M1MessageDialog(facts.chipKind, window);
    const bool accepted = offer->exec() == QDialog::Accepted;
    // Dismissing the offer is not a cancel: the scan still goes on. Only accepting with
    // CancelButton checked stops it.
    if (!accepted)
        return true;
    if (offer->CancelButton->isChecked())
        return false;
    if (facts.chipKind == 16) {
        if (!offer->DisableSIPButton->isChecked())
            return true;
        auto* info = new T2M1RecoveryModeInfo(window);
        info->exec();
        return false;
    }
    if (!offer->EnableExtensionButton->isChecked())
        return true;
    // The facts may have changed while the offer was open, so they are read again if the caller
    // gave a way to; otherwise the old ones serve.
    const PermissionFacts again = refresh ? refresh() : facts;
    switch (DeepScanAfterEnable(again)) {
    case DeepScanStep::NotApplicable:
    case DeepScanStep::ChipOffer:
        return true;
    case DeepScanStep::StageAndProceed:
        return StageAndGoOn(again);
    case DeepScanStep::Approval:
    case DeepScanStep::Pending:
        return Guide(window, DeepScanAfterEnable(again), guidance);
    }
    return true;
}
