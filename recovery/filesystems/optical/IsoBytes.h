#pragma once

#include <QString>

#include <cstdint>

// Byte helpers of the ISO 9660 structures.
inline uint16_t IsoLe16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t IsoLe32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t IsoBe16(const unsigned char* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}
inline uint32_t IsoBe32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// A UCS-2 big-endian name of `bytes` bytes, up to its first zero unit.
QString IsoUcs2Name(const unsigned char* p, int bytes);
