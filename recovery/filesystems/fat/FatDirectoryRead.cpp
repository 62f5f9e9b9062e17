#include "recovery/filesystems/fat/CDosPartition.h"

#include <QSet>

#include <algorithm>

namespace {

constexpr unsigned long kRootId = 1;

}  // namespace

bool CDosPartition::ReadDirectorySectors(long long sector, unsigned long count, unsigned char* buffer,
                                         std::vector<bool>& unreadable, unsigned long folderId)
{
    const unsigned int bytes = SectorBytes();
    unreadable.assign(count, false);
    if (ReadSectors(sector, count, buffer, 0))
        return true;
    bool any = false;
    for (unsigned long s = 0; s < count; ++s) {
        unsigned char* at = buffer + static_cast<size_t>(s) * bytes;
        if (ReadSectors(sector + static_cast<long long>(s), 1, at, 0)) {
            any = true;
            continue;
        }
        std::fill_n(at, bytes, 0);
        unreadable[s] = true;
        if (folderId != 0)
            m_unreadableFolders.insert(folderId);
    }
    return any;
}

QStringList CDosPartition::UnreadableFolderPaths() const
{
    QStringList paths;
    for (unsigned long id : m_unreadableFolders) {
        QStringList names;
        QSet<unsigned long> seen;
        for (unsigned long at = id; at != kRootId;) {
            const MyNTDirList* folder = nullptr;
            for (const MyNTDirList* f = m_tree.m_folders.head; f && !folder; f = f->pNext)
                if (f->qwId == at)
                    folder = f;
            // A folder whose parent is not known, or a loop of parents, is
            // named from where its path is known.
            if (!folder || seen.contains(at)) {
                names.prepend(QStringLiteral("?"));
                break;
            }
            seen.insert(at);
            names.prepend(FolderName(folder));
            at = static_cast<unsigned long>(folder->qwParentId);
        }
        paths << QLatin1Char('/') + names.join(QLatin1Char('/'));
    }
    paths.sort();
    return paths;
}
