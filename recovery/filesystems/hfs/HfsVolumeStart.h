#pragma once

#include "recovery/filesystems/hfs/HfsCatalogRecords.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Where an HFS+ volume whose volume headers are gone begins, proved by its
// files. A fork's blocks count from the volume's start; a file written by
// the system ends with its last byte, the rest of its last block zeros. A
// candidate start at which the last blocks of the catalog's forks end just
// where their records' sizes say is that volume's start; a start no file
// agrees with, or that another one ties, is not proved, and nothing is read
// from it.
class HfsVolumeStart
{
public:
    // Reads `count` sectors from a sector of the scanned span; false when
    // they cannot be read.
    using Read = std::function<bool(uint64_t sector, uint64_t count, unsigned char* buffer)>;

    HfsVolumeStart(unsigned int sectorBytes, uint64_t sectorsPerBlock);

    // Takes the forks of a catalog record whose last byte leaves room for
    // zeros after it in its block, and whose blocks its eight extents hold.
    void Take(const CatalogRecord& record);
    bool Full() const { return m_tails.size() >= kMostTails; }
    bool Empty() const { return m_tails.empty(); }

    // The start, in sectors of the span, among [0, latest] (the volume's
    // first block lies before its catalog nodes), of a span of `sectors`.
    std::optional<uint64_t> Prove(uint64_t latest, uint64_t sectors, const Read& read) const;

private:
    // The volume block holding a fork's last byte, and that byte's place in it.
    struct Tail
    {
        uint64_t block;
        uint32_t lastByte;
    };
    static constexpr size_t kMostTails = 64;

    void TakeFork(const HfsExtent* extents, uint64_t size);
    // Whether the block whose first sector is sector `at` of `lastNonZero`
    // (each sector's last non-zero byte, -1 for a zero one) ends as `tail`
    // says.
    bool Ends(const Tail& tail, const std::vector<int>& lastNonZero, uint64_t at) const;
    void Sweep(const Tail& tail, uint64_t latest, uint64_t sectors, const Read& read, std::vector<uint64_t>& found) const;
    unsigned int Score(uint64_t start, uint64_t sectors, const Read& read) const;

    unsigned int m_sectorBytes;
    uint64_t m_sectorsPerBlock;
    std::vector<Tail> m_tails;
};
