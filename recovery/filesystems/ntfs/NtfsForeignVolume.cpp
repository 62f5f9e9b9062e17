#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

void NTFileSys::UseRecordsOfVolume(unsigned short sectorsPerCluster, long long start, long long sectors,
                                   const std::vector<tagSearchedMft>& rows, unsigned char fromImage,
                                   unsigned int multiplier)
{
    CloseDisk(m_hDevice);
    m_hDevice = 0;
    m_nSectorMultiplier = multiplier ? multiplier : 1;
    m_nSectorsPerCluster = sectorsPerCluster;
    m_nVolumeStart = m_nOrigStart = start;
    m_nVolumeSectors = std::max<long long>(sectors, 0);
    m_nVolumeEnd = m_nOrigEnd = start + m_nVolumeSectors;
    m_bFromImage = fromImage;
    // Each record is as long as its update-sequence array says (1024 bytes,
    // or the 2048- or 4096-byte sector of a volume of such sectors); the
    // first row's record tells, as the deep scan that met it read it.
    m_nRecordBytes = 1024;
    if (!rows.empty()) {
        const unsigned int sectorBytes = SectorBytes();
        std::vector<unsigned char> held(std::max(4096u, sectorBytes) + sectorBytes, 0);
        const unsigned long count = static_cast<unsigned long>(held.size() / sectorBytes);
        const size_t at = rows.front().wOffset;
        if (at + 4096 <= held.size() && ReadVolume(static_cast<long long>(rows.front().qwSector), count, held.data())
            && NtfsRecord::RecordBytesOf(held.data() + at) != 0)
            m_nRecordBytes = NtfsRecord::RecordBytesOf(held.data() + at);
    }
    m_nRecordsPerSector = static_cast<unsigned char>(std::max(1u, SectorBytes() / m_nRecordBytes));
    m_bHasAttributeList = 0;

    // No MFT: records are found through the rows only.
    std::free(m_pMftRunTable);
    m_pMftRunTable = nullptr;
    m_nMftRunCount = 0;
    m_nMftRunTableSize = 0;
    std::free(m_pSearchedMftTable);
    const size_t bytes = std::max<size_t>(rows.size(), 1) * sizeof(tagSearchedMft);
    m_pSearchedMftTable = static_cast<tagSearchedMft*>(std::calloc(1, bytes));
    m_nSearchedMftCount = m_pSearchedMftTable ? rows.size() : 0;
    m_nSearchedCapacityBytes = m_pSearchedMftTable ? bytes : 0;
    m_nSearchedFirstRecord = 0;
    if (m_pSearchedMftTable && !rows.empty())
        std::memcpy(m_pSearchedMftTable, rows.data(), rows.size() * sizeof(tagSearchedMft));

    // The records lie where the scan met them; the clusters their runs name
    // count from the former volume's start, which repartitioning may have
    // moved away from the scanned volume's.
    m_nRecordShift = 0;
    m_bClustersUnplaced = false;
    long long former = 0;
    unsigned short clusterSectors = 0;
    long long formerSectors = 0;
    if (!LocateFormerVolume(&former, &clusterSectors, &formerSectors)) {
        m_bClustersUnplaced = true;
        return;
    }
    m_nRecordShift = start - former;
    m_nSectorsPerCluster = clusterSectors;
    m_nVolumeStart = m_nOrigStart = former;
    m_nVolumeEnd = m_nOrigEnd = std::max(m_nVolumeEnd, former + formerSectors);
    m_nVolumeSectors = m_nVolumeEnd - former;
}
