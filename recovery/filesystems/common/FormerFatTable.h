#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct ExFatBootVolume;
struct FatBootVolume;

// The first FAT of a former FAT or exFAT volume that another engine's deep
// scan met, read a sector or two at a time as the walk asks for entries.
class FormerFatTable
{
public:
    // Reads `count` sectors of the scanned volume; false when nothing was read.
    using SectorRead = std::function<bool(long long sector, unsigned long count, unsigned char* buffer)>;

    FormerFatTable(const FatBootVolume& volume, unsigned int sectorBytes, SectorRead read);
    FormerFatTable(const ExFatBootVolume& volume, unsigned int sectorBytes, SectorRead read);

    // The clusters of the chain from `first`, at most `limit` of them: it
    // ends at an end-of-chain mark, a free or bad entry, a cluster outside
    // the volume, a repeat or an unreadable FAT sector.
    std::vector<uint32_t> Chain(uint32_t first, size_t limit);
    // The entry of `cluster`; nothing when it cannot be read.
    std::optional<uint32_t> Entry(uint32_t cluster);
    bool IsCluster(uint64_t cluster) const { return cluster >= 2 && cluster < m_nClusterLimit; }

private:
    bool Load(long long sector);

    SectorRead m_read;
    unsigned int m_nSectorBytes = 512;
    long long m_nFirstSector = 0;
    long long m_nFatSectors = 0;
    unsigned int m_nBits = 32;      // 12, 16 or 32 per entry
    uint32_t m_nMask = 0xFFFFFFFFu;
    uint32_t m_nFirstMark = 0xFFFFFFF7u;   // bad cluster and end-of-chain marks from here on
    uint64_t m_nClusterLimit = 0;   // one past the last cluster
    // Two FAT sectors from m_nLoaded on, so that a 12-bit entry across a
    // sector end is read whole.
    std::vector<unsigned char> m_sectors;
    long long m_nLoaded = -1;
};

// How the `clusters` clusters of a live file from `first` on lie in the
// table: in one run (also where its chain is free, as a deleted file's is),
// along a whole chain in pieces, or unknown (a chain in pieces cut short).
enum class FormerRun { One, Chain, Unknown };
FormerRun RunOfChain(FormerFatTable& table, uint32_t first, unsigned long long clusters);
