#pragma once

#include "recovery/filesystems/hfs/HfsVolumeStructures.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MacFileSys;
struct HFSCatalogInfo;

// Reads one fork of a file found by the HFS/HFS+ engine, piece by piece in
// the order of its runs (the catalog's extents, then the extents-overflow
// file's), through the engine's geometry. A piece is up to 1 MiB of one run;
// a piece whose read fails is read again sector by sector, and sectors that
// still fail are given as zeros and counted. Pieces never run past the
// fork's size; runs beyond it are not read.
class MacForkReader
{
public:
    // `fork` is kDataFork or kResourceFork; `dataSize` is the data fork's
    // logical size (the resource fork's comes from `info`).
    MacForkReader(MacFileSys& engine, uint64_t fileId, uint64_t dataSize, const HFSCatalogInfo* info,
                  unsigned char fork);

    // False when the fork has bytes but no run to read them from.
    bool HasRuns() const { return !m_runs.empty() || m_nRemaining == 0; }
    unsigned long long ForkSize() const { return m_nSize; }
    // The next piece; false when the fork is complete or its runs ended
    // (then BytesLeft() tells how much they could not give).
    bool Next(const unsigned char** data, size_t* size);
    unsigned long long BytesLeft() const { return m_nRemaining; }
    unsigned long long UnreadableSectors() const { return m_nUnreadableSectors; }

private:
    MacFileSys& m_engine;
    std::vector<HfsExtent> m_runs;
    std::vector<unsigned char> m_buffer;
    unsigned long long m_nSize = 0;
    unsigned long long m_nRemaining = 0;
    size_t m_nRun = 0;
    uint64_t m_nSectorInRun = 0;
    unsigned long long m_nUnreadableSectors = 0;
};
