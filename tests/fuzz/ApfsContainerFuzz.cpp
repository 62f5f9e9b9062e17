// The APFS container reading: superblock, checkpoint descriptor area and the
// object map that lead to the volume superblocks.

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <vector>

namespace {

// Gives every block of the image a valid checksum, so that the fuzzer reaches
// the structures behind it instead of stopping at the first checksum test.
void SealBlocks(std::vector<uint8_t>& image)
{
    uint32_t blockSize = image.size() >= 40 ? LoadLE32(image.data() + 36) : 0;
    if (blockSize < 4096 || blockSize > 65536 || (blockSize & (blockSize - 1)) != 0)
        blockSize = 4096;
    const uint64_t modulus = 0xFFFFFFFFull;
    for (size_t at = 0; at + blockSize <= image.size(); at += blockSize) {
        uint8_t* block = image.data() + at;
        uint64_t sum1 = 0;
        uint64_t sum2 = 0;
        for (uint32_t i = 8; i < blockSize; i += 4) {
            sum1 = (sum1 + LoadLE32(block + i)) % modulus;
            sum2 = (sum2 + sum1) % modulus;
        }
        const uint64_t c1 = modulus - ((sum1 + sum2) % modulus);
        const uint64_t c2 = modulus - ((sum1 + c1) % modulus);
        const uint64_t checksum = (c2 << 32) | c1;
        std::memcpy(block, &checksum, 8);
    }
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
    pApp.m_apfsVol.FillVolumeSuperBlockList();
    pApp.m_apfsVol.InitVolumeSuperBlocks();
    pApp.m_apfsVol.InitNXSBList(1);
    pApp.m_apfsVol.ValidateContainerSuperBlocks(path.data(), 0);
    pApp.m_apfsVol.FillVolumeSuperBlockList();
    return 0;
}
