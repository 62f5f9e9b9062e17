#include "recovery/carving/SourceWindow.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/carving/RawFileSys.h"

#include <algorithm>
#include <climits>

SourceWindow::SourceWindow(const RawFileSys& owner, const QString& path, long long startSector, uint64_t bytes)
    : m_owner(owner)
    , m_path(path)
    , m_startSector(startSector)
    , m_sectorBytes(static_cast<uint64_t>(owner.SectorMultiplier()) * 512u)
    , m_buffer(bytes, 0)
{
}

void SourceWindow::Resize(uint64_t bytes, bool wholeSectors)
{
    m_buffer.assign(wholeSectors ? RoundUpToSectors(bytes, m_sectorBytes) : bytes, 0);
    m_loaded = false;
    m_valid = 0;
}

bool SourceWindow::Load(uint64_t offset)
{
    m_base = offset - offset % m_sectorBytes;
    m_loaded = false;
    m_valid = 0;
    m_reach = 0;
    if (m_buffer.empty() || m_buffer.size() > static_cast<uint64_t>(INT_MAX))
        return false;
    const uint64_t sector = static_cast<uint64_t>(m_startSector) + offset / m_sectorBytes;
    if (sector > static_cast<uint64_t>(LLONG_MAX)) {
        std::fill(m_buffer.begin(), m_buffer.end(), 0);
        return false;
    }
    const int got = _ReadDisk(m_owner.SectorMultiplier(), m_owner.DecryptRead(), m_path, static_cast<long long>(sector),
                              m_buffer.data(), static_cast<unsigned int>(m_buffer.size()), 0);
    if (got <= 0) {
        // A failed read may have left bytes behind; the window must hold no data then.
        std::fill(m_buffer.begin(), m_buffer.end(), 0);
        return false;
    }
    // Only what the read left untouched needs clearing: a short read leaves zeros behind it.
    std::fill(m_buffer.begin() + std::min<int64_t>(got, static_cast<int64_t>(m_buffer.size())), m_buffer.end(), 0);
    m_loaded = true;
    m_valid = static_cast<uint64_t>(got);
    return true;
}

uint8_t SourceWindow::U8(uint64_t offset) const
{
    const unsigned char* p = At(offset, 1);
    return p ? *p : 0;
}

uint16_t SourceWindow::U16(uint64_t offset, bool bigEndian) const
{
    const unsigned char* p = At(offset, 2);
    if (!p)
        return 0;
    return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t SourceWindow::U32(uint64_t offset, bool bigEndian) const
{
    const unsigned char* p = At(offset, 4);
    if (!p)
        return 0;
    if (bigEndian)
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

bool SourceWindow::Matches(uint64_t offset, const char* bytes, uint64_t width) const
{
    const unsigned char* p = At(offset, width);
    return p && std::equal(p, p + width, reinterpret_cast<const unsigned char*>(bytes));
}
