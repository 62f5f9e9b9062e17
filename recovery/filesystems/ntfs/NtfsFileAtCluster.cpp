/*
 * Finds which files' unnamed data covers the given clusters of an NTFS volume. NtfsFilesAt takes
 * the MFT's own runs from its first record, walks the MFT in chunks along them and matches each
 * record's runs, decoded by UnnamedDataRuns, with the wanted clusters. Files in use win over
 * deleted ones; the runs of deleted files are then cut with the help of the volume's bitmap.
 * ReadThroughRuns turns a byte position in a file into a disk position for both the MFT and the
 * bitmap.
 */
#include "recovery/filesystems/ntfs/NtfsFileAtCluster.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/VolumeLabels.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr uint16_t kInUse = 0x0001;
constexpr uint32_t kBitmapRecord = 6;
// The MFT is read a mebibyte at a time.
constexpr unsigned long long kChunkBytes = 1 << 20;

// Reads the data of a file from byte `at` through its runs; false where its
// runs do not hold them or they cannot be read.
bool ReadThroughRuns(const std::vector<NtfsExtent>& runs, unsigned long long at, unsigned long long bytes,
                     unsigned int clusterSectors, unsigned int sectorBytes, long long volumeStart,
                     const NtfsSectorRead& read, unsigned char* buffer)
{
    const unsigned long long clusterBytes = static_cast<unsigned long long>(clusterSectors) * sectorBytes;
    unsigned long long runByte = 0;
    for (const NtfsExtent& run : runs) {
        const unsigned long long runBytes = run.clusters * clusterBytes;
        // The whole range must lie in one run; a range that crosses into the next run gives false,
        // even if the two touch on disk.
        if (at >= runByte && at + bytes <= runByte + runBytes) {
            if (run.lcn < 0)
                return false;
            // With 4096-byte clusters, a run at cluster 100 that begins at file byte 8192 puts
            // byte 12288 at disk byte 413696, sector 808 of 512 bytes. Both `at` and `bytes`
            // should be multiples of the sector size, as the divisions drop any rest.
            const unsigned long long disk = static_cast<unsigned long long>(run.lcn) * clusterBytes + (at - runByte);
            return read(volumeStart + static_cast<long long>(disk / sectorBytes),
                        static_cast<unsigned long>(bytes / sectorBytes), buffer);
        }
        runByte += runBytes;
    }
    return false;
}

} // namespace

// Returns the runs of the first matching attribute, with lcn -1 for sparse ones. Empty means no
// usable base record, no such attribute or a run that does not decode. `inUse` and `initialized`
// are left untouched on early failure, so callers set them beforehand.
std::vector<NtfsExtent> UnnamedDataRuns(uint8_t* record, uint32_t recordBytes, bool* inUse, uint64_t* initialized)
{
    if (recordBytes < 512 || !NtfsRecord::IsFileRecord(record) || !NtfsRecord::Fixup(record, recordBytes)
        || LoadLE64(record + 0x20) != 0)
        return {};
    if (inUse)
        *inUse = (LoadLE16(record + 0x16) & kInUse) != 0;
    const uint32_t limit = NtfsRecord::Limit(record, recordBytes);
    NtfsRecord::AttributeWalker walker(record, limit);
    NtfsRecord::Attribute attribute;
    while (walker.Next(attribute)) {
        // The unnamed data, non-resident, from its first cluster.
        if (attribute.type != Ntfs::kData || attribute.resident || attribute.length < 0x40
            || record[attribute.pos + 9] != 0)
            continue;
        // A piece that begins at a later cluster of the file would shift all positions counted
        // from the runs.
        if (LoadLE64(record + attribute.pos + 0x10) != 0)
            return {};
        if (initialized)
            *initialized = LoadLE64(record + attribute.pos + 0x38);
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
            // On disk a run's offset counts from the previous run's start: offsets 100 and then 50
            // mean clusters 100 and 150. The first run has no predecessor and starts from zero.
            lcn = Ntfs::RunStart(lcn, run.field, run.width, marker);
            runs.push_back({run.width == 0 ? -1 : lcn, run.length});
            marker = 'M';
            pos = next;
        }
        return runs;
    }
    return {};
}

std::map<unsigned long long, NtfsFileRuns> NtfsFilesAt(const unsigned char* boot, long long volumeStart,
                                                       unsigned int sectorBytes, const NtfsSectorRead& read,
                                                       const std::set<unsigned long long>& lcns)
{
    const unsigned int clusterSectors = Ntfs::BootClusterSectors(boot[13]);
    const unsigned int recordBytes = NtfsRecordBytes(boot, sectorBytes);
    const unsigned long long mftCluster = LoadLE64(boot + 48);
    // The bound of 2^40 on the MFT's cluster keeps the multiplication into sectors below from
    // overflowing.
    if (Ntfs::BootSectorBytes(boot) != sectorBytes || clusterSectors == 0 || recordBytes % sectorBytes != 0
        || mftCluster >= (1ull << 40))
        return {};
    const unsigned long long clusterBytes = static_cast<unsigned long long>(clusterSectors) * sectorBytes;
    std::vector<uint8_t> record(recordBytes);
    if (!read(volumeStart + static_cast<long long>(mftCluster * clusterSectors), recordBytes / sectorBytes, record.data()))
        return {};
    const std::vector<NtfsExtent> mft = UnnamedDataRuns(record.data(), recordBytes, nullptr, nullptr);
    std::map<unsigned long long, NtfsFileRuns> files;
    // Counts wanted clusters whose file is in use. Once it reaches lcns.size() no later record can
    // change the result, so the walk stops.
    size_t live = 0;
    std::vector<uint8_t> chunk;
    unsigned long long mftByte = 0;
    for (const NtfsExtent& extent : mft) {
        const unsigned long long bytes = extent.clusters * clusterBytes;
        for (unsigned long long at = 0; extent.lcn >= 0 && at < bytes && live < lcns.size(); at += kChunkBytes) {
            const unsigned long long size = std::min(kChunkBytes, bytes - at);
            chunk.assign(size, 0);
            if (!ReadThroughRuns(mft, mftByte + at, size, clusterSectors, sectorBytes, volumeStart, read, chunk.data()))
                continue;
            for (unsigned long long r = 0; r + recordBytes <= size; r += recordBytes) {
                bool inUse = false;
                uint64_t initialized = 0;
                const std::vector<NtfsExtent> runs = UnnamedDataRuns(chunk.data() + r, recordBytes, &inUse, &initialized);
                unsigned long long vcn = 0;
                for (const NtfsExtent& run : runs) {
                    const auto first = static_cast<unsigned long long>(run.lcn);
                    // For a run of 16 clusters at 1000 and wanted clusters 990, 1005 and 1020, the
                    // search starts at 1005, takes it (5 < 16) and stops at 1020 (20). Subtracting
                    // avoids an overflow of first + clusters. Sparse runs begin at the end and
                    // match nothing.
                    for (auto at = run.lcn < 0 ? lcns.end() : lcns.lower_bound(first);
                         at != lcns.end() && *at - first < run.clusters; ++at) {
                        // A file in use comes before a deleted one, the
                        // first of those before the others.
                        NtfsFileRuns& file = files[*at];
                        if (file.found && (!file.deleted || !inUse))
                            continue;
                        // A file in use is not replaced, so each cluster adds to the count at most
                        // once.
                        live += inUse ? 1 : 0;
                        file = {runs, initialized, vcn + (*at - first), true, !inUse};
                    }
                    // Sparse runs count too, since they take up room in the file: after 8 earlier
                    // clusters, the match at 1005 above has vcn 13.
                    vcn += run.clusters;
                }
            }
        }
        mftByte += bytes;
    }
    // Entries exist just for clusters that some file covers. If all of those files are in use,
    // there is nothing to cut and the bitmap is not needed.
    if (live == files.size())
        return files;
    // A deleted file's clusters are its own only up to the first one a file
    // holds now, as the volume's bitmap ($Bitmap, record 6) tells; all of
    // them are taken for held where it cannot be read.
    std::vector<uint8_t> bitmapRecord(recordBytes);
    std::vector<NtfsExtent> bitmap;
    if (ReadThroughRuns(mft, kBitmapRecord * recordBytes, recordBytes, clusterSectors, sectorBytes, volumeStart, read,
                        bitmapRecord.data()))
        bitmap = UnnamedDataRuns(bitmapRecord.data(), recordBytes, nullptr, nullptr);
    std::vector<uint8_t> sector(sectorBytes);
    long long loaded = -1;
    // Tells whether the bitmap marks a cluster as used, keeping the last sector read for
    // neighbouring clusters. With 512-byte sectors, cluster 40003 is bit 3 of byte 5000, which is
    // byte 392 of bitmap sector 9.
    const auto held = [&](unsigned long long cluster) {
        const auto at = static_cast<long long>(cluster / 8 / sectorBytes);
        if (at != loaded) {
            if (!ReadThroughRuns(bitmap, static_cast<unsigned long long>(at) * sectorBytes, sectorBytes, clusterSectors,
                                 sectorBytes, volumeStart, read, sector.data()))
                return true;
            loaded = at;
        }
        return (sector[cluster / 8 % sectorBytes] >> (cluster % 8) & 1) != 0;
    };
    for (auto& entry : files) {
        NtfsFileRuns& file = entry.second;
        if (!file.deleted)
            continue;
        std::vector<NtfsExtent> own;
        unsigned long long vcn = 0;
        for (const NtfsExtent& run : file.runs) {
            // The clusters before the one asked for are kept as they are.
            unsigned long long free = file.vcn > vcn ? std::min(run.clusters, file.vcn - vcn) : 0;
            vcn += run.clusters;
            // Sparse runs hold no clusters on disk, so they pass whole without a look at the
            // bitmap. For 16 clusters at 1000 with vcn 5, the check starts at 1005; if 1009 is
            // held, the run is cut to 9 clusters.
            while (free < run.clusters && (run.lcn < 0 || !held(static_cast<unsigned long long>(run.lcn) + free)))
                ++free;
            if (free > 0)
                own.push_back({run.lcn, free});
            // The first held cluster ends the file, so later runs are dropped even where their
            // clusters are free.
            if (free < run.clusters)
                break;
        }
        file.runs = std::move(own);
    }
    return files;
}
