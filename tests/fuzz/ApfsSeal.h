#pragma once

#include <cstdint>

// Writes the APFS object checksum (Fletcher-64 over all but the first eight
// bytes) into the block, so that the fuzzer reaches the structures behind a
// block instead of stopping at its checksum test.
void SealApfsBlock(uint8_t* block, uint32_t blockSize);
