#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstdio>

// Read access to one camera-RAW file for the preview locators. Every number
// is read into a cleared word: a value that does not lie wholly inside the
// file reads as 0, so no walk ever reads or allocates past the file's end.
// Reads go through a window of the file kept in memory, because the marker
// scans look at every byte position.
class RawSource
{
public:
    explicit RawSource(FILE* file);
    RawSource(const RawSource&) = delete;
    RawSource& operator=(const RawSource&) = delete;

    uint64_t Size() const { return m_size; }
    void SetBigEndian(bool big) { m_big = big; }
    bool BigEndian() const { return m_big; }

    // False (and `out` all zero) when [at, at + count) is not inside the file.
    bool Read(uint64_t at, unsigned char* out, unsigned count);
    unsigned Byte(uint64_t at);
    unsigned Word(uint64_t at); // big-endian, as markers are compared
    uint16_t U16(uint64_t at);  // in the file's byte order
    uint32_t U32(uint64_t at);
    uint32_t U32Big(uint64_t at);
    bool Equals(uint64_t at, const char* text, unsigned count);

private:
    FILE* m_file;
    uint64_t m_size = 0;
    bool m_big = false;
    QByteArray m_window;
    uint64_t m_windowStart = 0;
};
