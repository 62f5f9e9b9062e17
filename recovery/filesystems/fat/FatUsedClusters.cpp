/*
 * Keeps a byte map indexed by cluster number, where 1 means in use or already accounted for, and
 * turns directory clusters into file and folder records. The map starts from the FAT, or zeroed
 * when the FAT is not used, and entries found later mark their clusters in it. Files go straight
 * to the file list, while folders join the tree and have their own cluster queued for a later
 * walk. The map can be null, so its users test the pointer and compare cluster numbers with
 * m_nClusterMapSize.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/tagNTDIR.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr uint8_t kFolder = 0x10;
constexpr uint8_t kArchive = 0x20;

}  // namespace

// Replaces the map. Linking mode 2 does without the FAT and gets a zeroed map sized from the
// cluster count, and the other modes fall back to the same when no map can be made from the FAT.
// Afterwards pointer and size agree: if the allocation fails, they are null and 0.
void CDosPartition::_MakeUsedClustersList()
{
    std::free(m_pClusterMap);
    m_pClusterMap = nullptr;
    m_nClusterMapSize = 0;
    if (m_nLinkingMode != 2) {
        // Must be set before the call, whose loop uses it as the upper limit for entry numbers.
        m_nFatEntryCount = EntriesPerFatSector() * m_nFatSectors;
        m_pClusterMap = _MakeUsedClustersListEx();
        if (m_pClusterMap)
            return;
    }
    const unsigned long long clusters = ClusterCount();
    // Cluster numbers start at 2, so 100 clusters are numbered 2 to 101. That makes 102 entries
    // and a map of 103 bytes, the last one spare.
    m_nFatEntryCount = clusters + 2;
    m_nClusterMapSize = clusters + 3;
    m_pClusterMap = static_cast<unsigned char*>(std::calloc(1, m_nClusterMapSize));
    if (!m_pClusterMap)
        m_nClusterMapSize = 0;
}

// Returns a map from calloc that the caller owns, or null when no FAT is loaded or memory runs
// out. m_nClusterMapSize changes only on success. A stop request ends the loop early and still
// returns the map, with the entries not reached left at 0.
unsigned char* CDosPartition::_MakeUsedClustersListEx()
{
    if (!m_pFat)
        return nullptr;
    const unsigned long long perSector = EntriesPerFatSector();
    const unsigned long long size = perSector * m_nFatSectors + 1;
    auto* map = static_cast<unsigned char*>(std::calloc(1, size));
    if (!map)
        return nullptr;
    m_nClusterMapSize = size;
    emit StopProcess(0);
    if (m_bDeepSearch) {
        pApp.m_strPhaseText = tr("Phase 5 of 7");
        pApp.m_nPhaseCode = 6;
    }
    emit ProcessInfo(tr("Searching critical information..."));
    emit SetMaxProgressValue(static_cast<unsigned long>(m_nFatSectors));
    // The bad-cluster mark of FAT12, FAT16 and FAT32, in that order.
    const unsigned long long bad = m_nFatType == 0 ? 0xFF7 : m_nFatType == 1 ? 0xFFF7 : 0x0FFFFFF7;
    for (unsigned long long i = 0; i < m_nFatSectors && !pApp.m_bStopProcess; ++i) {
        if (i % 50 == 0)
            emit SetProgressValue(static_cast<unsigned long>(i));
        for (unsigned long long n = i * perSector; n < (i + 1) * perSector; ++n) {
            unsigned long long value = 0;
            if (m_nFatType == 2) {
                // Byte 4n + 3 is the last of entry n, so a FAT of 4096 bytes ends with entry 1023.
                // The break leaves only this sector's loop, and later sectors stop at their first
                // entry in the same way.
                if (4 * n + 3 >= m_nFatBytes)
                    break;
                value = LoadLE32(m_pFat + 4 * n);
            } else if (!FatEntry(n, value)) {
                break;
            }
            // Entries 0 and 1 describe no cluster, and a bad cluster belongs to no file, so none
            // of them is marked.
            if (value != 0 && value != bad && n >= 2 && n < m_nFatEntryCount)
                map[n] = 1;
        }
    }
    emit ProcessInfo(tr("Entries Found"));
    emit StopProcess(1);
    return map;
}

// Marks the clusters of a found entry so that they no longer count as lost. The FAT chain is
// followed from the first cluster, as far as the file size requires, or to its end for a folder or
// a null entry. Where the chain cannot be used, only the first cluster is marked.
void CDosPartition::_RemoveListFromLostClusters(unsigned long cluster, void* entryPtr, unsigned char markOnly)
{
    if (!m_pClusterMap)
        return;
    if (cluster == 2 || markOnly || m_nLinkingMode == 2) {
        if (cluster < m_nClusterMapSize)
            m_pClusterMap[cluster] = 1;
        emit StopProcess(1);
        return;
    }
    unsigned long long limit = 0;   // 0: the whole chain
    if (const auto* entry = static_cast<const tagNTDIR*>(entryPtr)) {
        const long long volumeBytes = static_cast<long long>(SectorBytes()) * m_nTotalSectors;
        // An empty file owns no clusters, and a size beyond the whole volume shows a damaged
        // entry, so neither may mark a chain.
        if ((entry->bAttributes & kArchive) && (entry->llFileSize == 0 || entry->llFileSize > volumeBytes)) {
            emit StopProcess(1);
            return;
        }
        // FAT records a size of 0 for folders, so a folder entry with a size is not believed.
        if ((entry->bAttributes & kFolder) && entry->llFileSize != 0) {
            emit StopProcess(1);
            return;
        }
        // Deleting a file frees its chain in the FAT, so a deleted entry is sure only of its first
        // cluster.
        if (entry->bEntryFlags & 0x01) {
            if (cluster < m_nClusterMapSize)
                m_pClusterMap[cluster] = 1;
            emit StopProcess(1);
            return;
        }
        const unsigned long long clusterBytes = static_cast<unsigned long long>(m_nSectorsPerCluster) * SectorBytes();
        // Rounds up: with clusters of 4096 bytes, a file of 10000 bytes gives (10000 + 4095) /
        // 4096 = 3.
        if (entry->llFileSize > 0 && clusterBytes)
            limit = (static_cast<unsigned long long>(entry->llFileSize) + clusterBytes - 1) / clusterBytes;
        if (entry->llFileSize >= 0x1400000) {
            emit StopProcess(0);
            emit ProcessInfo(tr("Updating Large File") + QLatin1Char(' ') + tr("for cluster") + QLatin1Char(' ')
                             + QString::number(cluster));
        }
    }
    unsigned long long c = cluster;
    unsigned long long marked = 0;
    while (!pApp.m_bStopProcess) {
        // Stopping at a marked cluster also ends a chain that loops back on itself, since each
        // step marks its cluster before moving on.
        if (c < 2 || c >= EndOfChain() || c >= m_nClusterMapSize || m_pClusterMap[c])
            break;
        m_pClusterMap[c] = 1;
        if (limit && ++marked >= limit)
            break;
        unsigned long long next = 0;
        if (!FatEntry(c, next))
            break;
        c = next;
    }
    emit StopProcess(1);
}

void CDosPartition::_FillDirEntriesForClusterNo_Advance(unsigned long parentId, unsigned long cluster)
{
    QueueDirectory({parentId, cluster, 1, true});
}

// Reads one cluster as a directory without following the FAT, and passes its entries on as deleted
// children of parentId.
void CDosPartition::WalkSingleCluster(unsigned long parentId, unsigned long cluster)
{
    if (pApp.m_bStopProcess)
        return;
    const size_t clusterBytes = static_cast<size_t>(m_nSectorsPerCluster) * SectorBytes();
    std::vector<unsigned char> buffer(clusterBytes, 0);
    if (!ReadCluster(cluster, 0, buffer.data(), m_nSectorsPerCluster, 0))
        return;
    // A dot in either of the first two entries is enough, so a folder with one of them overwritten
    // is still read.
    if (buffer[0] != '.' && buffer[32] != '.')
        return;
    if (m_bDeepSearch && m_nLinkingMode != 2 && m_pClusterMap && cluster < m_nClusterMapSize)
        m_pClusterMap[cluster] = 1;
    tagNTDIR entry;
    std::memset(&entry, 0, sizeof entry);
    entry.bEntryFlags = 0x01;
    entry.qwParentId = parentId;
    _FillDirEntriesForBuffer_Advance(buffer.data(), static_cast<int>(clusterBytes), &entry, -1, cluster);
}

// Decodes the 32-byte entries of a buffer. The caller's record brings in the parent id and the
// deleted bit, and is then reused for each entry. Returns false at an entry starting with 0, which
// ends a FAT directory, and true when the buffer is used up or a stop arrives.
bool CDosPartition::_FillDirEntriesForBuffer_Advance(unsigned char* buffer, int length, void* entryPtr, long baseId,
                                                     unsigned long cluster)
{
    auto* entry = static_cast<tagNTDIR*>(entryPtr);
    const uint8_t deleted = entry->bEntryFlags & 0x01;
    QChar name[261];
    for (int offset = 0; offset + 32 <= length && !pApp.m_bStopProcess; offset += 32) {
        if (buffer[offset] == 0)
            return false;
        // Restores the caller's deleted bit, so that whatever one entry left there does not carry
        // over to the next.
        entry->bEntryFlags = static_cast<uint8_t>((entry->bEntryFlags & ~0x01) | deleted);
        std::fill(std::begin(name), std::end(name), QChar());
        if (!FillDirEntry(buffer, static_cast<unsigned long>(offset), entry, baseId, name, cluster, 0))
            continue;
        entry->bFileSystem = 1;
        // Without attributes, the start of the contents decides: a directory begins with its dot
        // entry. If the read leaves the sector zeroed, the entry counts as a file.
        if (entry->bAttributes == 0) {
            std::vector<unsigned char> sector(SectorBytes(), 0);
            ReadCluster(static_cast<long long>(entry->qwStartLocation), 0, sector.data(), 1, 0);
            entry->bAttributes = sector[0] == '.' ? kFolder : kArchive;
        }
        const auto first = static_cast<unsigned long>(entry->qwStartLocation);
        if (m_pClusterMap)
            _RemoveListFromLostClusters(first, entry, 0);
        if (!(entry->bAttributes & kFolder)) {
            AddFilesEntry(entry, name);
            continue;
        }
        // A folder already listed under this start cluster is neither added nor queued again,
        // which keeps entries that point back up the tree from being walked endlessly.
        if (_FindInNewDirList(first, 1))
            continue;
        const FolderDates dates{entry->qwCreateDate, entry->qwCreateTime, entry->qwModifyDate, entry->qwModifyTime};
        m_tree.AddFolder(NewFolderRecord(entry->qwEntryId, first, entry->qwParentId, dates, entry->bEntryFlags,
                                         QString(name, GetUnicodeFileNameLen(name)), 1));
        _RemoveIfAnyDeletedFolderInsertedWithSameID(first);
        // Queued after the folder has its record, because the entries found there name its id as
        // their parent.
        _FillDirEntriesForClusterNo_Advance(static_cast<unsigned long>(entry->qwEntryId), first);
    }
    return true;
}

// Looks behind the first sector of a cluster for old directory entries. The first sector with an
// acceptable entry is decoded from its start to the end of the cluster, as deleted entries, and
// the search ends there. A cluster of one sector has nothing to search.
void CDosPartition::_FillDirEntriesForClusterNo_Extended(unsigned long parentId, unsigned long cluster)
{
    const size_t sectorBytes = SectorBytes();
    const size_t clusterBytes = static_cast<size_t>(m_nSectorsPerCluster) * sectorBytes;
    std::vector<unsigned char> buffer(clusterBytes, 0);
    if (!ReadCluster(cluster, 0, buffer.data(), m_nSectorsPerCluster, 0))
        return;
    for (unsigned int s = 1; s < m_nSectorsPerCluster && !pApp.m_bStopProcess; ++s) {
        for (size_t offset = 0; offset < sectorBytes; offset += 32) {
            auto* raw = reinterpret_cast<tagRawDirEntry*>(buffer.data() + s * sectorBytes + offset);
            const unsigned char verdict = VerifyDirEntry_Extended(raw, static_cast<unsigned long>(m_nFatEntryCount));
            // Verdict 2 passes over one entry, 0 gives up the sector, and other values accept it.
            if (verdict == 2)
                continue;
            if (verdict == 0)
                break;
            tagNTDIR entry;
            std::memset(&entry, 0, sizeof entry);
            entry.qwParentId = parentId;
            entry.bEntryFlags = 0x01;
            // With 8 sectors per cluster and a hit in sector 3, the last 5 sectors are decoded.
            _FillDirEntriesForBuffer(buffer.data() + s * sectorBytes,
                                     static_cast<int>((m_nSectorsPerCluster - s) * sectorBytes), &entry, -1, cluster);
            return;
        }
    }
}

// Goes through the cluster numbers attached to the current drive and takes in those that hold a
// directory. One whose parent is the root is added under id 1 and walked at once. The others wait
// in m_deletedFolders for the final call, which needs the whole list gathered first.
void CDosPartition::_GetRootDirHandleForDirSearchedInAdvanceSearch()
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (!drive || !drive->pAttachedData)
        return;
    const size_t clusterBytes = static_cast<size_t>(m_nSectorsPerCluster) * SectorBytes();
    std::vector<unsigned char> buffer(clusterBytes);
    for (unsigned long long i = 0; i < drive->llAttachedCount && !pApp.m_bStopProcess; ++i) {
        const unsigned long c = drive->pAttachedData[i];
        std::fill(buffer.begin(), buffer.end(), 0);
        const bool read = ReadCluster(c, 0, buffer.data(), m_nSectorsPerCluster, 0);
        // The dot entry of a directory names its own cluster, so a mismatch means that the
        // contents belong elsewhere.
        if (read && DirectoryStart(buffer.data()) && DotCluster(buffer.data()) == c) {
            const unsigned long parentCluster = DotCluster(buffer.data() + 32);
            unsigned long long fatValue = 0;
            if (m_nLinkingMode != 2 && !FatEntry(c, fatValue))
                break;
            // A folder's name is stored in its parent, which is not at hand here, so the cluster
            // number stands in.
            const QString name = QString::number(c);
            if (!_FindInNewDirList(c, 1)) {
                // The root is written as cluster 0 in a ".." entry.
                if (parentCluster != 0) {
                    if (!m_hashDeletedClusters.contains(c)) {
                        const unsigned long id = static_cast<unsigned long>(m_nNextId++);
                        m_deletedFolders.Append(FolderUnderCluster(id, c, parentCluster, 0x01, name));
                        m_hashDeletedClusters.insert(c, id);
                    }
                } else {
                    const unsigned long id = static_cast<unsigned long>(m_nNextId++);
                    // A free FAT entry means the folder was deleted. In linking mode 2 the FAT is
                    // not asked and the value stays 0, so the folder counts as deleted there too.
                    const unsigned char deleted = fatValue == 0 ? 1 : 0;
                    m_tree.AddFolder(NewFolderRecord(id, c, 1, {}, deleted, name, 1));
                    if (m_pClusterMap)
                        _RemoveListFromLostClusters(c, nullptr, 0);
                    _FillDirEntriesForClusterNo(id, c, deleted);
                }
            }
        }
        ++pApp.m_nProgressCount;
        emit SetProgressValue(static_cast<unsigned long>(pApp.m_nProgressCount));
    }
    _AddDeletedFilesAndFolders(0);
}

bool CDosPartition::DirectoryStart(const unsigned char* cluster) const
{
    return std::memcmp(cluster, ".       ", 8) == 0 && std::memcmp(cluster + 32, "..      ", 8) == 0;
}

unsigned long CDosPartition::DotCluster(const unsigned char* entry) const
{
    // The high word is at byte 20 and the low word at 26: 1 and 5 give 0x10005, cluster 65541.
    return (static_cast<unsigned long>(LoadLE16(entry + 20)) << 16) | LoadLE16(entry + 26);
}
