// The volume search of one whole disk: Apple partition map, GPT (with APFS
// containers), MBR and a lone boot sector, as the drive list runs it.

#include "platform/disk/DeviceNames.h"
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
    // The next bit makes it a disk image, whose APFS volumes take their own way.
    disk->dwDiskType = size > 0 && (data[size - 1] & 2) ? 5 : 1;
    disk->dwId = 1;
    // One sector of the disk cannot be read, as on a failing one: the
    // protective MBR or an APFS container's block 0 among them.
    const UnreadableSector unreadable(devicePath, data, size);
    {
        GetVol vol;
        vol.SearchVolumeStandard(disk);
        tagDriveInfo* record = vol.pVolumeListStart;
        const uint64_t diskSectors = static_cast<uint64_t>(disk->llDiskSize) / (512u * disk->dwSectorMultiplier);
        while (record) {
            // A partition is listed with the sectors of the disk it covers:
            // scanning a length the disk does not have never ends.
            const bool table = record->bMapKind == 2 || record->bMapKind == 3;
            if (table && (record->llSectorCount < 0 || record->llStartSector > diskSectors
                          || static_cast<uint64_t>(record->llSectorCount) > diskSectors - record->llStartSector))
                __builtin_trap();
            tagDriveInfo* next = record->pNext;
            std::free(record);
            record = next;
        }
    }
    std::free(disk);
    DeviceNames::Unregister(bsdName);
    return 0;
}
