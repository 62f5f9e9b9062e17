#pragma once

#include "recovery/filesystems/ntfs/NtfsCompressedRuns.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class NTFileSys;
struct NtfsMftWindow;
struct tagNTDIR;

// Reads the data of a file found by the NTFS engine, piece by piece, through
// the engine's run lists: data held in the FILE record itself, plain runs a
// cluster at a time (sparse runs as zeros), compressed files unit by unit,
// and files carved by signature as consecutive sectors from their first one,
// 8 MiB at a time. Plain runs past the data's initialised size read as zeros,
// as NTFS reads them. A piece whose read fails is read again sector by sector;
// sectors that still fail are given as zeros and counted. Pieces never run
// past the file's size.
class NtfsDataReader
{
public:
    // `runningPreview`: take the run list the way the preview of a running
    // scan does, in buffers of its own. `window`: where a walk over many
    // files keeps the MFT sectors it read. The engine may set the entry's
    // compression flag while it decodes the list.
    NtfsDataReader(NTFileSys& engine, tagNTDIR& entry, long long size, bool runningPreview = false,
                   NtfsMftWindow* window = nullptr);

    // Whether the record gave nothing to read: no runs and no resident data.
    bool Empty() const { return m_kind == Kind::Nothing; }
    // The range of a per-file bar, and the bytes of one of its steps.
    unsigned long long ProgressUnits() const;
    unsigned long long ProgressUnitBytes() const { return m_nStepBytes; }
    // The next piece, valid until the next call; false when the file is
    // complete or its data ended (then BytesLeft() tells how much is missing).
    bool Next(const unsigned char** data, size_t* size);
    long long BytesLeft() const { return m_nRemaining; }
    unsigned long long UnreadableSectors() const { return m_nUnreadableSectors; }
    // The volume-relative sector where the file's data begins: a carved
    // file's first sector or the first cluster of its runs; -1 for data in
    // the record, compressed data or a sparse start.
    long long FirstSector() const;
    // The bytes of the file its writer gave before the rest reads as zeros
    // (its initialised size); -1 when all of them.
    long long InitializedSize() const { return m_nInitialized; }

private:
    enum class Kind { Nothing, Resident, Runs, Compressed, Placed };

    // Reads `count` clusters from `start` into `out`, with the sector-wise retry.
    bool ReadClusters(uint64_t start, uint32_t count, uint8_t* out);
    bool ReadSectors(long long first, unsigned long count, uint8_t* out);
    bool Give(const unsigned char* bytes, unsigned long long length, const unsigned char** data, size_t* size);
    bool NextPlain(const unsigned char** data, size_t* size);
    bool NextPlaced(const unsigned char** data, size_t* size);

    NTFileSys& m_engine;
    Kind m_kind = Kind::Nothing;
    long long m_nRemaining = 0;
    unsigned int m_nSectorBytes = 512;
    unsigned int m_nClusterSectors = 0;
    unsigned long long m_nClusterBytes = 0;
    unsigned long long m_nStepBytes = 1;
    unsigned long long m_nUnreadableSectors = 0;
    std::vector<unsigned char> m_buffer;
    bool m_bResidentGiven = false;
    // Run lists.
    std::vector<tagNTRun> m_runs;
    std::vector<tagNTCompRun> m_compressedRuns;
    std::unique_ptr<NtfsCompressedRuns::Stream> m_stream;
    size_t m_nRun = 0;
    uint32_t m_nCluster = 0;
    int64_t m_nRunStart = 0;
    unsigned long long m_nOffset = 0;      // bytes of the file given so far
    long long m_nInitialized = -1;         // -1: all of it
    // Carved files.
    long long m_nPlacedStart = 0;
    long long m_nNextSector = 0;
};
