#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/DirectorySectors.h"
#include "recovery/filesystems/exfat/CexFAT.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned long long kChunkBytes = 8ULL << 20;
constexpr unsigned long long kMinChunkClusters = 8;

}  // namespace

bool CexFAT::ReadChunk(long long sector, unsigned long count, unsigned char* buffer)
{
    // One unreadable sector costs the search that sector, not the chunk.
    const auto read = [this](long long at, unsigned long sectors, unsigned char* into) {
        return ReadSectors(at, sectors, into, 0);
    };
    std::vector<bool> unreadable;
    const bool any = ReadSectorsAround(read, sector, count, kReadAroundPieceSectors, SectorBytes(), buffer, unreadable);
    for (size_t s = 0; s < unreadable.size(); ++s) {
        if (unreadable[s]) {
            m_tree.m_unreadableSectors.insert(sector + static_cast<long long>(s));
            ++pApp.m_nBadSectorCount;
        }
    }
    return any;
}

void CexFAT::ApplyLostGeometry()
{
    m_nSectorsPerCluster = 1;
    m_nFatLength = 1;
    m_nFatOffset = 0;
    m_nLinkingMode = 2;
    m_fat.clear();
}

void CexFAT::_SearchDirsAdvance()
{
    m_bDeepSearch = 1;
    emit ProcessInfo(QString());
    if (m_nSectorsPerCluster <= 1 && !GetInitialInfoAndValidate() && !SearchLostBootRegion())
        ApplyLostGeometry();
    emit ProcessInfo(tr("Gathering files and folders information..."));
    SetPhase(3, 3, 4, 5);
    if (m_nBootKind == 3) {
        RepairRootCluster();
        FillRootDirectoryEntries(static_cast<unsigned long>(m_nRootCluster), 0);
    }
    if (!pApp.m_bStopProcess)
        _AddDeletedFilesAndFolders(0);
    _GetRootDirHandleAdvance();
}

void CexFAT::_GetRootDirHandleAdvance()
{
    SetPhase(4, 4, 6, 6);
    _AdvanceSearch();
    SetPhase(5, 4, 6, 6);
    if (!m_fatCandidates.empty() || !m_formerVolumes.Fat().empty() || !m_formerVolumes.ExFat().empty()) {
        emit ProcessInfo(tr("Searching FAT files and folders"));
        AddFATFilesAndFolders();
        m_fatCandidates.clear();
    }
    _AddDeletedFilesAndFolders(1);
    CreateTreeFromFoundData(true);
}

void CexFAT::_AdvanceSearch()
{
    emit ProcessInfo(tr("Searching Critical Information"));
    emit SetMaxProgressValue(100);
    pApp.m_nProgressCount = 1;
    emit SetProgressValue(1);
    emit StopProcess(0);
    const unsigned long long clusterBytes = ClusterBytes();
    unsigned long long count = m_nClusterCount;
    // Clusters past the end of the source cannot be read: whatever the boot
    // region or the geometry search claims, the walk ends with the source (a
    // source shorter than one of the volume's sectors holds none).
    const long long sourceSectors = m_nSavedEndSector - m_nSavedStartSector;
    if (sourceSectors >= 0 && m_nSectorsPerCluster > 0) {
        const auto sectors = static_cast<unsigned long long>(sourceSectors);
        const auto heap = static_cast<unsigned long long>(std::max<long long>(m_nDataAreaStart, 0));
        count = std::min(count, heap < sectors ? (sectors - heap) / m_nSectorsPerCluster : 0);
    }
    if (clusterBytes == 0 || count == 0 || pApp.m_bStopProcess) {
        emit StopProcess(1);
        return;
    }

    // The allocation bitmap for its whole length: from its directory entry
    // when the root walk met it, else one bit per cluster of the volume.
    m_hfsFragments.Reset(SectorBytes(), static_cast<uint64_t>(m_nStartSector), static_cast<uint64_t>(m_nTotalSectors),
                         m_nHFSSectorsPerBlock);
    const std::vector<unsigned char> bitmap = ReadAllocationBitmap(count, false);
    auto isFree = [&](unsigned long long c) {
        const unsigned long long bit = c - 2;
        return bit / 8 < bitmap.size() && !(bitmap[bit / 8] & (1u << (bit % 8)));
    };

    // A live folder that could not be read whole leaves the folders below it
    // intact in used clusters that no walk reached: those are searched for
    // directory clusters as well. So does a root that lost its start, where
    // every root keeps its allocation bitmap's entry.
    const bool rootStartLost = m_nBootKind == 3 && m_nBitmapLength == 0;
    const bool searchUsed = !m_tree.m_unreadableFolders.isEmpty() || rootStartLost;
    auto toExamine = [&](unsigned long long c) {
        return isFree(c) || (searchUsed && !m_walkedClusters.contains(static_cast<unsigned long>(c)));
    };

    // Chunks of 8 MiB, and at least eight clusters when clusters are large.
    // A carved file lets the walk resume past its clusters, also beyond the
    // chunk being examined.
    const unsigned long long chunkClusters = std::max(kMinChunkClusters, kChunkBytes / clusterBytes);
    std::vector<unsigned char> chunk;
    unsigned long long chunkCounter = 0;
    unsigned long long next = 2;
    for (unsigned long long first = 2; first < count + 2 && !pApp.m_bStopProcess; first += chunkClusters) {
        const unsigned long long n = std::min(chunkClusters, count + 2 - first);
        if (chunkCounter == 0 || chunkCounter == 64ULL * m_nSectorMultiplier) {
            emit ProcessInfo(tr("Reading Cluster ") + QString::number(m_nSectorsPerCluster * first) + tr(" of ")
                             + QString::number(m_nSectorsPerCluster * count));
            emit SetProgressValue(static_cast<unsigned long>(first * 100 / (count + 2)));
            chunkCounter = 0;
        }
        ++chunkCounter;
        bool any = false;
        for (unsigned long long c = std::max(first, next); c < first + n && !any; ++c)
            any = toExamine(c);
        if (!any)
            continue;
        chunk.assign(n * clusterBytes, 0);
        if (!ReadChunk(GetSectorNoForClusterNo(static_cast<long long>(first)),
                       static_cast<unsigned long>(n * m_nSectorsPerCluster), chunk.data())) {
            ++m_nUnreadChunks;   // never examined as the previous chunk's data
            next = std::max(next, first + n);
            continue;
        }
        for (unsigned long long c = std::max(first, next); c < first + n && !pApp.m_bStopProcess;) {
            const size_t at = (c - first) * clusterBytes;
            if (isFree(c)) {
                next = std::max(c + 1, ExamineFreeCluster(c, chunk.data() + at, chunk.size() - at));
            } else {
                if (toExamine(c))
                    TakeUsedDirectoryCluster(c, chunk.data() + at);
                next = c + 1;
            }
            c = next;
        }
    }
    if (!m_ntfsRecords.records.empty() || m_ntfsRecords.votes != 0)
        FindNTFSSpc();
    if (!m_fatCandidates.empty())
        FindFATSpc();
    m_formerVolumes.Confirm(SectorBytes(), [this](long long sector, unsigned char* buffer) {
        return ReadSectors(sector, 1, buffer, 0);
    });
    emit StopProcess(1);
}

std::vector<unsigned char> CexFAT::ReadAllocationBitmap(unsigned long long count, bool known)
{
    if (known && m_nBitmapLength == 0)
        return {};
    const unsigned long long clusterBytes = ClusterBytes();
    const unsigned long long needed = (count + 7) / 8;
    const unsigned long long bitmapBytes = m_nBitmapLength ? std::min(m_nBitmapLength, needed) : needed;
    unsigned long length = 0;
    uint32_t* list = GetClusterList(static_cast<unsigned long>(m_nBitmapCluster), length, true,
                                    static_cast<long long>(bitmapBytes));
    if (length / sizeof(uint32_t) * clusterBytes < bitmapBytes) {
        std::free(list);   // a chain cut short: the bitmap is taken as one run
        list = GetClusterList(static_cast<unsigned long>(m_nBitmapCluster), length,
                              static_cast<long long>(bitmapBytes), true);
    }
    std::vector<unsigned char> bitmap(length / sizeof(uint32_t) * clusterBytes, 0xFF);
    for (unsigned long i = 0; i < length / sizeof(uint32_t) && !pApp.m_bStopProcess; ++i) {
        unsigned char* target = bitmap.data() + i * clusterBytes;
        // An unreadable bitmap cluster leaves its clusters to be examined.
        // Read by sectors: a cluster of 32 MiB on 512-byte sectors has more
        // sectors than a cluster read counts.
        if (!ReadSectors(GetSectorNoForClusterNo(list[i]), static_cast<unsigned long>(m_nSectorsPerCluster), target, 0))
            std::memset(target, 0, clusterBytes);
    }
    std::free(list);
    bitmap.resize(std::min<size_t>(bitmap.size(), bitmapBytes));
    return bitmap;
}

bool CexFAT::FreeInAllocationBitmap(unsigned long long cluster)
{
    if (!m_bDeletedWalkBitmapRead) {
        m_bDeletedWalkBitmapRead = true;
        m_deletedWalkBitmap = ReadAllocationBitmap(m_nClusterCount, true);
    }
    const unsigned long long bit = cluster - 2;
    return cluster >= 2 && bit / 8 < m_deletedWalkBitmap.size() && !(m_deletedWalkBitmap[bit / 8] & (1u << (bit % 8)));
}
