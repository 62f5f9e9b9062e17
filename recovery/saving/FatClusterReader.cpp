#include "recovery/saving/FatClusterReader.h"

#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Sectors of one chunk when the cluster size cannot be trusted: 8 MiB for
// every sector size that divides 8 MiB.
unsigned int ChunkSectors(unsigned int multiplier)
{
    return multiplier < 2 ? 0x4000u : 0x4000u / multiplier;
}

// The geometry the deep scan falls back to when it finds none: cluster n is
// volume sector n.
bool LostGeometry(const CDosPartition& e)
{
    return e.m_nSectorsPerCluster == 1 && e.m_nFatSectors == 1 && e.m_nReservedSectors == 0
           && e.m_nRootDirSectors == 0 && e.m_nLinkingMode == 2;
}

}

bool FatClusterReader::ReadsContiguous(const CDosPartition& engine, const tagNTDIR& entry, bool parentDeleted)
{
    return (entry.bEntryFlags & (EntryFlag::Deleted | EntryFlag::SecondarySource)) || parentDeleted
           || engine.m_nLinkingMode == 2;
}

FatClusterReader::FatClusterReader(CDosPartition& engine, const tagNTDIR& entry, bool contiguous)
    : FatClusterReader(engine, entry.qwStartLocation, entry.llFileSize, entry.wSectorInCluster, contiguous)
{
}

FatClusterReader::FatClusterReader(CDosPartition& engine, uint64_t startCluster, long long fileSize,
                                   uint16_t sectorOffset, bool contiguous)
    : m_engine(engine), m_nSectorBytes(engine.SectorBytes()), m_wSectorOffset(sectorOffset),
      m_nRemaining(fileSize > 0 ? fileSize : 0)
{
    if (m_nRemaining == 0 || engine.m_nSectorsPerCluster == 0)
        return;
    unsigned long length = 0;
    uint32_t* list = engine.GetClusterList(static_cast<unsigned long>(startCluster), length, fileSize, contiguous);
    if (list)
        m_clusters.assign(list, list + length / sizeof(uint32_t));
    std::free(list);
    if (m_clusters.empty())
        return;

    m_bChunks = LostGeometry(engine);
    if (m_bChunks) {
        m_nSectorsPerPiece = ChunkSectors(engine.m_nSectorMultiplier);
        const unsigned long long pieceBytes = static_cast<unsigned long long>(m_nSectorsPerPiece) * m_nSectorBytes;
        m_nPieces = (static_cast<unsigned long long>(m_nRemaining) + pieceBytes - 1) / pieceBytes;
        m_nChunkStart = engine.GetSectorNoForClusterNo(m_clusters.front()) + m_wSectorOffset;
    } else {
        m_nSectorsPerPiece = engine.m_nSectorsPerCluster;
        m_nPieces = m_clusters.size();
    }
    m_buffer.resize(static_cast<size_t>(m_nSectorsPerPiece) * m_nSectorBytes);
}

bool FatClusterReader::ReadPiece(long long firstSector, unsigned int sectors)
{
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    if (m_engine.ReadSectors(firstSector, sectors, m_buffer.data(), 0))
        return true;
    // Sector by sector: what still fails stays zero and is reported.
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    for (unsigned int i = 0; i < sectors; ++i) {
        unsigned char* at = m_buffer.data() + static_cast<size_t>(i) * m_nSectorBytes;
        if (!m_engine.ReadSectors(firstSector + i, 1, at, 0)) {
            std::memset(at, 0, m_nSectorBytes);
            ++m_nUnreadableSectors;
        }
    }
    return false;
}

bool FatClusterReader::Next(const unsigned char** data, size_t* size)
{
    if (m_nRemaining <= 0 || m_nNext >= m_nPieces)
        return false;
    long long first;
    if (m_bChunks)
        first = m_nChunkStart + static_cast<long long>(m_nNext * m_nSectorsPerPiece);
    else
        first = m_engine.GetSectorNoForClusterNo(m_clusters[m_nNext]) + m_wSectorOffset;
    ++m_nNext;
    ReadPiece(first, m_nSectorsPerPiece);
    const size_t piece = std::min<unsigned long long>(m_buffer.size(), static_cast<unsigned long long>(m_nRemaining));
    m_nRemaining -= static_cast<long long>(piece);
    *data = m_buffer.data();
    *size = piece;
    return true;
}
