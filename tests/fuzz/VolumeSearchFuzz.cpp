// The volume search of one whole disk: Apple partition map, GPT (with APFS
// containers), MBR and a lone boot sector, as the drive list runs it.

#include "platform/DeviceNames.h"
#include "recovery/DiskManager/GetVol.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MemorySource source(data, size);
    const QString bsdName = QStringLiteral("disk4");
    DeviceNames::Register(bsdName, source.Path());
    auto* disk = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    const QString devicePath = QStringLiteral("/dev/r") + bsdName;
    std::memcpy(disk->wszDevicePath, devicePath.utf16(), static_cast<size_t>(devicePath.size()) * 2);
    disk->dwDevicePathLength = static_cast<uint32_t>(devicePath.size() * 2);
    disk->llDiskSize = static_cast<long long>(size);
    // The last input bit picks 4096-byte sectors.
    disk->dwSectorMultiplier = size > 0 && (data[size - 1] & 1) ? 8 : 1;
    disk->dwDiskType = 1;
    disk->dwId = 1;
    {
        GetVol vol;
        vol.SearchVolumeStandard(disk);
        tagDriveInfo* record = vol.pVolumeListStart;
        while (record) {
            tagDriveInfo* next = record->pNext;
            std::free(record);
            record = next;
        }
    }
    std::free(disk);
    DeviceNames::Unregister(bsdName);
    return 0;
}
