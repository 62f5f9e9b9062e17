/*
 * Gathers carved files in two steps: probes of free clusters add hits to m_rawHits, and the whole
 * list is later placed in the folder tree.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FolderTreeRawTarget.h"
#include "recovery/filesystems/exfat/CexFAT.h"

void CexFAT::_SignatureSearch(unsigned long cluster, long long sector, unsigned char* data, int descriptor, bool* exact,
                              unsigned long* size)
{
    // The cluster's place is relative to the volume, so m_nStartSector makes it a sector of the
    // source.
    const long long clusterFirst = m_nStartSector + GetSectorNoForClusterNo(cluster);
    m_carver.SignatureSearch(m_rawHits, cluster, sector, data, descriptor, exact, size, clusterFirst);
}

void CexFAT::AddRawFilesAndFolders()
{
    FolderTreeRawTarget<CexFAT> target(*this, m_tree, 3);
    RawListRules rules;
    rules.rawDataParent = 1;
    rules.fileSystemCode = 3;
    rules.sectorInCluster = true;
    ::AddRawFilesAndFolders(m_rawHits, target, rules);
}
