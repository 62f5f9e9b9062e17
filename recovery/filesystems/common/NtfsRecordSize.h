#pragma once

#include <cstdint>

// Bytes of an NTFS FILE record as its own update-sequence array gives them
// (one entry for each 512-byte stride, after the sequence number): 1024,
// or 2048 or 4096 on volumes of such sectors; 0 when the array gives none
// of these.
inline uint32_t NtfsRecordBytesOf(const uint8_t* record)
{
    const uint32_t entries = static_cast<uint32_t>(record[6]) | (static_cast<uint32_t>(record[7]) << 8);
    const uint32_t bytes = entries > 1 ? (entries - 1) * 512 : 0;
    return bytes == 1024 || bytes == 2048 || bytes == 4096 ? bytes : 0;
}
