#pragma once

#include "recovery/filesystems/apfs/ApfsTreeWalk.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

// One file-extent record of a file's data: `bytes` of the file from byte
// `logical` on lie from container block `block` on; sparse (zeros, none of
// the container) where `block` is 0.
struct ApfsDataExtent
{
    uint64_t logical = 0;
    uint64_t bytes = 0;
    uint64_t block = 0;
};

// A file's data: its file-extent records in logical order, its size where
// its inode states one (`sized`), and how far into the file the block it
// was looked up by lies, in bytes.
struct ApfsFileData
{
    std::vector<ApfsDataExtent> extents;
    uint64_t size = 0;
    bool sized = false;
    uint64_t within = 0;
};

// The files of an APFS volume whose data holds one of `firstBlocks`, by
// that block: the first file, in the tree's order, one of whose file-extent
// records covers the block, with all its file-extent records (a disk image
// keeps its volumes behind its partition table, not at its start). The volume's newest
// trees are walked, the object map whose object lies at container block
// `omapBlock` placing the file-system tree of root `rootTreeOid`; `read`
// reads one node of `blockSize` bytes. None for a block where no file's
// data begins or where the trees cannot be read. An encrypted volume's tree
// reads as damage: none is found in it.
std::map<uint64_t, ApfsFileData> ApfsFilesAt(const ApfsNodeRead& read, uint32_t blockSize, uint64_t omapBlock,
                                             uint64_t rootTreeOid, const std::set<uint64_t>& firstBlocks);
