#include "recovery/saving/OpticalFileReader.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CDFilesys.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// CD audio frames hold little-endian samples; AIFF sound data is big-endian.
void SwapSamples(unsigned char* data, size_t size)
{
    for (size_t i = 0; i + 1 < size; i += 2)
        std::swap(data[i], data[i + 1]);
}

}

OpticalFileReader::OpticalFileReader(CDFilesys& engine, const OpticalFileFacts& facts)
    : m_engine(engine)
    , m_facts(facts)
{
    const bool audio = facts.attributes & OpticalFileFacts::kAudioTrack;
    // What one sector gives: raw audio frames, the 2324 bytes of a whole
    // mode 2 form 2 track, or 2048 bytes of file data.
    m_unit = audio ? 2352 : (facts.attributes & OpticalFileFacts::kWholeTrack) ? 2324 : 2048;
    m_left = uint64_t(std::max<int64_t>(facts.size, 0));
    m_pieces = engine.GetPieces(facts.start, facts.dataOffset, facts.size,
                                (facts.typeFlags & OpticalFileFacts::kFragmented) ? 1 : 0, facts.attributes);
    // Bytes no piece places are not read: the file then stays incomplete.
    for (const DiscPiece& piece : m_pieces)
        m_sectors += (piece.position + piece.length + m_unit - 1) / m_unit - piece.position / m_unit;
    m_headerDue = audio && !m_pieces.empty();
    if (m_headerDue)
        m_header = CAIFF_FileHeader(static_cast<unsigned long>(m_sectors * 2352));
}

OpticalFileReader::~OpticalFileReader() = default;

bool OpticalFileReader::Next(const unsigned char** data, size_t* size, const ReadError& onError)
{
    if (m_headerDue) {
        m_headerDue = false;
        *data = m_header.Data();
        *size = CAIFF_FileHeader::kSize;
        return true;
    }
    while (m_piece < m_pieces.size() && m_done >= m_pieces[m_piece].length) {
        ++m_piece;
        m_done = 0;
    }
    if (m_ended || m_piece >= m_pieces.size() || m_left == 0)
        return false;
    std::fill(std::begin(m_buffer), std::end(m_buffer), 0);
    const bool embedded = m_facts.typeFlags & OpticalFileFacts::kEmbedded;
    const DiscPiece& piece = m_pieces[m_piece];
    const uint64_t at = piece.position + m_done;
    const uint32_t sector = uint32_t(at / m_unit);
    if (!m_engine.ReadSectors(sector, 1, m_buffer, embedded, m_facts.attributes, m_facts.sectorMode)) {
        if (onError && !onError(sector)) {
            m_ended = true;
            return false;
        }
        // The sector is tried once more; what stays unread is zeros.
        if (!m_engine.ReadSectors(sector, 1, m_buffer, embedded, m_facts.attributes, m_facts.sectorMode))
            ++m_unreadable;
    }
    // A piece may start and end inside a sector (blocks smaller than one).
    const uint64_t from = at % m_unit;
    const uint64_t step = std::min({m_unit - from, piece.length - m_done, m_left});
    uint64_t take = step;
    if (embedded)
        take = std::min<uint64_t>(take, pApp.m_nCDReadLength);   // the data the file entry holds
    if (m_facts.attributes & OpticalFileFacts::kAudioTrack)
        SwapSamples(m_buffer + from, size_t(take));
    m_done += step;
    m_left -= step;
    *data = m_buffer + from;
    *size = size_t(take);
    return true;
}
