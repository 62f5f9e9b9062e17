#pragma once

#include <cstdint>
#include <cstring>

// Fields of a structure already converted to host order (an HFS+ volume
// header after Convert_Vib), read without alignment assumptions.
inline uint32_t LoadHost32(const unsigned char* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

inline uint64_t LoadHost64(const unsigned char* p)
{
    uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
