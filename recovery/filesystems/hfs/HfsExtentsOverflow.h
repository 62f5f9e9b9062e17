#pragma once

#include "recovery/filesystems/hfs/HfsVolumeStructures.h"

#include <cstdint>
#include <functional>
#include <vector>

// The search of the extents-overflow B-tree for the further extents of one
// fork, for HFS (three 16-bit descriptors a record) and HFS+ (eight 32-bit).

constexpr uint8_t kDataFork = 0x00;
constexpr uint8_t kResourceFork = 0xFF;

struct OverflowTree
{
    bool classic = false;
    uint32_t nodeSize = 0;
    uint32_t rootNode = 0;
    // Reads node `number` (nodeSize bytes) into the buffer; false when the
    // node lies outside the extents file or cannot be read.
    std::function<bool(uint32_t number, unsigned char* buffer)> readNode;
    // Polled between nodes; true ends the search with what was found.
    std::function<bool()> stopRequested;
};

// Appends the further extents of the fork, in key order, to `extents`. The
// descent is bounded in depth, and no node is read twice, so a tree whose
// links loop ends. True when the end of the fork's extents was seen (an
// empty descriptor, or the key of a later fork or file).
bool FindOverflowExtents(const OverflowTree& tree, uint32_t fileId, uint8_t fork, std::vector<HfsExtent>& extents);

// The same from `leafCount` HFS+ leaf nodes of a lost tree, read as nodes 0
// to leafCount - 1: every record of the fork, taken in key order.
bool FindOverflowExtentsInLeaves(const OverflowTree& tree, uint32_t leafCount, uint32_t fileId, uint8_t fork,
                                 std::vector<HfsExtent>& extents);
