/*
 * Turns a file's first cluster or sector into a sequence of buffers holding its bytes in order. A
 * constructor or factory fixes the first sector and then calls UseClusters or UseChunks, which
 * sets the number of pieces and sizes the one buffer. The caller loops on Next until it returns
 * false, then looks at BytesLeft and UnreadableSectors. ReadBytes stands apart from that loop and
 * leaves its position alone. A reader built from an engine holds it by reference, so the engine
 * must outlive the reader.
 */
#include "recovery/saving/FatClusterReader.h"

#include "recovery/filesystems/common/FormerVolumes.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Sectors of one chunk when the file is read as a run of sectors: 8 MiB for
// every sector size that divides 8 MiB.
unsigned int ChunkSectors(unsigned int multiplier)
{
    // A multiplier of 0 or 1 takes the full 16384 sectors, which also keeps 0 out of the division.
    // 16384 sectors of 512 bytes make 8 MiB; with multiplier 8 and sectors of 4096 bytes, 2048
    // sectors make the same 8 MiB.
    return multiplier < 2 ? 0x4000u : 0x4000u / multiplier;
}

// How the reader reaches an engine's sectors and clusters.
template <class Engine>
std::function<bool(long long, unsigned long, void*)> SectorsOf(Engine& engine)
{
    return [&engine](long long sector, unsigned long count, void* buffer) {
        return engine.ReadSectors(sector, count, buffer, 0);
    };
}

template <class Engine>
std::function<long long(long long)> ClustersOf(Engine& engine)
{
    return [&engine](long long cluster) { return engine.GetSectorNoForClusterNo(cluster); };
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

bool FatClusterReader::ReadsContiguous(const CexFAT& engine, uint8_t entryFlags, bool parentDeleted)
{
    // Masking three flags and comparing with one tests two things at once: RunListState must be
    // set, and Deleted and SecondarySource must both be clear.
    const bool chain = (entryFlags & (EntryFlag::Deleted | EntryFlag::RunListState | EntryFlag::SecondarySource))
                       == EntryFlag::RunListState;
    return !chain || parentDeleted || engine.m_nLinkingMode == 2;
}

// A negative size counts as 0, so that Next ends at once and the unsigned casts of m_nRemaining
// stay valid. sectorBytes must not be 0, because the piece counts and ReadBytes divide by it.
FatClusterReader::FatClusterReader(SectorReader read, ClusterSector clusterSector, unsigned int sectorBytes,
                                   long long fileSize, uint16_t sectorOffset)
    : m_read(std::move(read)), m_clusterSector(std::move(clusterSector)), m_nSectorBytes(sectorBytes),
      m_wSectorOffset(sectorOffset), m_nRemaining(fileSize > 0 ? fileSize : 0)
{
}

FatClusterReader::FatClusterReader(CDosPartition& engine, const tagNTDIR& entry, bool contiguous)
    : FatClusterReader(engine, entry.qwStartLocation, entry.llFileSize, entry.wSectorInCluster, contiguous)
{
}

FatClusterReader::FatClusterReader(CDosPartition& engine, uint64_t startCluster, long long fileSize,
                                   uint16_t sectorOffset, bool contiguous)
    : FatClusterReader(SectorsOf(engine), ClustersOf(engine), engine.SectorBytes(), fileSize, sectorOffset)
{
    // Set ahead of the early returns, so that ReadBytes has its start even when no cluster list is
    // obtained. The sector offset is already included.
    m_nFirstSector = engine.GetSectorNoForClusterNo(static_cast<long long>(startCluster)) + sectorOffset;
    if (m_nRemaining == 0 || engine.m_nSectorsPerCluster == 0)
        return;
    unsigned long length = 0;
    uint32_t* list = engine.GetClusterList(static_cast<unsigned long>(startCluster), length, fileSize, contiguous);
    TakeClusters(list, length);
    if (m_clusters.empty())
        return;
    // Clusters of one sector would mean one read per sector, so the file is read in chunks from
    // its first sector; the list then only had to be non-empty.
    if (LostGeometry(engine))
        UseChunks(m_nFirstSector, engine.m_nSectorMultiplier);
    else
        UseClusters(engine.m_nSectorsPerCluster);
}

FatClusterReader::FatClusterReader(CexFAT& engine, uint64_t startCluster, long long fileSize, uint16_t sectorOffset,
                                   bool contiguous)
    : FatClusterReader(SectorsOf(engine), ClustersOf(engine), engine.SectorBytes(), fileSize, sectorOffset)
{
    m_nFirstSector = engine.GetSectorNoForClusterNo(static_cast<long long>(startCluster)) + sectorOffset;
    if (m_nRemaining == 0 || engine.m_nSectorsPerCluster == 0)
        return;
    unsigned long length = 0;
    uint32_t* list = engine.GetClusterList(static_cast<unsigned long>(startCluster), length, fileSize, contiguous);
    TakeClusters(list, length);
    if (!m_clusters.empty())
        UseClusters(engine.m_nSectorsPerCluster);
}

FatClusterReader FatClusterReader::SectorRun(SectorReader read, unsigned int sectorBytes, unsigned int multiplier,
                                             long long firstSector, long long fileSize)
{
    // The cluster function stays empty: only the cluster branch of Next calls it, and UseChunks
    // turns that branch off.
    FatClusterReader reader(std::move(read), ClusterSector(), sectorBytes, fileSize, 0);
    reader.m_nFirstSector = firstSector;
    if (reader.m_nRemaining > 0)
        reader.UseChunks(firstSector, multiplier);
    return reader;
}

FatClusterReader FatClusterReader::SectorRun(CexFAT& engine, long long firstSector, long long fileSize)
{
    return SectorRun(SectorsOf(engine), engine.SectorBytes(), engine.m_nSectorMultiplier, firstSector, fileSize);
}

std::optional<FatClusterReader> FatClusterReader::FormerChain(const FormerVolumes& volumes, SectorReader read,
                                                              unsigned int sectorBytes, long long base,
                                                              unsigned int spc, uint64_t firstCluster,
                                                              long long fileSize)
{
    const long long size = fileSize > 0 ? fileSize : 0;
    // The lambda holds its own copy of read, because read itself is moved into the reader further
    // down.
    std::optional<FormerFatTable> table =
        volumes.TableOf(base, spc, sectorBytes, [read](long long sector, unsigned long count, unsigned char* buffer) {
            return read(sector, count, buffer);
        });
    const unsigned long long clusterBytes = static_cast<unsigned long long>(spc) * sectorBytes;
    if (!table || clusterBytes == 0)
        return std::nullopt;
    // Rounded up to whole clusters: 10000 bytes in clusters of 4096 need (10000 + 4095) / 4096 =
    // 3.
    const unsigned long long clusters = (static_cast<unsigned long long>(size) + clusterBytes - 1) / clusterBytes;
    std::vector<uint32_t> chain = table->Chain(static_cast<uint32_t>(firstCluster), static_cast<size_t>(clusters));
    if (chain.size() < clusters)
        return std::nullopt;
    // Cluster numbers are used without FAT's usual shift of 2, as base is already where cluster 0
    // would lie: base 1000 with 8 sectors per cluster puts cluster 5 at sector 1040.
    const auto clusterSector = [base, spc](long long cluster) { return base + static_cast<long long>(spc) * cluster; };
    FatClusterReader reader(std::move(read), clusterSector, sectorBytes, size, 0);
    reader.m_nFirstSector = clusterSector(static_cast<long long>(firstCluster));
    reader.m_clusters = std::move(chain);
    reader.UseClusters(spc);
    return reader;
}

void FatClusterReader::TakeClusters(uint32_t* list, unsigned long length)
{
    // The length is in bytes, so 12 bytes are 3 clusters. The array is copied and then freed here,
    // so the caller must not use it afterwards.
    if (list)
        m_clusters.assign(list, list + length / sizeof(uint32_t));
    std::free(list);
}

void FatClusterReader::UseClusters(unsigned long long sectorsPerCluster)
{
    m_nSectorsPerPiece = static_cast<unsigned int>(sectorsPerCluster);
    m_nPieces = m_clusters.size();
    m_buffer.resize(static_cast<size_t>(m_nSectorsPerPiece) * m_nSectorBytes);
}

void FatClusterReader::UseChunks(long long firstSector, unsigned int multiplier)
{
    m_bChunks = true;
    m_nChunkStart = firstSector;
    m_nSectorsPerPiece = ChunkSectors(multiplier);
    const unsigned long long pieceBytes = static_cast<unsigned long long>(m_nSectorsPerPiece) * m_nSectorBytes;
    m_nPieces = (static_cast<unsigned long long>(m_nRemaining) + pieceBytes - 1) / pieceBytes;
    // A file smaller than a chunk needs no more than its own sectors.
    const unsigned long long needed =
        (static_cast<unsigned long long>(m_nRemaining) + m_nSectorBytes - 1) / m_nSectorBytes;
    m_buffer.resize(static_cast<size_t>(std::min<unsigned long long>(m_nSectorsPerPiece, needed)) * m_nSectorBytes);
}

bool FatClusterReader::ReadPiece(long long firstSector, unsigned int sectors)
{
    const size_t bytes = static_cast<size_t>(sectors) * m_nSectorBytes;
    std::memset(m_buffer.data(), 0, bytes);
    if (m_read(firstSector, sectors, m_buffer.data()))
        return true;
    // Sector by sector: what still fails stays zero and is reported.
    std::memset(m_buffer.data(), 0, bytes);
    for (unsigned int i = 0; i < sectors; ++i) {
        unsigned char* at = m_buffer.data() + static_cast<size_t>(i) * m_nSectorBytes;
        if (!m_read(firstSector + i, 1, at)) {
            std::memset(at, 0, m_nSectorBytes);
            ++m_nUnreadableSectors;
        }
    }
    // False tells only that the read in one go failed, even when each sector could then be read
    // singly; what was really lost is in m_nUnreadableSectors.
    return false;
}

// The data handed out lies in the reader's one buffer and is overwritten by the following call, so
// the caller must use it up first. A file of 10000 bytes in clusters of 4096 comes as 4096, 4096
// and 1808 bytes. A piece with unreadable sectors still counts as given and returns true.
bool FatClusterReader::Next(const unsigned char** data, size_t* size)
{
    if (m_nRemaining <= 0 || m_nNext >= m_nPieces)
        return false;
    long long first;
    unsigned int sectors = m_nSectorsPerPiece;
    if (m_bChunks) {
        first = m_nChunkStart + static_cast<long long>(m_nNext * m_nSectorsPerPiece);
        // The last chunk reads only the sectors the file still covers, so
        // that a file near the end of the source reads nothing beyond it.
        const unsigned long long needed =
            (static_cast<unsigned long long>(m_nRemaining) + m_nSectorBytes - 1) / m_nSectorBytes;
        // For a file of 9 MiB in 512-byte sectors the second chunk has 1 MiB left and reads 2048
        // sectors rather than 16384.
        sectors = static_cast<unsigned int>(std::min<unsigned long long>(sectors, needed));
    } else {
        first = m_clusterSector(m_clusters[m_nNext]) + m_wSectorOffset;
    }
    ++m_nNext;
    ReadPiece(first, sectors);
    const size_t piece = std::min<unsigned long long>(static_cast<unsigned long long>(sectors) * m_nSectorBytes,
                                                      static_cast<unsigned long long>(m_nRemaining));
    m_nRemaining -= static_cast<long long>(piece);
    *data = m_buffer.data();
    *size = piece;
    return true;
}

// Reads whole sectors into a buffer of its own and copies out the wanted part. With 512-byte
// sectors, offset 1000 and length 100 start in sector 1 at byte 488 and need (488 + 100 + 511) /
// 512 = 2 sectors. The caller keeps the range within the file; out is written only when the read
// succeeds.
bool FatClusterReader::ReadBytes(unsigned long long offset, unsigned char* out, unsigned int length) const
{
    const long long sector = m_nFirstSector + static_cast<long long>(offset / m_nSectorBytes);
    const unsigned long long skip = offset % m_nSectorBytes;
    const unsigned long count = static_cast<unsigned long>((skip + length + m_nSectorBytes - 1) / m_nSectorBytes);
    std::vector<unsigned char> buffer(static_cast<size_t>(count) * m_nSectorBytes);
    if (!m_read(sector, count, buffer.data()))
        return false;
    std::memcpy(out, buffer.data() + skip, length);
    return true;
}
