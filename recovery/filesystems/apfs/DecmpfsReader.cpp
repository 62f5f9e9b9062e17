/*
 * Delivers a compressed file's contents piece by piece. The constructor either decodes attribute
 * data whole or prepares the fork, and Next then hands out the result. For a fork, NextFromFork
 * reads the piece table on the first call and decodes one piece per call, taking its input from
 * ForkBytes, which keeps a sliding window over the sequential reader. A failure there clears
 * m_bReadable, which ends the delivery for good.
 */
#include "recovery/filesystems/apfs/DecmpfsReader.h"

#include <algorithm>

DecmpfsReader::DecmpfsReader(const unsigned char* attribute, size_t length, uint64_t forkLength, ForkRestart restart,
                             ForkPiece next)
    : m_nForkLength(forkLength)
    , m_restart(std::move(restart))
    , m_next(std::move(next))
{
    if (!Decmpfs::ReadHeader(attribute, length, &m_header))
        return;
    m_attribute.assign(attribute, attribute + length);
    if (!Decmpfs::Supported(m_header.kind))
        return;
    if (Decmpfs::InResourceFork(m_header.kind)) {
        // Only a presumption for a fork: the table is not looked at until the first call of Next,
        // which may withdraw it.
        m_bReadable = true;
        RestartFork();
    } else {
        m_bReadable = Decmpfs::DecodeInline(m_header, m_attribute.data() + 16, m_attribute.size() - 16, &m_out);
    }
}

bool DecmpfsReader::Next(const unsigned char** data, size_t* size)
{
    if (!m_bReadable || m_nDelivered >= m_header.size)
        return false;
    if (Decmpfs::InResourceFork(m_header.kind))
        return NextFromFork(data, size);
    // Decoded whole when the reader was made.
    *data = m_out.data();
    *size = m_out.size();
    // DecodeInline accepts nothing but header.size bytes, so this marks the file complete and the
    // next call returns false.
    m_nDelivered = m_out.size();
    return true;
}

bool DecmpfsReader::NextFromFork(const unsigned char** data, size_t* size)
{
    if (!m_bTableRead) {
        // The table's length shows only once its first words are read.
        size_t want = static_cast<size_t>(std::min<uint64_t>(m_nForkLength, 16));
        size_t tableLength = 0;
        for (;;) {
            if (!ForkBytes(0, want)
                || !Decmpfs::TableLength(m_header, m_piece.data(), m_piece.size(), m_nForkLength, &tableLength)) {
                m_bReadable = false;
                return false;
            }
            if (tableLength != 0)
                break;
            if (want >= m_nForkLength) {
                m_bReadable = false;
                return false;
            }
            // The head grows from 16 to 48, 112, 240 and 496 bytes until it reaches the piece
            // count. Each try starts at offset 0, so the window still holds the earlier bytes and
            // the fork is not restarted.
            want = static_cast<size_t>(std::min<uint64_t>(m_nForkLength, want * 2 + 16));
        }
        if (!ForkBytes(0, tableLength)
            || !Decmpfs::ReadTable(m_header, m_piece.data(), m_piece.size(), m_nForkLength, &m_chunks)) {
            m_bReadable = false;
            return false;
        }
        m_bTableRead = true;
    }
    if (m_nChunk >= m_chunks.size()) {
        m_bReadable = false;
        return false;
    }
    const Decmpfs::Chunk chunk = m_chunks[m_nChunk];
    if (!ForkBytes(chunk.offset, chunk.length)
        || !Decmpfs::DecodeChunk(m_header, m_nChunk, m_piece.data(), m_piece.size(), &m_out)) {
        m_bReadable = false;
        return false;
    }
    // Advanced only after a successful decode, since the same index picks the table entry and the
    // expected share of the file size.
    ++m_nChunk;
    *data = m_out.data();
    *size = m_out.size();
    m_nDelivered += m_out.size();
    return true;
}

void DecmpfsReader::RestartFork()
{
    // The reader's position and the window must be reset together, or m_nWindowStart would no
    // longer give the fork offset of the window's first byte.
    m_restart();
    m_window.clear();
    m_nWindowStart = 0;
}

bool DecmpfsReader::ForkBytes(uint64_t offset, size_t length)
{
    // Subtracting instead of adding keeps a huge offset from wrapping past the check.
    if (offset > m_nForkLength || length > m_nForkLength - offset)
        return false;
    // The fork is read front to back; a piece listed before the last one
    // read starts the reading again.
    if (offset < m_nWindowStart)
        RestartFork();
    for (;;) {
        if (m_nWindowStart < offset) {
            // When the gap is longer than the window, the whole window goes and the loop reads on:
            // with 100 bytes held from 0 and offset 288, the start moves to 100 and the next piece
            // is fetched.
            const uint64_t drop = std::min<uint64_t>(offset - m_nWindowStart, m_window.size());
            m_window.erase(m_window.begin(), m_window.begin() + static_cast<long>(drop));
            m_nWindowStart += drop;
        }
        if (m_nWindowStart == offset && m_window.size() >= length)
            break;
        const unsigned char* piece = nullptr;
        size_t pieceLength = 0;
        if (!m_next(&piece, &pieceLength))
            return false;
        m_window.insert(m_window.end(), piece, piece + pieceLength);
    }
    // The bytes are copied and stay in the window, so a later request at the same offset needs no
    // restart.
    m_piece.assign(m_window.begin(), m_window.begin() + static_cast<long>(length));
    return true;
}
