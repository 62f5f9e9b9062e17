#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/common/DirectorySectors.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kFolder = 0x10;
constexpr unsigned long long kMaxDirectoryBytes = 256ULL << 20;   // the largest exFAT directory
constexpr unsigned long kRootFolderId = 1;   // the root's id in the result tree

}  // namespace

std::vector<unsigned char> CexFAT::ReadDirectory(unsigned long firstCluster, bool singleCluster, bool contiguous,
                                                 long long length, unsigned long folderId)
{
    std::vector<unsigned char> stream;
    const unsigned long long clusterBytes = ClusterBytes();
    if (clusterBytes == 0 || firstCluster < 2 || firstCluster >= m_nClusterCount + 2)
        return stream;
    const unsigned long long volumeBytes = static_cast<unsigned long long>(std::max<long long>(m_nTotalSectors, 0))
                                           * SectorBytes();
    const unsigned long long maxClusters = std::max<unsigned long long>(
        1, std::min(kMaxDirectoryBytes, volumeBytes) / clusterBytes);
    std::vector<uint32_t> clusters;
    unsigned long bytes = 0;
    uint32_t* list = nullptr;
    if (contiguous && length > 0)
        list = GetClusterList(firstCluster, bytes, std::min<long long>(length, static_cast<long long>(maxClusters * clusterBytes)), true);
    else if (!singleCluster)
        list = GetClusterList(firstCluster, bytes, false, 0);
    if (list) {
        clusters.assign(list, list + std::min<unsigned long long>(bytes / sizeof(uint32_t), maxClusters));
        std::free(list);
    }
    if (clusters.empty())
        clusters.push_back(firstCluster);
    stream.assign(clusters.size() * clusterBytes, 0);
    const auto read = [this](long long sector, unsigned long count, unsigned char* into) {
        return ReadSectors(sector, count, into, 0);
    };
    std::vector<bool> unreadable;
    for (size_t i = 0; i < clusters.size() && !pApp.m_bStopProcess; ++i) {
        m_walkedClusters.insert(clusters[i]);
        ReadDirectorySectorsAround(read, GetSectorNoForClusterNo(clusters[i]),
                                   static_cast<unsigned long>(m_nSectorsPerCluster), SectorBytes(),
                                   stream.data() + i * clusterBytes, unreadable);
        if (folderId != 0 && std::find(unreadable.begin(), unreadable.end(), true) != unreadable.end())
            m_tree.m_unreadableFolders.insert(folderId);
    }
    return stream;
}

namespace {

// Some entry set that reaches into [from, to) of the directory's bytes holds
// its checksum: the bytes there are directory entries, not other data.
bool HoldsSoundEntrySet(const std::vector<unsigned char>& stream, size_t from, size_t to)
{
    // A set counts at most 255 secondaries, so it starts at most that many
    // entries before the range.
    const size_t earliest = from > 255 * exfat::kEntryBytes ? from - 255 * exfat::kEntryBytes : 0;
    for (size_t p = earliest; p + exfat::kEntryBytes <= to; p += exfat::kEntryBytes) {
        const unsigned char type = stream[p];
        if (type != exfat::kFileEntry && type != exfat::kDeletedFileEntry)
            continue;
        const size_t end = p + exfat::kEntryBytes * (size_t{stream[p + 1]} + 1);
        if (end > from && exfat::SetChecksumHolds(stream.data(), to, p))
            return true;
    }
    return false;
}

}  // namespace

std::vector<unsigned char> CexFAT::ReadDeletedDirectory(unsigned long firstCluster, bool contiguous, long long length)
{
    std::vector<unsigned char> stream = ReadDirectory(firstCluster, true, false, 0, 0);
    const unsigned long long clusterBytes = ClusterBytes();
    if (stream.empty())
        return stream;
    // Its further clusters, as the chain or the run left them. A deleted
    // folder's chain may since lead into other files: a cluster is taken
    // while the bitmap shows it free and it holds an entry set whose
    // checksum holds; the first one that does not ends the folder.
    const unsigned long long maxBytes = std::min(kMaxDirectoryBytes, static_cast<unsigned long long>(
                                                     std::max<long long>(m_nTotalSectors, 0)) * SectorBytes());
    unsigned long bytes = 0;
    uint32_t* list = nullptr;
    if (contiguous && length > static_cast<long long>(clusterBytes))
        list = GetClusterList(firstCluster, bytes, std::min<long long>(length, static_cast<long long>(maxBytes)), true);
    else if (!contiguous && !m_fat.empty() && m_nLinkingMode != 2)
        list = GetClusterList(firstCluster, bytes, false, 0);
    std::vector<uint32_t> clusters;
    if (list) {
        clusters.assign(list, list + std::min<unsigned long long>(bytes / sizeof(uint32_t), maxBytes / clusterBytes));
        std::free(list);
    }
    const auto read = [this](long long sector, unsigned long count, unsigned char* into) {
        return ReadSectors(sector, count, into, 0);
    };
    std::vector<bool> unreadable;
    for (size_t i = 1; i < clusters.size() && !pApp.m_bStopProcess; ++i) {
        const uint32_t c = clusters[i];
        if (m_walkedClusters.contains(c) || !FreeInAllocationBitmap(c))
            break;
        const size_t from = stream.size();
        stream.resize(from + clusterBytes, 0);
        ReadDirectorySectorsAround(read, GetSectorNoForClusterNo(c), static_cast<unsigned long>(m_nSectorsPerCluster),
                                   SectorBytes(), stream.data() + from, unreadable);
        if (!HoldsSoundEntrySet(stream, from, stream.size())) {
            stream.resize(from);
            break;
        }
        m_walkedClusters.insert(c);
    }
    return stream;
}

void CexFAT::QueueDirectory(const PendingDirectory& directory)
{
    m_pendingDirectories.push_back(directory);
    if (m_bWalking)
        return;
    m_bWalking = true;
    while (!m_pendingDirectories.empty() && !pApp.m_bStopProcess) {
        const PendingDirectory next = m_pendingDirectories.back();
        m_pendingDirectories.pop_back();
        WalkDirectory(next);
    }
    m_pendingDirectories.clear();
    m_bWalking = false;
}

void CexFAT::FillRootDirectoryEntries(unsigned long firstCluster, unsigned long id)
{
    QueueDirectory({Walk::Root, id, firstCluster, false, false, 0});
}

void CexFAT::FillDirEntriesForClusterNo(bool contiguous, unsigned long id, unsigned long firstCluster,
                                        bool parentDeleted, long long length)
{
    QueueDirectory({Walk::Folder, id, firstCluster, contiguous, parentDeleted, length});
}

void CexFAT::FillChildFolderForDeletedFolder(bool contiguous, unsigned long id, unsigned long firstCluster,
                                             bool parentDeleted, long long length)
{
    QueueDirectory({Walk::DeletedFolder, id, firstCluster, contiguous, parentDeleted, length});
}

void CexFAT::WalkDirectory(const PendingDirectory& d)
{
    const bool root = d.walk == Walk::Root;
    // A deleted folder's clusters may hold anything since: it is not named
    // when they cannot be read.
    const bool live = d.walk != Walk::DeletedFolder && !d.parentDeleted;
    const std::vector<unsigned char> stream =
        d.parentDeleted ? ReadDeletedDirectory(d.cluster, d.contiguous, d.length)
                        : ReadDirectory(d.cluster, false, d.contiguous, d.length, !live ? 0 : root ? kRootFolderId : d.id);
    if (root)
        emit SetMaxProgressValue(static_cast<unsigned long>(stream.size()));
    ExFatEntrySet set;
    size_t p = 0;
    while (p + exfat::kEntryBytes <= stream.size() && !pApp.m_bStopProcess) {
        const unsigned char type = stream[p];
        if (type == exfat::kBitmapEntry && root) {
            // The first bitmap of the root tells the deep scan where the
            // allocation bitmap lies and how long it is.
            if (m_nBitmapLength == 0) {
                m_nBitmapCluster = LoadLE32(stream.data() + p + 20);
                m_nBitmapLength = LoadLE64(stream.data() + p + 24);
            }
            p += exfat::kEntryBytes;
            continue;
        }
        if (!exfat::ParseEntrySet(stream.data(), stream.size(), p, set)) {
            p += exfat::kEntryBytes;
            continue;
        }
        p = std::max(set.end, p + exfat::kEntryBytes);
        // Outside the root a set without a stream extension has no data. A
        // live folder's set that lost its name is still listed (under its
        // number); in a deleted folder's cluster, which may since hold
        // anything, a set without a name is taken for no file.
        if (!root && (!set.hasStream || (d.parentDeleted && set.nameUnits == 0)))
            continue;
        TakeEntrySet(set, d.walk, d.id, d.parentDeleted);
        if (root && p % 65536 < exfat::kEntryBytes)
            emit SetProgressValue(static_cast<unsigned long>(p));
    }
    if (root)
        emit SetProgressValue(static_cast<unsigned long>(stream.size()));
}

void CexFAT::TakeEntrySet(const ExFatEntrySet& set, Walk walk, unsigned long folderId, bool folderDeleted)
{
    tagNTDIR e;
    std::memset(&e, 0, sizeof e);
    QChar name[261] = {};
    for (unsigned int i = 0; i < set.nameUnits; ++i)
        name[i] = QChar(set.name[i]);
    e.bAttributes = set.attributes;
    e.bFileSystem = 3;
    e.qwCreateDate = set.createStamp;
    e.qwModifyDate = set.modifyStamp;
    e.qwCreateTime = set.createExtra;
    e.qwModifyTime = set.modifyExtra;
    e.qwEntryId = m_nNextId++;
    e.qwParentId = folderId;
    e.bEntryFlags = static_cast<uint8_t>(((set.deleted || folderDeleted) ? 0x01 : 0) | (set.Contiguous() ? 0 : 0x02));
    e.llFileSize = static_cast<int64_t>(set.validLength);
    e.qwStartLocation = set.firstCluster;
    const long long length = static_cast<long long>(std::max(set.validLength, set.dataLength));

    if (!(set.attributes & kFolder)) {
        // An empty file is a file too, with its name and times: the set of
        // one that holds no data at all, and keeps a name, is listed.
        if (e.llFileSize > 0 || (set.hasStream && set.nameUnits > 0 && set.dataLength == 0))
            AddFilesEntry(&e, name);
        return;
    }
    if (e.qwParentId == 0)
        e.qwParentId = 1;
    const auto cluster = static_cast<unsigned long>(set.firstCluster);
    if (_FindInNewDirList(cluster, 3))
        return;
    const bool deleted = (e.bEntryFlags & 0x01) != 0;
    if (walk == Walk::DeletedFolder) {
        // Only subfolders that were themselves seen as deleted entries.
        if (m_hashDeletedDirByCluster.value(cluster, 0) == 0)
            return;
        _RemoveIfAnyDeletedFolderInsertedWithSameID(cluster);
        m_tree.AddFolder(NewFolderRecordOf(e, cluster, name, 3));
        FillChildFolderForDeletedFolder(set.Contiguous(), static_cast<unsigned long>(e.qwEntryId), cluster,
                                        folderDeleted, length);
        return;
    }
    if (deleted) {
        AddDeletedFolder(e, name, length);
        return;
    }
    _RemoveIfAnyDeletedFolderInsertedWithSameID(cluster);
    m_tree.AddFolder(NewFolderRecordOf(e, cluster, name, 3));
    FillDirEntriesForClusterNo(set.Contiguous(), static_cast<unsigned long>(e.qwEntryId), cluster, folderDeleted,
                               length);
}

void CexFAT::AddDeletedFolder(const tagNTDIR& e, const QChar* name, long long length)
{
    const auto cluster = static_cast<unsigned long>(e.qwStartLocation);
    if (_FindInNewDirList(cluster, 3) || m_hashDeletedDirByCluster.value(cluster, 0) != 0)
        return;
    MyNTDirList* folder = NewFolderRecordOf(e, cluster, name, 3);
    if (!folder)
        return;
    m_deletedFolders.Append(folder);
    m_hashDeletedDirByCluster.insert(cluster, static_cast<unsigned long>(e.qwEntryId));
    m_folderLengths.insert(static_cast<unsigned long>(e.qwEntryId), length);
}

void CexFAT::_AddDeletedFilesAndFolders(unsigned char deep)
{
    if (deep) {
        SetPhase(6, 3, 5, 5);
        emit ProcessInfo(tr("Adding deleted files and folders"));
        emit SetMaxProgressValue(static_cast<unsigned long>(m_hashDeletedDirByCluster.size()));
    }
    unsigned long index = 0;
    // The walks append the deleted subfolders they meet to this list, so the
    // loop reaches them too.
    for (MyNTDirList* r = m_deletedFolders.head; r && !pApp.m_bStopProcess; r = r->pNext, ++index) {
        const auto cluster = static_cast<unsigned long>(r->qwCluster);
        const bool contiguous = !(r->bDataFlags & 0x02);
        const long long length = m_folderLengths.value(static_cast<unsigned long>(r->qwId), 0);
        const FolderDates dates{r->qwCreateDate, r->qwCreateTime, r->qwModifyDate, r->qwModifyTime};
        if (deep) {
            if (index % 16 == 0)
                emit SetProgressValue(index);
            if (_FindInNewDirList(cluster, 3))
                continue;
            m_tree.AddFolder(NewFolderRecord(r->qwId, cluster, 0x7FFFFFFF, dates, r->bDataFlags, FolderName(r), 3));
            FillChildFolderForDeletedFolder(contiguous, static_cast<unsigned long>(r->qwId), cluster, true, length);
            continue;
        }
        if (index == 0 || index == 25000) {
            SetPhase(3, 3, 4, 5);
            emit ProcessInfo(tr("Adding deleted files and folders"));
            emit SetMaxProgressValue(25000);
            index = 0;
        }
        emit SetProgressValue(index);
        if (_FindInNewDirList(cluster, 3))
            continue;   // a folder reached twice is walked once
        const uint64_t parent = r->qwParentId ? r->qwParentId : 1;
        m_tree.AddFolder(NewFolderRecord(r->qwId, cluster, parent, dates, r->bDataFlags | 0x01, FolderName(r), 3));
        FillDirEntriesForClusterNo(contiguous, static_cast<unsigned long>(r->qwId), cluster, true, length);
    }
    CleanUpDelTempDirs();
}
