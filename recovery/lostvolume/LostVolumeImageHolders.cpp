// A volume the search finds wholly inside an exFAT or NTFS volume it also
// found by its boot sector, or inside an HFS+ one it found by its volume
// header, is a disk image kept as one of that volume's files. Where that
// file is found (the exFAT or NTFS file, live or deleted, whose data holds
// the volume's first cluster, at its start or further on: a whole disk's
// image holds its volumes behind its partition table; or the HFS+ file the
// catalog lists, whose data begins at the volume's first allocation block),
// the volume is read along the file's own extents from there on, never
// as if the file lay in one run from the volume's first sector; of a deleted
// one, nothing from the first cluster another file holds on. What its
// extents do not reach reads as unreadable.

#include "recovery/lostvolume/QSearchVolumeThread.h"

#include "recovery/filesystems/common/ExFatFileAtCluster.h"
#include "recovery/filesystems/common/FormerFatTable.h"
#include "recovery/filesystems/hfs/HfsFilesAtBlock.h"
#include "recovery/filesystems/hfs/HfsVolumeStructures.h"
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

void QSearchVolumeThread::PlaceInHfsPlusHolder(const tagDriveInfo& outer)
{
    const unsigned int sectorBytes = m_nMultiplier * 512u;
    const long long start = static_cast<long long>(outer.llStartSector);
    const auto read = SectorsRead();
    const unsigned long headerSectors = (kHfsHeaderOffset + kHfsPlusVolumeHeaderBytes + sectorBytes - 1) / sectorBytes;
    std::vector<unsigned char> head(headerSectors * sectorBytes, 0);
    HfsPlusVolumeHeader header;
    if (!read(start, headerSectors, head.data())
        || !ParseHfsPlusVolumeHeader(head.data() + kHfsHeaderOffset, kHfsPlusVolumeHeaderBytes, header)
        || header.blockSize % sectorBytes != 0)
        return;
    const long long spb = header.blockSize / sectorBytes;
    // A file's data begins at an allocation block's start.
    std::vector<tagDriveInfo*> inside;
    std::set<uint32_t> blocks;
    for (tagDriveInfo* inner : VolumesInside(outer, start)) {
        const long long into = static_cast<long long>(inner->llStartSector) - start;
        if (into % spb == 0 && into / spb < header.totalBlocks) {
            inside.push_back(inner);
            blocks.insert(static_cast<uint32_t>(into / spb));
        }
    }
    if (inside.empty())
        return;
    const std::map<uint32_t, std::vector<HfsExtent>> files = HfsFilesAt(header, start, sectorBytes, read, blocks);
    for (tagDriveInfo* inner : inside) {
        const auto file = files.find(static_cast<uint32_t>((static_cast<long long>(inner->llStartSector) - start) / spb));
        if (file == files.end())
            continue;
        std::vector<SectorExtent> extents;
        for (const HfsExtent& extent : file->second)
            extents.push_back({start + extent.start * spb, extent.count * spb});
        PlaceAlongExtents(extents, 0, *inner);
    }
}
