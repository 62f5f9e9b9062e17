#pragma once

#include "recovery/filesystems/apfs/ApfsRecords.h"

#include <cstdint>
#include <functional>
#include <vector>

// The walks down an APFS volume's object map and file-system tree, over any
// read of the container's blocks: the scanner reads through its source, the
// lost-volume search through the disk. Tree nodes fill a block.

// Reads the `nodeBytes` of container block `block` into `node`; false where
// they cannot be read.
using ApfsNodeRead = std::function<bool(uint64_t block, unsigned char* node)>;
// Whether the walk is to end now.
using ApfsWalkStopped = std::function<bool()>;

// Hands every leaf entry of the object map whose object lies at `omapBlock`
// to `entry`: object id, transaction id and the block that version lies at.
// A node met twice or a level that does not fall by one ends that branch (a
// damaged, possibly looping tree); `entry` returning false ends the walk.
// False where the object map itself cannot be read.
bool WalkObjectMap(const ApfsNodeRead& read, uint32_t nodeBytes, uint64_t omapBlock,
                   const std::function<bool(uint64_t oid, uint64_t xid, uint64_t block)>& entry,
                   const ApfsWalkStopped& stopped);

struct ApfsTreeVisitor
{
    // The blocks of the versions of virtual node `oid` the walk goes down.
    std::function<std::vector<uint64_t>(uint64_t oid)> versions;
    // A tree of one node: its root, read at `block`, is its only leaf, the
    // `sequence`th.
    std::function<void(uint64_t block, const unsigned char* node, uint64_t sequence)> onlyLeaf;
    // A leaf a node of level 1 names, the `sequence`th in key order.
    std::function<void(uint64_t oid, uint64_t sequence)> leaf;
    ApfsWalkStopped stopped;
};

// Walks the file-system tree whose root is virtual node `rootOid` down to
// its leaves, in key order; `sequence` numbers the leaves and goes on from
// where it stands. A node met twice, one whose id is not the one looked for
// or a level that does not fall by one ends that branch.
void WalkFileSystemTree(const ApfsNodeRead& read, uint32_t nodeBytes, uint64_t rootOid, uint64_t& sequence,
                        const ApfsTreeVisitor& visitor);

// Where the records of a leaf node lie within it, in key order (left
// unchained); only those whose table-of-contents entry lies in the node.
void LeafRecordLocations(const unsigned char* node, uint32_t nodeBytes, std::vector<_KeyValueLocation>& locations);
