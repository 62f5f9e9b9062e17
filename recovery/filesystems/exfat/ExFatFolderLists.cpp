/*
 * Looks folders up in the result tree and drops a pending deleted folder by its cluster.
 */
#include "recovery/filesystems/exfat/CexFAT.h"

unsigned long CexFAT::_FindInNewDirList(unsigned long cluster, unsigned char kind)
{
    return m_tree.FindInNewDirList(cluster, kind);
}

bool CexFAT::_RemoveIfAnyDeletedFolderInsertedWithSameID(long long cluster)
{
    for (MyNTDirList* r = m_deletedFolders.head; r; r = r->pNext) {
        if (static_cast<long long>(r->qwCluster) != cluster)
            continue;
        // List and hash lose the folder together, before its record is freed.
        m_deletedFolders.Unlink(r);
        m_hashDeletedDirByCluster.remove(static_cast<unsigned long>(cluster));
        FreeFolderRecord(r);
        return true;
    }
    return false;
}
