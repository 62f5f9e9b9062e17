/*
 * Recovers the folders that former FAT and exFAT volumes left on this one. FindFATSpc first
 * derives a cluster size from the collected directory candidates; AddFATFilesAndFolders then
 * relies on it to fill the shared result tree. Last, pending deleted folders whose cluster
 * overlaps a former directory are dropped.
 */
#include "recovery/filesystems/exfat/CexFAT.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/EngineFatSource.h"
#include "recovery/filesystems/common/ForeignExFatDirectories.h"
#include "recovery/filesystems/common/GroupedFolderTreeRules.h"

void CexFAT::FindFATSpc()
{
    // A negative sector count becomes 0, since the cast would turn it into a huge size.
    const unsigned long long volumeBytes = static_cast<unsigned long long>(std::max<long long>(m_nTotalSectors, 0))
                                           * SectorBytes();
    m_nForeignFATSectorsPerCluster = ::FindFATSpc(m_fatCandidates, volumeBytes);
    m_nFATCandidateCount = m_fatCandidates.size();
}

void CexFAT::AddFATFilesAndFolders()
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    EngineFatSource<CexFAT> source(*this);
    ForeignFatRules rules;
    rules.sectorBytes = SectorBytes();
    rules.volumeSectors = m_nTotalSectors;
    rules.sectorsPerCluster = m_nForeignFATSectorsPerCluster;
    rules.clusterSizeProven = FATSpcProven(m_fatCandidates, m_nForeignFATSectorsPerCluster);
    rules.volumes = m_formerVolumes.Fat();
    rules.creationDates = m_nBootKind == 2;
    // The same deleted bit that TakeEntrySet sets.
    rules.entryFlags = 0x01;
    rules.groupId = FolderGroups::kFatFoldersId;
    rules.groupParent = 1;
    ForeignFatDirectories reader(rules, m_tree, source);
    reader.AddFATFilesAndFolders(m_fatCandidates);
    ForeignExFatDirectories(rules, m_tree, source, rules.volumes.size()).AddFilesAndFolders(m_formerVolumes.ExFat());
    for (MyNTDirList* r = m_deletedFolders.head; r;) {
        // Read ahead, because the removal below can free r.
        MyNTDirList* next = r->pNext;
        const long long first = GetSectorNoForClusterNo(static_cast<long long>(r->qwCluster));
        if (first >= 0 && m_formerDirectories.Overlaps(static_cast<uint64_t>(first), m_nSectorsPerCluster))
            _RemoveIfAnyDeletedFolderInsertedWithSameID(static_cast<long long>(r->qwCluster));
        r = next;
    }
}
