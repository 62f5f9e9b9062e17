/*
 * Turns the choice made on the drive page into a running scan or a follow-up window. OnScan
 * postpones itself during a refresh, confirms the choice, routes the two special tiles to their
 * own windows and sends other choices through PassScanChecks to StartScanOfCurrent, which takes
 * the source from pApp. The removable-medium offer has its own entry but shares the confirmation,
 * the checks and the start. Windows opened here are replaced rather than reused, and their
 * OnGoBack leads to OnThisPage.
 */
#include "recovery/pages/DriveListWindow.h"

#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/DiskManager/DiskReaderIdentity.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/WipeText.h"
#include "recovery/filesystems/apfs/ApfsPasswordHint.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/pages/ScanPhysicalDisk.h"
#include "recovery/pages/KextWaiting.h"
#include "recovery/pages/RemovableDialogs.h"
#include "recovery/pages/ScanSource.h"
#include "recovery/permissions/KextDialogs.h"
#include "recovery/permissions/PermissionGate.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/PasswordDialogs.h"
#include "recovery/widgets/InterfaceLanguage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

void DriveListWindow::SwitchToWindow(QWidget* window)
{
    SaveWindowGeometry(this);
    hide();
    RestoreWindowGeometry(window);
    window->show();
}

void DriveListWindow::OnInitScanResults()
{
    ScanResults* window = ReplaceResultsWindow();
    connect(window, &ScanResults::OnGoBack, this, &DriveListWindow::OnThisPage);
}

void DriveListWindow::OnInitScanPhysicalDisk()
{
    if (pApp.m_pScanPhysicalDisk) {
        // deleteLater keeps the old window alive until the event loop runs, so its signals are cut
        // first; a late OnGoBack could otherwise still reach this page.
        QObject::disconnect(pApp.m_pScanPhysicalDisk, nullptr, nullptr, nullptr);
        pApp.m_pScanPhysicalDisk->deleteLater();
    }
    pApp.m_pScanPhysicalDisk = new ScanPhysicalDisk(nullptr);
    connect(pApp.m_pScanPhysicalDisk, &ScanPhysicalDisk::OnGoBack, this, &DriveListWindow::OnThisPage);
}

void DriveListWindow::OnInitSearchLostVolume()
{
    if (pApp.m_pSearchLostVolume) {
        QObject::disconnect(pApp.m_pSearchLostVolume, nullptr, nullptr, nullptr);
        pApp.m_pSearchLostVolume->deleteLater();
    }
    pApp.m_pSearchLostVolume = new SearchLostVolume(nullptr);
    connect(pApp.m_pSearchLostVolume, &SearchLostVolume::OnGoBack, this, &DriveListWindow::OnThisPage,
            Qt::UniqueConnection);
}

bool DriveListWindow::StartScanOfCurrent(const QString& password, bool withPassword)
{
    // Decided before anything is replaced: a source no engine serves leaves
    // the page and the previous results as they are.
    if (!SourceCanBeScanned(pApp.m_pCurrentDrive, pApp.m_bCDMode))
        return false;
    if (pApp.m_bCDMode && !OpenSelectedOpticalDevice())
        return false;
    OnInitScanResults();
    SaveWindowGeometry(this);
    hide();
    ScanResults* window = pApp.m_pResultsWindow;
    if (withPassword)
        window->SetPassword(password);
    const bool started = pApp.m_bDeepScanDrivePage ? window->OnDeepScanFromDriveWindow() : window->OnStartScanningProcess();
    // The page is already hidden and the results window not yet shown, so without OnThisPage a
    // refused start would leave neither on screen.
    if (!started) {
        OnThisPage();
        return false;
    }
    RestoreWindowGeometry(window);
    window->show();
    return true;
}

void DriveListWindow::OnScan()
{
    if (Refreshing()) {
        // Taken up on the choice the refresh leaves, never dropped.
        m_bScanAfterRefresh = true;
        return;
    }
    if (!ConfirmChoice())
        return;
    // Read only after ConfirmChoice, which may look the choice up again in a renumbered list.
    const QString id = m_strSelectedDriveId;
    if (id == QLatin1String(kLostVolumeTileId)) {
        OnDiskScanSelected();
        return;
    }
    if (id == QLatin1String(kWholeDiskTileId)) {
        OnInitScanPhysicalDisk();
        SwitchToWindow(pApp.m_pScanPhysicalDisk);
        pApp.m_pScanPhysicalDisk->ShowDriveList();
        return;
    }
    QString password;
    // Declared after password and so destroyed before it, while the text is still there to wipe,
    // on every return path.
    const TextWiper wiper(password);
    bool withPassword = false;
    if (!PassScanChecks(&password, &withPassword))
        return;
    StartScanOfCurrent(password, withPassword);
}

void DriveListWindow::ScanAfterRefresh()
{
    if (!m_bScanAfterRefresh)
        return;
    // A page left meanwhile takes no Scan clicked on it before.
    if (!isVisible()) {
        m_bScanAfterRefresh = false;
        return;
    }
    // The refresh thread ends just after it reports the new list.
    if (Refreshing()) {
        // The flag stays set across the 20 ms wait and the retry repeats the checks, so leaving
        // the page in between still cancels the Scan.
        QTimer::singleShot(20, this, &DriveListWindow::ScanAfterRefresh);
        return;
    }
    m_bScanAfterRefresh = false;
    OnScan();
}

bool DriveListWindow::PassScanChecks(QString* password, bool* withPassword)
{
    if (!pApp.m_bCDMode && !pApp.m_pCurrentDrive) {
        pApp.ShowMessage(2, tr("Choose the location before clicking the 'Scan' button."), 1);
        return false;
    }
    // TakeOpticalDrive leaves m_pCurrentDrive null, so a disc must return before the record is
    // read below.
    if (pApp.m_bCDMode)
        return true;
    const tagDriveInfo* record = pApp.m_pCurrentDrive;
    // A parent id of 0 marks a whole disk or image, which skips both checks below: with bFileVault
    // set, a record with parent 0 asks for no password, while one with parent 2 does unless
    // ChipEncrypted holds.
    const bool volume = record->dwParentId != 0;
    if (volume && record->bBootVolume == 1 && record->bHidden == 0) {
        const PermissionFacts facts = MachineFacts(record->bSIPRestricted, record->bHardwareEncryption, true);
        if (!RunDriveScanGate(this, facts, [this](QDialog* guidance) { KeepGuidance(guidance); }))
            return false;
    }
    if (volume && record->bFileVault && !ChipEncrypted(*record)) {
        // Cancel ends the scan, Continue passes the password on, and any other answer lets the
        // scan go ahead with withPassword still false.
        const PasswordAnswer answer = AskApfsPassword(password, ApfsPasswordHint(*record));
        if (answer == PasswordAnswer::Cancel)
            return false;
        *withPassword = answer == PasswordAnswer::Continue;
    }
    return true;
}

void DriveListWindow::KeepGuidance(QDialog* guidance)
{
    KeepKextGuidance(guidance, m_pAllowKEXTLoadDlg, m_pAllowKEXTPendingDlg, this, [this] { OnKEXTStepsFinished(); });
}

void DriveListWindow::OnKEXTStepsFinished()
{
    // The dialog finishes later, when OnNoSelection or OnBack may have cleared the choice.
    if (!pApp.m_pCurrentDrive)
        return;
    if (ConsentFromDatabase(QString::fromLatin1(kKextPolicyDatabase)) == PermissionFacts::Allowed) {
        // Copied by value before the thread starts, because a reload replaces the records this
        // pointer leads to.
        m_SavedDriveInfo = *pApp.m_pCurrentDrive;
        m_KextRefreshThread.start(QThread::InheritPriority);
        pApp.m_bDriveChangePending = 0;
        return;
    }
    ShowExtensionNotAllowed();
}

void DriveListWindow::OnStartScanClicked()
{
    // The offer of the removable medium goes through the same checks as Scan.
    if (m_pRemovableSplash)
        m_pRemovableSplash->close();
    QString password;
    const TextWiper wiper(password);
    bool withPassword = false;
    // The order matters: ConfirmChoice reads the list, so it must not run during a refresh, and
    // PassScanChecks reads the record it confirmed. Unlike in OnScan, a click during a refresh is
    // dropped here.
    if (Refreshing() || !ConfirmChoice() || !PassScanChecks(&password, &withPassword))
        return;
    StartScanOfCurrent(password, withPassword);
}

void DriveListWindow::OnDiskScanSelected()
{
    // The window depends on the edition: 32 opens the physical-disk page, 16 the lost-volume
    // search, and any other value leaves this page as it is.
    if (pApp.m_nEdition == 32) {
        OnInitScanPhysicalDisk();
        SwitchToWindow(pApp.m_pScanPhysicalDisk);
        pApp.m_pScanPhysicalDisk->ShowDriveList();
    } else if (pApp.m_nEdition == 16) {
        OnInitSearchLostVolume();
        SwitchToWindow(pApp.m_pSearchLostVolume);
        pApp.m_pSearchLostVolume->ShowDriveList();
    }
}

void DriveListWindow::OnBack()
{
    DeselectAllTiles();
    // The shared source is cleared along with the page's own choice before OnGoBack is emitted, so
    // its receivers find nothing selected.
    pApp.m_bCDMode = 0;
    pApp.m_pCurrentDrive = nullptr;
    m_strSelectedDriveId.clear();
    m_bChoiceIsVolume = false;
    SaveWindowGeometry(this);
    hide();
    emit OnGoBack();
}
