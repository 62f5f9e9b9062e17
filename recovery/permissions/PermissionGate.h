#pragma once

#include <functional>

class QDialog;
class QString;
class QWidget;

// What the permission gates before a scan, search or image know of the machine
// and the source. On Linux the probes give SIP off, no chip, full disk access
// and no consent record, so no gate ever shows a dialog.
struct PermissionFacts
{
    enum Consent { NoRecord, NotAllowed, Allowed };

    bool sipEnabled = false;         // m_bSIPEnabled
    bool fullDiskAccess = true;      // m_bFullDiskAccess
    bool recordMarked = false;       // the source needs the extension (or SIP off)
    unsigned char chipKind = 0;      // 16 Apple silicon, 32 T2, 0 neither
    bool startupVolume = false;      // a volume mounted at "/"
    bool deepScan = false;           // the drive pages' Deep Scan toggle
    bool recoveryBoot = false;       // running from a bootable recovery system
    bool extensionSource = false;    // imaging: a whole block-storage disk or the startup volume
    Consent consent = NoRecord;      // the consent database's answer
};

// The consent database's answer for the maker's kernel extension; a missing
// database is NoRecord.
PermissionFacts::Consent ConsentFromDatabase(const QString& database);

// The facts of the running machine for a source.
PermissionFacts MachineFacts(bool recordMarked, unsigned char chipKind, bool startupVolume);

// What the drive page's Scan gate does before it scans.
enum class PermissionStep {
    Proceed,            // no dialog; scan
    FullDiskAccess,     // T2M1FullDiskAccessDialog
    RecoveryMode,       // T2M1RecoveryModeInfo
    KextNotice,         // KEXTMessageDialog, then AllowKEXTLoadDialog
    KextPending,        // AllowKEXTPendingDialog
    StageAndProceed,    // allowed: stage the extension, then scan
    StageQuietly,       // allowed for an unmarked source: stage it, leave the flag, go on
    EndSilently,        // the startup volume from a recovery system: nothing
};
PermissionStep DriveScanStep(const PermissionFacts& facts);
// The whole-disk page's gate before a scan of a whole block-storage disk: the
// recovery-mode step on Apple silicon, the extension steps elsewhere; no
// full-disk-access or boot-mode test.
PermissionStep WholeDiskScanStep(const PermissionFacts& facts);

// Create Image's gate before the destination step, for an extension source
// while protection is on: a source with the startup-disk mark (recordMarked)
// follows the consent through the dialogs, an unmarked one is only staged when
// allowed; a marked Apple-silicon startup disk (chip kind 16) never asks.
PermissionStep CreateImageStep(const PermissionFacts& facts);

// Runs the gate with its dialogs, parented to `window`; true when the scan may
// start now. `guidance` sees the allow-extension or pending-extension dialog
// before it runs, so the page can keep it and connect its Finished button.
using GuidanceHook = std::function<void(QDialog* guidance)>;
bool RunDriveScanGate(QWidget* window, const PermissionFacts& facts, const GuidanceHook& guidance = {});
bool RunWholeDiskScanGate(QWidget* window, const PermissionFacts& facts, const GuidanceHook& guidance = {});
bool RunCreateImageGate(QWidget* window, const PermissionFacts& facts, const GuidanceHook& guidance = {});

// The gate before a deep scan that the results window starts on a T2 (chip
// kind 32) or Apple-silicon (16) volume. Any other machine, and every Linux
// machine, whose probes give no chip and protection off, is NotApplicable:
// the deep scan starts without a question.
enum class DeepScanStep {
    NotApplicable,    // no chip, a recovery boot, protection off or an unmarked record
    ChipOffer,        // T2M1MessageDialog with the chip kind
    StageAndProceed,  // the extension is allowed: stage it, then scan
    Approval,         // AllowKEXTLoadDialog; no scan from here
    Pending,          // AllowKEXTPendingDialog; no scan from here
};
DeepScanStep DeepScanFirstStep(const PermissionFacts& facts);
// After Enable Extension in the T2 offer, with the facts read again.
DeepScanStep DeepScanAfterEnable(const PermissionFacts& facts);

// Runs the deep-scan gate with its dialogs, parented to `window`; true when
// the deep scan may start now. `refresh` reads the facts again after Enable
// Extension (protection and the consent database may have changed);
// `guidance` sees the approval or pending dialog before it runs.
bool RunDeepScanGate(QWidget* window, const PermissionFacts& facts,
                     const std::function<PermissionFacts()>& refresh, const GuidanceHook& guidance = {});
