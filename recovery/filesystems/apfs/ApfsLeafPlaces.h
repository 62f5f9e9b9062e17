#pragma once

#include <QSet>

#include <cstdint>
#include <utility>
#include <vector>

// Where the deep scan's sweep may take a leaf node for the volume it scans.
// A leaf in a block the space manager marks used is the volume's only when
// its object map names that block: any other lies inside a file (a disk image
// kept as a file holds whole trees of another container). A leaf in a free
// block inside another container whose block 0 the sweep met in free blocks
// is that container's (a disk image deleted since). Blocks count from the
// container's start.
class ApfsLeafPlaces
{
public:
    // Forgets everything: every leaf is taken.
    void Clear();
    // The free runs of the space manager, first and last block, in order.
    void SetFreeRuns(std::vector<std::pair<uint64_t, uint64_t>> runs) { m_free = std::move(runs); }
    // The blocks the volume's object map names.
    void SetMappedBlocks(QSet<uint64_t> blocks) { m_mapped = std::move(blocks); }
    // Another container of `blocks` blocks whose block 0 is `first`; one in
    // used blocks is a file's, which the object map already tells apart.
    void MeetContainer(uint64_t first, uint64_t blocks);

    // Whether a leaf at `block` is taken as the scanned volume's.
    bool Own(uint64_t block) const;

private:
    bool Known() const { return !m_free.empty(); }
    bool Free(uint64_t block) const;

    std::vector<std::pair<uint64_t, uint64_t>> m_free;
    QSet<uint64_t> m_mapped;
    std::vector<std::pair<uint64_t, uint64_t>> m_enclosed;   // first block, block count
};
