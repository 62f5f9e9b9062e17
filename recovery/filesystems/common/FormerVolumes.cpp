#include "recovery/filesystems/common/FormerVolumes.h"

#include "recovery/filesystems/common/FatBootParameters.h"

#include <algorithm>
#include <cstring>

namespace {

// Far more boot sectors than any disk holds volumes: a search through data
// full of look-alikes keeps its memory.
constexpr size_t kMostKept = 4096;

bool ExFatBoot(const unsigned char* s)
{
    return std::memcmp(s + 3, "EXFAT   ", 8) == 0;
}

bool FatBoot(const unsigned char* s)
{
    if (s[0] != 0xEB && s[0] != 0xE9)
        return false;
    unsigned char copy[512];
    std::memcpy(copy, s, sizeof copy);
    BpbInfo bpb{};
    return FillBPB(copy, &bpb);
}

}  // namespace

void FormerVolumes::TakeSector(long long sector, const unsigned char* data)
{
    if (data[510] != 0x55 || data[511] != 0xAA || m_kept.size() >= kMostKept || (!ExFatBoot(data) && !FatBoot(data)))
        return;
    Kept kept;
    kept.sector = sector;
    std::memcpy(kept.bytes.data(), data, kept.bytes.size());
    m_kept.push_back(kept);
}

void FormerVolumes::Confirm(unsigned int sectorBytes, const OneSectorRead& read)
{
    for (const Kept& k : m_kept) {
        if (ExFatBoot(k.bytes.data())) {
            const std::optional<ExFatBootVolume> v = ExFatVolumeOfBootSector(k.bytes.data(), k.sector, sectorBytes, read);
            if (v && (1u << std::min<unsigned int>(v->sectorShift, 31)) == sectorBytes && v->clusterShift <= 16
                && std::none_of(m_exfat.begin(), m_exfat.end(), [&](const ExFatBootVolume& o) { return o.start == v->start; }))
                m_exfat.push_back(*v);
            continue;
        }
        const std::optional<FatBootVolume> v = FatVolumeOfBootSector(k.bytes.data(), k.sector, sectorBytes, read);
        if (v && v->bytesPerSector == sectorBytes
            && std::none_of(m_fat.begin(), m_fat.end(), [&](const FatBootVolume& o) { return o.start == v->start; }))
            m_fat.push_back(*v);
    }
    m_kept.clear();
    m_kept.shrink_to_fit();
}

void FormerVolumes::Clear()
{
    m_kept.clear();
    m_fat.clear();
    m_exfat.clear();
}
