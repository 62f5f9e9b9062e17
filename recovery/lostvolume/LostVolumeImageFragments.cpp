// A volume the search finds wholly inside a FAT volume it also found is a
// disk image kept as one of that volume's files (or one deleted since). The
// file may lie in fragments: the volume is then read along its chain in the
// holding volume's FAT, never as if it lay in one run from its first sector;
// of a deleted one, nothing from the first cluster another file holds on.
// A FAT volume found by its folders alone is read so where its first FAT
// begins where the layout rebuilt from them puts it; else nothing of the
// volume inside it is read past the cluster that holds its first sector.
// The other holders are in LostVolumeImageHolders.cpp (exFAT, NTFS),
// LostVolumeHfsHolder.cpp (HFS, HFS+) and LostVolumeApfsHolder.cpp.

#include "recovery/lostvolume/QSearchVolumeThread.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/VolumeFragments.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/BootSectorVolumes.h"
#include "recovery/filesystems/common/FormerFatTable.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

// A volume found by its boot sector (or a backup one).
bool FoundByBootSector(const tagDriveInfo* record, uint32_t diskId)
{
    return record->dwVolumeKind == 1 && record->dwParentId == diskId && record->bLostVerified == 0;
}

// The layout the search gave a FAT12/16 volume it rebuilt from its folders:
// its reserved sectors, two FATs and root folder in front of its data.
FatBootVolume RebuiltFatLayout(const tagDriveInfo& record)
{
    FatBootVolume fat;
    fat.start = static_cast<long long>(record.llStartSector);
    fat.kind = record.bPartitionType;
    fat.sectorsPerCluster = record.bSectorsPerCluster;
    fat.fatCount = 2;
    fat.reservedSectors = record.dwFATStart;
    fat.fatSectors = static_cast<uint32_t>(record.llFATSectors);
    fat.rootDirSectors = record.wRootEntries;
    fat.ownSectors = static_cast<unsigned long long>(std::max<long long>(record.llSectorCount, 0));
    return fat;
}

} // namespace

std::optional<FatBootVolume> QSearchVolumeThread::HoldingFatVolume(const tagDriveInfo* record)
{
    const unsigned int sectorBytes = m_nMultiplier * 512u;
    std::vector<unsigned char> boot(sectorBytes, 0);
    const auto read = [this](long long sector, unsigned char* buffer) { return ReadOneSector(sector, buffer); };
    const long long start = static_cast<long long>(record->llStartSector);
    for (const long long at : {start, start + 6}) {
        if (!ReadOneSector(at, boot.data()))
            continue;
        const std::optional<FatBootVolume> volume = FatVolumeOfBootSector(boot.data(), at, sectorBytes, read);
        if (volume && volume->start == start)
            return volume;
    }
    return std::nullopt;
}

void QSearchVolumeThread::ReadImagesThroughTheirFiles(bool keepMarks)
{
    // Volumes a reopened search file marks as lying in fragments stay so, and
    // read nothing, where the fragments are not found again.
    std::vector<tagDriveInfo*> marked;
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwVolumeKind != 1 || record->dwParentId != m_nDiskId)
            continue;
        ForgetVolumePlacing(record);
        if (keepMarks && record->bInFragmentedFile)
            marked.push_back(record);
        record->bInFragmentedFile = 0;
    }
    // First, so that a volume in an image inside a file there is placed by
    // that image's holder after.
    PlaceInDiskStartHfs();
    for (const tagDriveInfo* outer = pDriveListStart; outer; outer = outer->pNext) {
        if (!FoundByBootSector(outer, m_nDiskId))
            continue;
        switch (static_cast<DriveFsCode>(outer->bFileSystem)) {
        case DriveFsCode::Fat: PlaceInFatHolder(*outer); break;
        case DriveFsCode::ExFat: PlaceInExFatHolder(*outer); break;
        case DriveFsCode::Ntfs: PlaceInNtfsHolder(*outer); break;
        case DriveFsCode::HfsPlus: PlaceInHfsHolder(*outer); break;
        case DriveFsCode::Apfs: PlaceInApfsHolder(*outer); break;
        default: break;
        }
    }
    PlaceInRebuiltFatHolders();
    for (tagDriveInfo* record : marked) {
        if (record->bInFragmentedFile)
            continue;
        record->bInFragmentedFile = 1;
        SetVolumeFragments(record, {});
    }
}

std::vector<tagDriveInfo*> QSearchVolumeThread::VolumesInside(const tagDriveInfo& outer, long long first) const
{
    std::vector<tagDriveInfo*> inside;
    const long long end = static_cast<long long>(outer.llStartSector) + outer.llSectorCount;
    for (tagDriveInfo* inner = pDriveListStart; inner; inner = inner->pNext) {
        const long long start = static_cast<long long>(inner->llStartSector);
        if (inner != &outer && inner->dwVolumeKind == 1 && inner->dwParentId == m_nDiskId && start >= first
            && inner->llSectorCount > 0 && start + inner->llSectorCount <= end)
            inside.push_back(inner);
    }
    return inside;
}

bool QSearchVolumeThread::InsideAnother(const tagDriveInfo* inner, const std::vector<tagDriveInfo*>& inside)
{
    const long long end = static_cast<long long>(inner->llStartSector) + inner->llSectorCount;
    return std::any_of(inside.begin(), inside.end(), [&](const tagDriveInfo* other) {
        return other != inner && other->llStartSector <= inner->llStartSector
               && static_cast<long long>(other->llStartSector) + other->llSectorCount >= end
               && other->llSectorCount > inner->llSectorCount;
    });
}

std::function<bool(long long, unsigned long, unsigned char*)> QSearchVolumeThread::SectorsRead() const
{
    const unsigned long long sectorBytes = m_nMultiplier * 512ull;
    return [this, sectorBytes](long long sector, unsigned long count, unsigned char* buffer) {
        return Read(sector, buffer, static_cast<unsigned int>(count * sectorBytes)) > 0;
    };
}

void QSearchVolumeThread::PlaceInFatHolder(const tagDriveInfo& outer)
{
    const std::optional<FatBootVolume> fat = HoldingFatVolume(&outer);
    if (!fat || fat->sectorsPerCluster == 0)
        return;
    FormerFatTable table(*fat, m_nMultiplier * 512u, SectorsRead());
    for (tagDriveInfo* inner : VolumesInside(outer, fat->DataStart()))
        PlaceAlongChain(table, *fat, *inner);
}

void QSearchVolumeThread::PlaceInRebuiltFatHolders()
{
    struct Holder
    {
        const tagDriveInfo* record;
        FatBootVolume fat;
        bool proved;   // its first FAT begins like one where the layout puts it
    };
    // What lies in a volume found otherwise was placed by that one, or is
    // not a file of a FAT volume.
    std::set<const tagDriveInfo*> placed;
    std::vector<Holder> holders;
    std::vector<unsigned char> sector(m_nMultiplier * 512u, 0);
    for (const tagDriveInfo* outer = pDriveListStart; outer; outer = outer->pNext) {
        if (outer->dwVolumeKind != 1 || outer->dwParentId != m_nDiskId)
            continue;
        if (outer->bLostVerified != 1 || static_cast<DriveFsCode>(outer->bFileSystem) != DriveFsCode::Fat) {
            for (const tagDriveInfo* inner : VolumesInside(*outer, static_cast<long long>(outer->llStartSector)))
                placed.insert(inner);
        } else if (outer->bSectorsPerCluster != 0) {
            const FatBootVolume fat = RebuiltFatLayout(*outer);
            const bool proved =
                fat.kind < 2 && ReadOneSector(fat.FirstFatSector(), sector.data()) && IsFatSignature(sector.data());
            holders.push_back({outer, fat, proved});
        }
    }
    // A layout its FAT proves is read along its chains first; the other
    // readings of the same folders prove only the cluster that holds the
    // volume's first sector, behind which the volume reads as unreadable.
    std::stable_partition(holders.begin(), holders.end(), [](const Holder& holder) { return holder.proved; });
    for (const Holder& holder : holders) {
        const FatBootVolume& fat = holder.fat;
        FormerFatTable table(fat, m_nMultiplier * 512u, SectorsRead());
        for (tagDriveInfo* inner : VolumesInside(*holder.record, fat.DataStart())) {
            if (!placed.insert(inner).second)
                continue;
            if (holder.proved) {
                PlaceAlongChain(table, fat, *inner);
                continue;
            }
            const long long into = static_cast<long long>(inner->llStartSector) - fat.DataStart();
            const long long spc = fat.sectorsPerCluster;
            PlaceAlongExtents({{fat.DataStart() + into / spc * spc, spc}}, into % spc, *inner);
        }
    }
}

void QSearchVolumeThread::PlaceAlongChain(FormerFatTable& table, const FatBootVolume& fat, tagDriveInfo& inner)
{
    const long long spc = fat.sectorsPerCluster;
    const long long start = static_cast<long long>(inner.llStartSector);
    const long long into = start - fat.DataStart();
    const auto first = static_cast<uint32_t>(into / spc + 2);
    const long long within = into % spc;
    const auto clusters = static_cast<size_t>((within + inner.llSectorCount + spc - 1) / spc);
    const std::vector<uint32_t> chain = table.Chain(first, clusters);
    const auto clusterSector = [&](uint32_t cluster) { return fat.DataStart() + (cluster - 2ll) * spc; };
    if (chain.empty()) {
        // A free cluster where the volume begins: the image was deleted, and
        // its bytes are read where they lie, as those of every deleted file
        // are, but only up to the first cluster a live file holds now: that
        // one is the other file's, and where the image went on from there
        // is not known.
        size_t free = 0;
        while (free < clusters && table.IsCluster(first + free)) {
            const std::optional<uint32_t> entry = table.Entry(static_cast<uint32_t>(first + free));
            if (!entry || *entry != 0)
                break;
            ++free;
        }
        if (free > 0 && free < clusters)
            PlaceAlongExtents({{clusterSector(first), static_cast<long long>(free) * spc}}, within, inner);
        return;
    }
    std::vector<SectorExtent> extents;
    for (const uint32_t cluster : chain)
        extents.push_back({clusterSector(cluster), spc});
    PlaceAlongExtents(extents, within, inner);
}

void QSearchVolumeThread::PlaceAlongExtents(const std::vector<SectorExtent>& extents, long long within, tagDriveInfo& inner)
{
    const unsigned long long sectorBytes = m_nMultiplier * 512ull;
    const unsigned long long volumeBytes = static_cast<unsigned long long>(inner.llSectorCount) * sectorBytes;
    std::vector<VolumeFragment> fragments;
    unsigned long long volumeByte = 0;
    for (const SectorExtent& extent : extents) {
        const long long skip = std::min(within, extent.sectors);
        within -= skip;
        if (extent.sectors == skip)
            continue;
        const bool zeros = extent.sector < 0;
        const unsigned long long bytes = static_cast<unsigned long long>(extent.sectors - skip) * sectorBytes;
        const unsigned long long disk = zeros ? 0 : static_cast<unsigned long long>(extent.sector + skip) * sectorBytes;
        VolumeFragment* last = fragments.empty() ? nullptr : &fragments.back();
        if (last && last->zeros == zeros && (zeros || last->diskByte + last->bytes == disk))
            last->bytes += bytes;
        else
            fragments.push_back({volumeByte, disk, bytes, zeros});
        volumeByte += bytes;
        if (volumeByte >= volumeBytes)
            break;
    }
    // A file in one run that holds the whole volume is read as it lies.
    if (fragments.size() == 1 && !fragments.front().zeros && fragments.front().bytes >= volumeBytes
        && fragments.front().diskByte == inner.llStartSector * sectorBytes)
        return;
    SetVolumeFragments(&inner, std::move(fragments));
    // Kept with the record, so that a scan of it reopened without these
    // fragments reads nothing rather than the sectors behind its start.
    inner.bInFragmentedFile = 1;
}

void QSearchVolumeThread::PlaceImagesOfListedDisks()
{
    for (const tagDriveInfo* disk = pDriveListStart; disk; disk = disk->pNext) {
        if (disk->dwVolumeKind == 1)
            continue;
        TakeDisk(disk);
        m_fd = OpenDisk(m_strDevicePath);
        ReadImagesThroughTheirFiles(true);
        CloseDisk(m_fd > 0 ? m_fd : 0);
        m_fd = 0;
    }
}
