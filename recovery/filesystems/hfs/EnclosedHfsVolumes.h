#pragma once

#include <cstdint>
#include <vector>

// The HFS+ volumes whose volume headers a deep scan meets inside the volume
// it scans, away from that volume's start: disk images kept as files (a
// .dmg, a sparse bundle's band, a virtual machine's disk), live or deleted
// since. Their B-tree nodes describe the image's blocks, not the scanned
// volume's, so the search leaves the nodes inside them out.
class EnclosedHfsVolumes
{
public:
    // Forgets every volume met.
    void Clear() { m_spans.clear(); }
    // Examines volume-relative sector `s` of `sectorBytes` bytes: the header
    // of a volume starting `1024 / sectorBytes` sectors before it (at byte
    // 1024 % sectorBytes of it) adds that volume's sectors, up to
    // `volumeSectors`. A header at the scanned volume's own start is its own,
    // or that of a volume it replaced, and adds nothing.
    void TakeSector(uint64_t s, const unsigned char* sector, unsigned int sectorBytes, uint64_t volumeSectors);
    // Whether the volume-relative sectors [first, first + count) lie inside
    // one of the volumes met.
    bool Hold(uint64_t first, uint64_t count) const;
    bool Empty() const { return m_spans.empty(); }

private:
    struct Span
    {
        uint64_t first;
        uint64_t count;
    };
    std::vector<Span> m_spans;
};
