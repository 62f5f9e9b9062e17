// Starting a scan from the results window: the worker is chosen and the source
// tested before anything of the previous state changes.
#include "recovery/results/ScanResults.h"

#include "platform/disk/DeviceIdentity.h"
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/VolumeFragments.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/WipeText.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/results/OpticalTree.h"
#include "recovery/scan/FittedText.h"
#include "recovery/scan/SourceName.h"
#include "recovery/scan/WorkerChoice.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <cstring>

namespace {

void MarkScan(bool deep)
{
    pApp.m_bQuickScan = deep ? 0 : 1;
    pApp.m_bDeepScan = deep ? 1 : 0;
}

// Tells the user why a source cannot be scanned; nothing else changes.
bool Refuse(const QString& message)
{
    pApp.ShowMessage(3, message, 1);
    return false;
}

}

void ScanResults::SetPassword(QString password)
{
    WipeText(m_strApfsPassword);
    m_strApfsPassword = password;
}

bool ScanResults::TakeDriveRecord()
{
    const tagDriveInfo* current = pApp.m_pCurrentDrive;
    if (!current)
        return false;
    if (current != &m_drive) {
        // The window keeps its own copy: the drive list may be rebuilt while
        // the results are shown. Links into the list are not carried over.
        std::memcpy(&m_drive, current, sizeof m_drive);
        m_drive.pNext = nullptr;
        m_drive.pAttachedData = nullptr;
        m_drive.llAttachedCount = 0;
        m_drive.APFSVolumeEntry.pNext = nullptr;
        m_bHasDrive = true;
        pApp.m_pCurrentDrive = &m_drive;
        // A volume found in a file in fragments is read through them here too.
        TakeVolumeFragmentsFor(&m_drive);
    }
    m_strScannedPath = DevicePathText(&m_drive);
    m_strScannedIdentity = DeviceIdentity::Of(DeviceNames::Resolve(m_strScannedPath));
    return true;
}

void ScanResults::ShowSourceName(const QString& text)
{
    ShowFitted(m_lblLookingIn, text);
}

void ScanResults::RestartClocks()
{
    pApp.m_timeScan = QTime::currentTime();
    pApp.m_timePreview = QTime::currentTime();
    m_elapsedScan.start();
}

bool ScanResults::RequestWorker(bool deep)
{
    switch (ChooseScanWorker(&m_drive, false)) {
    case ScanWorker::MacFileSys: return m_threadMacFileSys.SetMacFileSysInitialSettings(deep);
    case ScanWorker::FileSys: return m_threadFileSys.SetInitialSettings(deep);
    case ScanWorker::ExFat: return m_threadExFat.SetInitialSettings(deep);
    case ScanWorker::NTFS: return m_threadNTFS.SetInitialSettings(deep);
    case ScanWorker::APFS: return m_threadAPFS.SetInitialSettings(deep);
    case ScanWorker::APFSPassword: {
        // The password serves this one scan: the window keeps no copy.
        const bool started = m_threadAPFS.SetInitialSettings(m_strApfsPassword, deep);
        WipeText(m_strApfsPassword);
        return started;
    }
    case ScanWorker::T2M1:
        m_strSourceName = T2M1VolumePathOf(m_drive);
        return m_threadT2M1.SetInitialSettings(m_strSourceName, deep);
    case ScanWorker::CDDVD:
    case ScanWorker::None: break;
    }
    return false;
}

bool ScanResults::StartOpticalScan()
{
    // A disc is read whole: the quick and the deep start are one scan.
    m_strSourceName = OpticalDriveTitle();
    ShowSourceName(m_strSourceName);
    RestartClocks();
    MarkScan(true);
    pApp.GetRecoverOptions();
    pApp.FillAllExtensionList();
    if (m_threadCDDVD.isRunning())
        return false;
    if (CDFilesys* previous = pApp.m_pCDFileSys) {
        previous->CleanUp();
        delete previous;
    }
    // Every disc read numbers its sessions, tracks and file systems from the
    // same ids again: entries of an earlier read still in the indexes would
    // show among the new disc's.
    ReleaseFoundEntries();
    pApp.m_pCDFileSys = new CDFilesys;
    return m_threadCDDVD.Init();
}

bool ScanResults::OnStartScanningProcess()
{
    QString message;
    if (!CanStartScan(pApp.m_pCurrentDrive, pApp.m_bCDMode, &message))
        return Refuse(message);
    if (pApp.m_bCDMode)
        return StartOpticalScan() || Refuse(ScanNotAvailableText());
    TakeDriveRecord();
    m_strSourceName = SourceNameOf(m_drive, m_strSourceName);
    ShowSourceName(m_strSourceName);
    RestartClocks();
    MarkScan(false);
    pApp.GetRecoverOptions();
    pApp.FillAllExtensionList();
    return RequestWorker(false) || Refuse(ScanNotAvailableText());
}

bool ScanResults::OnDeepScanFromDriveWindow()
{
    QString message;
    if (!CanStartScan(pApp.m_pCurrentDrive, pApp.m_bCDMode, &message))
        return Refuse(message);
    if (pApp.m_bCDMode)
        return StartOpticalScan() || Refuse(ScanNotAvailableText());
    DeepScanButton->setEnabled(false);
    MarkScan(true);
    pApp.GetRecoverOptions();
    pApp.FillAllExtensionList();
    TakeDriveRecord();
    m_strSourceName = SourceNameOf(m_drive, m_strSourceName);
    ShowSourceName(m_strSourceName);
    RestartClocks();
    return RequestWorker(true) || Refuse(ScanNotAvailableText());
}

bool ScanResults::OnHardDriveScanFromDriveWindow()
{
    // Whatever the record's file system, the FAT worker reads the whole disk.
    const tagDriveInfo* source = pApp.m_pCurrentDrive;
    if (!source)
        return Refuse(tr("No drive is selected."));
    tagDriveInfo probe;
    std::memcpy(&probe, source, sizeof probe);
    probe.bFileSystem = 2;
    QString message;
    if (!CanStartScan(&probe, false, &message))
        return Refuse(message);
    DeepScanButton->setEnabled(false);
    MarkScan(true);
    TakeDriveRecord();
    if (m_drive.dwParentId == 0 && m_drive.dwDiskType != 7 && m_drive.dwDiskType != 16)
        m_strSourceName = SourceNameOf(m_drive, m_strSourceName);
    ShowSourceName(m_strSourceName);
    RestartClocks();
    return m_threadFileSys.SetInitialSettings(true) || Refuse(ScanNotAvailableText());
}

bool ScanResults::OnStartOpenScanProcess(QString path)
{
    // A reopened scan is saved already: Save Scan has nothing to offer.
    m_actSaveScan->setEnabled(false);
    MarkScan(true);
    pApp.m_bScanInfoLoaded = 1;
    pApp.FillAllExtensionList();
    ShowSourceName(path);
    RestartClocks();
    // The password asked for an encrypted volume goes to the reload alone.
    m_threadScanInfo.SetPassword(m_strApfsPassword);
    WipeText(m_strApfsPassword);
    return m_threadScanInfo.SetInitialSettings(reinterpret_cast<const QChar*>(path.utf16()), false, 0)
           || Refuse(tr("The saved scan cannot be opened."));
}
