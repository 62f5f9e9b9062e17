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
    const uint64_t blockBytes = engine.m_nSectorsPerBlock * engine.SectorBytes();
    if (!m_runs.empty())
        m_buffer.resize(static_cast<size_t>(std::max<uint64_t>(kPieceBytes / blockBytes, 1) * blockBytes));
}

bool MacForkReader::Next(const unsigned char** data, size_t* size)
{
    while (m_nRun < m_runs.size() && m_nBlockInRun >= m_runs[m_nRun].count) {
        ++m_nRun;
        m_nBlockInRun = 0;
    }
    if (m_nRemaining == 0 || m_nRun >= m_runs.size())
        return false;
    const HfsExtent& run = m_runs[m_nRun];
    const uint64_t sectorsPerBlock = m_engine.m_nSectorsPerBlock;
    const unsigned int sectorBytes = m_engine.SectorBytes();
    const uint64_t blockBytes = sectorsPerBlock * sectorBytes;
    // Only the blocks the fork still needs are read.
    const uint64_t needed = (m_nRemaining + blockBytes - 1) / blockBytes;
    const uint64_t blocks = std::min({m_buffer.size() / blockBytes, run.count - m_nBlockInRun, needed});
    const long long first = m_engine.SectorOfBlock(run.start + m_nBlockInRun);
    const uint64_t sectors = blocks * sectorsPerBlock;
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    if (!m_engine.ReadSectors(first, static_cast<unsigned long>(sectors), m_buffer.data())) {
        std::fill(m_buffer.begin(), m_buffer.end(), 0);
        for (uint64_t i = 0; i < sectors; ++i) {
            unsigned char* at = m_buffer.data() + i * sectorBytes;
            if (!m_engine.ReadSectors(first + static_cast<long long>(i), 1, at)) {
                std::memset(at, 0, sectorBytes);
                ++m_nUnreadableSectors;
            }
        }
    }
    m_nBlockInRun += blocks;
    const size_t piece = static_cast<size_t>(std::min<unsigned long long>(blocks * blockBytes, m_nRemaining));
    m_nRemaining -= piece;
    *data = m_buffer.data();
    *size = piece;
    return true;
}
