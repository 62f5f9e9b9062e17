/*
 * Turns facts about the machine and the source into one PermissionStep, then carries that step out
 * with dialogs. The step functions read a PermissionFacts and open nothing, so the rules stay
 * apart from the windows. The three public Run functions hand their step function to RunGate,
 * which works on its own copy of the facts until a step answers true (start now) or false (do not
 * start). MachineFacts copies the state of pApp once, so pApp has to hold its probe results before
 * the call.
 */
#include "recovery/permissions/PermissionGate.h"

#include "recovery/DiskManager/EnvironmentProbes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/permissions/KextDialogs.h"
#include "recovery/permissions/KextStager.h"
#include "recovery/permissions/T2M1Dialogs.h"

#include <QLabel>
#include <QPushButton>

// extensionSource is not filled here and stays false, so a caller heading for CreateImageStep has
// to set it itself; otherwise that step is Proceed.
PermissionFacts MachineFacts(bool recordMarked, unsigned char chipKind, bool startupVolume)
{
    PermissionFacts facts;
    facts.sipEnabled = pApp.m_bSIPEnabled;
    facts.fullDiskAccess = pApp.m_bFullDiskAccess;
    facts.recordMarked = recordMarked;
    facts.chipKind = chipKind;
    facts.startupVolume = startupVolume;
    facts.deepScan = pApp.m_bDeepScanDrivePage;
    facts.recoveryBoot = pApp.m_nBootMode == 32;
    // With protection off the database is never read.
    if (facts.sipEnabled)
        facts.consent = ConsentFromDatabase(QString::fromLatin1(kKextPolicyDatabase));
    return facts;
}

PermissionFacts::Consent ConsentFromDatabase(const QString& database)
{
    // Both flags start false, so a lookup that sets neither of them ends as NoRecord; allowed
    // counts only once found is true.
    bool found = false;
    bool allowed = false;
    SqlDatabasePolicy(&found, &allowed, database);
    if (!found)
        return PermissionFacts::NoRecord;
    return allowed ? PermissionFacts::Allowed : PermissionFacts::NotAllowed;
}

namespace {

PermissionStep ExtensionStep(const PermissionFacts& facts)
{
    // These tests come before the consent, which MachineFacts leaves at NoRecord when protection
    // is off; switching on it first would show the notice where no extension is needed.
    if (!facts.sipEnabled || !facts.recordMarked)
        return PermissionStep::Proceed;
    switch (facts.consent) {
    case PermissionFacts::NoRecord: return PermissionStep::KextNotice;
    case PermissionFacts::NotAllowed: return PermissionStep::KextPending;
    case PermissionFacts::Allowed: return PermissionStep::StageAndProceed;
    }
    return PermissionStep::Proceed;
}

} // namespace

PermissionStep WholeDiskScanStep(const PermissionFacts& facts)
{
    if (facts.chipKind == 16)
        return facts.recordMarked ? PermissionStep::RecoveryMode : PermissionStep::Proceed;
    return ExtensionStep(facts);
}

// The order of the tests is the rule. Full disk access is asked before recordMarked is looked at,
// so an unmarked startup volume on a chip machine can still get that dialog. Example: chip kind
// 32, startup volume, marked, protection on, full disk access given and consent NotAllowed gives
// Proceed for a quick scan and KextPending for a deep scan.
PermissionStep DriveScanStep(const PermissionFacts& facts)
{
    if (facts.startupVolume && facts.recoveryBoot)
        return PermissionStep::EndSilently;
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
    return ExtensionStep(facts);
}

PermissionStep CreateImageStep(const PermissionFacts& facts)
{
    if (!facts.sipEnabled || !facts.extensionSource)
        return PermissionStep::Proceed;
    if (facts.recordMarked && facts.chipKind == 16)
        return PermissionStep::Proceed;
    // An unmarked source never leads to a dialog: Allowed gives StageQuietly, while NoRecord and
    // NotAllowed both go on without staging.
    if (!facts.recordMarked)
        return facts.consent == PermissionFacts::Allowed ? PermissionStep::StageQuietly : PermissionStep::Proceed;
    return ExtensionStep(facts);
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

static bool RunGate(QWidget* window, const PermissionFacts& facts, PermissionStep (*stepOf)(const PermissionFacts&),
                    const GuidanceHook& guidance);

bool RunDriveScanGate(QWidget* window, const PermissionFacts& facts, const GuidanceHook& guidance)
{
    return RunGate(window, facts, DriveScanStep, guidance);
}

bool RunWholeDiskScanGate(QWidget* window, const PermissionFacts& facts, const GuidanceHook& guidance)
{
    return RunGate(window, facts, WholeDiskScanStep, guidance);
}

bool RunCreateImageGate(QWidget* window, const PermissionFacts& facts, const GuidanceHook& guidance)
{
    return RunGate(window, facts, CreateImageStep, guidance);
}

// Shared loop behind the three gates. FullDiskAccess is the one step that can lead to another
// round; every other step returns, so at most two rounds run.
static bool RunGate(QWidget* window, const PermissionFacts& facts, PermissionStep (*stepOf)(const PermissionFacts&),
                    const GuidanceHook& guidance)
{
    PermissionFacts current = facts;
    for (;;) {
        switch (stepOf(current)) {
        case PermissionStep::Proceed:
            return true;
        case PermissionStep::EndSilently:
            return false;
        case PermissionStep::FullDiskAccess: {
            auto* dialog = new T2M1FullDiskAccessDialog(window);
            // OK ends the gate without a scan, as the dialog's last step is to restart the app.
            // Closing it any other way counts as going on without the access: the flag is set in
            // the local copy, so the next round passes this test and reaches the later ones.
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
                // An empty std::function throws when called, and the hook is empty by default. It
                // has to run before exec(), which blocks until the dialog closes.
                if (guidance)
                    guidance(approval);
                approval->exec();
                return false;
            }
            // Cancel, Escape or the window system's close: without the
            // extension the startup disk cannot be read, so nothing starts.
            return false;
        }
        case PermissionStep::KextPending: {
            auto* pending = new AllowKEXTPendingDialog(window);
            pending->LoadingLabel->hide();
            pending->MovieLabel->hide();
            if (guidance)
                guidance(pending);
            pending->exec();
            return false;
        }
        case PermissionStep::StageAndProceed:
            pApp.m_bKextAllowed = 1;
            StageKernelExtension();
            return true;
        case PermissionStep::StageQuietly:
            StageKernelExtension();
            return true;
        }
    }
}
