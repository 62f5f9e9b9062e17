#pragma once

#include "recovery/filesystems/common/BootSectorVolumes.h"
#include "recovery/filesystems/common/FormerFatTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// An HFS+ volume that lived on the disk, placed by a copy of its volume
// header: where its allocation block 0 lies, in sectors of the scanned
// volume, its block size in those sectors and its length.
struct FormerHfsVolume
{
    long long start = 0;
    uint64_t sectorsPerBlock = 0;
    uint64_t sectors = 0;
};

// The FAT and exFAT volumes that lived on the disk before, beside or under
// the volume a deep scan searches, known by the boot sectors it met in the
// space it searched, and the HFS+ volume headers it met there. Sectors are
// those of the scanned volume.
class FormerVolumes
{
public:
    // Keeps a sector (of `sectorBytes`) that may be a FAT or exFAT boot
    // sector (for Confirm) or hold an HFS+ volume header.
    void TakeSector(long long sector, const unsigned char* data, unsigned int sectorBytes);
    // Keeps each volume whose FAT confirms a kept sector (once, and only
    // when its sectors are `sectorBytes` long), and forgets the sectors.
    void Confirm(unsigned int sectorBytes, const OneSectorRead& read);
    // Keeps a FAT volume placed otherwise than by its boot sector.
    void Adopt(const FatBootVolume& volume) { m_fat.push_back(volume); }
    void Clear();

    const std::vector<FatBootVolume>& Fat() const { return m_fat; }
    const std::vector<ExFatBootVolume>& ExFat() const { return m_exfat; }
    // The FAT of the former FAT or exFAT volume whose cluster 0 would lie at
    // `dataBase` with clusters of `sectorsPerCluster`; nothing when no
    // volume met is that one.
    std::optional<FormerFatTable> TableOf(long long dataBase, unsigned int sectorsPerCluster, unsigned int sectorBytes,
                                          const FormerFatTable::SectorRead& read) const;
    // The HFS+ volume whose catalog file, as a volume header met gives it
    // (the main header 1024 bytes into the volume, or the alternate one 1024
    // bytes before its end), holds the catalog node at `catalogSector`;
    // nothing when no header does. Sectors of `sectorBytes`.
    std::optional<FormerHfsVolume> HfsVolumeHolding(long long catalogSector, unsigned int sectorBytes) const;

private:
    struct Kept
    {
        long long sector;
        std::array<unsigned char, 512> bytes;
    };
    std::vector<Kept> m_kept;
    struct HfsHeader
    {
        long long byte;   // of the scanned volume, where the header begins
        std::array<unsigned char, 512> bytes;
    };
    std::vector<HfsHeader> m_hfsHeaders;
    std::vector<FatBootVolume> m_fat;
    std::vector<ExFatBootVolume> m_exfat;
};
