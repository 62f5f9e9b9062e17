// Catalog leaves that could not be read: the folders whose records they may
// have held are named at the scan's end, since files in them may be missing.
#include "recovery/filesystems/hfs/MacFileSys.h"

#include <set>

namespace {

constexpr unsigned long kRootFolderId = 2;

}  // namespace

void MacFileSys::NameFoldersOfUnreadableNodes()
{
    for (const auto& [low, high] : m_bCatalogFoundBySweep ? m_catalogGaps.RangesByPlace() : m_catalogGaps.Ranges()) {
        if (low <= kRootFolderId && kRootFolderId <= high)
            m_tree.m_unreadableFolders.insert(kRootFolderId);
        for (const MyNTDirList* f = m_tree.m_folders.head; f; f = f->pNext)
            if (f->bKind == 5 && f->qwId >= low && f->qwId <= high)
                m_tree.m_unreadableFolders.insert(static_cast<unsigned long>(f->qwId));
    }
}

void MacFileSys::NoteUnreadableNodesAfter(const ExtentInfo& e, uint64_t origin)
{
    const uint64_t step = m_nCatalogNodeSize / SectorBytes();
    if (!e.pNext || step == 0)
        return;
    // Sectors the sweep could not read are kept from the volume's start.
    const auto from = static_cast<long long>(ExtentSector(e) + ExtentBytes(e) / SectorBytes() - m_nStartSector);
    const auto to = static_cast<long long>(ExtentSector(*e.pNext) - m_nStartSector);
    const std::set<long long>& unreadable = m_tree.m_unreadableSectors;
    for (auto it = unreadable.lower_bound(from); it != unreadable.end() && *it < to; ++it) {
        const uint64_t place = (static_cast<uint64_t>(*it) + m_nStartSector - origin) / step;
        // The whole node lies before the next extent.
        if (origin + (place + 1) * step <= ExtentSector(*e.pNext))
            m_catalogGaps.NoteUnreadable(static_cast<uint32_t>(place));
    }
}
