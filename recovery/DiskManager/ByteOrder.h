#pragma once

#include <cstdint>

// Readers of on-disk integers. HFS, HFS+ and Apple partition maps store them
// big-endian; APFS, NTFS, FAT, exFAT, MBR and GPT little-endian.

// 1 on a big-endian host; 0 until the first volume enumeration sets it.
extern unsigned char ProgramRunningOnPowerPc;

// Big-endian readers; a null pointer reads 0.
unsigned long long GetDword(unsigned char* bytes);
unsigned short GetWord(unsigned char* bytes);
long long GetLargeInteger(unsigned char* bytes);

// Readers told the stored order: 1 big-endian, anything else little-endian.
short GetWordValue(unsigned char* bytes, unsigned char order);
long long GetLargeInteger(unsigned char* bytes, unsigned char order);

// Swaps the two bytes of each UTF-16 unit of `length` bytes in place.
void GetUnicodeStringForPowerPC(unsigned char* buffer, int length);

// Relative start sector (bytes 8 to 11, little-endian) of an MBR partition entry.
unsigned int ReturnRelativeSector(unsigned char* entry);

// Little-endian readers for the parsers (bounded by the caller's buffer).
inline uint16_t LoadLE16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadLE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
           | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t LoadLE64(const unsigned char* p)
{
    return static_cast<uint64_t>(LoadLE32(p)) | (static_cast<uint64_t>(LoadLE32(p + 4)) << 32);
}

// Big-endian readers for the parsers (bounded by the caller's buffer).
inline uint16_t LoadBE16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t LoadBE32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8)
           | static_cast<uint32_t>(p[3]);
}
inline uint64_t LoadBE64(const unsigned char* p)
{
    return (static_cast<uint64_t>(LoadBE32(p)) << 32) | LoadBE32(p + 4);
}
