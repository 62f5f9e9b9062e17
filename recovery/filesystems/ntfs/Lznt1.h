#pragma once

#include <cstddef>
#include <cstdint>

// LZNT1, the compression of NTFS data: 4096-byte chunks, each with a 16-bit
// header (bit 15 compressed, low 12 bits the stored length minus 1 after the
// header), tag bytes of eight flags and 16-bit back references whose split
// between offset and length follows the position in the chunk.
namespace Lznt1 {

constexpr size_t kChunkBytes = 4096;

// Decodes `in` into `out` (capacity `outCapacity`). Every chunk's output
// starts at the next 4096-byte step; a compressed chunk that decodes short
// leaves zeros behind it. `produced` receives the end of the last decoded
// byte. False on malformed input (what was decoded stays in `out`).
bool Decompress(const uint8_t* in, size_t inLength, uint8_t* out, size_t outCapacity, size_t* produced);

}  // namespace Lznt1
