/*
 * Runs the quick scan of an exFAT volume and falls back to the deep scan when it leads nowhere.
 * After validation it walks the root directory, adds deleted items and builds the tree; failed
 * validation or a scan without entries restarts the engine as a deep scan on the same thread. A
 * stop request prevents the fallback.
 */
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/VolumeSectorSize.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/results/ScanResults.h"

void CexFAT::RepairRootCluster()
{
    // Cluster numbers start at 2, so 1000 clusters make 2 to 1001 valid; 0 or 1002 is replaced by
    // 4.
    if (m_nRootCluster < 2 || m_nRootCluster >= m_nClusterCount + 2)
        m_nRootCluster = 4;
}

void CexFAT::_SearchDirsStandard()
{
    m_bDeepSearch = 0;
    if (!GetInitialInfoAndValidate()) {
        if (!pApp.m_bStopProcess)
            SwitchToDeepScan();
        return;
    }
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    // A drive with bLostVerified 1 skips the walk, so with no entries counted it goes on to the
    // deep scan below.
    if (!(drive && drive->bLostVerified == 1)) {
        emit ProcessInfo(tr("Gathering files and folders information..."));
        SetPhase(3, 3, 4, 5);
        if (m_nBootKind == 3) {
            RepairRootCluster();
            FillRootDirectoryEntries(static_cast<unsigned long>(m_nRootCluster), 0);
        }
        if (!pApp.m_bStopProcess)
            _AddDeletedFilesAndFolders(0);
        CreateTreeFromFoundData(false);
    }
    if (pApp.m_nEntriesFound == 0 && !pApp.m_bStopProcess)
        SwitchToDeepScan();
}

void CexFAT::SwitchToDeepScan()
{
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 1;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    // The notice travels to the window queued; the scan thread goes straight
    // on and never runs the window's events itself.
    if (pApp.m_pResultsWindow) {
        pApp.m_pResultsWindow->SwitchToDeepScanMode(false);
        pApp.m_pResultsWindow->SwitchToDeepScanModeClose();
    }
    // Source and bounds are taken before CleanUp and OnInitialize run, because SetParameters needs
    // them again afterwards.
    const QString path = pApp.m_strSourcePath;
    const unsigned char fromImage = m_bFromImage;
    // The engine counts the volume's own sectors; SetParameters takes the device's.
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    const unsigned int device = drive && drive->dwSectorMultiplier ? drive->dwSectorMultiplier : 1;
    const long long start = RescaleSectors(m_nSavedStartSector, m_nSectorMultiplier, device);
    const long long end = RescaleSectors(m_nSavedEndSector, m_nSectorMultiplier, device);
    CleanUp();
    OnInitialize();
    SetParameters(start, end, path, fromImage);
    pApp.m_bDeepSearchRunning = 1;
    _SearchDirsAdvance();
}
