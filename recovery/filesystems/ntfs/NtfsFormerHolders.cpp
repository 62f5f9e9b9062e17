/*
 * Translates sectors of a former volume that lies inside a file into sectors of the scanned
 * volume. The constructor takes the cluster size from the boot sector, looks up once which files
 * hold the clusters the former volumes start in, and keeps one entry per volume; Sectors() then
 * works from those runs without reading. If the boot sector gives no cluster size, no entries are
 * kept and Sectors() returns its input unchanged.
 */
#include "recovery/filesystems/ntfs/NtfsFormerHolders.h"

#include "recovery/filesystems/ntfs/NtfsStructures.h"

#include <set>

NtfsFormerHolders::NtfsFormerHolders(const std::vector<long long>& starts, unsigned int sectorBytes,
                                     const NtfsSectorRead& read)
    : m_sectorBytes(sectorBytes)
{
    std::vector<unsigned char> boot(sectorBytes, 0);
    if (starts.empty() || !read(0, 1, boot.data()))
        return;
    m_clusterSectors = Ntfs::BootClusterSectors(boot[13]);
    if (m_clusterSectors == 0)
        return;
    std::set<unsigned long long> clusters;
    for (const long long start : starts) {
        if (start >= 0)
            clusters.insert(static_cast<unsigned long long>(start) / m_clusterSectors);
    }
    const std::map<unsigned long long, NtfsFileRuns> files = NtfsFilesAt(boot.data(), 0, sectorBytes, read, clusters);
    for (const long long start : starts) {
        Holder holder{start, {}};
        const auto file = start >= 0 ? files.find(static_cast<unsigned long long>(start) / m_clusterSectors) : files.end();
        if (file != files.end())
            holder.file = file->second;
        // Volumes without a file are stored too, so that the index in m_holders stays the volume's
        // number.
        m_holders.push_back(std::move(holder));
    }
}

long long NtfsFormerHolders::Sectors(size_t volume, long long sector, unsigned long long count) const
{
    if (volume >= m_holders.size() || !m_holders[volume].file.found)
        return sector;
    const Holder& holder = m_holders[volume];
    // With 8 sectors per cluster, a start of 1003 and VCN 2, sector 1005 lies 2 + 16 + 3 = 21
    // sectors into the file.
    const long long into = sector - holder.start;
    // The volume begins where the file holds its first sector, at the
    // file's start or further on (a whole disk's image).
    const unsigned long long from = static_cast<unsigned long long>(into) + holder.file.vcn * m_clusterSectors
                                    + static_cast<unsigned long long>(holder.start) % m_clusterSectors;
    // Behind the bytes written the file reads as zeros, whatever its
    // clusters hold.
    if (into < 0 || (from + count) * m_sectorBytes > holder.file.initialized)
        return -1;
    unsigned long long runStart = 0;
    for (const NtfsExtent& run : holder.file.runs) {
        const unsigned long long sectors = run.clusters * m_clusterSectors;
        if (from < runStart + sectors) {
            // A request that crosses the end of its run is refused, even if the next run follows
            // on directly.
            if (run.lcn < 0 || from + count > runStart + sectors)
                return -1;
            return static_cast<long long>(static_cast<unsigned long long>(run.lcn) * m_clusterSectors + from - runStart);
        }
        runStart += sectors;
    }
    return -1;
}
