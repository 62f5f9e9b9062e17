#pragma once

#include <cstddef>
#include <cstdint>

// Table-driven CRC-32 over any 32-bit polynomial. Callers choose the initial
// value and the final XOR: Calc applies neither.
class Crc32
{
public:
    Crc32(bool reflected, uint32_t polynomial);

    void Calc(const void* bytes, size_t length);
    uint32_t CalcLE(uint8_t byte);
    uint32_t CalcBE(uint8_t byte);
    uint32_t GetDataCRC(const void* bytes, size_t length, uint32_t initial, uint32_t finalXor);

    uint32_t m_nValue = 0;

private:
    uint32_t m_table[256];
    bool m_bReflected;
};

// CRC-32C (Castagnoli), reflected; the directory-entry name hash runs on it.
extern Crc32 g_nameCrc;
