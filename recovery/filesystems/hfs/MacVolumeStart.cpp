// Where a volume whose headers are gone begins, told by its catalog's files.
#include "recovery/filesystems/hfs/MacFileSys.h"

#include "recovery/filesystems/hfs/HfsCatalogRecords.h"
#include "recovery/filesystems/hfs/HfsVolumeStart.h"

#include <algorithm>

namespace {

constexpr uint64_t kLargestBlockBytes = 65536;

}  // namespace

std::optional<MacFileSys::ProvedStart> MacFileSys::StartProvedByFiles()
{
    if (!m_catalogFragments.head)
        return std::nullopt;
    uint64_t firstNode = UINT64_MAX;
    for (const ExtentInfo* f = m_catalogFragments.head; f; f = f->pNext)
        firstNode = std::min<uint64_t>(firstNode, f->qwStart);
    if (firstNode < m_nStartSector)
        return std::nullopt;
    const uint64_t sectors = std::max(m_nTotalSectors, m_nSourceSectors);
    const auto read = [this](uint64_t sector, uint64_t count, unsigned char* buffer) {
        return ReadSectors(static_cast<long long>(m_nStartSector + sector), static_cast<unsigned long>(count), buffer);
    };
    // The block size its small files agree with is no proof of it: every
    // size is tried, and only one may place the files.
    std::optional<ProvedStart> proved;
    for (uint64_t spb = 1; spb * SectorBytes() <= kLargestBlockBytes; spb *= 2) {
        // The volume's first block, which held its header, lies before every
        // node of its catalog.
        if (firstNode < m_nStartSector + spb)
            break;
        HfsVolumeStart start(SectorBytes(), spb);
        ForEachFragmentRecord([&start](const CatalogRecord& r) {
            start.Take(r);
            return !start.Full();
        });
        const std::optional<uint64_t> at = start.Prove(firstNode - m_nStartSector - spb, sectors, read);
        if (!at)
            continue;
        if (proved)
            return std::nullopt;
        proved = ProvedStart{*at, spb};
    }
    return proved;
}
