#pragma once

#include <cstdint>

// The 2352-byte AIFF header put before the raw sectors of a saved audio
// track, so that the file plays as 16-bit stereo at 44.1 kHz.
class CAIFF_FileHeader
{
public:
    CAIFF_FileHeader();
    // For `length` bytes of sound data (sectors x 2352).
    explicit CAIFF_FileHeader(unsigned long length);

    const uint8_t* Data() const { return m_bytes; }
    static constexpr int kSize = 2352;

private:
    uint8_t m_bytes[kSize];
};
static_assert(sizeof(CAIFF_FileHeader) == CAIFF_FileHeader::kSize, "the object is the header");
