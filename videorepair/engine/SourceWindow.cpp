/*
 * Serves reads at arbitrary positions from one cached block, which fill reloads from the stream at
 * the wanted position whenever that lies outside it. The stream is borrowed: it is never closed
 * here, and must stay open while reads go on.
 */
#include "videorepair/engine/SourceWindow.h"

#include <cstring>

namespace {
constexpr int BlockSize = 1 << 20;
}

void SourceWindow::reset(FILE* file, quint64 size)
{
    m_file = file;
    m_size = size;
    m_base = 0;
    // Drops the old block, or bytes of the previous stream could be served.
    m_block.clear();
}

void SourceWindow::fill(quint64 pos)
{
    m_base = pos;
    m_block.resize(BlockSize);
    size_t got = 0;
    if (m_file && pos < m_size && fseeko(m_file, off_t(pos), SEEK_SET) == 0)
        got = fread(m_block.data(), 1, size_t(BlockSize), m_file);
    m_block.resize(int(got));
}

void SourceWindow::read(quint64 pos, char* out, int n)
{
    std::memset(out, 0, size_t(n));
    int done = 0;
    while (done < n) {
        const quint64 at = pos + quint64(done);
        // The second test catches a position that wrapped past 64 bits.
        if (at >= m_size || at < pos)
            return;
        if (at < m_base || at >= m_base + quint64(m_block.size()))
            fill(at);
        if (m_block.isEmpty())
            return;
        const int offset = int(at - m_base);
        // A request reaching past the block takes what is there, then loops to refill.
        const int take = qMin(n - done, m_block.size() - offset);
        std::memcpy(out + done, m_block.constData() + offset, size_t(take));
        done += take;
    }
}

quint8 SourceWindow::byteAt(quint64 pos)
{
    char b = 0;
    read(pos, &b, 1);
    return quint8(b);
}

quint32 SourceWindow::be32(quint64 pos)
{
    unsigned char b[4];
    read(pos, reinterpret_cast<char*>(b), 4);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
}

quint64 SourceWindow::be64(quint64 pos)
{
    return (quint64(be32(pos)) << 32) | be32(pos + 4);
}

bool SourceWindow::isType(quint64 pos, const char* type)
{
    char b[4];
    read(pos, b, 4);
    return std::memcmp(b, type, 4) == 0;
}
