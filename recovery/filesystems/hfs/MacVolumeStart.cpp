// Where a volume whose headers are gone begins, told by its catalog's files.
#include "recovery/filesystems/hfs/MacFileSys.h"

#include "recovery/filesystems/hfs/HfsCatalogRecords.h"
#include "recovery/filesystems/hfs/HfsVolumeStart.h"

#include <algorithm>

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
    // The block size most files agree with is no proof of it (a small file
    // agrees with every size): each size they agree with as often is tried,
    // and only one may place the files.
    const QMap<uint64_t, uint64_t> votes = BlockSizeVotes();
    uint64_t most = 0;
    for (const uint64_t count : votes)
        most = std::max(most, count);
    std::optional<ProvedStart> proved;
    for (auto it = votes.constBegin(); it != votes.constEnd(); ++it) {
        // The volume's first block, which held its header, lies before every
        // node of its catalog.
        const uint64_t spb = it.key();
        if (it.value() != most || firstNode < m_nStartSector + spb)
            continue;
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
