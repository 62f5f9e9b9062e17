// The T2/Apple-silicon engine's deep scan over an image: every sector is
// tested for a file-system leaf node or carved, the leaves found are read
// again into records, and the records become the "Lost Data" tree with its
// lost folders. No mount point is walked.
//
// Inputs are sparse block records (see SparseMemorySource), as for the APFS
// scanner; the image is kept small, since this scan reads all of it.

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/results/ScanResults.h"
#include "tests/fuzz/ApfsSeal.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kBlockSize = 4096;
constexpr size_t kRecord = 4 + kBlockSize;
// 16 MiB: the leaf nodes of the writer's containers lie in their first blocks.
constexpr uint32_t kMaxBlocks = 4096;

ScanResults* g_results = nullptr;
tagDriveInfo* g_drive = nullptr;
T2M1ChipEngine* g_engine = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    g_results = new ScanResults;
    g_drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    g_engine = new T2M1ChipEngine;
    pApp.m_nEdition = 16;
    pApp.m_strHeaderFilePath = ShippedHeaderFile();
    pApp.CreateList();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kRecord)
        return 0;
    std::vector<uint8_t> records(data, data + size);
    if (size % kRecord == 0)
        for (size_t at = 0; at + kRecord <= size; at += kRecord)
            SealApfsBlock(records.data() + at + 4, kBlockSize);
    const SparseMemorySource source(records.data(), records.size(), kBlockSize, kMaxBlocks);
    if (source.Path().isEmpty())
        return 0;

    std::memset(g_drive, 0, sizeof *g_drive);
    g_drive->dwSectorMultiplier = 1;
    g_drive->bFileSystem = 7;
    g_drive->llSectorCount = static_cast<long long>(source.Size() / 512);
    const QString path = source.Path();
    const int units = qMin(path.size(), 127);
    std::memcpy(g_drive->wszDisplayName, path.utf16(), static_cast<size_t>(units) * 2);
    g_drive->dwNameLength = static_cast<uint32_t>(units * 2);

    g_results->CleanList();
    g_results->OnInit();
    pApp.m_pScanResults = g_results;
    pApp.m_pResultsWindow = g_results;
    pApp.m_pCurrentDrive = g_drive;
    pApp.m_bStopProcess = 0;
    pApp.m_bRecoverType[0] = 1;
    pApp.m_bImageSource = 1;
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 1;
    g_engine->CleanUp();
    g_engine->Initialize();
    g_engine->SetParameters(QString(), true);
    pApp.m_bDeepSearchRunning = 1;
    g_engine->SearchDirsAdvance();
    pApp.m_bDeepSearchRunning = 0;
    g_engine->CleanUp();
    g_results->CleanList();
    pApp.m_pCurrentDrive = nullptr;
    return 0;
}
