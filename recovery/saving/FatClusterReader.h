#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CDosPartition;
struct tagNTDIR;

// Reads the data of a file found by the FAT engine, piece by piece in the
// order of its cluster list, through the engine's own geometry and table:
// one cluster per piece, or 8 MiB of consecutive sectors when the volume is
// known only by the lost-geometry defaults. A piece whose read fails is read
// again sector by sector; sectors that still fail are given as zeros and
// counted. Pieces never run past the file's size.
class FatClusterReader
{
public:
    // `contiguous`: the data lies in consecutive clusters from the first one
    // (a deleted file or a file of a deleted folder, an entry placed by
    // sector, or a volume without a usable FAT); otherwise the FAT chain.
    FatClusterReader(CDosPartition& engine, const tagNTDIR& entry, bool contiguous);
    // The same for a copy of the entry's fields: its first cluster, size and
    // first sector within that cluster.
    FatClusterReader(CDosPartition& engine, uint64_t startCluster, long long fileSize, uint16_t sectorOffset,
                     bool contiguous);

    // The rule of the FAT saver for `contiguous`.
    static bool ReadsContiguous(const CDosPartition& engine, const tagNTDIR& entry, bool parentDeleted);

    // Number of pieces the file takes (the range of a per-file bar).
    unsigned long long PieceCount() const { return m_nPieces; }
    // The next piece; false when the file is complete or its list ended
    // (then BytesLeft() tells how much the list could not give).
    bool Next(const unsigned char** data, size_t* size);
    long long BytesLeft() const { return m_nRemaining; }
    unsigned long long UnreadableSectors() const { return m_nUnreadableSectors; }

private:
    bool ReadPiece(long long firstSector, unsigned int sectors);

    CDosPartition& m_engine;
    std::vector<uint32_t> m_clusters;
    std::vector<unsigned char> m_buffer;
    unsigned int m_nSectorBytes = 512;
    unsigned int m_nSectorsPerPiece = 1;
    unsigned short m_wSectorOffset = 0;
    bool m_bChunks = false;
    long long m_nChunkStart = 0;
    unsigned long long m_nPieces = 0;
    unsigned long long m_nNext = 0;
    long long m_nRemaining = 0;
    unsigned long long m_nUnreadableSectors = 0;
};
