#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FolderTreeRawTarget.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/HfsFragmentRecovery.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/results/tagNTDIR.h"

namespace {

bool ZeroStart(const unsigned char* sector)
{
    for (int i = 0; i < 16; ++i)
        if (sector[i])
            return false;
    return true;
}

}  // namespace

void CDosPartition::_SignatureSearch(unsigned long cluster, long long sector, unsigned char* data, int descriptor,
                                     bool* exact, unsigned long* size)
{
    const long long clusterFirst = m_nStartSector + GetSectorNoForClusterNo(cluster);
    m_carver.SignatureSearch(m_rawHits, cluster, sector, data, descriptor, exact, size, clusterFirst, m_pClusterMap,
                             m_nClusterMapSize);
}

void CDosPartition::ProbeClusterSectors(unsigned long long c, unsigned char* data, int descriptor,
                                        unsigned long long& skipTo)
{
    const bool carve = pApp.m_bDeepSearchRunning && m_pRawFileSys;
    const unsigned int sectorBytes = SectorBytes();
    const unsigned long long clusterBytes = static_cast<unsigned long long>(m_nSectorsPerCluster) * sectorBytes;
    const long long relative = GetSectorNoForClusterNo(static_cast<long long>(c));
    const long long first = m_nStartSector + relative;
    // Also when the root held nothing: a volume formatted over a former
    // HFS+ volume starts with an empty root.
    if (TakeHfsNodes(relative, data, descriptor))
        return;
    for (unsigned int s = 0; s < m_nSectorsPerCluster && !pApp.m_bStopProcess;) {
        unsigned char* sector = data + static_cast<size_t>(s) * sectorBytes;
        // Remains of an NTFS volume that lived here before.
        if (NtfsRecord::IsFileRecord(sector)) {
            s += TakeNtfsSector(relative + s, sector, data + clusterBytes, descriptor);
            continue;
        }
        // A directory that begins inside a cluster is one of a former
        // volume of smaller clusters.
        if (m_bFormerCandidates && IsFatDirectoryStart(sector)) {
            m_fatCandidates.push_back(FatDirectoryCandidate(sector, relative + s));
            ++s;
            continue;
        }
        m_formerVolumes.TakeSector(relative + s, sector, sectorBytes);
        if (!carve || ZeroStart(sector)) {
            ++s;
            continue;
        }
        // Only a measured length is stepped over: a size limit or a length
        // read up to the end of the source would hide the files behind it.
        bool exact = false;
        unsigned long size = 0;
        _SignatureSearch(static_cast<unsigned long>(c), first + s, sector, descriptor, &exact, &size);
        if (!exact || size <= sectorBytes) {
            ++s;
        } else if (size > clusterBytes) {
            // A carved file of several clusters: its clusters are not searched again.
            const unsigned long long n = (size + clusterBytes - 1) / clusterBytes;
            for (unsigned long long k = c; k < c + n && k < m_nClusterMapSize; ++k)
                m_pClusterMap[k] = 1;
            skipTo = c + n;
            return;
        } else {
            s += static_cast<unsigned int>((size + sectorBytes - 1) / sectorBytes);
        }
    }
}

bool CDosPartition::TakeHfsNodes(long long relative, const unsigned char* data, int descriptor)
{
    const auto read = [this, descriptor](uint64_t sector, uint32_t count, unsigned char* buffer) {
        return ReadSectors(static_cast<long long>(sector), count, buffer, descriptor);
    };
    bool taken = false;
    for (unsigned int s = 0; s < m_nSectorsPerCluster && !pApp.m_bStopProcess; ++s)
        taken = m_hfsFragments.TakeSector(static_cast<uint64_t>(relative + s), data + static_cast<size_t>(s) * SectorBytes(),
                                          read);
    return taken;
}

void CDosPartition::RecoverHfsFragments()
{
    RecoverEngineHfsFragments(*this, m_nStartSector, m_nTotalSectors, 1, 8);
}

void CDosPartition::_AddRawFilesAndFolders()
{
    FolderTreeRawTarget<CDosPartition> target(*this, m_tree, 1);
    RawListRules rules;
    rules.rawDataParent = 1;
    rules.fileSystemCode = 1;
    rules.sectorInCluster = true;
    AddRawFilesAndFolders(m_rawHits, target, rules);
}
