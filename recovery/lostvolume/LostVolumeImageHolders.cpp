// A volume the search finds wholly inside an exFAT or NTFS volume it also
// found by its boot sector is a disk image kept as one of that volume's
// files. Where that file is found (live or deleted, its data holding the
// volume's first cluster, at its start or further on: a whole disk's image
// holds its volumes behind its partition table), the volume is read along
// the file's own extents from there on, never as if the file lay in one run
// from the volume's first sector; of a deleted one, nothing from the first
// cluster another file holds on. What its extents do not reach reads as
// unreadable. The HFS and HFS+ holders are in LostVolumeHfsHolder.cpp, the
// APFS one in LostVolumeApfsHolder.cpp.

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
    const std::vector<tagDriveInfo*> inside = VolumesInside(outer, exfat->HeapStart());
    if (inside.empty())
        return;
    const auto into = [&](const tagDriveInfo* inner) { return static_cast<long long>(inner->llStartSector) - exfat->HeapStart(); };
    std::set<uint32_t> clusters;
    for (const tagDriveInfo* inner : inside)
        clusters.insert(static_cast<uint32_t>(into(inner) / spc + 2));
    ExFatHeld held;
    const std::map<uint32_t, ExFatFileHolding> files = ExFatFilesAt(*exfat, table, sectorBytes, read, clusters, &held);
    for (tagDriveInfo* inner : inside) {
        const auto found = files.find(static_cast<uint32_t>(into(inner) / spc + 2));
        if (found == files.end())
            continue;
        const ExFatFileHolding& file = found->second;
        std::vector<uint32_t> own = file.clusters;
        // Of a deleted file, nothing from the first cluster a file holds
        // now where the volume lies.
        if (file.set.deleted && held)
            own.erase(std::find_if(own.begin() + static_cast<long>(file.index), own.end(), held), own.end());
        std::vector<SectorExtent> extents;
        for (const uint32_t cluster : own)
            extents.push_back({clusterSector(cluster), spc});
        PlaceAlongExtents(extents, static_cast<long long>(file.index) * spc + into(inner) % spc, *inner);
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
    const std::vector<tagDriveInfo*> inside = VolumesInside(outer, start);
    if (inside.empty())
        return;
    std::set<unsigned long long> clusters;
    for (const tagDriveInfo* inner : inside)
        clusters.insert((inner->llStartSector - outer.llStartSector) / spc);
    const std::map<unsigned long long, NtfsFileRuns> files = NtfsFilesAt(boot.data(), start, sectorBytes, read, clusters);
    for (tagDriveInfo* inner : inside) {
        const unsigned long long into = inner->llStartSector - outer.llStartSector;
        const auto file = files.find(into / spc);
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
        PlaceAlongExtents(extents, static_cast<long long>(file->second.vcn * spc + into % spc), *inner);
    }
}
