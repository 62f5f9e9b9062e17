/*
 * Sums the little-endian words after the first eight bytes and stores the checksum there.
 */
#include "tests/fuzz/ApfsSeal.h"

#include "recovery/DiskManager/ByteOrder.h"

#include <cstring>

void SealApfsBlock(uint8_t* block, uint32_t blockSize)
{
    const uint64_t modulus = 0xFFFFFFFFull;
    uint64_t sum1 = 0;
    uint64_t sum2 = 0;
    for (uint32_t i = 8; i + 4 <= blockSize; i += 4) {
        sum1 = (sum1 + LoadLE32(block + i)) % modulus;
        sum2 = (sum2 + sum1) % modulus;
    }
    // Chosen so that summing c1 and then c2 after the data brings both sums to zero.
    const uint64_t c1 = modulus - ((sum1 + sum2) % modulus);
    const uint64_t c2 = modulus - ((sum1 + c1) % modulus);
    const uint64_t checksum = (c2 << 32) | c1;
    std::memcpy(block, &checksum, 8);
}
