/*
 * Finds which files own given clusters of an exFAT volume by walking its folder tree from the
 * root. Each folder taken from the pending list is loaded whole, its entry sets are checked and
 * parsed, subfolders go back on the list and files are matched against the wanted clusters. The
 * FAT table supplies the chains, while runs kept without one are counted out from their first
 * cluster. The allocation bitmap met in the root is remembered, so that a caller left with deleted
 * files can be given a test for clusters in use now.
 */
#include "recovery/filesystems/common/ExFatFileAtCluster.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/common/BootSectorVolumes.h"
#include "recovery/filesystems/common/FormerFatTable.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// At most 65,536 folders are walked, and the chains of files kept along
// their FAT followed for at most 2^24 clusters in all.
constexpr size_t kMostFolders = 65536;
constexpr size_t kMostChainClusters = size_t{1} << 24;

struct Folder
{
    uint32_t cluster;
    bool contiguous;
    // Counts only for a contiguous folder; a chained one is read as far as its FAT chain goes, up
    // to the folder limit.
    unsigned long long length;
};

// The clusters of a file in order: along its FAT chain, or in one run where
// it is kept without one.
std::vector<uint32_t> FileClusters(FormerFatTable& table, const ExFatEntrySet& set, unsigned long long clusterBytes)
{
    // Rounds up without adding to the length first, which could overflow for a damaged entry.
    // 10,000 bytes in clusters of 4096 give 2 + 1 = 3 clusters.
    const auto count = static_cast<size_t>(set.dataLength / clusterBytes + (set.dataLength % clusterBytes != 0));
    if (!set.Contiguous())
        return table.Chain(set.firstCluster, count);
    std::vector<uint32_t> clusters;
    // The sum is made in 64 bits so that a run near the top of the number range does not wrap
    // round to low clusters; the run ends at the first number that is no cluster.
    for (size_t i = 0; i < count && table.IsCluster(set.firstCluster + static_cast<uint64_t>(i)); ++i)
        clusters.push_back(static_cast<uint32_t>(set.firstCluster + i));
    return clusters;
}

} // namespace

std::vector<uint32_t> ExFatFolderClusters(FormerFatTable& table, uint32_t cluster, bool inOneRun,
                                          unsigned long long length, unsigned long long clusterBytes)
{
    // The folder limit is 2 MiB, so clusters of 32 KiB allow 64 of them. A cluster larger than the
    // limit still counts as one.
    const size_t most = static_cast<size_t>(std::max<unsigned long long>(exfat::kLargestFolderBytes / clusterBytes, 1));
    if (!inOneRun)
        return table.Chain(cluster, most);
    std::vector<uint32_t> clusters;
    // A folder whose recorded length is 0 still gets its first cluster read.
    const unsigned long long count = std::max<unsigned long long>((length + clusterBytes - 1) / clusterBytes, 1);
    for (unsigned long long i = 0; i < std::min<unsigned long long>(count, most); ++i)
        if (table.IsCluster(cluster + i))
            clusters.push_back(static_cast<uint32_t>(cluster + i));
    return clusters;
}

std::map<uint32_t, ExFatFileHolding> ExFatFilesAt(const ExFatBootVolume& volume, FormerFatTable& table,
                                                  unsigned int sectorBytes, const ExFatSectorRead& read,
                                                  const std::set<uint32_t>& wanted, ExFatHeld* held)
{
    const unsigned long long clusterSectors = volume.SectorsPerCluster();
    const unsigned long long clusterBytes = clusterSectors * sectorBytes;
    const auto sectorOf = [&](uint32_t c) {
        return volume.HeapStart() + (static_cast<long long>(c) - 2) * static_cast<long long>(clusterSectors);
    };
    // The boot sector gives only the root's first cluster, so the root is followed along its chain
    // and its length of 0 goes unused.
    std::vector<Folder> pending{{volume.rootCluster, false, 0}};
    std::set<uint32_t> walked;
    std::map<uint32_t, ExFatFileHolding> files;
    size_t live = 0;
    size_t chainClusters = 0;
    std::vector<uint32_t> bitmap;   // the clusters of the allocation bitmap
    unsigned long long bitmapBytes = 0;
    ExFatEntrySet set;
    // `live` counts the wanted clusters that already have a live file. The walk stops early once
    // all have one; a deleted file does not stop it, as a live one may still turn up and replace
    // it.
    while (!pending.empty() && walked.size() < kMostFolders && live < wanted.size()) {
        const Folder folder = pending.back();
        pending.pop_back();
        // Taking each first cluster once keeps damaged folders that point back to one another from
        // being walked for ever.
        if (!table.IsCluster(folder.cluster) || !walked.insert(folder.cluster).second)
            continue;
        const std::vector<uint32_t> clusters =
            ExFatFolderClusters(table, folder.cluster, folder.contiguous, folder.length, clusterBytes);
        // Zeroed beforehand because the result of the read is not looked at: a cluster the reader
        // leaves untouched then looks like the end of the folder.
        std::vector<unsigned char> data(clusters.size() * clusterBytes, 0);
        for (size_t i = 0; i < clusters.size(); ++i)
            read(sectorOf(clusters[i]), static_cast<unsigned long>(clusterSectors), data.data() + i * clusterBytes);
        for (size_t p = 0; p + exfat::kEntryBytes <= data.size() && data[p] != 0;) {
            if (data[p] == exfat::kBitmapEntry && folder.cluster == volume.rootCluster && bitmap.empty()) {
                bitmapBytes = LoadLE64(data.data() + p + 24);
                bitmap = table.Chain(LoadLE32(data.data() + p + 20),
                                     static_cast<size_t>((bitmapBytes + clusterBytes - 1) / clusterBytes));
            }
            if ((data[p] != exfat::kFileEntry && data[p] != exfat::kDeletedFileEntry)
                || !exfat::SetChecksumHolds(data.data(), data.size(), p)
                || !exfat::ParseEntrySet(data.data(), data.size(), p, set) || !set.hasStream) {
                // Moves on by one entry only, so that an intact set lying after a damaged one is
                // still found.
                p += exfat::kEntryBytes;
                continue;
            }
            p = std::max(set.end, p + exfat::kEntryBytes);
            // Only live folders are walked further; deleted ones are dropped by the test below.
            if (!set.deleted && (set.attributes & exfat::kFolderAttribute)) {
                pending.push_back({set.firstCluster, set.Contiguous(), set.dataLength});
                continue;
            }
            if ((set.attributes & exfat::kFolderAttribute) || set.dataLength == 0)
                continue;
            // A file kept in one run holds a cluster asked for where that
            // cluster lies in the run; one kept along its chain is followed
            // to find out.
            if (set.Contiguous()) {
                // The smallest wanted cluster not before the run decides. For a run of 5 clusters
                // from 100, a wanted 103 lies 3 in and counts, while 105 lies 5 in and does not.
                const auto from = wanted.lower_bound(set.firstCluster);
                const unsigned long long count = set.dataLength / clusterBytes + (set.dataLength % clusterBytes != 0);
                if (from == wanted.end() || *from - set.firstCluster >= count)
                    continue;
            } else if (!wanted.count(set.firstCluster) && chainClusters >= kMostChainClusters) {
                // With the chain budget spent, a chained file is followed only if its first
                // cluster is itself wanted.
                continue;
            }
            std::vector<uint32_t> own = FileClusters(table, set, clusterBytes);
            chainClusters += set.Contiguous() ? 0 : own.size();
            for (size_t i = 0; i < own.size(); ++i) {
                if (!wanted.count(own[i]))
                    continue;
                // A live file comes before a deleted one, the first of
                // those before the others.
                const auto found = files.find(own[i]);
                if (found != files.end() && (!found->second.set.deleted || set.deleted))
                    continue;
                live += set.deleted ? 0 : 1;
                // One file may hold several wanted clusters, so each gets its own copy of the set
                // and chain, with its own index.
                files[own[i]] = {set, own, i};
            }
        }
    }
    // Fewer live files than entries means that some cluster has only a deleted file to show.
    const bool anyDeleted = live < files.size();
    if (anyDeleted && held) {
        // A cluster is held where its bit in the bitmap is set, or where the
        // bitmap cannot tell.
        std::vector<unsigned char> loaded(clusterBytes);
        // The number of the bitmap cluster now in `loaded`, -1 for none, so that neighbouring
        // clusters are answered without another read.
        long long at = -1;
        // Kept past this call: what it reads with is copied in.
        const long long heapStart = volume.HeapStart();
        *held = [read, bitmap, bitmapBytes, clusterBytes, clusterSectors, heapStart, loaded, at](uint32_t c) mutable {
            // Bit 0 stands for cluster 2. With clusters of 4096 bytes, cluster 40,002 is bit
            // 40,000 in byte 5000, which is byte 904 of the bitmap's second cluster.
            const unsigned long long bit = c - 2ull;
            const unsigned long long index = bit / 8 / clusterBytes;
            if (c < 2 || bit / 8 >= bitmapBytes || index >= bitmap.size())
                return true;
            if (static_cast<long long>(index) != at) {
                const long long sector = heapStart + (static_cast<long long>(bitmap[index]) - 2) * static_cast<long long>(clusterSectors);
                if (!read(sector, static_cast<unsigned long>(clusterSectors), loaded.data()))
                    return true;
                at = static_cast<long long>(index);
            }
            return (loaded[bit / 8 % clusterBytes] >> (bit % 8) & 1) != 0;
        };
    }
    return files;
}
