// Catalog leaves that could not be read: the folders whose records they may
// have held are named at the scan's end, since files in them may be missing.
#include "recovery/filesystems/hfs/MacFileSys.h"

namespace {

constexpr unsigned long kRootFolderId = 2;

}  // namespace

void MacFileSys::NameFoldersOfUnreadableNodes()
{
    for (const auto& [low, high] : m_catalogGaps.Ranges()) {
        if (low <= kRootFolderId && kRootFolderId <= high)
            m_tree.m_unreadableFolders.insert(kRootFolderId);
        for (const MyNTDirList* f = m_tree.m_folders.head; f; f = f->pNext)
            if (f->bKind == 5 && f->qwId >= low && f->qwId <= high)
                m_tree.m_unreadableFolders.insert(static_cast<unsigned long>(f->qwId));
    }
}
