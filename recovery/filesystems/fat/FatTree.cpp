#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/ScanResults.h"

void CDosPartition::CreateTreeFromFoundData(bool)
{
    pApp.m_bStopProcess = 0;   // a stopped search still shows what it found
    pApp.m_strPhaseText = m_bDeepSearch ? tr("Phase 7 of 7") : tr("Phase 5 of 5");
    pApp.m_nPhaseCode = 2;
    const bool carved = m_rawHits.m_pRawHitHead != nullptr;
    if (carved && !pApp.m_bStopProcess)
        _AddRawFilesAndFolders();
    m_tree.IndexFolders();
    m_tree.IndexEntries();
    m_tree.MarkSpecificFolder();

    pApp.m_pResultsWindow = pApp.m_pScanResults;
    ScanResults* sink = pApp.m_pScanResults;
    if (sink) {
        emit ProcessInfo(tr("Creating directory tree..."));
        if (!carved) {
            emit SetMaxProgressValue(m_tree.FolderCountByParent());
            pApp.m_nProgressCount = 0;
        }
        m_tree.InsertFoldersInTreeSequentially(*sink);
        if (!pApp.m_bStopProcess)
            m_tree.AddLostFolders(*sink);
        if (!pApp.m_bStopProcess)
            m_tree.AddLostFiles(*sink);
    }
    CleanUpTempDirs();
    m_rawHits.Free();
    m_rawHits.m_nRawHitCount = 0;
}
