/*
 * Lists the block runs of a file's data or resource fork, in file order, from its catalog record
 * and, for what is still lacking, from the extents overflow tree.
 */
#include "recovery/filesystems/hfs/MacFileSys.h"

#include "recovery/filesystems/hfs/HfsExtentsOverflow.h"
#include "recovery/results/tagNTDIR.h"

std::vector<HfsExtent> MacFileSys::ForkExtents(const tagNTDIR& entry, unsigned char fork)
{
    const int64_t size = entry.llFileSize;
    // A negative size counts as 0, which gives a data fork no runs at all.
    return ForkExtents(entry.qwEntryId, size > 0 ? static_cast<uint64_t>(size) : 0, entry.pHfsExtra, fork);
}

// The runs of a fork: its catalog extents while they are needed, then the
// overflow tree when they do not cover the fork.
std::vector<HfsExtent> MacFileSys::ForkExtents(uint64_t fileId, uint64_t dataSize, const HFSCatalogInfo* info,
                                               unsigned char fork)
{
    std::vector<HfsExtent> runs;
    if (!info || m_nBlockSize == 0)
        return runs;
    const bool resource = fork == kResourceFork;
    const uint64_t size = resource ? info->qwResourceSize : dataSize;
    const HFSCatalogInfo::Extent* extents = resource ? info->resourceExtents : info->dataExtents;
    const int inCatalog = m_byVolumeKind == 1 ? 3 : 8;
    uint64_t covered = 0;
    // Stops once the fork is covered: with 4096-byte blocks, a 10000-byte fork and runs of 2 and 1
    // blocks, 8192 and then 12288 bytes are covered, and later slots are ignored.
    for (int i = 0; i < inCatalog && covered < size; ++i) {
        if (extents[i].dwStartBlock == 0 && extents[i].dwBlockCount == 0)
            return runs;
        if (extents[i].dwBlockCount == 0)
            return runs;
        runs.push_back({extents[i].dwStartBlock, extents[i].dwBlockCount});
        covered += static_cast<uint64_t>(extents[i].dwBlockCount) * m_nBlockSize;
    }
    // Reached with bytes lacking only when every catalog slot held a run, since an empty slot
    // returns above.
    if (covered < size)
        GetFurtherExtents(static_cast<unsigned long>(fileId), fork, runs);
    return runs;
}
