/*
 * Recognises HFS+ volume headers among the sectors of a scan and keeps the sector span each volume
 * covers. TakeSector gathers the spans, and Hold answers from those gathered so far, so sectors
 * must be offered before their span is asked about.
 */
#include "recovery/filesystems/hfs/EnclosedHfsVolumes.h"

#include "recovery/filesystems/hfs/HfsVolumeStructures.h"

#include <algorithm>

namespace {

constexpr uint16_t kHfsPlusVersion = 4;
constexpr uint16_t kHfsxVersion = 5;
constexpr uint32_t kLargestBlock = 1u << 24;

// A header a formatter writes: the version of its signature, a block size
// that is a power of two, and a catalog inside the volume.
bool Sound(const HfsPlusVolumeHeader& h)
{
    // The extent is summed in 64 bits, since a damaged start near the 32-bit limit would otherwise
    // wrap and pass.
    return h.version == (h.hfsx ? kHfsxVersion : kHfsPlusVersion) && (h.blockSize & (h.blockSize - 1)) == 0
           && h.blockSize <= kLargestBlock && h.totalBlocks > 0 && h.catalogFile.extents[0].count > 0
           && uint64_t(h.catalogFile.extents[0].start) + h.catalogFile.extents[0].count <= h.totalBlocks;
}

}  // namespace

void EnclosedHfsVolumes::TakeSector(uint64_t s, const unsigned char* sector, unsigned int sectorBytes,
                                    uint64_t volumeSectors)
{
    if (sectorBytes == 0 || sector[kHfsHeaderOffset % sectorBytes] != 'H')
        return;
    const uint64_t before = kHfsHeaderOffset / sectorBytes;
    HfsPlusVolumeHeader h;
    // The first test also keeps s - before from going below zero.
    if (s <= before || s - before >= volumeSectors
        || !ParseHfsPlusVolumeHeader(sector + kHfsHeaderOffset % sectorBytes,
                                     sectorBytes - kHfsHeaderOffset % sectorBytes, h)
        || !Sound(h))
        return;
    const uint64_t first = s - before;
    // Cut at the end of the scanned volume: 1000 sectors claimed from sector 900 of 1600 become
    // 700.
    const uint64_t count = std::min(uint64_t(h.totalBlocks) * h.blockSize / sectorBytes, volumeSectors - first);
    if (!Hold(first, count))
        m_spans.push_back({first, count});
}

bool EnclosedHfsVolumes::Hold(uint64_t first, uint64_t count) const
{
    // A run that crosses from one span into the next is not held.
    return std::any_of(m_spans.begin(), m_spans.end(),
                       [&](const Span& v) { return first >= v.first && first + count <= v.first + v.count; });
}
