// The FAT engine over a small volume image: boot sector, FAT copies, root and
// folder entries with long names, found files' cluster chains read as a saver
// reads them. FAT_DEEP_SCAN selects the deep scan (lost geometry, cluster
// search, carving) instead of the quick scan.

#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <vector>

#ifndef FAT_DEEP_SCAN
#define FAT_DEEP_SCAN 0
#endif

namespace {

ScanResults* g_results = nullptr;
tagDriveInfo* g_drive = nullptr;

// Found files whose chains are followed and read per input.
constexpr int kFilesRead = 32;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    g_results = new ScanResults;
    g_drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    pApp.m_nEdition = 16;
    pApp.m_strHeaderFilePath = ShippedHeaderFile();
    pApp.CreateList();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 512)
        return 0;
    const MemorySource source(data, size);
    g_results->CleanList();
    g_results->OnInit();
    pApp.m_pResultsWindow = g_results;
    pApp.m_pCurrentDrive = g_drive;
    pApp.m_bStopProcess = 0;
    pApp.m_bRecoverType[0] = 1;
    g_drive->dwSectorMultiplier = 1;
    const long long sectors = static_cast<long long>(size / 512);

    CDosPartition engine;
    engine.OnInitialize();
    pApp.m_bQuickScan = FAT_DEEP_SCAN ? 0 : 1;
    pApp.m_bDeepScan = FAT_DEEP_SCAN ? 1 : 0;
    engine.SetParameters(0, sectors, source.Path(), 1);
    if (FAT_DEEP_SCAN) {
        pApp.m_bDeepSearchRunning = 1;
        engine._SearchDirsAdvance();
        pApp.m_bDeepSearchRunning = 0;
    } else {
        engine._SearchDirsStandard();
    }

    int read = 0;
    const int clusterBytes = engine.m_nSectorsPerCluster * static_cast<int>(engine.SectorBytes());
    std::vector<char> cluster(static_cast<size_t>(clusterBytes > 0 ? clusterBytes : 512));
    for (const tagNTDIR* r = pApp.m_pNTDirHead; r && read < kFilesRead; r = r->pNext) {
        if (r->bAttributes & 0x10)
            continue;
        ++read;
        unsigned long length = 0;
        uint32_t* list = engine.GetClusterList(static_cast<unsigned long>(r->qwStartLocation), length,
                                               r->llFileSize, (r->bEntryFlags & 0x01) != 0);
        if (list && length >= sizeof(uint32_t) && clusterBytes > 0)
            engine.ReadCluster(list[0], 0, cluster.data(), engine.m_nSectorsPerCluster, 0);
        std::free(list);
    }
    engine.CleanUp();
    g_results->CleanList();
    return 0;
}
