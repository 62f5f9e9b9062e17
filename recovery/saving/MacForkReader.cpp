#include "recovery/saving/MacForkReader.h"

#include "recovery/filesystems/hfs/HfsExtentsOverflow.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t kPieceBytes = 1 << 20;

}

MacForkReader::MacForkReader(MacFileSys& engine, uint64_t fileId, uint64_t dataSize, const HFSCatalogInfo* info,
                             unsigned char fork)
    : m_engine(engine)
{
    m_nSize = fork == kResourceFork ? (info ? info->qwResourceSize : 0) : dataSize;
    m_nRemaining = m_nSize;
    if (m_nSize > 0 && engine.m_nSectorsPerBlock > 0)
        m_runs = engine.ForkExtents(fileId, dataSize, info, fork);
    // Pieces are counted in sectors, so that a block size from a damaged
    // header never sizes the buffer; a small fork takes no more than it needs
    // (most files are small, and each saved file has its own reader).
    const unsigned int sectorBytes = engine.SectorBytes();
    const uint64_t forkSectors = (m_nSize + sectorBytes - 1) / sectorBytes;
    if (!m_runs.empty())
        m_buffer.resize(static_cast<size_t>(
            std::max<uint64_t>(std::min<uint64_t>(kPieceBytes / sectorBytes, forkSectors), 1) * sectorBytes));
}

bool MacForkReader::Next(const unsigned char** data, size_t* size)
{
    const uint64_t sectorsPerBlock = m_engine.m_nSectorsPerBlock;
    while (m_nRun < m_runs.size() && m_nSectorInRun >= m_runs[m_nRun].count * sectorsPerBlock) {
        ++m_nRun;
        m_nSectorInRun = 0;
    }
    if (m_nRemaining == 0 || m_nRun >= m_runs.size())
        return false;
    const HfsExtent& run = m_runs[m_nRun];
    const unsigned int sectorBytes = m_engine.SectorBytes();
    // Only the sectors the fork still needs are read.
    const uint64_t needed = (m_nRemaining + sectorBytes - 1) / sectorBytes;
    const uint64_t sectors =
        std::min({static_cast<uint64_t>(m_buffer.size() / sectorBytes), run.count * sectorsPerBlock - m_nSectorInRun, needed});
    const long long first = m_engine.SectorOfBlock(run.start) + static_cast<long long>(m_nSectorInRun);
    // A short read leaves zeros behind it; only the span read is cleared.
    const size_t span = static_cast<size_t>(sectors * sectorBytes);
    std::fill_n(m_buffer.begin(), span, 0);
    if (!m_engine.ReadSectors(first, static_cast<unsigned long>(sectors), m_buffer.data())) {
        std::fill_n(m_buffer.begin(), span, 0);
        for (uint64_t i = 0; i < sectors; ++i) {
            unsigned char* at = m_buffer.data() + i * sectorBytes;
            if (!m_engine.ReadSectors(first + static_cast<long long>(i), 1, at)) {
                std::memset(at, 0, sectorBytes);
                ++m_nUnreadableSectors;
            }
        }
    }
    m_nSectorInRun += sectors;
    const size_t piece = static_cast<size_t>(std::min<unsigned long long>(sectors * sectorBytes, m_nRemaining));
    m_nRemaining -= piece;
    *data = m_buffer.data();
    *size = piece;
    return true;
}
