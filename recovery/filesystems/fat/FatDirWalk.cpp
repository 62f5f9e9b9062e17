/*
 * Walks FAT directories from an explicit stack instead of by recursion. The outermost call pops
 * one directory at a time, and its clusters go one by one to the entry loop, which decodes the
 * entries and passes files and folders on. One result record is reused for all entries of a
 * directory, and its deleted bit is inherited by everything found there. The stop flag is tested
 * in each of these loops, so a scan can end in the middle of a directory.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr uint8_t kFolder = 0x10;
constexpr uint8_t kArchive = 0x20;
constexpr uint8_t kLongName = 0x0F;

// Whether a directory buffer holds long-name entries: a long name whose
// entries fill the rest of a small first cluster ends in the next one.
bool HoldsLongNameEntries(const unsigned char* buffer, size_t bytes)
{
    for (size_t offset = 0; offset + 32 <= bytes && buffer[offset] != 0x00; offset += 32)
        if (buffer[offset + 11] == kLongName)
            return true;
    return false;
}

}  // namespace

void CDosPartition::QueueDirectory(const PendingDirectory& directory)
{
    m_pendingDirectories.push_back(directory);
    // A call made during a walk only adds to the stack and returns, because the loop of the outer
    // call will take the directory up. Nested folders therefore cost no call depth.
    if (m_bWalking)
        return;
    m_bWalking = true;
    while (!m_pendingDirectories.empty() && !pApp.m_bStopProcess) {
        // Copied before the pop, because the walk may push directories and move the storage.
        // Taking the last one makes the walk go depth first.
        const PendingDirectory next = m_pendingDirectories.back();
        m_pendingDirectories.pop_back();
        if (next.singleCluster)
            WalkSingleCluster(next.parentId, next.cluster);
        else
            WalkDirectory(next);
    }
    m_pendingDirectories.clear();
    m_bWalking = false;
}

void CDosPartition::_FillDirEntriesForClusterNo(unsigned long parentId, unsigned long firstCluster,
                                                unsigned char deleted)
{
    QueueDirectory({parentId, firstCluster, deleted, false});
}

void CDosPartition::WalkDirectory(const PendingDirectory& directory)
{
    tagNTDIR entry;
    std::memset(&entry, 0, sizeof entry);
    entry.qwParentId = directory.parentId;
    unsigned long length = 0;
    uint32_t* list = nullptr;
    // The FAT chain of a deleted folder is released on deletion, so only its first cluster is
    // known. malloc is used because the std::free below must suit both kinds of list.
    if (directory.deleted || m_nLinkingMode == 2) {
        list = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t)));
        if (list) {
            list[0] = static_cast<uint32_t>(directory.cluster);
            length = sizeof(uint32_t);
        }
    } else {
        list = GetClusterList(directory.cluster, length, false, 0);
    }
    if (directory.deleted)
        entry.bEntryFlags = 0x01;
    if (!list || pApp.m_bStopProcess) {
        std::free(list);
        return;
    }
    const size_t clusterBytes = static_cast<size_t>(m_nSectorsPerCluster) * SectorBytes();
    std::vector<unsigned char> buffer(clusterBytes);
    std::vector<bool> unreadable;
    const unsigned long count = length / sizeof(uint32_t);
    unsigned long long acceptedInFirst = 0;
    for (unsigned long i = 0; i < count && !pApp.m_bStopProcess; ++i) {
        std::fill(buffer.begin(), buffer.end(), 0);
        // A live folder's chain comes from the FAT: an unreadable first
        // sector does not make it something else.
        const bool read = ReadDirectorySectors(GetSectorNoForClusterNo(list[i]), m_nSectorsPerCluster, buffer.data(),
                                               unreadable, directory.deleted ? 0 : directory.parentId);
        const bool firstUnreadable = !read || unreadable.front();
        // A dot at either 0 or 32 is enough to go on. A deleted folder gets no allowance for an
        // unreadable sector, as its cluster may have been reused since.
        if (i == 0 && (directory.deleted || !firstUnreadable) && buffer[0] != '.' && buffer[32] != '.')
            break;
        // A chain whose first cluster held nothing is not followed: it is
        // counted by the entries accepted there, folders and empty files
        // included, by the start of a long name that goes on in the next
        // cluster, and by sectors that could not be read.
        if (i == 1 && acceptedInFirst == 0)
            break;
        if (m_bDeepSearch && m_nLinkingMode != 2 && m_pClusterMap && list[i] < m_nClusterMapSize)
            m_pClusterMap[list[i]] = 1;
        m_nAcceptedEntries = 0;
        const bool more = _FillDirEntriesForBuffer(buffer.data(), static_cast<int>(clusterBytes), &entry,
                                                   i > 0 ? static_cast<long>(list[i - 1]) : -1, list[i], &unreadable);
        const bool anyUnreadable = std::find(unreadable.begin(), unreadable.end(), true) != unreadable.end();
        // In a 512-byte cluster, two dot entries followed by 14 long-name parts yield no accepted
        // entry but still count as 1, so the chain is followed.
        if (i == 0)
            acceptedInFirst = m_nAcceptedEntries + (HoldsLongNameEntries(buffer.data(), clusterBytes) ? 1 : 0)
                              + (anyUnreadable ? 1 : 0);
        if (!more)
            break;
    }
    std::free(list);
}

bool CDosPartition::_FillDirEntriesForBuffer(unsigned char* buffer, int length, void* entryPtr, long previousCluster,
                                             unsigned long ownCluster, const std::vector<bool>* unreadable)
{
    auto* entry = static_cast<tagNTDIR*>(entryPtr);
    const uint8_t deletedDir = entry->bEntryFlags & 0x01;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    QChar name[261];
    bool more = true;
    const unsigned int sectorBytes = SectorBytes();
    for (int offset = 0; offset + 32 <= length && !pApp.m_bStopProcess; offset += 32) {
        const size_t sector = static_cast<size_t>(offset) / sectorBytes;
        // Such a sector may still hold the zeros the buffer was cleared with, which would pass for
        // the end mark below and hide the sectors after it.
        if (unreadable && sector < unreadable->size() && (*unreadable)[sector])
            continue;
        if (buffer[offset] == 0x00) {
            more = false;
            break;
        }
        // FillDirEntry sets the bit for a deleted entry and the record is reused, so without this
        // reset the live entries after it would be listed as deleted too.
        entry->bEntryFlags = static_cast<uint8_t>((entry->bEntryFlags & ~0x01) | deletedDir);
        std::fill(std::begin(name), std::end(name), QChar());
        if (!FillDirEntry(buffer, static_cast<unsigned long>(offset), entry, previousCluster, name, ownCluster, 0))
            continue;
        ++m_nAcceptedEntries;
        entry->bFileSystem = 1;
        // Without any attribute the entry does not say what it is, so a leading dot in its first
        // sector decides for a folder. The buffer starts zeroed, so a read that leaves it
        // untouched makes the entry a file.
        if (entry->bAttributes == 0) {
            std::vector<unsigned char> sector(SectorBytes(), 0);
            ReadCluster(static_cast<long long>(entry->qwStartLocation), 0, sector.data(), 1, 0);
            entry->bAttributes = sector[0] == '.' ? kFolder : kArchive;
        }
        if (m_pClusterMap)
            _RemoveListFromLostClusters(static_cast<unsigned long>(entry->qwStartLocation), entry, 0);
        if (!(entry->bAttributes & kFolder))
            AddFilesEntry(entry, name);
        else if (entry->bEntryFlags & 0x01)
            AddDeletedFolder(*entry, name);
        else
            AddLiveFolder(*entry, name);
    }
    // The call for the next cluster takes deletedDir from this record, so a deleted last entry
    // must not turn the rest of a live directory into a deleted one.
    entry->bEntryFlags = static_cast<uint8_t>((entry->bEntryFlags & ~0x01) | deletedDir);
    return more;
}
