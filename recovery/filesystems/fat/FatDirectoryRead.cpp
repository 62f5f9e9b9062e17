/*
 * Reads directory sectors for the FAT engine and records what could not be read: the folder's id
 * in one set of m_tree, the sector numbers in another.
 */
#include "recovery/filesystems/common/DirectorySectors.h"
#include "recovery/filesystems/fat/CDosPartition.h"

#include <algorithm>

bool CDosPartition::ReadDirectorySectors(long long sector, unsigned long count, unsigned char* buffer,
                                         std::vector<bool>& unreadable, unsigned long folderId)
{
    const auto read = [this](long long at, unsigned long sectors, unsigned char* into) {
        return ReadSectors(at, sectors, into, 0);
    };
    const bool any = ReadDirectorySectorsAround(read, sector, count, SectorBytes(), buffer, unreadable);
    // A single failed sector marks the folder, whatever is returned. Id 0 marks none.
    if (folderId != 0 && std::find(unreadable.begin(), unreadable.end(), true) != unreadable.end())
        m_tree.m_unreadableFolders.insert(folderId);
    return any;
}

void CDosPartition::NoteUnreadableSectors(long long first, const std::vector<bool>& unreadable)
{
    // With `first` 100, a true at index 3 records sector 103.
    for (size_t s = 0; s < unreadable.size(); ++s)
        if (unreadable[s])
            m_tree.m_unreadableSectors.insert(first + static_cast<long long>(s));
}
