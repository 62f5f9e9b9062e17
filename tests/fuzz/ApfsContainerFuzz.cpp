// The APFS container reading: superblock, checkpoint descriptor area and the
// object map that lead to the volume superblocks.

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "tests/fuzz/ApfsSeal.h"
#include "tests/fuzz/FuzzSupport.h"

#include <vector>

namespace {

// Gives every block of the image a valid checksum.
void SealBlocks(std::vector<uint8_t>& image)
{
    uint32_t blockSize = image.size() >= 40 ? LoadLE32(image.data() + 36) : 0;
    if (blockSize < 4096 || blockSize > 65536 || (blockSize & (blockSize - 1)) != 0)
        blockSize = 4096;
    for (size_t at = 0; at + blockSize <= image.size(); at += blockSize)
        SealApfsBlock(image.data() + at, blockSize);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image(data, data + size);
    // Inputs of odd length keep their own checksums.
    if (size % 2 == 0)
        SealBlocks(image);
    const MemorySource source(image.data(), image.size());
    QString path = source.Path();
    // One sector of the container cannot be read; block 0 among them leaves
    // the container to its checkpoint copies.
    const UnreadableSector unreadable(path, data, size);
    pApp.m_apfsVol.FillVolumeSuperBlockList();
    pApp.m_apfsVol.InitVolumeSuperBlocks();
    pApp.m_apfsVol.InitNXSBList(1);
    pApp.m_apfsVol.ValidateContainerSuperBlocks(path.data(), 0);
    pApp.m_apfsVol.FillVolumeSuperBlockList();
    return 0;
}
