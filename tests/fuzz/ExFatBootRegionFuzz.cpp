// The exFAT boot region: the main and backup boot sectors, the FAT's media
// entry and the FAT copy, and, when both boot sectors fail, the search for
// the geometry from the root directory, up-case table and bitmap.

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

namespace {

tagDriveInfo* g_drive = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    g_drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 512)
        return 0;
    const MemorySource source(data, size);
    pApp.m_pCurrentDrive = g_drive;
    pApp.m_bStopProcess = 0;
    // The last byte picks the source's sector size: 512 or 4096 bytes.
    g_drive->dwSectorMultiplier = (data[size - 1] & 1) && size >= 4096 ? 8 : 1;
    CexFAT engine;
    engine.SetParameters(0, static_cast<long long>(size / engine.SectorBytes()), source.Path(), 1);
    if (!engine.GetInitialInfoAndValidate())
        engine.SearchLostBootRegion();
    unsigned long length = 0;
    std::free(engine.GetClusterList(static_cast<unsigned long>(engine.m_nRootCluster), length, false, 0));
    std::free(engine.GetClusterList(static_cast<unsigned long>(engine.m_nBitmapCluster), length,
                                    static_cast<long long>(engine.m_nBitmapLength), true));
    engine.CleanUp();
    return 0;
}
