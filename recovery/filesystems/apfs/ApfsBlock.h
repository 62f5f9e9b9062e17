#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Object checksums and small helpers over APFS blocks.

// Fletcher-64 over `count` little-endian 32-bit words, the sums starting from
// the two halves of `initial`.
uint64_t Fletcher64(const uint32_t* words, size_t count, uint64_t initial);
// True when the object's stored checksum (bytes 0..7) is set and matches the
// Fletcher-64 of bytes 8..size.
bool VerifyBlock(const void* block, size_t size);
// True when all `length` bytes are zero.
bool IsZero(const void* bytes, size_t length);
// True when the first length / 8 64-bit words are zero.
bool IsEmptyBlock(const void* block, size_t length);
// Index of the highest set bit; 0 for 0 and 1.
uint32_t log2(uint32_t value);
// Two upper-case hex digits per byte.
QString hexstr(const void* bytes, size_t length);
// 16 bytes in stored order as 8-4-4-4-12 upper-case hex digits.
QString uuidstr(const void* uuid);
