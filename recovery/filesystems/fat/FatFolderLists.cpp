/*
 * Files each folder met in a FAT directory by its start cluster. Live folders go into m_tree and
 * are queued for reading. Deleted ones wait in the linked list m_deletedFolders, with
 * m_hashDeletedClusters beside it so that a lookup needs no walk. A live folder displaces a
 * deleted one of the same cluster, whichever was met first.
 */
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/tagNTDIR.h"

unsigned long CDosPartition::_FindInNewDirList(unsigned long cluster, unsigned char kind)
{
    return m_tree.FindInNewDirList(cluster, kind);
}

void CDosPartition::UpdateInRootList(void* entry, QChar* name)
{
    m_tree.UpdateInRootList(*static_cast<tagNTDIR*>(entry), name);
}

bool CDosPartition::_RemoveIfAnyDeletedFolderInsertedWithSameID(long long cluster)
{
    for (MyNTDirList* r = m_deletedFolders.head; r; r = r->pNext) {
        if (static_cast<long long>(r->qwCluster) != cluster)
            continue;
        // The list and the hash must lose the cluster together, or a later lookup would still
        // report it as deleted.
        m_deletedFolders.Unlink(r);
        m_hashDeletedClusters.remove(static_cast<unsigned long>(cluster));
        FreeFolderRecord(r);
        return true;
    }
    return false;
}

bool CDosPartition::_CheckIfAlreadyInDeletedList(unsigned long cluster)
{
    // The hash maps a cluster to its entry id, and 0 is read as absent.
    return m_hashDeletedClusters.value(cluster, 0) != 0;
}

bool CDosPartition::IfAlreadyParent(unsigned long id, unsigned char code)
{
    return m_tree.IfAlreadyParent(id, code);
}

void CDosPartition::AddDeletedFolder(const tagNTDIR& e, const QChar* name)
{
    const auto cluster = static_cast<unsigned long>(e.qwStartLocation);
    if (_FindInNewDirList(cluster, 1) || _CheckIfAlreadyInDeletedList(cluster))
        return;
    MyNTDirList* folder = NewFolderRecordOf(e, cluster, name, 1);
    if (!folder)
        return;
    m_deletedFolders.Append(folder);
    m_hashDeletedClusters.insert(cluster, static_cast<unsigned long>(e.qwEntryId));
}

void CDosPartition::AddLiveFolder(const tagNTDIR& e, const QChar* name)
{
    const auto cluster = static_cast<unsigned long>(e.qwStartLocation);
    if (_FindInNewDirList(cluster, 1))
        return;
    m_tree.AddFolder(NewFolderRecordOf(e, cluster, name, 1));
    _RemoveIfAnyDeletedFolderInsertedWithSameID(cluster);
    // Reached only for a cluster not found in the tree, so directories that lead back to one
    // another are not queued endlessly.
    QueueDirectory({static_cast<unsigned long>(e.qwEntryId), cluster,
                    static_cast<unsigned char>(e.bEntryFlags & 0x01), false});
}
