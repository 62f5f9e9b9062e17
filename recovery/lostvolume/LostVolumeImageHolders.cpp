// A volume the search finds wholly inside an exFAT or NTFS volume it also
// found by its boot sector, or inside an HFS+ one it found by its volume
// header, is a disk image kept as one of that volume's files. Where that
// file is found (the exFAT or NTFS file, live or deleted, or the HFS+ file
// the catalog lists, whose data begins at the volume's first cluster or
// allocation block), the volume is read along the file's own extents, never
// as if the file lay in one run from the volume's first sector; of a deleted
// one, nothing from the first cluster another file holds on. What its
// extents do not reach reads as unreadable.

#include "recovery/lostvolume/QSearchVolumeThread.h"

#include "recovery/filesystems/common/ExFatFileAtCluster.h"
#include "recovery/filesystems/common/FormerFatTable.h"
#include "recovery/filesystems/ntfs/NtfsFileAtCluster.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <optional>
#include <vector>

void QSearchVolumeThread::PlaceInExFatHolder(const tagDriveInfo& outer)
{
    const unsigned int sectorBytes = m_nMultiplier * 512u;
    std::vector<unsigned char> boot(sectorBytes, 0);
    const long long start = static_cast<long long>(outer.llStartSector);
    if (!ReadOneSector(start, boot.data()))
        return;
    const auto readOne = [this](long long sector, unsigned char* buffer) { return ReadOneSector(sector, buffer); };
    const std::optional<ExFatBootVolume> exfat = ExFatVolumeOfBootSector(boot.data(), start, sectorBytes, readOne);
    if (!exfat || exfat->start != start || (1u << exfat->sectorShift) != sectorBytes)
        return;
    const auto read = SectorsRead();
    FormerFatTable table(*exfat, sectorBytes, read);
    const auto spc = static_cast<long long>(exfat->SectorsPerCluster());
    const auto clusterSector = [&](uint32_t cluster) { return exfat->HeapStart() + (cluster - 2ll) * spc; };
    // A file's data begins at a cluster's start.
    std::vector<tagDriveInfo*> inside;
    std::set<uint32_t> firstClusters;
    const auto firstOf = [&](const tagDriveInfo* inner) {
        return static_cast<uint32_t>((static_cast<long long>(inner->llStartSector) - exfat->HeapStart()) / spc + 2);
    };
    for (tagDriveInfo* inner : VolumesInside(outer, exfat->HeapStart())) {
        if ((static_cast<long long>(inner->llStartSector) - exfat->HeapStart()) % spc == 0) {
            inside.push_back(inner);
            firstClusters.insert(firstOf(inner));
        }
    }
    if (inside.empty())
        return;
    ExFatHeld held;
    const std::map<uint32_t, ExFatEntrySet> files = ExFatFilesAt(*exfat, table, sectorBytes, read, firstClusters, &held);
    for (tagDriveInfo* inner : inside) {
        const uint32_t first = firstOf(inner);
        const auto found = files.find(first);
        if (found == files.end())
            continue;
        const ExFatEntrySet* file = &found->second;
        const auto count = static_cast<size_t>((file->dataLength + spc * sectorBytes - 1) / (spc * sectorBytes));
        std::vector<uint32_t> clusters;
        if (file->Contiguous()) {
            for (size_t i = 0; i < count && table.IsCluster(first + i); ++i)
                clusters.push_back(static_cast<uint32_t>(first + i));
        } else {
            // A deleted file's chain stays in the FAT until its clusters are
            // given out again.
            clusters = table.Chain(first, count);
        }
        // Of a deleted file, nothing from the first cluster a file holds now.
        if (file->deleted && held) {
            const auto taken = std::find_if(clusters.begin(), clusters.end(), held);
            clusters.erase(taken, clusters.end());
        }
        std::vector<SectorExtent> extents;
        for (const uint32_t cluster : clusters)
            extents.push_back({clusterSector(cluster), spc});
        PlaceAlongExtents(extents, 0, *inner);
    }
}

void QSearchVolumeThread::PlaceInNtfsHolder(const tagDriveInfo& outer)
{
    const unsigned int sectorBytes = m_nMultiplier * 512u;
    std::vector<unsigned char> boot(sectorBytes, 0);
    const long long start = static_cast<long long>(outer.llStartSector);
    if (!ReadOneSector(start, boot.data()) || std::memcmp(boot.data() + 3, "NTFS    ", 8) != 0)
        return;
    const unsigned int spc = Ntfs::BootClusterSectors(boot[13]);
    if (spc == 0)
        return;
    const auto read = SectorsRead();
    // A file's data begins at a cluster's start.
    std::vector<tagDriveInfo*> inside;
    std::set<unsigned long long> clusters;
    for (tagDriveInfo* inner : VolumesInside(outer, start)) {
        const long long into = static_cast<long long>(inner->llStartSector) - start;
        if (into % spc == 0) {
            inside.push_back(inner);
            clusters.insert(static_cast<unsigned long long>(into / spc));
        }
    }
    if (inside.empty())
        return;
    const std::map<unsigned long long, NtfsFileRuns> files = NtfsFilesAt(boot.data(), start, sectorBytes, read, clusters);
    for (tagDriveInfo* inner : inside) {
        const auto file = files.find(static_cast<unsigned long long>(static_cast<long long>(inner->llStartSector) - start) / spc);
        if (file == files.end())
            continue;
        // Behind the bytes written (a whole sector at least), the file
        // reads as zeros, whatever its clusters hold.
        long long written = static_cast<long long>((file->second.initialized + sectorBytes - 1) / sectorBytes);
        std::vector<SectorExtent> extents;
        for (const NtfsExtent& run : file->second.runs) {
            const auto sectors = static_cast<long long>(run.clusters * spc);
            const long long kept = run.lcn < 0 ? 0 : std::min(sectors, std::max(written, 0ll));
            if (kept > 0)
                extents.push_back({start + run.lcn * spc, kept});
            if (sectors > kept)
                extents.push_back({-1, sectors - kept});
            written -= sectors;
        }
        PlaceAlongExtents(extents, 0, *inner);
    }
}
