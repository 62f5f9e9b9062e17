#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FoundEntryHandOver.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/results/ScanResults.h"

void CexFAT::AddFilesEntry(void* entryPtr, QChar* name)
{
    HandOverRules rules;
    rules.rootId = 1;
    rules.rootCode = 3;
    rules.sectorMultiplier = m_nSectorMultiplier;
    rules.volumeSectors = m_nTotalSectors;
    rules.ntfsClusterSizeKnown = m_nNtfsSectorsPerCluster != 0;
    const HandOverResult result = HandOverFoundEntry(rules, static_cast<tagNTDIR*>(entryPtr), name);
    if (result.previewDue)
        emit ExFAT_RunningPreview(result.record, result.name);
}

void CexFAT::CreateTreeFromFoundData(bool)
{
    pApp.m_bStopProcess = 0;   // a stopped search still shows what it found
    pApp.m_strPhaseText = m_bDeepSearch ? tr("Phase 7 of 7") : tr("Phase 4 of 4");
    pApp.m_nPhaseCode = 2;
    emit ResetProgress();
    if (!m_hfsFragments.Empty() && !pApp.m_bStopProcess)
        RecoverHfsFragments();
    const bool carved = m_rawHits.m_pRawHitHead != nullptr;
    if (carved && !pApp.m_bStopProcess)
        AddRawFilesAndFolders();
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    m_tree.BuildTree(
        pApp.m_pScanResults, !carved, [this](const QString& text) { emit ProcessInfo(text); },
        [this](unsigned long maximum) { emit SetMaxProgressValue(maximum); });
    CleanUpTempDirs();
    m_rawHits.Free();
    m_rawHits.m_nRawHitCount = 0;
}
