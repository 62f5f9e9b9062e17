#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CDosPartition;
class CexFAT;
class FormerVolumes;
struct tagNTDIR;

// Reads the data of a file found by the FAT or the exFAT engine, piece by
// piece in the order of its cluster list, through the engine's own geometry
// and table: one cluster per piece, or 8 MiB of consecutive sectors when the
// file is known only as a run of sectors (a FAT volume known only by the
// lost-geometry defaults, a file of a former FAT or exFAT volume that a deep
// scan met); a file of such a former volume in pieces along that volume's
// own FAT. A piece whose read fails is read again sector by sector; sectors
// that still fail are given as zeros and counted. Pieces never run past the
// file's size.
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
    // A file of the exFAT engine's volume: its clusters as above.
    FatClusterReader(CexFAT& engine, uint64_t startCluster, long long fileSize, uint16_t sectorOffset,
                     bool contiguous);
    using SectorReader = std::function<bool(long long sector, unsigned long count, void* buffer)>;

    // `fileSize` bytes of a volume read through `read` from `firstSector`
    // on, in chunks.
    static FatClusterReader SectorRun(SectorReader read, unsigned int sectorBytes, unsigned int multiplier,
                                      long long firstSector, long long fileSize);
    // A file of a former FAT or exFAT volume that another engine's deep scan
    // met, whose cluster 0 would lie at `dataBase` with clusters of
    // `sectorsPerCluster`: read along the chain from `firstCluster` that the
    // volume's FAT gives, through `read`; nothing when that volume is not
    // among `volumes` (a reopened scan keeps none) or its chain is cut short.
    static std::optional<FatClusterReader> FormerChain(const FormerVolumes& volumes, SectorReader read,
                                                       unsigned int sectorBytes, long long dataBase,
                                                       unsigned int sectorsPerCluster, uint64_t firstCluster,
                                                       long long fileSize);
    // `fileSize` bytes of the exFAT engine's volume from `firstSector` on,
    // in chunks: the files of another volume that its deep scan placed by
    // sector.
    static FatClusterReader SectorRun(CexFAT& engine, long long firstSector, long long fileSize);

    // The rule of the FAT saver for `contiguous`.
    static bool ReadsContiguous(const CDosPartition& engine, const tagNTDIR& entry, bool parentDeleted);
    // The rule of the exFAT saver: only a live file whose stream extension
    // asks for its FAT chain is read along the chain, and only while the
    // volume has a usable FAT.
    static bool ReadsContiguous(const CexFAT& engine, uint8_t entryFlags, bool parentDeleted);

    // Number of pieces the file takes (the range of a per-file bar).
    unsigned long long PieceCount() const { return m_nPieces; }
    // The next piece; false when the file is complete or its list ended
    // (then BytesLeft() tells how much the list could not give).
    bool Next(const unsigned char** data, size_t* size);
    long long BytesLeft() const { return m_nRemaining; }
    unsigned long long UnreadableSectors() const { return m_nUnreadableSectors; }

    // Bytes at `offset` of the data's first run of sectors, which is the
    // whole file when it lies in one run (what carved photos do).
    bool ReadBytes(unsigned long long offset, unsigned char* out, unsigned int length) const;

private:
    using ClusterSector = std::function<long long(long long cluster)>;

    FatClusterReader(SectorReader read, ClusterSector clusterSector, unsigned int sectorBytes, long long fileSize,
                     uint16_t sectorOffset);
    // Takes an engine's cluster list (heap array, length in bytes).
    void TakeClusters(uint32_t* list, unsigned long length);
    void UseClusters(unsigned long long sectorsPerCluster);
    void UseChunks(long long firstSector, unsigned int multiplier);
    bool ReadPiece(long long firstSector, unsigned int sectors);

    SectorReader m_read;
    ClusterSector m_clusterSector;
    std::vector<uint32_t> m_clusters;
    std::vector<unsigned char> m_buffer;
    unsigned int m_nSectorBytes = 512;
    unsigned int m_nSectorsPerPiece = 1;
    unsigned short m_wSectorOffset = 0;
    bool m_bChunks = false;
    long long m_nChunkStart = 0;
    long long m_nFirstSector = 0;   // where the data's first run starts
    unsigned long long m_nPieces = 0;
    unsigned long long m_nNext = 0;
    long long m_nRemaining = 0;
    unsigned long long m_nUnreadableSectors = 0;
};
