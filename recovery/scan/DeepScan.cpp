// The deep scan started from the results window after a quick scan, and the
// notice of an engine that switches to a deep scan by itself.
#include "recovery/results/ScanResults.h"

#include "recovery/DiskManager/EnvironmentProbes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/ApfsPasswordHint.h"
#include "recovery/permissions/KextDialogs.h"
#include "recovery/permissions/PermissionGate.h"
#include "recovery/scan/FittedText.h"
#include "recovery/scan/SourceName.h"
#include "recovery/scan/WorkerChoice.h"
#include "recovery/widgets/FindBox.h"
#include "recovery/widgets/PasswordDialogs.h"
#include "recovery/widgets/PictureFlow.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/widgets/ScanningGraph.h"
#include "platform/desktop/WhenExposed.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

void ScanResults::OnDeepScan()
{
    // The quick results go below: not while a view is filled, the thumbnails
    // load or a marking spreads, which all hold found entries between events.
    if (pApp.m_bCDMode || m_bCleaning || ResultViewsBusy())
        return;
    // The worker and the source are tested before the quick results go: a
    // source that cannot be scanned keeps them.
    QString message;
    if (!CanStartScan(DriveRecord(), false, &message)) {
        pApp.ShowMessage(3, message, 1);
        return;
    }
    if (m_drive.bFileSystem == 7 && !PassChipGate())
        return;
    // The password went with the quick scan: an encrypted volume is unlocked
    // anew, and a person who cancels keeps the quick results.
    if (ChooseScanWorker(&m_drive, false) == ScanWorker::APFSPassword && m_strApfsPassword.isEmpty()
        && AskApfsPassword(&m_strApfsPassword, ApfsPasswordHint(m_drive)) == PasswordAnswer::Cancel)
        return;
    DeepScanButton->setEnabled(false);
    CleanListForDeepScan();
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 1;
    pApp.GetRecoverOptions();
    pApp.FillAllExtensionList();
    OnDeepScanInit();
    emit CleanListProgress(6);
    emit CleanListFinished();
    pApp.m_pCurrentDrive = &m_drive;
    m_strSourceName = SourceNameOf(m_drive, m_strSourceName);
    ShowSourceName(m_strSourceName);
    RestartClocks();
    if (!RequestWorker(true))
        pApp.ShowMessage(3, ScanNotAvailableText(), 1);
}

bool ScanResults::PassChipGate()
{
    const auto facts = [this] {
        PermissionFacts current = MachineFacts(m_drive.bSIPRestricted, m_drive.bHardwareEncryption, false);
        current.deepScan = true;
        return current;
    };
    // A later attempt replaces the guidance of an earlier one.
    const auto keep = [this](QDialog* guidance) {
        QDialog*& held = qobject_cast<AllowKEXTLoadDialog*>(guidance) ? m_dlgAllowKext : m_dlgKextPending;
        if (held)
            held->deleteLater();
        held = guidance;
        QPushButton* finished = qobject_cast<AllowKEXTLoadDialog*>(guidance)
                                    ? static_cast<AllowKEXTLoadDialog*>(guidance)->FinishedButton
                                    : static_cast<AllowKEXTPendingDialog*>(guidance)->FinishedButton;
        connect(finished, &QPushButton::clicked, this, &ScanResults::OnKEXTStepsFinished);
    };
    return RunDeepScanGate(this, facts(), facts, keep);
}

void ScanResults::OnKEXTStepsFinished()
{
    bool found = false;
    bool allowed = false;
    SqlDatabasePolicy(&found, &allowed);
    if (found && allowed)
        pApp.ShowMessage(2, tr("Software restart required."),
                         tr("Please restart the software to enable read permissions for selected drive."));
    else
        pApp.ShowMessage(2, tr("Unable to scan the drive for lost data."),
                         tr("You have not allowed the macOS to load the required extension. To scan the drive for "
                            "recovery of lost data, you need to follow the steps mentioned in the \u2018Allow "
                            "Extension\u2019 dialog shown."));
}

void ScanResults::OnDeepScanInit()
{
    // The panel reset of a new scan, with the views of the quick results
    // emptied as well.
    OnInitializeScan();
    // The empty Deleted List's notice belongs to the quick results.
    m_lblLeftTreeOverlay->hide();
    m_treeLeft->header()->resizeSection(0, 280);
    m_treeLeft->header()->resizeSection(1, 5);
    for (QPushButton* view : {m_btnIconView, m_btnDetailsView, m_btnListView, m_btnCoverFlowView})
        view->setChecked(false);
    pApp.m_bDetailsView = 0;
    pApp.m_bColumnView = 0;
    pApp.m_bThumbView = 0;
    pApp.m_bCoverFlowView = 0;
    // The views of the quick results would otherwise stay on screen over the
    // scan panel, holding rows of entries that are gone.
    m_sldThumbSize->hide();
    m_coverFlow->clear();
    m_coverFlow->hide();
    m_lblCoverFlowCaption->clear();
    m_lblCoverFlowCaption->hide();
    m_listThumbs->clear();
    m_listThumbs->hide();
    m_treeRight->clear();
    m_treeRight->hide();
    SetHeadingText(tr("Software is looking for your recoverable files."),
                   tr("This may take some time depending on the size and condition of your storage media."));
    m_lblHeading->show();
    m_layRightPane->setRowStretch(4, 1);
    m_layRightPane->setRowStretch(7, 1);
    m_frmPreviewBar->setFixedHeight(50);
    m_frmPreviewBar->show();
    m_lblPreviewSwitchBase->show();
    m_lblTurnOnPreview->show();
    static_cast<CustomSearchWidget*>(m_searchBox)->OnClearSearchBox();
}

void ScanResults::OnSwitchToDeepScanMode(bool show)
{
    // Built at the first switch: most scans never show it.
    if (!m_dlgSwitchToDeepScan)
        m_dlgSwitchToDeepScan = new SwitchToDeepScanDialog(this);
    m_dlgSwitchToDeepScan->DetailsLabel->setText(
        show ? tr("Switching to deep scan...")
             : tr("No data found in quick scan!") + QStringLiteral("\n")
                   + tr("Switching to deep scan to find data in selected drive."));
    m_dlgSwitchToDeepScan->show();
    m_dlgSwitchToDeepScan->OnScanningStart();
}

void ScanResults::OnSwitchToDeepScanModeClose()
{
    if (!m_dlgSwitchToDeepScan)
        return;
    m_dlgSwitchToDeepScan->OnScanningFinish();
    // A Stop ends the notice's wait: it may come before the window system
    // has shown it.
    WhenExposed(m_dlgSwitchToDeepScan, [notice = m_dlgSwitchToDeepScan] { notice->close(); });
}
