/*
 * Hands out one file's bytes as a sequence of pieces, however the file is stored. The constructor
 * settles on one source and copies the run table it needs from the engine. Next then asks that
 * source for a piece, and Give cuts the piece to the bytes still owed. Except for compressed data,
 * pieces point into one shared buffer that later calls overwrite. Cluster and sector reads meet in
 * ReadSectors, where failures become zeros and a count. The cursors only move forward, so a second
 * pass needs a new reader.
 */
#include "recovery/filesystems/ntfs/NtfsDataReader.h"

#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Sectors of one read of a carved file: 8 MiB for every sector size that divides 8 MiB.
unsigned int ChunkSectors(unsigned int multiplier)
{
    // A multiplier of 0 or 1 gives 16384 sectors, 8 MiB at 512 bytes each; 8 gives 2048 sectors,
    // again 8 MiB at 4096 bytes each. The test also keeps 0 out of the division.
    return multiplier < 2 ? 0x4000u : 0x4000u / multiplier;
}

}  // namespace

NtfsDataReader::NtfsDataReader(NTFileSys& engine, tagNTDIR& entry, long long size, bool runningPreview,
                               NtfsMftWindow* window)
    : m_engine(engine), m_nRemaining(size > 0 ? size : 0), m_nSectorBytes(engine.SectorBytes()),
      m_nClusterSectors(engine.m_nSectorsPerCluster),
      m_nClusterBytes(static_cast<unsigned long long>(engine.m_nSectorsPerCluster) * engine.SectorBytes())
{
    if (entry.bEntryFlags & EntryFlag::SecondarySource) {
        // Carved by signature: consecutive sectors, counted from the start of
        // the volume another engine found, or in this volume's clusters.
        const uint64_t base = entry.qwDataAreaStart;
        const uint64_t first = entry.qwStartLocation;
        // With a base the entry's own cluster size counts: base 2048, 8 sectors per cluster and
        // first cluster 10 give sector 2128. Without one, the engine's cluster size and the sector
        // within the cluster place the start.
        if (base != 0)
            m_nPlacedStart = static_cast<long long>(base + static_cast<uint64_t>(entry.bSectorsPerCluster) * first);
        else
            m_nPlacedStart = static_cast<long long>(static_cast<uint64_t>(m_nClusterSectors)
                                                        * static_cast<uint32_t>(first)
                                                    + entry.wSectorInCluster);
        m_nNextSector = m_nPlacedStart;
        m_kind = Kind::Placed;
        m_buffer.resize(static_cast<size_t>(ChunkSectors(engine.m_nSectorMultiplier)) * m_nSectorBytes);
        m_nStepBytes = m_buffer.size();
        return;
    }
    // Carved files are handled above because they can do without the engine's cluster size. Here a
    // size of zero leaves the kind at Nothing, so Next ends at once.
    if (m_nClusterBytes == 0)
        return;

    unsigned long runBytes = 0;
    unsigned long clusters = 0;
    std::vector<unsigned char> resident(engine.m_nRecordBytes, 0);
    void* list = runningPreview ? engine.GetClusterListPreview(&entry, &runBytes, &clusters, resident.data())
                                : engine.GetClusterList(&entry, &runBytes, &clusters, resident.data(), window);
    m_nStepBytes = m_nClusterBytes;
    if (!list) {
        // No runs: the data lies in the record when the engine named where.
        if (runBytes != 0) {
            m_kind = Kind::Resident;
            m_buffer = std::move(resident);
            // The whole record buffer is one step, and at least 1 because ProgressUnits divides by
            // it.
            m_nStepBytes = std::max<unsigned long long>(m_buffer.size(), 1);
        }
        return;
    }
    // Tested after the list is fetched, since decoding may set this flag. It decides which entry
    // type the bytes of the list are read as.
    if (entry.bEntryFlags & EntryFlag::RunListState) {
        const auto* table = static_cast<const tagNTCompRun*>(list);
        m_compressedRuns.assign(table, table + runBytes / sizeof(tagNTCompRun));
        m_kind = Kind::Compressed;
        // The stream keeps a pointer into m_compressedRuns and the callback keeps `this`, so the
        // vector must not change and the reader must stay at its address while the stream is in
        // use.
        m_stream = std::make_unique<NtfsCompressedRuns::Stream>(
            m_compressedRuns.data(), m_compressedRuns.size(), static_cast<uint32_t>(m_nClusterBytes),
            static_cast<uint64_t>(m_nRemaining),
            [this](uint64_t start, uint32_t count, uint8_t* out) { return ReadClusters(start, count, out); });
    } else {
        const auto* table = static_cast<const tagNTRun*>(list);
        m_runs.assign(table, table + runBytes / sizeof(tagNTRun));
        m_kind = Kind::Runs;
        m_buffer.resize(m_nClusterBytes);
        m_nInitialized = engine.InitializedDataSize(entry, window);
    }
    // Both branches have copied the table into a vector, so the engine's allocation can go.
    std::free(list);
}

long long NtfsDataReader::FirstSector() const
{
    if (m_kind == Kind::Placed)
        return m_nPlacedStart;
    if (m_kind != Kind::Runs || m_runs.empty() || m_runs.front().bOffsetWidth == 0)
        return -1;
    // Cluster 100 with 8 sectors per cluster gives sector 800; a start of 0 or below gives -1.
    const tagNTRun& run = m_runs.front();
    const int64_t start = Ntfs::RunStart(0, run.dwOffset, run.bOffsetWidth, run.bMarker);
    return start > 0 ? start * static_cast<int64_t>(m_nClusterSectors) : -1;
}

unsigned long long NtfsDataReader::ProgressUnits() const
{
    if (m_kind == Kind::Nothing)
        return 0;
    // Rounded up: 10000 bytes in steps of 4096 make 3 units. It counts what is still owed, so take
    // the range before the first Next.
    return (static_cast<unsigned long long>(m_nRemaining) + m_nStepBytes - 1) / m_nStepBytes;
}

// Tries one large read, then single sectors. False tells that the large read failed, even if the
// retry then filled the buffer; a negative `first` counts all sectors as unreadable without
// touching the disk.
bool NtfsDataReader::ReadSectors(long long first, unsigned long count, uint8_t* out)
{
    const size_t bytes = static_cast<size_t>(count) * m_nSectorBytes;
    std::memset(out, 0, bytes);
    if (first >= 0 && m_engine.ReadSector(first, out, static_cast<unsigned long>(bytes)))
        return true;
    // Sector by sector: what still fails stays zero and is reported.
    std::memset(out, 0, bytes);
    for (unsigned long i = 0; i < count; ++i) {
        uint8_t* at = out + static_cast<size_t>(i) * m_nSectorBytes;
        if (first < 0 || !m_engine.ReadSector(first + static_cast<long long>(i), at, m_nSectorBytes)) {
            std::memset(at, 0, m_nSectorBytes);
            ++m_nUnreadableSectors;
        }
    }
    return false;
}

bool NtfsDataReader::ReadClusters(uint64_t start, uint32_t count, uint8_t* out)
{
    // A start no volume can hold reads as unreadable rather than wrapping.
    const long long first = start > (static_cast<uint64_t>(1) << 40) ? -1
                                                                     : static_cast<long long>(start * m_nClusterSectors);
    return ReadSectors(first, static_cast<unsigned long>(count) * m_nClusterSectors, out);
}

bool NtfsDataReader::Give(const unsigned char* bytes, unsigned long long length, const unsigned char** data,
                          size_t* size)
{
    // The last piece is shortened here: 10000 bytes in clusters of 4096 are given as 4096, 4096
    // and 1808.
    const unsigned long long piece = std::min<unsigned long long>(length, static_cast<unsigned long long>(m_nRemaining));
    m_nRemaining -= static_cast<long long>(piece);
    *data = bytes;
    *size = static_cast<size_t>(piece);
    return true;
}

bool NtfsDataReader::NextPlain(const unsigned char** data, size_t* size)
{
    while (m_nRun < m_runs.size()) {
        const tagNTRun& run = m_runs[m_nRun];
        // Worked out once on entering a run, because the result is also the base for the next
        // run's start. Repeating it for later clusters could add the same offset again.
        if (m_nCluster == 0)
            m_nRunStart = Ntfs::RunStart(m_nRunStart, run.dwOffset, run.bOffsetWidth, run.bMarker);
        // Also passes over runs of length zero, after their start has been taken into account.
        if (m_nCluster >= run.dwLength) {
            ++m_nRun;
            m_nCluster = 0;
            continue;
        }
        const uint32_t cluster = m_nCluster++;
        const bool written = m_nInitialized < 0 || m_nOffset < static_cast<unsigned long long>(m_nInitialized);
        if (run.bOffsetWidth == 0 || !written) {
            // A sparse run, and what lies past the initialised size, read as zeros.
            std::fill(m_buffer.begin(), m_buffer.end(), 0);
        } else {
            const int64_t start = m_nRunStart + static_cast<int64_t>(cluster);
            // A negative start becomes the largest unsigned value, which ReadClusters turns into
            // an unreadable sector, so the cluster is given as zeros and counted.
            ReadClusters(start < 0 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(start), 1,
                         m_buffer.data());
            const unsigned long long end = m_nOffset + m_buffer.size();
            // The cluster that straddles the initialised size keeps its front part. With 4096-byte
            // clusters and 6000 initialised bytes, the second cluster keeps 1904 bytes and its
            // last 2192 are cleared.
            if (m_nInitialized >= 0 && end > static_cast<unsigned long long>(m_nInitialized))
                std::fill(m_buffer.end() - static_cast<long long>(end - static_cast<unsigned long long>(m_nInitialized)),
                          m_buffer.end(), 0);
        }
        // Sparse clusters advance the offset too, which keeps it comparable with the initialised
        // size.
        m_nOffset += m_buffer.size();
        return Give(m_buffer.data(), m_buffer.size(), data, size);
    }
    return false;
}

bool NtfsDataReader::NextPlaced(const unsigned char** data, size_t* size)
{
    // Rounded up because the disk is read in whole sectors: 1000 bytes left at 512 per sector read
    // 2 sectors, and Give cuts the 1024 bytes to 1000.
    const unsigned long long sectorsLeft = (static_cast<unsigned long long>(m_nRemaining) + m_nSectorBytes - 1)
                                           / m_nSectorBytes;
    const auto sectors = static_cast<unsigned long>(
        std::min<unsigned long long>(sectorsLeft, m_buffer.size() / m_nSectorBytes));
    ReadSectors(m_nNextSector, sectors, m_buffer.data());
    m_nNextSector += static_cast<long long>(sectors);
    return Give(m_buffer.data(), static_cast<unsigned long long>(sectors) * m_nSectorBytes, data, size);
}

bool NtfsDataReader::Next(const unsigned char** data, size_t* size)
{
    if (m_nRemaining <= 0)
        return false;
    switch (m_kind) {
    case Kind::Nothing:
        return false;
    case Kind::Resident:
        // Without this flag, a file size larger than the record buffer would get the same bytes a
        // second time.
        if (m_bResidentGiven)
            return false;
        m_bResidentGiven = true;
        return Give(m_buffer.data(), m_buffer.size(), data, size);
    case Kind::Runs:
        return NextPlain(data, size);
    case Kind::Compressed: {
        const uint8_t* piece = nullptr;
        size_t length = 0;
        if (!m_stream->Next(&piece, &length))
            return false;
        return Give(piece, length, data, size);
    }
    case Kind::Placed:
        return NextPlaced(data, size);
    }
    return false;
}
