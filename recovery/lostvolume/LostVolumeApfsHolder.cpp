// A volume the search finds wholly inside an APFS container it also found
// is a disk image kept as a file of one of the container's volumes. Where
// that file is found (the one whose file-extent records hold the volume's
// first block, at the file's start or further on: a whole disk's image holds
// its volumes behind its partition table), the volume is read along the
// file's extent records in logical order from there on, never as if the
// file lay in one run from the volume's first sector: a sparse extent, and
// what lies behind the file's size, read as zeros; what its extents do not
// reach (a gap between them, an extent outside the container) as
// unreadable. Where no file of the volumes whose trees can be read holds
// it, the file was deleted, or is one of an encrypted volume, whose tree
// cannot be read without its key: the volume is read in one run only up to
// the first block the container's space manager shows in use, which is
// another file's or the container's own; where its first block is in use,
// nothing of it is read as if it lay there, and where the space manager
// cannot be read, nothing past its first block. The whole container is
// placed once, by the first of its volumes listed.

#include "recovery/lostvolume/QSearchVolumeThread.h"

#include "recovery/filesystems/apfs/ApfsFilesAtBlock.h"
#include "recovery/filesystems/apfs/ApfsSpaceManager.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

void QSearchVolumeThread::PlaceInApfsHolder(const tagDriveInfo& outer)
{
    // Copied out of the packed record before they are used.
    const uint32_t blockSize = outer.APFSVolumeEntry.dwBlockSize;
    const unsigned int sectorBytes = m_nMultiplier * 512u;
    if (!outer.bAPFSVolume || blockSize < 4096 || blockSize > 65536 || blockSize % sectorBytes != 0)
        return;
    std::vector<const tagDriveInfo*> volumes;
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwVolumeKind == 1 && record->dwParentId == m_nDiskId && record->bLostVerified == 0
            && record->bAPFSVolume && record->llStartSector == outer.llStartSector
            && record->APFSVolumeEntry.dwBlockSize == blockSize)
            volumes.push_back(record);
    }
    if (volumes.empty() || volumes.front() != &outer)
        return;
    const long long spb = blockSize / sectorBytes;
    const long long start = static_cast<long long>(outer.llStartSector);
    const auto containerBlocks = static_cast<uint64_t>(outer.llSectorCount / spb);
    // Block 0 is the container's own.
    const std::vector<tagDriveInfo*> inside = VolumesInside(outer, start + spb);
    if (inside.empty())
        return;
    std::set<uint64_t> blocks;
    for (const tagDriveInfo* inner : inside)
        blocks.insert(static_cast<uint64_t>((static_cast<long long>(inner->llStartSector) - start) / spb));
    const auto read = SectorsRead();
    const auto inContainer = [containerBlocks](uint64_t block, uint64_t count) {
        return block < containerBlocks && count <= containerBlocks - block;
    };
    const ApfsNodeRead node = [&](uint64_t block, unsigned char* buffer) {
        return inContainer(block, 1) && read(start + static_cast<long long>(block) * spb, static_cast<unsigned long>(spb), buffer);
    };
    std::map<uint64_t, ApfsFileData> files;
    for (const tagDriveInfo* volume : volumes) {
        if (!volume->APFSVolumeEntry.bEncrypted)
            files.merge(ApfsFilesAt(node, blockSize, volume->APFSVolumeEntry.qwOmapOid,
                                    volume->APFSVolumeEntry.qwRootTreeOid, blocks));
    }
    // Read once, where a volume needs it.
    bool managerRead = false;
    std::optional<ApfsFreeRuns> freeRuns;
    for (tagDriveInfo* inner : inside) {
        const long long into = static_cast<long long>(inner->llStartSector) - start;
        const auto first = static_cast<uint64_t>(into / spb);
        const auto file = files.find(first);
        if (file == files.end()) {
            if (InsideAnother(inner, inside))
                continue;
            if (!managerRead)
                freeRuns = ApfsContainerFreeRuns(node, blockSize);
            managerRead = true;
            const auto needed = static_cast<uint64_t>((into % spb + inner->llSectorCount + spb - 1) / spb);
            const uint64_t free = freeRuns ? ApfsFreeBlocksFrom(*freeRuns, first, needed) : std::min<uint64_t>(1, needed);
            // Free for the whole volume: a deleted image whose blocks no
            // file took since, read as it lies.
            if (free >= needed)
                continue;
            std::vector<SectorExtent> run;
            if (free > 0)
                run.push_back({start + static_cast<long long>(first) * spb, static_cast<long long>(free) * spb});
            PlaceAlongExtents(run, into % spb, *inner);
            continue;
        }
        // Behind the file's size (a whole sector at least), it reads as
        // zeros, whatever its blocks hold.
        long long written = file->second.sized
                                ? static_cast<long long>(std::min<uint64_t>((file->second.size + sectorBytes - 1) / sectorBytes,
                                                                            static_cast<uint64_t>(outer.llSectorCount)))
                                : outer.llSectorCount;
        std::vector<SectorExtent> extents;
        uint64_t logical = 0;
        for (const ApfsDataExtent& extent : file->second.extents) {
            const uint64_t count = (extent.bytes + blockSize - 1) / blockSize;
            if (extent.logical != logical || count == 0 || count > containerBlocks
                || (extent.block != 0 && !inContainer(extent.block, count)))
                break;
            const auto sectors = static_cast<long long>(count) * spb;
            const long long kept = extent.block == 0 ? 0 : std::min(sectors, std::max(written, 0ll));
            if (kept > 0)
                extents.push_back({start + static_cast<long long>(extent.block) * spb, kept});
            if (sectors > kept)
                extents.push_back({-1, sectors - kept});
            written -= sectors;
            logical += count * blockSize;
        }
        PlaceAlongExtents(extents, static_cast<long long>(file->second.within / sectorBytes) + into % spb, *inner);
    }
}
