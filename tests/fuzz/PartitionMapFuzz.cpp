// The MBR walk with its chains of extended boot records, over a disk image.

#include "recovery/DiskManager/FoundVolume.h"
#include "recovery/DiskManager/MbrWalk.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MemorySource source(data, size);
    // Both sector sizes: the last input bit picks 4096-byte sectors.
    const unsigned int multiplier = size > 0 && (data[size - 1] & 1) ? 8 : 1;
    FreeFoundVolumes();
    dwSectorNo = 0;
    dwFirstExtendedOffset = 0;
    myExtended = 0;
    DriveCounter = 1;
    QString path = source.Path();
    ReturnLogicalDrivesInfo(multiplier, path.data(), 0);
    for (const tagFoundVolume* v = StartEfs; v; v = v->pNext)
        FoundVolumeName(v);
    FreeFoundVolumes();
    return 0;
}
