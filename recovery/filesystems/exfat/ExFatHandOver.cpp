/*
 * Passes found files on to the results and, when the search ends, builds the result tree.
 * AddFilesEntry gives the common HandOverFoundEntry the rules of this volume and announces a
 * preview when one is due. CreateTreeFromFoundData adds HFS fragments and carved files first, so
 * that the tree includes them, and frees the raw hits last.
 */
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanUnreadableSectors.h"
#include "recovery/filesystems/common/ForeignNtfsRecords.h"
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
    const AbsoluteSectorRead read = [this](long long sector, unsigned long count, unsigned char* buffer) {
        return ReadSourceSectors(m_nSectorMultiplier, m_bFromImage != 0, sector, count, buffer, 0);
    };
    // Records of a former FAT volume carry its geometry; NTFS records name
    // their first cluster; this volume's own deleted files are probed at
    // their first cluster of the cluster heap.
    rules.firstDataSector = [this, read](const tagNTDIR& e) -> long long {
        // No 2 is subtracted from the cluster number, so qwDataAreaStart is where cluster 0 would
        // lie: 8 sectors per cluster, cluster 10 and a start of 500 give 580, plus m_nStartSector.
        if (e.bFileSystem == 1)
            return static_cast<long long>(e.bSectorsPerCluster * e.qwStartLocation + e.qwDataAreaStart)
                   + m_nStartSector;
        if (e.bFileSystem == 2)
            return ForeignNtfsDataSector(e, m_nSectorMultiplier, m_nNtfsSectorsPerCluster, m_nStartSector, read);
        // Live entries get 0 instead of a sector, and so do start locations below 2, the first
        // cluster of the heap.
        if (!(e.bEntryFlags & 0x01) || e.qwStartLocation < 2)
            return 0;
        // GetSectorNoForClusterNo counts from the start of the volume; adding m_nStartSector makes
        // it a sector of the source.
        return m_nStartSector + GetSectorNoForClusterNo(static_cast<long long>(e.qwStartLocation));
    };
    rules.readSector = [read](long long sector, unsigned char* buffer) { return read(sector, 1, buffer); };
    rules.signatureCheck = CarverSignatureCheck(m_carver);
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
    // Noted before the hits are freed below; BuildTree receives the opposite of this flag.
    const bool carved = m_rawHits.m_pRawHitHead != nullptr;
    if (carved && !pApp.m_bStopProcess)
        AddRawFilesAndFolders();
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    m_tree.NameFoldersOverUnreadableSectors(3, m_nSectorsPerCluster,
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
