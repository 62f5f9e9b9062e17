#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/ForeignNtfsRecords.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/hfs/HfsFragmentRecovery.h"

#include <algorithm>

namespace {

// The id of the group folder "Lost Folders" in the result tree.
constexpr uint64_t kLostFoldersId = 0x7FFFFFFF;

bool ZeroStart(const unsigned char* sector)
{
    return std::all_of(sector, sector + 16, [](unsigned char b) { return b == 0; });
}

}  // namespace

bool CexFAT::IsLostDirectoryCluster(unsigned long long cluster, const unsigned char* data)
{
    if (!VerifyClusterForDirEntry(data))
        return false;
    const auto c = static_cast<unsigned long>(cluster);
    // A later cluster of a folder whose walk already read it belongs to that
    // folder, not to a lost one of its own.
    if (_FindInNewDirList(c, 3) || m_hashDeletedDirByCluster.value(c, 0) != 0 || m_walkedClusters.contains(c))
        return true;
    const unsigned long long id = m_nNextId++;
    MyNTDirList* folder = NewFolderRecord(id, c, 1, {}, 0x01, tr("Folder") + QLatin1Char(' ') + QString::number(c), 3);
    if (folder) {
        m_deletedFolders.Append(folder);
        m_hashDeletedDirByCluster.insert(c, static_cast<unsigned long>(id));
    }
    return true;
}

void CexFAT::TakeUsedDirectoryCluster(unsigned long long cluster, const unsigned char* data)
{
    const auto c = static_cast<unsigned long>(cluster);
    if (!VerifyClusterForDirEntry(data) || _FindInNewDirList(c, 3))
        return;
    // A live folder whose entry lay in a folder that could not be read: its
    // files are live, listed under Lost Folders. Its cluster alone is read,
    // since a folder kept without a chain leaves its FAT entry undefined; a
    // further cluster of it is met by the search on its own.
    const auto id = static_cast<unsigned long>(m_nNextId++);
    const QString name = tr("Folder") + QLatin1Char(' ') + QString::number(c);
    m_tree.AddFolder(NewFolderRecord(id, c, kLostFoldersId, {}, 0, name, 3));
    FillDirEntriesForClusterNo(true, id, c, false, static_cast<long long>(ClusterBytes()));
}

unsigned long long CexFAT::ExamineFreeCluster(unsigned long long cluster, unsigned char* data, size_t available)
{
    if (IsLostDirectoryCluster(cluster, data))
        return cluster + 1;
    const unsigned int sectorBytes = SectorBytes();
    const unsigned long long clusterBytes = ClusterBytes();
    const long long first = GetSectorNoForClusterNo(static_cast<long long>(cluster));
    const auto readNode = [this](uint64_t sector, uint32_t count, unsigned char* buffer) {
        return ReadSectors(static_cast<long long>(sector), count, buffer, 0);
    };
    for (unsigned long long s = 0; s < m_nSectorsPerCluster && !pApp.m_bStopProcess;) {
        unsigned char* sector = data + s * sectorBytes;
        const long long t = first + static_cast<long long>(s);
        if (NtfsRecordStart(sector)) {
            TakeNtfsRecords(t, sector, available - s * sectorBytes);
            s += m_nSectorMultiplier == 1 ? 2 : 1;
            continue;
        }
        if (IsFatDirectoryStart(sector)) {
            m_fatCandidates.push_back(FatDirectoryCandidate(sector, t));
            ++s;
            continue;
        }
        if (m_hfsFragments.TakeSector(static_cast<uint64_t>(t), sector, readNode)) {
            s += 2;
            continue;
        }
        m_formerVolumes.TakeSector(t, sector, sectorBytes);
        if (!pApp.m_bDeepSearchRunning || !m_pRawFileSys || ZeroStart(sector)) {
            ++s;
            continue;
        }
        // Only a measured length is stepped over (see the FAT probe).
        bool exact = false;
        unsigned long size = 0;
        _SignatureSearch(static_cast<unsigned long>(cluster), m_nStartSector + t, sector, 0, &exact, &size);
        if (!exact || size <= sectorBytes)
            ++s;
        else if (size <= clusterBytes - s * sectorBytes)
            s += (size + sectorBytes - 1) / sectorBytes;
        else
            return ClusterAfterCarvedFile(cluster, s * sectorBytes + size);
    }
    return cluster + 1;
}

unsigned long long CexFAT::ClusterAfterCarvedFile(unsigned long long cluster, unsigned long long size) const
{
    // The walk goes by bytes of the allocation bitmap: a file that reaches
    // beyond the byte of its first cluster lets it pass whole bytes, and the
    // file's clusters in the byte where it resumes are examined again. It
    // never passes the end of the bitmap sector being walked.
    const unsigned long long clusterBytes = ClusterBytes();
    const unsigned long long n = (size + clusterBytes - 1) / clusterBytes;
    const unsigned long long bit = cluster - 2;
    const unsigned long long k = bit % 8;
    if (n + k <= 7)
        return cluster + n;
    const unsigned long long w = (n - (8 - k)) / 8;
    const unsigned long long resume = bit - k + 8 + 8 * (w > 1 ? w - 1 : 0);
    const unsigned long long sectorClusters = 8ULL * SectorBytes();
    const unsigned long long sectorEnd = (bit / sectorClusters + 1) * sectorClusters;
    return std::min(resume, sectorEnd) + 2;
}

void CexFAT::RecoverHfsFragments()
{
    RecoverEngineHfsFragments(*this, m_nStartSector, m_nTotalSectors, 1, m_nHFSSectorsPerBlock);
}
