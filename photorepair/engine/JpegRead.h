#pragma once

#include <cstdio>
#include <cstring>

// Absolute-offset reads of a photo through its stdio stream. Bytes past the
// end of the file read as zero, so a truncated segment simply ends a walk.
namespace JpegRead {

inline void At(FILE* file, long long offset, unsigned char* buffer, unsigned length)
{
    std::memset(buffer, 0, length);
    if (!file || offset < 0)
        return;
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return;
    const size_t got = std::fread(buffer, 1, length, file);
    (void)got;
}

inline unsigned Byte(FILE* file, long long offset)
{
    unsigned char b = 0;
    At(file, offset, &b, 1);
    return b;
}

// Two bytes as a big-endian word: markers (0xFFD8) and length fields.
inline unsigned Word(FILE* file, long long offset)
{
    unsigned char b[2];
    At(file, offset, b, 2);
    return (unsigned(b[0]) << 8) | b[1];
}

inline unsigned Word(const unsigned char* bytes)
{
    return (unsigned(bytes[0]) << 8) | bytes[1];
}

} // namespace JpegRead
