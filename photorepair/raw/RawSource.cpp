/*
 * Serves bounds-checked reads of one file from a memory window, refilled at the requested offset
 * when a read falls outside it. The number readers ignore the result of Read, because it clears
 * the output first and a refused read thus gives 0. The byte order is a shared setting that U16
 * and U32 follow, while Word and U32Big are big-endian regardless.
 */
#include "photorepair/raw/RawSource.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr uint64_t WindowSize = 64 * 1024;
}

RawSource::RawSource(FILE* file)
    : m_file(file)
{
    // If seeking fails the size stays 0, and every later Read is refused.
    if (fseeko(file, 0, SEEK_END) == 0) {
        const off_t end = ftello(file);
        m_size = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
}

bool RawSource::Read(uint64_t at, unsigned char* out, unsigned count)
{
    std::memset(out, 0, count);
    // Once at is known to be below m_size, comparing count with the rest avoids the overflow that
    // at + count could have.
    if (count == 0 || at >= m_size || count > m_size - at)
        return false;
    const uint64_t windowEnd = m_windowStart + static_cast<uint64_t>(m_window.size());
    if (at < m_windowStart || at + count > windowEnd) {
        m_windowStart = at;
        // The window stops at the file's end: in a 1000-byte file, a miss at 100 loads 900 bytes.
        const uint64_t want = std::min<uint64_t>(std::max<uint64_t>(WindowSize, count), m_size - at);
        m_window.resize(static_cast<int>(want));
        if (fseeko(m_file, static_cast<off_t>(at), SEEK_SET) != 0
            || std::fread(m_window.data(), 1, want, m_file) != want) {
            // An empty window makes the next read try the file again.
            m_window.clear();
            return false;
        }
    }
    std::memcpy(out, m_window.constData() + (at - m_windowStart), count);
    return true;
}

unsigned RawSource::Byte(uint64_t at)
{
    unsigned char b = 0;
    Read(at, &b, 1);
    return b;
}

unsigned RawSource::Word(uint64_t at)
{
    unsigned char b[2];
    Read(at, b, 2);
    return (unsigned(b[0]) << 8) | b[1];
}

uint16_t RawSource::U16(uint64_t at)
{
    unsigned char b[2];
    Read(at, b, 2);
    return m_big ? uint16_t((b[0] << 8) | b[1]) : uint16_t((b[1] << 8) | b[0]);
}

uint32_t RawSource::U32(uint64_t at)
{
    unsigned char b[4];
    Read(at, b, 4);
    if (m_big)
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    return (uint32_t(b[3]) << 24) | (uint32_t(b[2]) << 16) | (uint32_t(b[1]) << 8) | b[0];
}

uint32_t RawSource::U32Big(uint64_t at)
{
    const bool big = m_big;
    m_big = true;
    const uint32_t value = U32(at);
    m_big = big;
    return value;
}

bool RawSource::Equals(uint64_t at, const char* text, unsigned count)
{
    unsigned char b[16];
    if (count > sizeof b || !Read(at, b, count))
        return false;
    return std::memcmp(b, text, count) == 0;
}
