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
    , m_list(nullptr, &std::free)
{
    const bool audio = facts.attributes & OpticalFileFacts::kAudioTrack;
    // What one sector gives: raw audio frames, the 2324 bytes of a whole
    // mode 2 form 2 track, or 2048 bytes of file data.
    m_unit = audio ? 2352 : (facts.attributes & OpticalFileFacts::kWholeTrack) ? 2324 : 2048;
    m_left = uint64_t(std::max<int64_t>(facts.size, 0));
    uint64_t bytes = 0;
    m_list.reset(engine.GetClusterList(facts.start, bytes, int64_t(facts.dataOffset) + int64_t(m_left),
                                       (facts.typeFlags & OpticalFileFacts::kFragmented) ? 1 : 0, facts.attributes));
    m_sectors = m_list ? bytes / 4 : 0;
    m_headerDue = audio && m_list;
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
    if (m_ended || !m_list || m_next >= m_sectors || m_left == 0)
        return false;
    std::fill(std::begin(m_buffer), std::end(m_buffer), 0);
    const bool embedded = m_facts.typeFlags & OpticalFileFacts::kEmbedded;
    const uint32_t sector = m_list.get()[m_next];
    if (!m_engine.ReadSectors(sector, 1, m_buffer, embedded, m_facts.attributes, m_facts.sectorMode)) {
        if (onError && !onError(sector)) {
            m_ended = true;
            return false;
        }
        // The sector is tried once more; what stays unread is zeros.
        if (!m_engine.ReadSectors(sector, 1, m_buffer, embedded, m_facts.attributes, m_facts.sectorMode))
            ++m_unreadable;
    }
    const uint64_t from = m_next == 0 ? std::min<uint64_t>(m_facts.dataOffset, m_unit) : 0;
    uint64_t take = std::min(m_unit - from, m_left);
    if (embedded)
        take = std::min<uint64_t>(take, pApp.m_nCDReadLength);   // the data the file entry holds
    if (m_facts.attributes & OpticalFileFacts::kAudioTrack)
        SwapSamples(m_buffer, size_t(take));
    ++m_next;
    m_left -= std::min(m_left, m_unit - from);
    *data = m_buffer + from;
    *size = size_t(take);
    return true;
}
