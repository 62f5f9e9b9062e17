#pragma once

#include "recovery/filesystems/common/BootSectorVolumes.h"

#include <array>
#include <vector>

// The FAT and exFAT volumes that lived on the disk before, beside or under
// the volume a deep scan searches, known by the boot sectors it met in the
// space it searched. Sectors are those of the scanned volume.
class FormerVolumes
{
public:
    // Keeps a sector that may be a FAT or exFAT boot sector, for Confirm.
    void TakeSector(long long sector, const unsigned char* data);
    // Keeps each volume whose FAT confirms a kept sector (once, and only
    // when its sectors are `sectorBytes` long), and forgets the sectors.
    void Confirm(unsigned int sectorBytes, const OneSectorRead& read);
    void Clear();

    const std::vector<FatBootVolume>& Fat() const { return m_fat; }
    const std::vector<ExFatBootVolume>& ExFat() const { return m_exfat; }

private:
    struct Kept
    {
        long long sector;
        std::array<unsigned char, 512> bytes;
    };
    std::vector<Kept> m_kept;
    std::vector<FatBootVolume> m_fat;
    std::vector<ExFatBootVolume> m_exfat;
};
