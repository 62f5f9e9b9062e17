/*
 * Turns what a FAT scan has collected into the result tree. Recovered HFS fragments and carved raw
 * files go in first, then folders over unreadable sectors are named, and only then is the tree
 * built. Temporary directories and the raw hits are released last.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanUnreadableSectors.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/ScanResults.h"

void CDosPartition::CreateTreeFromFoundData(bool)
{
    pApp.m_bStopProcess = 0;   // a stopped search still shows what it found
    pApp.m_strPhaseText = m_bDeepSearch ? tr("Phase 7 of 7") : tr("Phase 5 of 5");
    pApp.m_nPhaseCode = 2;
    // The flag was cleared just above, so this check and the next fail only when a new stop
    // arrives during this phase.
    if (!m_hfsFragments.Empty() && !pApp.m_bStopProcess)
        RecoverHfsFragments();
    // Taken before the raw hits are freed at the end, because the build step below needs it too.
    const bool carved = m_rawHits.m_pRawHitHead != nullptr;
    if (carved && !pApp.m_bStopProcess)
        _AddRawFilesAndFolders();
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    m_tree.NameFoldersOverUnreadableSectors(1, m_nSectorsPerCluster,
                                            [this](uint64_t cluster) { return GetSectorNoForClusterNo(static_cast<long long>(cluster)); });
    pApp.m_unreadableFolders = m_tree.UnreadableFolderPaths();
    ScanUnreadableSectors() = m_tree.UnreadableSectorRuns();
    m_tree.BuildTree(
        pApp.m_pScanResults, !carved, [this](const QString& text) { emit ProcessInfo(text); },
        [this](unsigned long maximum) { emit SetMaxProgressValue(maximum); });
    CleanUpTempDirs();
    m_rawHits.Free();
    m_rawHits.m_nRawHitCount = 0;
}
