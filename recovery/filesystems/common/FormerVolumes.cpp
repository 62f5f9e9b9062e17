/*
 * Collects traces of volumes that were on the disk before and later answers which of them a found
 * folder or catalog node belongs to. TakeSector runs during the scan and stores raw copies of
 * likely boot sectors and HFS+ headers. Confirm then turns the boot sectors into FAT and exFAT
 * volumes, so TableOf finds these only after it has run. HfsVolumeHolding works straight from the
 * stored headers and needs no confirming.
 */
#include "recovery/filesystems/common/FormerVolumes.h"

#include "recovery/DiskManager/ByteOrder.h"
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

// An HFS+ (H+, version 4) or HFSX (HX, version 5) volume header with a
// block size the format allows.
bool HfsPlusHeader(const unsigned char* h)
{
    const bool plus = h[0] == 'H' && h[1] == '+' && LoadBE16(h + 2) == 4;
    const bool hfsx = h[0] == 'H' && h[1] == 'X' && LoadBE16(h + 2) == 5;
    const uint32_t blockSize = LoadBE32(h + 40);
    return (plus || hfsx) && blockSize >= 512 && (blockSize & (blockSize - 1)) == 0 && LoadBE32(h + 44) != 0;
}

bool FatBoot(const unsigned char* s)
{
    if (s[0] != 0xEB && s[0] != 0xE9)
        return false;
    unsigned char copy[512];
    // FillBPB gets a copy, so the caller's sector stays as it was read.
    std::memcpy(copy, s, sizeof copy);
    BpbInfo bpb{};
    return FillBPB(copy, &bpb);
}

}  // namespace

void FormerVolumes::TakeSector(long long sector, const unsigned char* data, unsigned int sectorBytes)
{
    // An HFS+ header lies 1024 bytes from its volume's either end: at the
    // start of a sector of 512 or 1024 bytes, within a larger one.
    const unsigned int primary = 1024 % sectorBytes;
    // With 4096-byte sectors the two places are 1024 and 3072; with 512 or 1024 both are 0. The
    // sector size must not be zero, and data must hold at least 512 bytes.
    const unsigned int alternate = sectorBytes > 1024 ? sectorBytes - 1024 : 0;
    for (const unsigned int offset : {primary, alternate})
        if (offset + 512 <= sectorBytes && HfsPlusHeader(data + offset) && m_hfsHeaders.size() < kMostKept) {
            HfsHeader header;
            header.byte = sector * sectorBytes + offset;
            std::memcpy(header.bytes.data(), data + offset, header.bytes.size());
            m_hfsHeaders.push_back(header);
            return;
        }
    // The cheap signature test comes first, since this runs for every sector handed in. The limit
    // on kept boot sectors is separate from the one on HFS+ headers.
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
            // The cap at 31 keeps the shift defined for a senseless sector size. Comparing starts
            // lets several boot sectors of one volume yield a single entry.
            if (v && (1u << std::min<unsigned int>(v->sectorShift, 31)) == sectorBytes && v->clusterShift <= 16
                && std::none_of(m_exfat.begin(), m_exfat.end(), [&](const ExFatBootVolume& o) { return o.start == v->start; }))
                m_exfat.push_back(*v);
            // An exFAT boot sector that fails confirmation is not tried as FAT.
            continue;
        }
        const std::optional<FatBootVolume> v = FatVolumeOfBootSector(k.bytes.data(), k.sector, sectorBytes, read);
        if (v && v->bytesPerSector == sectorBytes
            && std::none_of(m_fat.begin(), m_fat.end(), [&](const FatBootVolume& o) { return o.start == v->start; }))
            m_fat.push_back(*v);
    }
    m_kept.clear();
    // Clearing alone would keep the capacity, which can reach about 2 MB for 4096 sectors.
    m_kept.shrink_to_fit();
}

std::optional<FormerFatTable> FormerVolumes::TableOf(long long dataBase, unsigned int sectorsPerCluster,
                                                    unsigned int sectorBytes, const FormerFatTable::SectorRead& read) const
{
    const long long spc = sectorsPerCluster;
    for (const FatBootVolume& v : m_fat)
        if (v.sectorsPerCluster == spc && v.DataStart() - 2 * spc == dataBase)
            return FormerFatTable(v, sectorBytes, read);
    for (const ExFatBootVolume& v : m_exfat)
        if (static_cast<long long>(v.SectorsPerCluster()) == spc && v.HeapStart() - 2 * spc == dataBase)
            return FormerFatTable(v, sectorBytes, read);
    return std::nullopt;
}

std::optional<FormerHfsVolume> FormerVolumes::HfsVolumeHolding(long long catalogSector, unsigned int sectorBytes) const
{
    constexpr long long kHeaderOffset = 1024;
    constexpr int kCatalogExtents = 288;
    for (const HfsHeader& k : m_hfsHeaders) {
        const unsigned char* h = k.bytes.data();
        const uint32_t blockSize = LoadBE32(h + 40);
        // Blocks that are not whole sectors cannot be expressed in sectors per block.
        if (blockSize % sectorBytes != 0)
            continue;
        const long long spb = blockSize / sectorBytes;
        const long long volumeBytes = static_cast<long long>(LoadBE32(h + 44)) * blockSize;
        const long long at = k.byte;
        // The main header, or the alternate one.
        for (const long long startByte : {at - kHeaderOffset, at + kHeaderOffset - volumeBytes}) {
            if (startByte < 0 || startByte % sectorBytes != 0)
                continue;
            const long long start = startByte / sectorBytes;
            // The header holds the first eight extents of the catalog; a node in a later extent is
            // not matched.
            for (int e = 0; e < 8; ++e) {
                const long long first = LoadBE32(h + kCatalogExtents + 8 * e);
                const long long count = LoadBE32(h + kCatalogExtents + 8 * e + 4);
                // The end is exclusive: with start 100, 8 sectors per block, first block 10 and 4
                // blocks, sectors 180 to 211 match. An extent with a count of 0 is unused.
                if (count != 0 && catalogSector >= start + first * spb && catalogSector < start + (first + count) * spb)
                    return FormerHfsVolume{start, static_cast<uint64_t>(spb), static_cast<uint64_t>(volumeBytes / sectorBytes)};
            }
        }
    }
    return std::nullopt;
}

void FormerVolumes::Clear()
{
    m_hfsHeaders.clear();
    m_kept.clear();
    m_fat.clear();
    m_exfat.clear();
}
