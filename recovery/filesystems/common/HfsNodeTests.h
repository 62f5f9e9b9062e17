#pragma once

#include <cstdint>

// Recognition of HFS+ B-tree nodes in sectors met by the deep scans (FAT,
// exFAT, NTFS and HFS+): strict about a node's framing (descriptor, offset
// table, record and key sizes), loose about what the records hold. They read
// only the buffer they are given, which holds at least `size` bytes.

// How the keys of a catalog leaf look.
enum HfsKeyKind : unsigned char { kHfsPlusKeys = 0, kClassicHfsKeys = 1, kUndecidedKeys = 2 };

// A catalog leaf node of `size` bytes; `keyKind` (when given) is set to 2
// and, on success, to 0 or 1 when one key layout won.
bool CatalogLeafNodeValidity(const unsigned char* node, uint32_t size, unsigned char* keyKind);
// A leaf node of the extents-overflow tree; the node's backward and forward
// links are stored as soon as the descriptor is read. `volumeBlocks` bounds
// the descriptors: one whose start and count both exceed it fails the node.
bool ExtentLeafNodeValidity(const unsigned char* node, uint32_t size, uint64_t volumeBlocks, uint32_t* backwardLink,
                            uint32_t* forwardLink);
// The header node of the extents-overflow tree (maximum key length 10).
bool ExtentHeaderNodeValidity(const unsigned char* node, uint32_t size);
