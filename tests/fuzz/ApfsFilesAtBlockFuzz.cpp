// The look-up of the files whose data begins at given blocks of an APFS
// volume, over a container: the volume its superblock lists first, its object
// map walked and its file-system tree's leaves read for inodes and extent
// records, the blocks asked for being every block the input writes; and the
// free blocks the space manager of the checkpoint block 0 names shows.
//
// Inputs are sparse block records (see SparseMemorySource), as for the scans.

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/ApfsFilesAtBlock.h"
#include "recovery/filesystems/apfs/ApfsSpaceManager.h"
#include "tests/fuzz/ApfsSeal.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

constexpr uint32_t kBlockSize = 4096;
constexpr size_t kRecord = 4 + kBlockSize;
constexpr uint32_t kMaxBlocks = 24576;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kRecord)
        return 0;
    std::vector<uint8_t> records(data, data + size);
    // Inputs that are not whole records keep their own checksums.
    std::set<uint64_t> blocks;
    for (size_t at = 0; at + kRecord <= size; at += kRecord) {
        if (size % kRecord == 0)
            SealApfsBlock(records.data() + at + 4, kBlockSize);
        blocks.insert((records[at] | records[at + 1] << 8 | records[at + 2] << 16 | uint32_t(records[at + 3]) << 24)
                      % kMaxBlocks);
    }
    const SparseMemorySource source(records.data(), records.size(), kBlockSize, kMaxBlocks);
    QString path = source.Path();
    if (path.isEmpty())
        return 0;
    APFSVol& container = pApp.m_apfsVol;
    container.FillVolumeSuperBlockList();
    container.InitVolumeSuperBlocks();
    container.InitNXSBList(1);
    if (container.ValidateContainerSuperBlocks(path.data(), 0) && container.m_pVolumeEntryHead) {
        const _APFSVolumeEntry volume = *container.m_pVolumeEntryHead;
        const uint64_t blockCount = source.Size() / kBlockSize;
        const ApfsNodeRead read = [&](uint64_t block, unsigned char* node) {
            return block < blockCount
                   && _ReadDisk(1, path, static_cast<long long>(block * (kBlockSize / 512)), node, kBlockSize, 0)
                          == static_cast<int>(kBlockSize);
        };
        for (const auto& [first, file] : ApfsFilesAt(read, kBlockSize, volume.qwOmapOid, volume.qwRootTreeOid, blocks)) {
            // The files found hold the block they were asked for, as far
            // into them as they say.
            const auto holds = [&, first = first, &file = file](const ApfsDataExtent& extent) {
                return extent.block != 0 && first >= extent.block
                       && first - extent.block < (extent.bytes + kBlockSize - 1) / kBlockSize
                       && file.within == extent.logical + (first - extent.block) * kBlockSize;
            };
            if (blocks.count(first) == 0 || std::none_of(file.extents.begin(), file.extents.end(), holds))
                __builtin_trap();
        }
        // Free runs come in block order, apart, none empty.
        if (const std::optional<ApfsFreeRuns> runs = ApfsContainerFreeRuns(read, kBlockSize)) {
            for (size_t i = 0; i < runs->size(); ++i) {
                if ((*runs)[i].first >= (*runs)[i].second || (i > 0 && (*runs)[i].first <= (*runs)[i - 1].second))
                    __builtin_trap();
            }
        }
    }
    container.FillVolumeSuperBlockList();
    return 0;
}
