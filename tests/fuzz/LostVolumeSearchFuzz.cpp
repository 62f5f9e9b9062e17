// The lost-volume search over a whole disk: the walk, the boot-record checks,
// the HFS+ confirmation, the master-file-table paths (a table spread over
// extension records too), the APFS containers and the FAT rebuild from
// directory clusters, on a sparse in-memory disk.

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/QSearchVolumeThread.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // 512-byte blocks of a disk of at most 32 MiB.
    const SparseMemorySource source(data, size, 512, 65536);
    if (source.Path().isEmpty())
        return 0;
    auto* disk = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    disk->dwDevicePathLength = PutUtf16(disk->wszDevicePath, 64, source.Path());
    disk->llDiskSize = static_cast<long long>(source.Size());
    // The last input bit picks 4096-byte sectors.
    disk->dwSectorMultiplier = size > 0 && (data[size - 1] & 1) ? 8 : 1;
    disk->dwDiskType = 1;
    disk->dwId = 1;
    dwGlobalId = 2;
    AppendToDriveList(disk);
    pApp.m_pCurrentDrive = disk;
    pApp.m_bStopProcess = 0;
    {
        QSearchVolumeThread search;
        search.PrepareSearch();
        search.SearchVolume(search.DiskSectorCount());
    }
    pApp.m_pCurrentDrive = nullptr;
    FreeDriveList();
    return 0;
}
