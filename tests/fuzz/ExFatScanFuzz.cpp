// The exFAT engine over a small volume image: boot region (or the search for
// a lost one), FAT, entry sets of every folder, deleted folders, and found
// files' cluster lists read as the saver reads them. EXFAT_DEEP_SCAN selects
// the deep scan (free clusters examined for lost folders, NTFS records,
// former FAT folders and carved files; used clusters too for folders when a
// folder could not be read).

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <vector>

#ifndef EXFAT_DEEP_SCAN
#define EXFAT_DEEP_SCAN 0
#endif

namespace {

ScanResults* g_results = nullptr;
tagDriveInfo* g_drive = nullptr;
CexFAT* g_engine = nullptr;

constexpr int kFilesRead = 32;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    g_results = new ScanResults;
    g_drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    pApp.m_nEdition = 16;
    pApp.m_strHeaderFilePath = ShippedHeaderFile();
    pApp.CreateList();
    // One engine serves every input, as one serves the whole program.
    g_engine = new CexFAT;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 512)
        return 0;
    const MemorySource source(data, size);
    // One sector cannot be read: the walks and the search go on around it.
    const UnreadableSector unreadable(source.Path(), data, size);
    g_results->CleanList();
    g_results->OnInit();
    pApp.m_pResultsWindow = g_results;
    pApp.m_pScanResults = g_results;
    pApp.m_pCurrentDrive = g_drive;
    pApp.m_bStopProcess = 0;
    pApp.m_bRecoverType[0] = 1;
    g_drive->dwSectorMultiplier = 1;
    const long long sectors = static_cast<long long>(size / 512);

    CexFAT& engine = *g_engine;
    engine.CleanUp();
    engine.OnInitialize();
    pApp.m_bQuickScan = EXFAT_DEEP_SCAN ? 0 : 1;
    pApp.m_bDeepScan = EXFAT_DEEP_SCAN ? 1 : 0;
    engine.SetParameters(0, sectors, source.Path(), 1);
    if (EXFAT_DEEP_SCAN) {
        pApp.m_bDeepSearchRunning = 1;
        engine._SearchDirsAdvance();
        pApp.m_bDeepSearchRunning = 0;
    } else {
        // The quick scan's steps without its hand-over to the deep scan,
        // which the deep target covers (the hand-over lets the event loop
        // run for seconds).
        if (engine.GetInitialInfoAndValidate()) {
            engine.FillRootDirectoryEntries(static_cast<unsigned long>(engine.m_nRootCluster), 0);
            engine._AddDeletedFilesAndFolders(0);
            engine.CreateTreeFromFoundData(false);
        }
    }

    int read = 0;
    const auto clusterBytes = static_cast<size_t>(engine.ClusterBytes());
    std::vector<char> cluster(clusterBytes > 0 && clusterBytes <= (32u << 20) ? clusterBytes : 512);
    for (const tagNTDIR* r = pApp.m_pNTDirHead; r && read < kFilesRead; r = r->pNext) {
        if (r->bAttributes & 0x10)
            continue;
        ++read;
        unsigned long length = 0;
        const bool chained = !(r->bEntryFlags & 0x01) && (r->bEntryFlags & 0x02) && !(r->bEntryFlags & 0x04);
        uint32_t* list = engine.GetClusterList(static_cast<unsigned long>(r->qwStartLocation), length, r->llFileSize,
                                               !chained);
        if (list && length >= sizeof(uint32_t) && clusterBytes == cluster.size())
            engine.ReadCluster(list[0], 0, cluster.data(), static_cast<unsigned short>(engine.m_nSectorsPerCluster), 0);
        std::free(list);
    }
    engine.CleanUp();
    g_results->CleanList();
    return 0;
}
