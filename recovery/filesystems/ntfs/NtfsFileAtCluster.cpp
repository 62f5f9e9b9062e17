#include "recovery/filesystems/ntfs/NtfsFileAtCluster.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/VolumeLabels.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"

namespace {

constexpr uint16_t kInUse = 0x0001;
// The MFT is read a mebibyte at a time.
constexpr unsigned long long kChunkBytes = 1 << 20;

} // namespace

std::vector<NtfsExtent> UnnamedDataRuns(uint8_t* record, uint32_t recordBytes)
{
    if (recordBytes < 512 || !NtfsRecord::IsFileRecord(record) || !NtfsRecord::Fixup(record, recordBytes)
        || !(LoadLE16(record + 0x16) & kInUse) || LoadLE64(record + 0x20) != 0)
        return {};
    const uint32_t limit = NtfsRecord::Limit(record, recordBytes);
    NtfsRecord::AttributeWalker walker(record, limit);
    NtfsRecord::Attribute attribute;
    while (walker.Next(attribute)) {
        // The unnamed data, non-resident, from its first cluster.
        if (attribute.type != Ntfs::kData || attribute.resident || attribute.length < 0x40
            || record[attribute.pos + 9] != 0)
            continue;
        if (LoadLE64(record + attribute.pos + 0x10) != 0)
            return {};
        const uint32_t end = attribute.pos + attribute.length;
        uint32_t pos = attribute.pos + LoadLE16(record + attribute.pos + 0x20);
        std::vector<NtfsExtent> runs;
        int64_t lcn = 0;
        uint8_t marker = 'S';
        while (pos < end && record[pos] != 0) {
            NtfsRecord::Run run;
            uint32_t next = 0;
            if (!NtfsRecord::RunAt(record, end, pos, run, next))
                return {};
            lcn = Ntfs::RunStart(lcn, run.field, run.width, marker);
            runs.push_back({run.width == 0 ? -1 : lcn, run.length});
            marker = 'M';
            pos = next;
        }
        return runs;
    }
    return {};
}

std::vector<NtfsExtent> NtfsFileRunsAt(const unsigned char* boot, long long volumeStart, unsigned int sectorBytes,
                                       const NtfsSectorRead& read, unsigned long long lcn)
{
    const unsigned int clusterSectors = Ntfs::BootClusterSectors(boot[13]);
    const unsigned int recordBytes = NtfsRecordBytes(boot, sectorBytes);
    const unsigned long long mftCluster = LoadLE64(boot + 48);
    if (Ntfs::BootSectorBytes(boot) != sectorBytes || clusterSectors == 0 || recordBytes % sectorBytes != 0
        || mftCluster >= (1ull << 40))
        return {};
    const unsigned long long clusterBytes = static_cast<unsigned long long>(clusterSectors) * sectorBytes;
    const auto sectorOf = [&](unsigned long long cluster) {
        return volumeStart + static_cast<long long>(cluster * clusterSectors);
    };
    std::vector<uint8_t> record(recordBytes);
    if (!read(sectorOf(mftCluster), recordBytes / sectorBytes, record.data()))
        return {};
    const std::vector<NtfsExtent> mft = UnnamedDataRuns(record.data(), recordBytes);
    std::vector<uint8_t> chunk;
    for (const NtfsExtent& extent : mft) {
        if (extent.lcn < 0)
            continue;
        const unsigned long long bytes = extent.clusters * clusterBytes;
        for (unsigned long long at = 0; at < bytes; at += kChunkBytes) {
            const unsigned long long size = std::min(kChunkBytes, bytes - at);
            chunk.assign(size, 0);
            if (!read(sectorOf(static_cast<unsigned long long>(extent.lcn)) + static_cast<long long>(at / sectorBytes),
                      static_cast<unsigned long>(size / sectorBytes), chunk.data()))
                continue;
            for (unsigned long long r = 0; r + recordBytes <= size; r += recordBytes) {
                std::vector<NtfsExtent> runs = UnnamedDataRuns(chunk.data() + r, recordBytes);
                if (!runs.empty() && runs.front().lcn == static_cast<long long>(lcn))
                    return runs;
            }
        }
    }
    return {};
}
