#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/VolumeSectorSize.h"
#include "recovery/filesystems/exfat/CexFAT.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr long long kBackupBootSector = 12;   // in sectors of the volume
constexpr size_t kBootRegionSectors = 12;

}  // namespace

void CexFAT::AdoptBootSectorSize()
{
    std::vector<unsigned char> boot(SectorBytes(), 0);
    if (!ReadSectors(0, 1, boot.data(), 0) || std::memcmp(boot.data() + 3, "EXFAT   ", 8) != 0)
        return;
    AdoptVolumeSectorBytes(ExFatBootSectorBytes(boot.data()), m_nSectorMultiplier, m_nStartSector, m_nEndSector);
}

// Takes the geometry of a boot sector. Values on the volume count sectors of
// 2^BytesPerSectorShift bytes; they are turned into sectors of the source.
bool CexFAT::FillClassValues(const unsigned char* b)
{
    if (std::memcmp(b + 3, "EXFAT   ", 8) != 0)
        return false;
    const unsigned int sectorShift = b[108];
    const unsigned int clusterShift = b[109];
    if (sectorShift < 9 || sectorShift > 12 || sectorShift + clusterShift > 25)
        return false;
    const unsigned long long volumeSector = 1ULL << sectorShift;
    const unsigned long long sourceSector = SectorBytes();
    // Sector numbers of the volume in sectors of the source.
    auto toSource = [&](unsigned long long n, unsigned long long& out) {
        const unsigned long long bytes = n * volumeSector;
        if (n > (1ULL << 52) || bytes % sourceSector)
            return false;
        out = bytes / sourceSector;
        return true;
    };
    unsigned long long length = 0, fatOffset = 0, fatLength = 0, heap = 0, spc = 0;
    if (!toSource(LoadLE64(b + 72), length) || !toSource(LoadLE32(b + 80), fatOffset)
        || !toSource(LoadLE32(b + 84), fatLength) || !toSource(LoadLE32(b + 88), heap)
        || !toSource(1ULL << clusterShift, spc))
        return false;
    m_nBootKind = 3;
    m_nTotalSectors = static_cast<long long>(length);
    m_nClusterCount = LoadLE32(b + 92);
    m_nFatLength = fatLength;
    m_nRootCluster = LoadLE32(b + 96);
    m_nFatOffset = static_cast<long long>(fatOffset);
    m_nFatCount = b[110] ? b[110] : 1;
    if (length == 0 || m_nClusterCount == 0 || fatOffset == 0 || spc == 0)
        return false;
    m_nSectorsPerCluster = spc;
    m_nDataAreaStart = static_cast<long long>(heap);
    m_nEndSector = static_cast<long long>(length) + m_nStartSector;
    m_nNextId = m_nRootCluster ? m_nRootCluster + 1 : 5;
    if (m_nNextId < 2)
        m_nNextId = 2;
    return true;
}

bool CexFAT::BootSectorValid(const unsigned char* sector, bool)
{
    if (!FillClassValues(sector))
        return false;
    const unsigned long long length = static_cast<unsigned long long>(m_nTotalSectors);
    // The FAT and the cluster heap lie inside the volume, and the clusters
    // that the heap claims fit behind its start.
    if (m_nFatLength == 0 || m_nFatLength >= length / 10 + 1
        || static_cast<unsigned long long>(m_nFatOffset) + m_nFatLength > length
        || static_cast<unsigned long long>(m_nDataAreaStart) >= length)
        return false;
    const unsigned long long heapClusters = (length - static_cast<unsigned long long>(m_nDataAreaStart))
                                            / m_nSectorsPerCluster;
    if (m_nClusterCount > heapClusters || m_nFatLength * SectorBytes() / 4 < m_nClusterCount + 2)
        return false;
    ClampToSource();
    return true;
}

void CexFAT::ClampToSource()
{
    // What the boot sector claims beyond the source (a partition, a
    // truncated image) cannot be read: the FAT and the clusters kept in
    // memory and walked are bounded by what the source holds.
    const long long source = m_nSavedEndSector - m_nSavedStartSector;
    if (source <= 0 || m_nTotalSectors <= source)
        return;
    m_nTotalSectors = source;
    m_nEndSector = m_nStartSector + source;
    const auto sectors = static_cast<unsigned long long>(source);
    m_nFatLength = std::min(m_nFatLength, sectors - std::min(sectors, static_cast<unsigned long long>(m_nFatOffset)));
    const auto heap = static_cast<unsigned long long>(m_nDataAreaStart);
    m_nClusterCount = std::min(m_nClusterCount, heap < sectors ? (sectors - heap) / m_nSectorsPerCluster : 0);
}

bool CexFAT::BootRegionChecksumHolds(long long firstByte, unsigned int shift)
{
    if (shift < 9 || shift > 12)
        return false;
    // Eleven sectors summed, then the checksum sector that repeats the sum.
    const size_t volumeSector = size_t{1} << shift;
    const unsigned int sourceSector = SectorBytes();
    const auto offset = static_cast<size_t>(firstByte % sourceSector);
    const size_t count = (offset + kBootRegionSectors * volumeSector + sourceSector - 1) / sourceSector;
    std::vector<unsigned char> region(count * sourceSector, 0);
    if (!ReadSectors(firstByte / sourceSector, static_cast<unsigned long>(count), region.data(), 0))
        return false;
    const unsigned char* r = region.data() + offset;
    uint32_t sum = 0;
    for (size_t i = 0; i < (kBootRegionSectors - 1) * volumeSector; ++i) {
        // The volume flags and the percent in use change without a new sum.
        if (i == 106 || i == 107 || i == 112)
            continue;
        sum = ((sum & 1) ? 0x80000000u : 0) + (sum >> 1) + r[i];
    }
    return LoadLE32(r + (kBootRegionSectors - 1) * volumeSector) == sum;
}

bool CexFAT::GetInitialInfoAndValidate()
{
    // The main boot region, then the backup at sector 12 of each sector size
    // the volume may have, since the main boot sector may no longer tell.
    std::vector<long long> regions{0};
    for (unsigned int shift = 9; shift <= 12; ++shift)
        if (((kBackupBootSector << shift) % SectorBytes()) == 0)
            regions.push_back(kBackupBootSector << shift);
    // A region whose checksum holds comes first: a main boot sector with a
    // damaged field may still look plausible. When no checksum holds, the
    // first plausible boot sector is taken.
    std::vector<unsigned char> sector(SectorBytes(), 0);
    for (const bool checked : {true, false}) {
        for (const long long first : regions) {
            std::fill(sector.begin(), sector.end(), 0);
            if (!ReadSectors(first / SectorBytes(), 1, sector.data(), 0))
                continue;
            const unsigned int shift = sector[108];
            if (first != 0 && (shift > 12 || first != (kBackupBootSector << shift)))
                continue;   // the backup of another sector size
            if (checked && !BootRegionChecksumHolds(first, shift))
                continue;
            if (BootSectorValid(sector.data(), first != 0)) {
                SelectInitialLinkingMode();
                return true;
            }
        }
    }
    // The user's stop request stands: only the event-processing flag goes.
    pApp.m_bProcessEvents = 0;
    return false;
}

bool CexFAT::FatUsable()
{
    std::vector<unsigned char> sector(SectorBytes(), 0);
    return ReadSectors(m_nFatOffset, 1, sector.data(), 0) && sector[0] == 0xF8 && sector[1] == 0xFF
           && sector[2] == 0xFF;
}

void CexFAT::SelectInitialLinkingMode()
{
    const bool usable = FatUsable();
    emit StopProcess(0);
    if (usable) {
        SetPhase(1, 1, 1, 6);
        FindErrorsInFat();
    }
    emit StopProcess(1);
    SetPhase(2, 2, 3, 1);
    m_nLinkingMode = usable ? 0 : 2;
    LoadFat();
}
