#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/tagNTDIR.h"

#include <cstring>
#include <iterator>
#include <vector>

void CDosPartition::_AdvanceSearch()
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    // Without a FAT the root is read where a sound boot sector puts a FAT32
    // one; a fixed root is read after the search.
    const bool rootKnown = m_nLinkingMode != 2 || (m_nFatType == 2 && m_nRootCluster >= 2);
    if (rootKnown && m_bDeepSearch) {
        if (m_nFatType == 2) {
            if (m_nRootCluster < 2 || m_nRootCluster > ClusterCount() + 2)
                m_nRootCluster = 2;
            _FillRootEntriesForClusterNo(static_cast<unsigned long>(m_nRootCluster));
        } else {
            _Load16BitRoot();
        }
        _AddDeletedFilesAndFolders(0);
    } else {
        pApp.m_strPhaseText = tr("Phase 6 of 7");
        pApp.m_nPhaseCode = 5;
        emit ResetProgress();
    }
    if (pApp.m_nEntriesFound == 0)
        _SearchDirs_RootBad();
    else
        _SearchDirs();
    AddFormerVolumes();
    TakeBrokenFoldersOfThisVolume();
    _AddDeletedFilesAndFolders(1);
}

void CDosPartition::_SearchDirs()
{
    WalkClusterSearch(false);
}

void CDosPartition::_SearchDirs_RootBad()
{
    WalkClusterSearch(true);
    // A root directory wiped while the FAT still marks its files' clusters:
    // nothing names those files, and nothing was found in the free clusters.
    // The clusters in use are searched for known file types too.
    if (!pApp.m_bStopProcess && pApp.m_nEntriesFound == 0 && !m_tree.m_folders.head && !m_deletedFolders.head
        && m_brokenFolders.empty() && m_fatCandidates.empty() && m_formerVolumes.Fat().empty()
        && m_formerVolumes.ExFat().empty() && !m_rawHits.m_pRawHitHead && m_hfsFragments.Empty() && m_nNtfsVotes == 0)
        WalkClusterSearch(true, true);
}

// The cluster-by-cluster search of the data area for directories that no
// walk reached: directory starts (a "." and a ".." entry) and broken
// directories (plausible entries without them).
void CDosPartition::WalkClusterSearch(bool rootBad, bool markedOnly)
{
    if (m_nTotalSectors < DataAreaStart() || m_nSectorsPerCluster == 0)
        return;
    if (m_nLinkingMode == 2)
        m_nNextId = 2;
    const unsigned int m = m_nSectorMultiplier;
    const unsigned long readSectors = m < 2 ? 0x4000 : 0x4000 / m;
    const unsigned long long perRead = m_nTotalSectors >= 3000 ? qMax<unsigned long>(1, readSectors / m_nSectorsPerCluster) : 1;
    const unsigned long long end = ClusterCount() + 2;
    const size_t clusterBytes = static_cast<size_t>(m_nSectorsPerCluster) * SectorBytes();
    std::vector<unsigned char> buffer(perRead * clusterBytes);
    const bool fallback = m_nSectorsPerCluster == 1 && m_nFatSectors == 1 && m_nReservedSectors == 0
                          && m_nRootDirSectors == 0 && m_nLinkingMode == 2;
    emit SetMaxProgressValue(100);
    // A walk over the marked clusters adds to what the walk before it found.
    if (!markedOnly) {
        m_nNtfsVotes = 0;
        m_ntfsMftStarts.clear();
        m_bNtfsParserSet = false;
        m_hfsFragments.Reset(SectorBytes(), static_cast<uint64_t>(m_nStartSector),
                             static_cast<uint64_t>(m_nTotalSectors), 8);
        m_formerVolumes.Clear();
        m_fatCandidates.clear();
        m_formerDirectories.clear();
        m_brokenFolders.clear();
    }
    m_bFormerCandidates = !fallback;
    const int fd = m_bFromImage ? 0 : OpenDisk(pApp.m_strSourcePath);
    unsigned long long skipTo = 0;   // clusters a carved file covers

    for (unsigned long long first = 2; first < end && !pApp.m_bStopProcess; first += perRead) {
        emit ProcessInfo(tr("Reading Cluster ") + QString::number(m_nSectorsPerCluster * first) + tr(" of ")
                         + QString::number(m_nSectorsPerCluster * end));
        emit SetProgressValue(static_cast<unsigned long>(first * 100 / end));
        const unsigned long long count = qMin(perRead, end - first);
        bool anyFree = rootBad && !markedOnly;
        for (unsigned long long c = first; c < first + count && !anyFree; ++c)
            anyFree = markedOnly ? c < m_nClusterMapSize && m_pClusterMap[c] : c >= m_nClusterMapSize || !m_pClusterMap[c];
        if (!anyFree)
            continue;
        if (!ReadChunk(fd, GetSectorNoForClusterNo(static_cast<long long>(first)), buffer.data(),
                       static_cast<unsigned int>(count * m_nSectorsPerCluster)))
            continue;   // an unreadable read is passed over, never searched as stale data
        for (unsigned long long c = first; c < first + count && !pApp.m_bStopProcess; ++c) {
            if (c >= m_nClusterMapSize)
                break;
            const bool marked = m_pClusterMap[c] != 0;
            if ((marked && !rootBad) || (!marked && markedOnly) || c < skipTo)
                continue;
            if (markedOnly) {
                // No directory lies here: the first walk found none.
                ProbeClusterSectors(c, buffer.data() + (c - first) * clusterBytes, fd, skipTo);
                continue;
            }
            unsigned char* data = buffer.data() + (c - first) * clusterBytes;
            if (!fallback && DirectoryStart(data)) {
                // A directory whose "." names another cluster belongs to a
                // former volume of another geometry, as may the rest of the
                // cluster, where its clusters are smaller.
                if (DotCluster(data) != c) {
                    if (marked)
                        m_fatCandidates.push_back(FatDirectoryCandidate(data, GetSectorNoForClusterNo(static_cast<long long>(c))));
                    else
                        ProbeClusterSectors(c, data, fd, skipTo);
                    continue;
                }
                const unsigned long parentCluster = DotCluster(data + 32);
                unsigned long long fatValue = 0;
                if (m_nLinkingMode != 2 && !FatEntry(c, fatValue))
                    break;
                if (_FindInNewDirList(static_cast<unsigned long>(c), 1))
                    continue;
                const unsigned char deleted = fatValue == 0 ? 1 : 0;
                const QString folderName = tr("Folder") + QLatin1Char(' ') + QString::number(c);
                const auto id = static_cast<unsigned long>(m_nNextId++);
                if (parentCluster == 0) {
                    m_tree.AddFolder(NewFolderRecord(id, c, 1, {}, deleted, folderName, 1));
                    m_pClusterMap[c] = 1;
                    if (rootBad && marked)
                        _FillDirEntriesForClusterNo(id, static_cast<unsigned long>(c), deleted);
                    else
                        _FillDirEntriesForClusterNo_Advance(id, static_cast<unsigned long>(c));
                } else {
                    m_deletedFolders.Append(FolderUnderCluster(id, c, parentCluster, deleted, folderName));
                    m_pClusterMap[c] = 1;
                    m_hashDeletedClusters.insert(static_cast<unsigned long>(c), id);
                }
                continue;
            }
            if (marked)
                continue;
            if (fallback || !ClusterIsLostDirectory(data, static_cast<unsigned long>(end))) {
                ProbeClusterSectors(c, data, fd, skipTo);
                continue;
            }
            m_brokenFolders.push_back(ReadBrokenFolder(data, c, clusterBytes, static_cast<unsigned long>(end)));
            // Its folders are not searched again as folders of their own.
            for (const BrokenFolder::Entry& folder : m_brokenFolders.back().folders)
                if (folder.entry.qwStartLocation < m_nClusterMapSize
                    && !_FindInNewDirList(static_cast<unsigned long>(folder.entry.qwStartLocation), 1))
                    m_pClusterMap[folder.entry.qwStartLocation] = 1;
        }
    }
    if (fd > 0)
        CloseDisk(fd);
    m_formerVolumes.Confirm(SectorBytes(), [this](long long sector, unsigned char* buffer) {
        return ReadSectors(sector, 1, buffer, 0);
    });
    if (m_nNtfsVotes > 0)
        FindNTFSSpc();
    else if (m_nNtfsSectorsPerCluster == 0)
        // No file's size told the old cluster size: where the old MFT's
        // records lie against the MFT's own run may prove it.
        m_nNtfsSectorsPerCluster = NtfsClusterSizeFromRecords(m_pNtfsRecordTable, m_nNtfsRecordCount,
                                                              m_ntfsMftStarts, SectorBytes());
}

MyNTDirList* CDosPartition::FolderUnderCluster(unsigned long id, unsigned long long cluster, unsigned long parentCluster,
                                              unsigned char flags, const QString& name)
{
    MyNTDirList* folder = NewFolderRecord(id, cluster, 0, {}, flags, name, 1);
    if (folder)
        folder->qwParentCluster = parentCluster;
    return folder;
}

void CDosPartition::AddLostFolder(const tagNTDIR& folder, const QChar* name)
{
    const auto start = static_cast<unsigned long>(folder.qwStartLocation);
    m_deletedFolders.Append(NewFolderRecordOf(folder, start, name, 1));
    if (start < m_nClusterMapSize)
        m_pClusterMap[start] = 1;
    m_hashDeletedClusters.insert(start, static_cast<unsigned long>(folder.qwEntryId));
}

void CDosPartition::TakeBrokenFoldersOfThisVolume()
{
    for (BrokenFolder& broken : m_brokenFolders) {
        const long long first = GetSectorNoForClusterNo(static_cast<long long>(broken.cluster));
        if (first >= 0 && m_formerDirectories.Overlaps(static_cast<uint64_t>(first), m_nSectorsPerCluster))
            continue;
        TakeBrokenFolder(broken, [this](const tagNTDIR& folder, const QChar* name) { AddLostFolder(folder, name); });
    }
    m_brokenFolders.clear();
    m_brokenFolders.shrink_to_fit();
}
