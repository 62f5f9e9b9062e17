#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/VolumeSectorSize.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/results/ScanResults.h"


#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr uint8_t kFolder = 0x10;
constexpr uint8_t kLongName = 0x0F;
constexpr unsigned long kLostFoldersId = 0x7FFFFFFF;
constexpr unsigned long kRootId = 1;

// A root entry to read: one with a first cluster, or an empty file, which
// the verification passes over as having none.
bool RootEntryToRead(unsigned char verdict, const tagRawDirEntry& raw)
{
    return verdict == 1 || (verdict == 2 && CDosPartition::IsEmptyFileEntry(raw));
}

}  // namespace

// Needs a current drive, which the caller has checked. FAT type, FAT count, root cluster and total
// sectors are not touched and must be right already. m_nRootDirSectors is used as a number of
// sectors: _Load16BitRoot multiplies it by SectorBytes().
void CDosPartition::TakeLostVolumeGeometry()
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    m_nSectorsPerCluster = drive->bSectorsPerCluster;
    m_nFatSectors = drive->llFATSectors;
    m_nReservedSectors = static_cast<int>(drive->dwFATStart);
    m_nRootDirSectors = drive->wRootEntries;
}

void CDosPartition::_SearchDirsStandard()
{
    m_bDeepSearch = 0;
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    const bool lostGeometry = drive && drive->bLostVerified == 1;
    // Sector 6 is the usual place of the FAT32 backup boot sector; it is tried only when sector 0
    // is rejected.
    if (lostGeometry) {
        TakeLostVolumeGeometry();
    } else if (!ReadBootSector(0) && !ReadBootSector(6)) {
        // A rejected boot sector leaves nothing to walk with: an aborted scan
        // ends here rather than allocate from the rejected values.
        if (!pApp.m_bStopProcess)
            RestartAsDeepScan();
        return;
    }
    // Needs the geometry to find the FAT copies, and has to run before the root is read, which
    // depends on the mode it sets: 0 or 1 for the copy in use, 2 for none.
    SelectInitialLinkingMode();
    if (m_nLinkingMode == 2) {
        // Without a FAT the count comes from the data area. Cluster numbers start at 2, so 1000
        // clusters are numbered 2 to 1001 and need 1002 entries.
        m_nFatEntryCount = ClusterCount() + 2;
        if (m_nFatType == 2)
            _FillRootEntriesForClusterNo(static_cast<unsigned long>(m_nRootCluster));
        else
            _Load16BitRoot();
    } else {
        m_nFatEntryCount = EntriesPerFatSector() * m_nFatSectors;
        if (m_nFatType == 2) {
            if (m_nRootCluster < 2 || m_nRootCluster > m_nFatEntryCount)
                m_nRootCluster = 2;
            _FillRootEntriesForClusterNo(static_cast<unsigned long>(m_nRootCluster));
            if (m_pClusterMap && m_nRootCluster < m_nClusterMapSize)
                m_pClusterMap[m_nRootCluster] = 1;
        } else {
            _Load16BitRoot();
        }
    }
    _AddDeletedFilesAndFolders(0);
    if (lostGeometry) {
        pApp.m_nPhaseCode = 3;
        _MakeUsedClustersList();
        _GetRootDirHandleForDirSearchedInAdvanceSearch();
        if (m_nFatType != 2)
            _LoadAndRename16BitRoot();
        _Load32BitRoot();
        _AddDeletedFilesAndFolders(1);
    }
    CreateTreeFromFoundData(false);
    // A stopped scan may also have found nothing, and that must not start a longer one.
    if (pApp.m_nEntriesFound == 0 && !pApp.m_bStopProcess)
        RestartAsDeepScan();
}

void CDosPartition::RestartAsDeepScan()
{
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 1;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    // The notice travels to the window queued; the scan thread goes straight
    // on and never runs the window's events itself.
    if (pApp.m_pResultsWindow) {
        pApp.m_pResultsWindow->SwitchToDeepScanMode(false);
        pApp.m_pResultsWindow->SwitchToDeepScanModeClose();
    }
    // Path, source kind and sector range are worked out before CleanUp and OnInitialize, so they
    // do not depend on what those calls leave in the members.
    const QString path = pApp.m_strSourcePath;
    const unsigned char fromImage = m_bFromImage;
    // The engine counts the volume's own sectors; SetParameters takes the device's.
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    const unsigned int device = drive && drive->dwSectorMultiplier ? drive->dwSectorMultiplier : 1;
    const long long start = RescaleSectors(m_nSavedStartSector, m_nSectorMultiplier, device);
    const long long end = RescaleSectors(m_nSavedEndSector, m_nSectorMultiplier, device);
    CleanUp();
    OnInitialize();
    SetParameters(start, end, path, fromImage);
    pApp.m_bDeepSearchRunning = 1;
    _SearchDirsAdvance();
}

void CDosPartition::_Load16BitRoot()
{
    const unsigned long bound = static_cast<unsigned long>(ClusterCount() + 2);
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    // The root's length comes from the boot sector: never more than the volume.
    const long long sectors = qMin<long long>(m_nRootDirSectors, m_nTotalSectors);
    if (sectors <= 0 || pApp.m_bStopProcess)
        return;
    std::vector<unsigned char> root(static_cast<size_t>(sectors) * SectorBytes(), 0);
    // The fixed FAT12 and FAT16 root follows the reserved sectors and the FAT copies: with 1
    // reserved sector and two FATs of 250 it starts at 2 * 250 + 1 = 501.
    const long long first = static_cast<long long>(m_nFatCount) * static_cast<long long>(m_nFatSectors) + m_nReservedSectors;
    std::vector<bool> unreadable;
    if (!ReadDirectorySectors(first, static_cast<unsigned long>(sectors), root.data(), unreadable, kRootId))
        return;
    // Set only after the read succeeded: _LoadAndRename16BitRoot then leaves the files out, and
    // adds them itself when this walk had nothing to read.
    m_bRootWalked = true;
    QChar name[261];
    for (size_t offset = 0; offset + 32 <= root.size() && !pApp.m_bStopProcess; offset += 32) {
        // Has to come before the zero test: a sector that failed may be zeros in the buffer, which
        // would pass for the end of the directory. With 512-byte sectors, offset 1056 belongs to
        // sector 2.
        if (unreadable[offset / SectorBytes()])
            continue;
        if (root[offset] == 0)
            break;
        tagNTDIR entry;
        std::memset(&entry, 0, sizeof entry);
        std::fill(std::begin(name), std::end(name), QChar());
        auto* raw = reinterpret_cast<tagRawDirEntry*>(root.data() + offset);
        if (!RootEntryToRead(VerifyDirEntry(raw, bound, nullptr, !m_bDeepSearch), *raw)
            || !FillDirEntry(root.data(), static_cast<unsigned long>(offset), &entry, -1, name, 0, 0))
            continue;
        entry.bFileSystem = 1;
        entry.qwParentId = 1;
        if (!(entry.bAttributes & kFolder)) {
            AddFilesEntry(&entry, name);
        } else if (entry.bEntryFlags & 0x01) {
            AddDeletedFolder(entry, name);
        } else {
            const auto cluster = static_cast<unsigned long>(entry.qwStartLocation);
            if (m_pClusterMap && cluster < m_nClusterMapSize)
                m_pClusterMap[cluster] = 1;
            AddLiveFolder(entry, name);
        }
    }
}

void CDosPartition::_FillRootEntriesForClusterNo(unsigned long rootCluster)
{
    const unsigned long bound = static_cast<unsigned long>(ClusterCount() + 2);
    unsigned long length = 0;
    uint32_t* list = GetClusterList(rootCluster, length, false, 0);
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    if (!list)
        return;
    // GetClusterList gives its length in bytes: 12 means three clusters. The list is malloc memory
    // freed at the end, so the loop has to be left by break, not by return.
    const unsigned long count = length / sizeof(uint32_t);
    const size_t clusterBytes = static_cast<size_t>(m_nSectorsPerCluster) * SectorBytes();
    std::vector<unsigned char> buffer(clusterBytes);
    std::vector<bool> unreadable;
    // Counts over the whole walk and is never reset, so the test at the bottom of the loop can end
    // it only after the first cluster; a later cluster without usable entries does not.
    unsigned long long accepted = 0;
    QChar name[261];
    bool ended = false;
    for (unsigned long i = 0; i < count && !ended && !pApp.m_bStopProcess; ++i) {
        std::fill(buffer.begin(), buffer.end(), 0);
        ReadDirectorySectors(GetSectorNoForClusterNo(list[i]), m_nSectorsPerCluster, buffer.data(), unreadable,
                             kRootId);
        // Sectors that could not be read neither end the root nor count as empty.
        if (std::find(unreadable.begin(), unreadable.end(), true) != unreadable.end())
            ++accepted;
        for (size_t offset = 0; offset + 32 <= clusterBytes && !pApp.m_bStopProcess; offset += 32) {
            if (unreadable[offset / SectorBytes()])
                continue;
            // A root has no dot entries, so a cluster that opens with one belongs to a subfolder.
            // Its first byte counts only when its sector was read. The flag stops the outer loop
            // as well, which break alone would not.
            if (buffer[offset] == 0 || (!unreadable.front() && buffer[0] == '.')) {
                ended = true;
                break;
            }
            tagNTDIR entry;
            std::memset(&entry, 0, sizeof entry);
            std::fill(std::begin(name), std::end(name), QChar());
            auto* raw = reinterpret_cast<tagRawDirEntry*>(buffer.data() + offset);
            // A long name may fill a whole cluster: its file's entry is in the next.
            if (raw->attributes == kLongName)
                ++accepted;
            unsigned long found = 0;
            // Long-name slots stand before their short entry and may lie in the previous cluster,
            // so its number goes along; -1 says there is none.
            if (VerifyDirEntry(raw, bound, &found, !m_bDeepSearch) == 0
                || !FillDirEntry(buffer.data(), static_cast<unsigned long>(offset), &entry,
                                 i > 0 ? static_cast<long>(list[i - 1]) : -1, name, 0, 0))
                continue;
            entry.bFileSystem = 1;
            entry.qwParentId = 1;
            if (m_bDeepSearch && m_nLinkingMode != 2 && m_pClusterMap)
                _RemoveListFromLostClusters(list[i], nullptr, 0);
            ++accepted;
            if (!(entry.bAttributes & kFolder))
                AddFilesEntry(&entry, name);
            else if (entry.bEntryFlags & 0x01)
                AddDeletedFolder(entry, name);
            else
                AddLiveFolder(entry, name);
        }
        ++pApp.m_nProgressCount;
        emit SetProgressValue(static_cast<unsigned long>(pApp.m_nProgressCount));
        if (accepted == 0)
            break;
    }
    std::free(list);
}

void CDosPartition::_AddDeletedFilesAndFolders(unsigned char afterLostSearch)
{
    if (afterLostSearch) {
        pApp.m_strPhaseText = tr("Phase 6 of 7");
        pApp.m_nPhaseCode = 5;
        emit ResetProgress();
        emit ProcessInfo(tr("Adding deleted files and folders"));
        emit SetMaxProgressValue(static_cast<unsigned long>(m_hashDeletedClusters.size()));
    }
    unsigned long count = 0;
    std::vector<unsigned char> sector(SectorBytes());
    for (MyNTDirList* r = m_deletedFolders.head; r && !pApp.m_bStopProcess; r = r->pNext) {
        if (afterLostSearch) {
            if (++count % 16 == 0)
                emit SetProgressValue(count);
        } else if (count == 0 || count == 25000) {
            // The bar has a fixed length of 25000 and starts over when it is full: folder 25001
            // finds count at 25000 and sets it back to 1.
            SetPhase(5, 4, 6, 5);
            emit ResetProgress();
            emit ProcessInfo(tr("Adding deleted files and folders"));
            emit SetMaxProgressValue(25000);
            emit SetProgressValue(0);
            count = 1;
        } else {
            emit SetProgressValue(++count);
        }
        const auto cluster = static_cast<unsigned long>(r->qwCluster);
        if (const unsigned long known = _FindInNewDirList(cluster, 1)) {
            // A stand-in made for this folder's children: the folder itself
            // turned up, so its entries are read into the stand-in.
            if (afterLostSearch && m_madeUpParents.remove(cluster))
                QueueDirectory({known, cluster, 1, true});
            continue;
        }
        const FolderDates dates{r->qwCreateDate, r->qwCreateTime, r->qwModifyDate, r->qwModifyTime};
        // A folder read from its parent's entries knows the parent's id; one
        // met by its own ".." entry knows only the parent's first cluster.
        const auto parentCluster = static_cast<unsigned long>(r->qwParentCluster);
        // Cluster 0 in a ".." entry stands for the root. Cluster 0 with parent id 0 gives 1,
        // cluster 0 with id 57 gives 57, and cluster 300 gives the id of its folder, or 0 if that
        // folder is unknown. The tests below rely on 0 meaning just that.
        unsigned long parent = parentCluster != 0 ? _FindInNewDirList(parentCluster, 1)
                                                  : static_cast<unsigned long>(r->qwParentId == 0 ? 1 : r->qwParentId);
        if (!afterLostSearch) {
            // A parent not met yet may turn up in the search for lost
            // folders; the folder waits for it.
            if (parent == 0)
                continue;
            m_tree.AddFolder(NewFolderRecord(r->qwId, cluster, parent, dates, r->bDataFlags | 0x01, FolderName(r), 1));
            // One sector is enough to choose the reader: an intact folder starts with "." and, 32
            // bytes on, "..". After a failed read the sector is zeros, so the folder goes to
            // _FillDirEntriesForClusterNo_Extended.
            std::fill(sector.begin(), sector.end(), 0);
            if (!ReadCluster(cluster, 0, sector.data(), 1, 0))
                std::fill(sector.begin(), sector.end(), 0);
            if (sector[0] == '.' && sector[32] == '.')
                _FillDirEntriesForClusterNo(static_cast<unsigned long>(r->qwId), cluster, 1);
            else
                _FillDirEntriesForClusterNo_Extended(static_cast<unsigned long>(r->qwId), cluster);
            continue;
        }
        if (parent == 0) {
            parent = static_cast<unsigned long>(m_nNextId++);
            m_tree.AddFolder(NewFolderRecord(parent, parentCluster, kLostFoldersId, dates, r->bDataFlags,
                                             tr("Folder") + QLatin1Char(' ') + QString::number(parentCluster), 1));
            m_madeUpParents.insert(parentCluster);
        }
        m_tree.AddFolder(NewFolderRecord(r->qwId, cluster, parent, dates, r->bDataFlags, FolderName(r), 1));
        _FillDirEntriesForClusterNo_Advance(static_cast<unsigned long>(r->qwId), cluster);
    }
    CleanUpDelTempDirs();
}

// Second reading of the fixed root: folders go to UpdateInRootList here instead of being added
// again.
void CDosPartition::_LoadAndRename16BitRoot()
{
    const unsigned long bound = static_cast<unsigned long>(ClusterCount() + 2);
    const long long sectors = qMin<long long>(m_nRootDirSectors, m_nTotalSectors);
    if (sectors <= 0)
        return;
    std::vector<unsigned char> root(static_cast<size_t>(sectors) * SectorBytes(), 0);
    const long long first = static_cast<long long>(m_nFatCount) * static_cast<long long>(m_nFatSectors) + m_nReservedSectors;
    std::vector<bool> unreadable;
    if (!ReadDirectorySectors(first, static_cast<unsigned long>(sectors), root.data(), unreadable, kRootId))
        return;
    QChar name[261];
    for (size_t offset = 0; offset + 32 <= root.size(); offset += 32) {
        if (unreadable[offset / SectorBytes()])
            continue;
        if (root[offset] == 0)
            break;
        tagNTDIR entry;
        std::memset(&entry, 0, sizeof entry);
        std::fill(std::begin(name), std::end(name), QChar());
        auto* raw = reinterpret_cast<tagRawDirEntry*>(root.data() + offset);
        if (!RootEntryToRead(VerifyDirEntry(raw, bound, nullptr), *raw)
            || !FillDirEntry(root.data(), static_cast<unsigned long>(offset), &entry, -1, name, 0, 0))
            continue;
        entry.bFileSystem = 1;
        if (entry.bAttributes & kFolder)
            UpdateInRootList(&entry, name);
        else if (!m_bRootWalked)   // the root walk of this scan handed them over already
            AddFilesEntry(&entry, name);
    }
}
