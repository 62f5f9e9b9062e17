// The NTFS engine over a small volume image: boot sector and its copies, the
// MFT's own runs, the MFT walk with extension records and attribute lists,
// then the found files' data and preview bytes as the saver and the preview
// read them. NTFS_DEEP_SCAN selects the deep scan (the MFT conversion, the
// searches of free clusters or of the whole volume, the signature probe, the
// folder tree) instead of the quick scan. The image's
// sector size follows its boot sector, as a drive record would give it. One
// sector, picked by the input's last two bytes, cannot be read: the MFT is
// then read around it and the folder indexes searched for its records.

#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/filesystems/ntfs/NtfsDataReader.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#ifndef NTFS_DEEP_SCAN
#define NTFS_DEEP_SCAN 0
#endif

namespace {

ScanResults* g_results = nullptr;
tagDriveInfo* g_drive = nullptr;

// Found files whose data is looked at per input.
constexpr int kFilesRead = 4;

void ReadFoundFile(NTFileSys& engine, tagNTDIR* entry, bool runningPreview)
{
    // The saver's and the preview's reader, over the first MiB of the file.
    const long long size = entry->llFileSize;
    NtfsDataReader reader(engine, *entry, std::min<long long>(size, 1 << 20), runningPreview);
    const unsigned char* data = nullptr;
    size_t piece = 0;
    while (reader.Next(&data, &piece)) {
    }
    unsigned long length = 0;
    unsigned long clusters = 0;
    if (engine.GetClusterBuffer(entry, 65536, &length, &clusters)) {
        std::free(pApp.m_pPreviewData);
        pApp.m_pPreviewData = nullptr;
    }
}

}  // namespace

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
    if (size < 4096)
        return 0;
    const unsigned int multiplier = LoadLE16(data + 11) == 4096 ? 8 : 1;
    const MemorySource source(data, size);
    const UnreadableSector unreadable(source.Path(), data, size);
    g_results->CleanList();
    g_results->OnInit();
    pApp.m_pResultsWindow = g_results;
    pApp.m_pCurrentDrive = g_drive;
    pApp.m_bStopProcess = 0;
    pApp.m_bRecoverType[0] = 1;
    g_drive->dwSectorMultiplier = multiplier;
    const long long sectors = static_cast<long long>(size / (512u * multiplier));

    NTFileSys engine;
    engine.OnInit();
    pApp.m_bQuickScan = NTFS_DEEP_SCAN ? 0 : 1;
    pApp.m_bDeepScan = NTFS_DEEP_SCAN ? 1 : 0;
    engine.SetParameters(0, sectors, source.Path(), 1);
    if (NTFS_DEEP_SCAN) {
        pApp.m_bDeepSearchRunning = 1;
        engine._SearchDirsAdvance();
        pApp.m_bDeepSearchRunning = 0;
    } else {
        engine._SearchDirsStandard();
    }

    int read = 0;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r && read < kFilesRead; r = r->pNext) {
        if (r->bAttributes & 0x10)
            continue;
        ReadFoundFile(engine, r, read % 2 == 1);
        ++read;
    }
    engine.CleanUp();
    engine.CleanHandle();
    g_results->CleanList();
    return 0;
}
