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
    if (folderId != 0 && std::find(unreadable.begin(), unreadable.end(), true) != unreadable.end())
        m_tree.m_unreadableFolders.insert(folderId);
    return any;
}
