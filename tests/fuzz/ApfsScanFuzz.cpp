// The APFS scanner over a container: the quick scan follows the container and
// volume object maps to the file-system tree and collects its records (and
// falls back to the deep scan when it finds nothing); APFS_DEEP_SCAN runs the
// deep scan, which reads every block for tree nodes and carves the rest.
// Every file found is then read as saving reads it, compressed ones decoded.
//
// Inputs are sparse block records (see SparseMemorySource): the container's
// structures sit tens of thousands of blocks apart.

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/ApfsFileReader.h"
#include "tests/fuzz/ApfsSeal.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#ifndef APFS_DEEP_SCAN
#define APFS_DEEP_SCAN 0
#endif

namespace {

constexpr uint32_t kBlockSize = 4096;
constexpr size_t kRecord = 4 + kBlockSize;
// 96 MiB: room for the fixture containers' structures, small enough that a
// deep scan of the whole image stays within the fuzzer's time per input.
constexpr uint32_t kMaxBlocks = 24576;
// Bytes read of one found file: a damaged size may claim petabytes of holes.
constexpr size_t kMaxFileBytes = 4 << 20;

ScanResults* g_results = nullptr;
tagDriveInfo* g_drive = nullptr;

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
    if (size < kRecord)
        return 0;
    std::vector<uint8_t> records(data, data + size);
    // Inputs that are not whole records keep their own checksums.
    if (size % kRecord == 0)
        for (size_t at = 0; at + kRecord <= size; at += kRecord)
            SealApfsBlock(records.data() + at + 4, kBlockSize);
    const SparseMemorySource source(records.data(), records.size(), kBlockSize, kMaxBlocks);
    if (source.Path().isEmpty())
        return 0;

    std::memset(g_drive, 0, sizeof *g_drive);
    g_drive->dwSectorMultiplier = 1;
    g_drive->dwParentId = 1;
    g_drive->bAPFSVolume = 1;
    g_drive->llSectorCount = static_cast<long long>(source.Size() / 512);
    QString path = source.Path();
    const int units = qMin(path.size(), 127);
    std::memcpy(g_drive->wszDisplayName, path.utf16(), static_cast<size_t>(units) * 2);
    g_drive->dwNameLength = static_cast<uint32_t>(units * 2);

    APFSVol& container = pApp.m_apfsVol;
    container.InitNXSBList(1);
    const bool valid = container.ValidateContainerSuperBlocks(path.data(), 0);
    if (valid && container.m_pVolumeEntryHead)
        std::memcpy(&g_drive->APFSVolumeEntry, container.m_pVolumeEntryHead, sizeof g_drive->APFSVolumeEntry);
    container.FillVolumeSuperBlockList();
    if (!valid || g_drive->APFSVolumeEntry.qwVolumeSuperBlock == 0)
        return 0;

    g_results->CleanList();
    g_results->OnInit();
    pApp.m_pScanResults = g_results;
    pApp.m_pResultsWindow = g_results;
    pApp.m_pCurrentDrive = g_drive;
    pApp.m_bStopProcess = 0;
    pApp.m_bRecoverType[0] = 1;
    pApp.m_bImageSource = 1;
    pApp.m_nEntriesFound = 0;
    QAPFS engine;
    engine.OnInitialize();
    pApp.m_bQuickScan = APFS_DEEP_SCAN ? 0 : 1;
    pApp.m_bDeepScan = APFS_DEEP_SCAN ? 1 : 0;
    if (engine.SetParameters(1)) {
        if (APFS_DEEP_SCAN) {
            pApp.m_bDeepSearchRunning = 1;
            engine.SearchDirsAdvance();
        } else {
            engine.SearchDirsStandard();
        }
    }
    pApp.m_bDeepSearchRunning = 0;
    for (const tagNTDIR* e = pApp.m_pNTDirHead; e; e = e->pNext) {
        const int64_t size = e->llFileSize;
        if (e->bAttributes & 0x10 || size <= 0)
            continue;
        ApfsFileReader reader(engine, e->qwEntryId, static_cast<uint64_t>(size), path);
        const unsigned char* piece = nullptr;
        size_t length = 0;
        size_t read = 0;
        while (read < kMaxFileBytes && reader.Next(&piece, &length))
            read += length;
    }
    engine.CleanUp();
    g_results->CleanList();
    pApp.m_pCurrentDrive = nullptr;
    return 0;
}
