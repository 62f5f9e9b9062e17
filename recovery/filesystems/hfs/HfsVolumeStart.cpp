#include "recovery/filesystems/hfs/HfsVolumeStart.h"

#include <algorithm>

namespace {

// Zeros after a fork's last byte in its block that make its end worth a
// vote: a shorter run is met by chance in any data.
constexpr uint64_t kLeastZeros = 64;
// Sectors read at a time by the sweep for candidate starts.
constexpr uint64_t kSweepSectors = 2048;
// Candidate starts beyond this many leave the start unproved: the files'
// ends are met too often to tell one place.
constexpr size_t kMostCandidates = 4096;
// Forks whose ends are swept for candidates: one of them may have been
// deleted and its last block written over since.
constexpr size_t kSweptTails = 3;

// The place of the last non-zero byte of each sector, -1 for a zero one.
std::vector<int> LastNonZero(const unsigned char* data, uint64_t sectors, unsigned int sectorBytes)
{
    std::vector<int> last(sectors, -1);
    for (uint64_t s = 0; s < sectors; ++s)
        for (int i = static_cast<int>(sectorBytes) - 1; i >= 0; --i)
            if (data[s * sectorBytes + static_cast<unsigned int>(i)] != 0) {
                last[s] = i;
                break;
            }
    return last;
}

}  // namespace

HfsVolumeStart::HfsVolumeStart(unsigned int sectorBytes, uint64_t sectorsPerBlock)
    : m_sectorBytes(sectorBytes), m_sectorsPerBlock(sectorsPerBlock)
{
}

void HfsVolumeStart::Take(const CatalogRecord& record)
{
    if (record.kind != CatalogRecordKind::File || Full())
        return;
    TakeFork(record.dataExtents, record.dataSize);
    TakeFork(record.resourceExtents, record.resourceSize);
}

void HfsVolumeStart::TakeFork(const HfsExtent* extents, uint64_t size)
{
    const uint64_t blockBytes = m_sectorsPerBlock * m_sectorBytes;
    if (size == 0 || blockBytes == 0 || Full())
        return;
    const uint64_t lastByte = (size - 1) % blockBytes;
    if (blockBytes - 1 - lastByte < kLeastZeros)
        return;
    uint64_t index = (size - 1) / blockBytes;   // of the block in the fork
    for (int e = 0; e < 8 && extents[e].count != 0; ++e) {
        if (index < extents[e].count) {
            const uint64_t block = uint64_t(extents[e].start) + index;
            if (std::none_of(m_tails.begin(), m_tails.end(), [block](const Tail& t) { return t.block == block; }))
                m_tails.push_back({block, static_cast<uint32_t>(lastByte)});
            return;
        }
        index -= extents[e].count;
    }
}

bool HfsVolumeStart::Ends(const Tail& tail, const std::vector<int>& lastNonZero, uint64_t at) const
{
    const uint64_t t = at + tail.lastByte / m_sectorBytes;
    if (lastNonZero[t] != static_cast<int>(tail.lastByte % m_sectorBytes))
        return false;
    for (uint64_t s = t + 1; s < at + m_sectorsPerBlock; ++s)
        if (lastNonZero[s] != -1)
            return false;
    return true;
}

void HfsVolumeStart::Sweep(const Tail& tail, uint64_t latest, uint64_t sectors, const Read& read,
                           std::vector<uint64_t>& found) const
{
    const uint64_t spb = m_sectorsPerBlock;
    const uint64_t first = tail.block * spb;   // the block's place for a start at sector 0
    if (first + spb > sectors)
        return;
    const uint64_t last = std::min(first + latest, sectors - spb);
    std::vector<unsigned char> buffer((kSweepSectors + spb) * m_sectorBytes);
    for (uint64_t at = first; at <= last && found.size() <= kMostCandidates; at += kSweepSectors) {
        const uint64_t places = std::min(kSweepSectors, last - at + 1);
        const uint64_t count = places + spb - 1;
        if (!read(at, count, buffer.data()))
            continue;
        const std::vector<int> lastNonZero = LastNonZero(buffer.data(), count, m_sectorBytes);
        for (uint64_t i = 0; i < places; ++i)
            if (Ends(tail, lastNonZero, i))
                found.push_back(at + i - first);
    }
}

unsigned int HfsVolumeStart::Score(uint64_t start, uint64_t sectors, const Read& read) const
{
    std::vector<unsigned char> block(m_sectorsPerBlock * m_sectorBytes);
    unsigned int score = 0;
    for (const Tail& tail : m_tails) {
        const uint64_t at = start + tail.block * m_sectorsPerBlock;
        if (at + m_sectorsPerBlock > sectors || !read(at, m_sectorsPerBlock, block.data()))
            continue;
        if (Ends(tail, LastNonZero(block.data(), m_sectorsPerBlock, m_sectorBytes), 0))
            ++score;
    }
    return score;
}

std::optional<uint64_t> HfsVolumeStart::Prove(uint64_t latest, uint64_t sectors, const Read& read) const
{
    if (m_tails.empty() || m_sectorsPerBlock == 0)
        return std::nullopt;
    std::vector<uint64_t> candidates;
    for (size_t i = 0; i < std::min(kSweptTails, m_tails.size()); ++i)
        Sweep(m_tails[i], latest, sectors, read, candidates);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    if (candidates.empty() || candidates.size() > kMostCandidates)
        return std::nullopt;
    // The start most forks end at; one that another start ties is not told
    // apart, and one fork alone proves it only where it is the catalog's one.
    uint64_t best = 0;
    unsigned int bestScore = 0;
    unsigned int secondScore = 0;
    for (const uint64_t start : candidates) {
        const unsigned int score = Score(start, sectors, read);
        if (score > bestScore) {
            secondScore = bestScore;
            bestScore = score;
            best = start;
        } else if (score > secondScore) {
            secondScore = score;
        }
    }
    const unsigned int needed = m_tails.size() > 1 ? 2 : 1;
    if (bestScore < needed || secondScore == bestScore)
        return std::nullopt;
    return best;
}
