/*
 * Builds a big-endian AIFF header in memory, padded with zeros so that the sound begins exactly
 * 2352 bytes into the file.
 */
#include "recovery/filesystems/optical/CAIFF_FileHeader.h"

#include <cstring>

namespace {

void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

} // namespace

CAIFF_FileHeader::CAIFF_FileHeader()
{
    std::memset(m_bytes, 0, sizeof m_bytes);
}

CAIFF_FileHeader::CAIFF_FileHeader(unsigned long length) : CAIFF_FileHeader()
{
    const auto l = uint32_t(length);
    std::memcpy(m_bytes, "FORM", 4);
    Put32(m_bytes + 4, l + 2344);
    std::memcpy(m_bytes + 8, "AIFFCOMM", 8);
    Put32(m_bytes + 16, 18);
    m_bytes[21] = 2;
    Put32(m_bytes + 22, l / 4);
    m_bytes[27] = 16;
    const uint8_t rate[10] = {0x40, 0x0E, 0xAC, 0x44};
    std::memcpy(m_bytes + 28, rate, sizeof rate);
    std::memcpy(m_bytes + 38, "SSND", 4);
    Put32(m_bytes + 42, l + 2306);
    // The offset counts from byte 54, after this field and the block size: 54 + 2298 = 2352, the
    // header's full length.
    Put32(m_bytes + 46, 2298);
}
