/*
 * Assembles integers of a given byte order by shifting in single bytes, so the buffer needs no
 * alignment, and swaps UTF-16 bytes in place.
 */
#include "recovery/DiskManager/ByteOrder.h"

#include <utility>

unsigned char ProgramRunningOnPowerPc = 0;

namespace {

uint64_t BigEndian(const unsigned char* bytes, int width)
{
    uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

uint64_t LittleEndian(const unsigned char* bytes, int width)
{
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// The stored value as the host would load it, swapped unless the stored order
// is the host's.
uint64_t InOrder(const unsigned char* bytes, int width, unsigned char order)
{
    const bool storedBig = order == 1;
    const bool hostBig = ProgramRunningOnPowerPc == 1;
    // Either way the bytes are read in their stored order: 12 34 (hex) gives 0x1234 for order 1
    // and 0x3412 otherwise, on both kinds of host.
    if (storedBig == hostBig)
        return hostBig ? BigEndian(bytes, width) : LittleEndian(bytes, width);
    return hostBig ? LittleEndian(bytes, width) : BigEndian(bytes, width);
}

} // namespace

unsigned long long GetDword(unsigned char* bytes)
{
    return bytes ? BigEndian(bytes, 4) : 0;
}

unsigned short GetWord(unsigned char* bytes)
{
    return bytes ? static_cast<unsigned short>(BigEndian(bytes, 2)) : 0;
}

long long GetLargeInteger(unsigned char* bytes)
{
    return bytes ? static_cast<long long>(BigEndian(bytes, 8)) : 0;
}

short GetWordValue(unsigned char* bytes, unsigned char order)
{
    // Narrowed to 16 bits and then made signed: big-endian FF FE gives -2.
    return bytes ? static_cast<short>(static_cast<uint16_t>(InOrder(bytes, 2, order))) : 0;
}

long long GetLargeInteger(unsigned char* bytes, unsigned char order)
{
    return bytes ? static_cast<long long>(InOrder(bytes, 8, order)) : 0;
}

void GetUnicodeStringForPowerPC(unsigned char* buffer, int length)
{
    if (!buffer || length <= 0)
        return;
    // The last byte of an odd length is left as it is.
    for (int i = 0; i + 1 < length; i += 2)
        std::swap(buffer[i], buffer[i + 1]);
}

unsigned int ReturnRelativeSector(unsigned char* entry)
{
    // The entry must not be null and must hold at least 12 bytes.
    return LoadLE32(entry + 8);
}
