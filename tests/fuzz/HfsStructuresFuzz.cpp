// HFS and HFS+ structures from memory: the volume header and master
// directory block, B-tree header records, catalog leaf nodes of both layouts
// and attribute leaf nodes, of every node size the bytes allow, the extents-overflow search
// over the bytes taken as a tree of 512-byte nodes, and the search of the
// bytes taken as an HFS+ or HFS volume of 512-byte sectors for the files
// whose data begins at a few blocks, and for the free blocks from one.

#include "recovery/filesystems/common/HfsBTreeNode.h"
#include "recovery/filesystems/hfs/HfsAttributeRecords.h"
#include "recovery/filesystems/hfs/HfsCatalogRecords.h"
#include "recovery/filesystems/hfs/HfsExtentsOverflow.h"
#include "recovery/filesystems/hfs/HfsFilesAtBlock.h"
#include "recovery/filesystems/hfs/HfsVolumeStructures.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so that any read past the end is seen.
    const std::vector<unsigned char> bytes(data, data + size);
    HfsPlusVolumeHeader header;
    HfsMasterDirectoryBlock mdb;
    ParseHfsPlusVolumeHeader(bytes.data(), size, header);
    const auto read = [&](long long sector, unsigned long count, unsigned char* buffer) {
        const auto at = static_cast<size_t>(sector) * 512;
        if (sector < 0 || at > size || count > (size - at) / 512)
            return false;
        std::copy_n(bytes.data() + at, count * 512, buffer);
        return true;
    };
    if (size > kHfsHeaderOffset && ParseHfsPlusVolumeHeader(bytes.data() + kHfsHeaderOffset, size - kHfsHeaderOffset, header)) {
        const auto middle = static_cast<uint32_t>(size / header.blockSize / 2);
        HfsFilesAt(header, 0, 512, read, {0u, 1u, 2u, middle});
        HfsFreeBlocksFrom(header, 0, 512, read, middle, UINT32_MAX);
    }
    ParseHfsMasterDirectoryBlock(bytes.data(), size, mdb);
    if (size > kHfsHeaderOffset && ParseHfsMasterDirectoryBlock(bytes.data() + kHfsHeaderOffset, size - kHfsHeaderOffset, mdb)) {
        const auto middle = static_cast<uint32_t>(size / mdb.blockSize / 2);
        HfsFilesAt(mdb, 0, 512, read, {0u, 1u, 2u, middle});
        HfsFreeBlocksFrom(mdb, 0, 512, read, middle, UINT32_MAX);
    }
    BTreeHeaderRecord tree;
    if (ReadBTreeHeaderRecord(bytes.data(), size, tree))
        HeaderFitsFile(tree, size, 512);

    std::vector<CatalogRecord> records;
    for (uint32_t nodeSize : {512u, 1024u, 4096u, 8192u, 32768u}) {
        for (size_t at = 0; at + nodeSize <= size; at += nodeSize) {
            for (bool classic : {false, true}) {
                records.clear();
                ReadCatalogLeaf(bytes.data() + at, nodeSize, classic, records);
            }
            std::vector<HfsAttributeRecord> attributes;
            ReadAttributeLeaf(bytes.data() + at, nodeSize, attributes);
        }
    }

    const size_t nodes = size / 512;
    if (nodes > 0) {
        for (bool classic : {false, true}) {
            OverflowTree overflow;
            overflow.classic = classic;
            overflow.nodeSize = 512;
            overflow.rootNode = 0;
            overflow.readNode = [&](uint32_t number, unsigned char* buffer) {
                if (number >= nodes)
                    return false;
                std::copy_n(bytes.data() + static_cast<size_t>(number) * 512, 512, buffer);
                return true;
            };
            std::vector<HfsExtent> extents;
            FindOverflowExtents(overflow, 20, kDataFork, extents);
            FindOverflowExtents(overflow, 4, kResourceFork, extents);
        }
    }
    return 0;
}
