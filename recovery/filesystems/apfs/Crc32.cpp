/*
 * Fills a 256-entry table for one polynomial at construction, then folds bytes through it in the
 * bit order chosen there. The running value lives in the object, so a shared instance such as
 * g_nameCrc must not serve two computations at once.
 */
#include "recovery/filesystems/apfs/Crc32.h"

namespace {

uint32_t Reverse(uint32_t value)
{
    uint32_t result = 0;
    for (int bit = 0; bit < 32; ++bit) {
        result = (result << 1) | (value & 1);
        value >>= 1;
    }
    return result;
}

} // namespace

Crc32 g_nameCrc(true, 0x1EDC6F41);

Crc32::Crc32(bool reflected, uint32_t polynomial) : m_bReflected(reflected)
{
    // The reflected form shifts right and needs the polynomial mirrored: 0x1EDC6F41 becomes
    // 0x82F63B78.
    const uint32_t reversed = Reverse(polynomial);
    for (uint32_t v = 0; v < 256; ++v) {
        uint32_t entry;
        if (reflected) {
            entry = v;
            for (int i = 0; i < 8; ++i)
                entry = (entry & 1) ? (entry >> 1) ^ reversed : entry >> 1;
        } else {
            entry = v << 24;
            for (int i = 0; i < 8; ++i)
                entry = (entry & 0x80000000u) ? (entry << 1) ^ polynomial : entry << 1;
        }
        m_table[v] = entry;
    }
}

uint32_t Crc32::CalcLE(uint8_t byte)
{
    // Matches only a table built with `reflected` set; CalcBE needs the other kind.
    m_nValue = (m_nValue >> 8) ^ m_table[(m_nValue ^ byte) & 0xFF];
    return m_nValue;
}

uint32_t Crc32::CalcBE(uint8_t byte)
{
    m_nValue = (m_nValue << 8) ^ m_table[((m_nValue >> 24) ^ byte) & 0xFF];
    return m_nValue;
}

void Crc32::Calc(const void* bytes, size_t length)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        if (m_bReflected)
            CalcLE(b[i]);
        else
            CalcBE(b[i]);
    }
}

uint32_t Crc32::GetDataCRC(const void* bytes, size_t length, uint32_t initial, uint32_t finalXor)
{
    // Drops whatever an earlier Calc left behind.
    m_nValue = initial;
    Calc(bytes, length);
    return m_nValue ^ finalXor;
}
