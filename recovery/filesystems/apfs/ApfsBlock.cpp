/*
 * Verifies APFS blocks by their Fletcher-64 checksum, tests memory for zeros and formats bytes and
 * UUIDs as uppercase hex.
 */
#include "recovery/filesystems/apfs/ApfsBlock.h"

#include <cstring>

namespace {

constexpr uint64_t kModulus = 0xFFFFFFFFull;

// Assembles the word byte by byte, so neither the host's byte order nor the alignment matters.
uint32_t Word(const unsigned char* b)
{
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16
           | static_cast<uint32_t>(b[3]) << 24;
}

} // namespace

// The result holds both running sums, so passing it back as `initial` continues over a further
// range.
uint64_t Fletcher64(const uint32_t* words, size_t count, uint64_t initial)
{
    uint64_t low = initial & kModulus;
    uint64_t high = initial >> 32;
    const auto* bytes = reinterpret_cast<const unsigned char*>(words);
    for (size_t i = 0; i < count; ++i) {
        // Reduced each round so the sums never overflow, whatever the count.
        low = (low + Word(bytes + 4 * i)) % kModulus;
        high = (high + low) % kModulus;
    }
    return (high << 32) | low;
}

bool VerifyBlock(const void* block, size_t size)
{
    if (!block || size < 8 || size % 4 != 0)
        return false;
    const auto* b = static_cast<const unsigned char*>(block);
    uint64_t stored;
    std::memcpy(&stored, b, 8);
    // A zero-filled block would sum to 0 and pass; all ones is likewise 0 under the modulus.
    if (stored == 0 || stored == ~0ull)
        return false;
    // The stored checksum is summed after the data it covers, and is chosen so that both sums then
    // end at 0.
    uint64_t sums = Fletcher64(reinterpret_cast<const uint32_t*>(b + 8), (size - 8) / 4, 0);
    sums = Fletcher64(reinterpret_cast<const uint32_t*>(b), 2, sums);
    return sums == 0;
}

bool IsZero(const void* bytes, size_t length)
{
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        if (b[i])
            return false;
    }
    return true;
}

bool IsEmptyBlock(const void* block, size_t length)
{
    // Only whole 8-byte groups count: of 15 bytes 8 are tested, and fewer than 8 pass as empty.
    return IsZero(block, length / 8 * 8);
}

uint32_t log2(uint32_t value)
{
    // Rounds down: 4096 gives 12, 5000 also 12; 0 gives 0, as 1 does.
    uint32_t bit = 0;
    while (value >>= 1)
        ++bit;
    return bit;
}

QString hexstr(const void* bytes, size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    const auto* b = static_cast<const unsigned char*>(bytes);
    QString text;
    text.reserve(static_cast<int>(length * 2));
    for (size_t i = 0; i < length; ++i) {
        text += QLatin1Char(digits[b[i] >> 4]);
        text += QLatin1Char(digits[b[i] & 0xF]);
    }
    return text;
}

QString uuidstr(const void* uuid)
{
    const auto* b = static_cast<const unsigned char*>(uuid);
    return hexstr(b, 4) + QLatin1Char('-') + hexstr(b + 4, 2) + QLatin1Char('-') + hexstr(b + 6, 2)
           + QLatin1Char('-') + hexstr(b + 8, 2) + QLatin1Char('-') + hexstr(b + 10, 6);
}
