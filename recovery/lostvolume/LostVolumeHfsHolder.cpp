// A volume the search finds inside an HFS or HFS+ volume is a disk image
// kept as one of its files. The search lists HFS+ volumes away from the
// disk's start, but no HFS volume, nor an HFS+ one at the disk's start (that
// one is the disk's own): those are read from the disk's first sector. The volume in the
// image is read along the extents of the file whose data begins at its
// first allocation block (its catalog record's, then the extents-overflow
// tree's), or of the file whose data holds that block, from there on (an
// image of a partitioned disk). Where the whole catalog names no such file,
// the file was deleted: its bytes are read in one run, as those of every
// deleted file are, but only up to the first block the volume's bitmap
// shows in use, which is another file's; where the first block itself is in
// use, nothing of the volume is read as if it lay there.

#include "recovery/lostvolume/QSearchVolumeThread.h"

#include "recovery/DiskManager/VolumeFragments.h"
#include "recovery/filesystems/hfs/HfsFilesAtBlock.h"
#include "recovery/filesystems/hfs/HfsVolumeStructures.h"

#include <algorithm>
#include <vector>

void QSearchVolumeThread::PlaceInDiskStartHfs()
{
    // A volume the search found at the disk's start is what begins it; an
    // HFS header there is one left from before.
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwVolumeKind == 1 && record->dwParentId == m_nDiskId && record->llStartSector == 0)
            return;
    }
    tagDriveInfo disk{};
    disk.llSectorCount = m_nDiskSectors;
    PlaceInHfsHolder(disk);
}

void QSearchVolumeThread::PlaceInHfsHolder(const tagDriveInfo& outer)
{
    const unsigned int sectorBytes = m_nMultiplier * 512u;
    const long long start = static_cast<long long>(outer.llStartSector);
    const auto read = SectorsRead();
    const std::vector<unsigned char> head = HfsVolumeHead(start, sectorBytes, read, kHfsPlusVolumeHeaderBytes);
    if (head.empty())
        return;
    const unsigned char* at = head.data() + kHfsHeaderOffset;
    HfsPlusVolumeHeader header;
    if (ParseHfsPlusVolumeHeader(at, kHfsPlusVolumeHeaderBytes, header)) {
        if (header.blockSize % sectorBytes != 0)
            return;
        PlaceInHfsBlocks(
            outer, start, header.blockSize / sectorBytes, header.totalBlocks,
            [&](const std::set<uint32_t>& blocks) { return HfsFilesAt(header, start, sectorBytes, read, blocks); },
            [&](uint32_t block, uint32_t most) { return HfsFreeBlocksFrom(header, start, sectorBytes, read, block, most); });
        return;
    }
    HfsMasterDirectoryBlock mdb;
    // A volume that wraps an HFS+ one holds no files but that volume, whose
    // own catalog places what is in its files.
    constexpr uint16_t kEmbeddedHfsPlus = 0x482B;
    if (!ParseHfsMasterDirectoryBlock(at, kHfsMdbBytes, mdb) || mdb.embedSignature == kEmbeddedHfsPlus)
        return;
    const std::optional<long long> blockZero = HfsBlockZeroSector(mdb, start, sectorBytes);
    if (!blockZero)
        return;
    PlaceInHfsBlocks(
        outer, *blockZero, mdb.blockSize / sectorBytes, mdb.totalBlocks,
        [&](const std::set<uint32_t>& blocks) { return HfsFilesAt(mdb, start, sectorBytes, read, blocks); },
        [&](uint32_t block, uint32_t most) { return HfsFreeBlocksFrom(mdb, start, sectorBytes, read, block, most); });
}

void QSearchVolumeThread::PlaceInHfsBlocks(const tagDriveInfo& outer, long long blockZero, long long spb,
                                           uint32_t totalBlocks, const HfsFilesLookup& filesAt,
                                           const HfsFreeLookup& freeFrom)
{
    // A file's data begins at an allocation block's start.
    std::vector<tagDriveInfo*> inside;
    std::set<uint32_t> blocks;
    const auto firstOf = [&](const tagDriveInfo* inner) {
        return static_cast<uint32_t>((static_cast<long long>(inner->llStartSector) - blockZero) / spb);
    };
    for (tagDriveInfo* inner : VolumesInside(outer, blockZero)) {
        const long long into = static_cast<long long>(inner->llStartSector) - blockZero;
        if (into % spb == 0 && into / spb < totalBlocks) {
            inside.push_back(inner);
            blocks.insert(firstOf(inner));
        }
    }
    if (inside.empty())
        return;
    const HfsFilesFound found = filesAt(blocks);
    const auto sectorsOf = [&](const std::vector<HfsExtent>& fork) {
        std::vector<SectorExtent> extents;
        for (const HfsExtent& extent : fork)
            extents.push_back({blockZero + extent.start * spb, extent.count * spb});
        return extents;
    };
    for (tagDriveInfo* inner : inside) {
        const uint32_t first = firstOf(inner);
        const auto file = found.files.find(first);
        if (file != found.files.end()) {
            PlaceAlongExtents(sectorsOf(file->second), 0, *inner);
            continue;
        }
        // Inside a file: along that file from the block on.
        const auto holder = found.within.find(first);
        if (holder != found.within.end()) {
            PlaceAlongExtents(sectorsOf(holder->second.extents), static_cast<long long>(holder->second.blocksInto) * spb,
                              *inner);
            continue;
        }
        // Without the whole catalog, no file is known not to hold it.
        if (!found.wholeCatalog)
            continue;
        if (InsideAnother(inner, inside))
            continue;
        const long long needed = (inner->llSectorCount + spb - 1) / spb;
        const std::optional<uint32_t> free = freeFrom(first, static_cast<uint32_t>(std::min<long long>(needed, totalBlocks)));
        // Unknown, or free for the whole volume: read as it lies.
        if (!free || *free >= needed)
            continue;
        if (*free == 0) {
            inner->bInFragmentedFile = 1;
            SetVolumeFragments(inner, {});
            continue;
        }
        PlaceAlongExtents({{blockZero + first * spb, *free * spb}}, 0, *inner);
    }
}
