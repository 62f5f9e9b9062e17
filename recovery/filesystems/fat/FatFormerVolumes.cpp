#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/EngineFatSource.h"
#include "recovery/filesystems/common/ForeignExFatDirectories.h"
#include "recovery/filesystems/common/GroupedFolderTreeRules.h"
#include "recovery/filesystems/fat/CDosPartition.h"

#include <algorithm>
#include <set>

namespace {

// A former volume's files are read where this volume has not given the
// clusters to a file of its own since.
class DosFormerSource : public EngineFatSource<CDosPartition>
{
public:
    explicit DosFormerSource(CDosPartition& engine) : EngineFatSource(engine), m_dos(engine) {}
    bool HeldByOwnFile(long long sector, unsigned long long count) override { return m_dos.ClustersHeld(sector, count); }

private:
    const CDosPartition& m_dos;
};

} // namespace

void CDosPartition::AddFormerVolumes()
{
    if ((m_fatCandidates.empty() && m_formerVolumes.Fat().empty() && m_formerVolumes.ExFat().empty())
        || pApp.m_bStopProcess)
        return;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    emit ProcessInfo(tr("Searching FAT files and folders"));
    const unsigned long long volumeBytes = static_cast<unsigned long long>(std::max<long long>(m_nTotalSectors, 0))
                                           * SectorBytes();
    ForeignFatRules rules;
    rules.sectorBytes = SectorBytes();
    rules.volumeSectors = m_nTotalSectors;
    rules.sectorsPerCluster = FindFATSpc(m_fatCandidates, volumeBytes);
    rules.clusterSizeProven = FATSpcProven(m_fatCandidates, rules.sectorsPerCluster);
    rules.volumes = m_formerVolumes.Fat();
    rules.creationDates = m_nFatType == 2;
    rules.entryFlags = 0x05;
    rules.groupId = FolderGroups::kFatFoldersId;
    rules.groupParent = 1;
    // This volume files its own folders by cluster as well.
    rules.votedKeyBase = FormerVolumeKey(m_formerVolumes.Fat().size() + m_formerVolumes.ExFat().size());
    DosFormerSource source(*this);
    ForeignFatDirectories reader(rules, m_tree, source);
    ReadFormerRoot(reader, rules.sectorsPerCluster);
    reader.AddFATFilesAndFolders(m_fatCandidates);
    ForeignExFatDirectories(rules, m_tree, source, rules.volumes.size()).AddFilesAndFolders(m_formerVolumes.ExFat());
    m_fatCandidates.clear();
    m_fatCandidates.shrink_to_fit();
}

void CDosPartition::ReadFormerRoot(ForeignFatDirectories& reader, unsigned char formerClusterSectors)
{
    // The broken folders of the search that lie in a row before a former
    // volume's cluster 2 may be its root (FAT12 and FAT16), its boot sector
    // gone: read with this volume's geometry their files would get other
    // bytes. Its folders' ".." names it as cluster 0.
    std::set<long long> brokenStarts;
    for (const BrokenFolder& broken : m_brokenFolders)
        brokenStarts.insert(GetSectorNoForClusterNo(static_cast<long long>(broken.cluster)));
    const long long spc = formerClusterSectors;
    const long long mostRootSectors = (0xFFFFLL * 32 + SectorBytes() - 1) / SectorBytes();
    for (const FATDirCandidate& child : m_fatCandidates) {
        if (child.parentCluster != 0 || child.ownCluster < 2 || spc == 0)
            continue;
        const long long dataBase = child.sector - static_cast<long long>(child.ownCluster) * spc;
        const long long clusterTwo = dataBase + 2 * spc;
        auto last = brokenStarts.lower_bound(clusterTwo);
        if (last == brokenStarts.begin() || *std::prev(last) < clusterTwo - mostRootSectors)
            continue;
        long long first = *std::prev(last);
        while (brokenStarts.count(first - m_nSectorsPerCluster) && first - m_nSectorsPerCluster >= clusterTwo - mostRootSectors)
            first -= m_nSectorsPerCluster;
        if (reader.ReadVotedRoot(first, dataBase, child.ownCluster))
            return;
    }
}
