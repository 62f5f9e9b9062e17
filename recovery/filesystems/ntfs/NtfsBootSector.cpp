/*
 * Works out an NTFS volume's sector, cluster and record sizes and turns the MFT's own run list
 * into a table of runs. AdoptBootSectorSize may change the unit in which the volume's bounds are
 * counted, so sector numbers taken before it don't fit those taken after. GetSpcAndMftPos then
 * fills in the cluster size and MFT positions from a boot sector or a copy of it, while FindSpc
 * estimates the cluster size from file records instead. GetMasterMftHandle needs that cluster size
 * and position, since BuildMftRuns refuses an invalid cluster size and compares the first run with
 * the MFT position.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned int kSizes = 13;   // 1, 2, 4, ... 4096 sectors per cluster (2 MiB of 512-byte sectors)

bool IsNtfsBootSector(const unsigned char* sector)
{
    // The buffer must hold at least 512 bytes, because the signature is its last two.
    return sector[510] == 0x55 && sector[511] == 0xAA && std::memcmp(sector + 3, "NTFS", 4) == 0;
}

}  // namespace

void NTFileSys::AdoptBootSectorSize()
{
    // Cleared first, so that a volume with no readable NTFS boot sector leaves zeros, which
    // ClustersTooSmallToRead and InEngineSectors take as unknown.
    m_nOwnSectorBytes = 0;
    m_nOwnClusterBytes = 0;
    const unsigned int device = SectorBytes();
    std::vector<unsigned char> boot(device, 0);
    if (!ReadVolume(0, 1, boot.data()) || !IsNtfsBootSector(boot.data()))
        return;
    m_nOwnSectorBytes = Ntfs::BootSectorBytes(boot.data());
    m_nOwnClusterBytes = m_nOwnSectorBytes * Ntfs::BootClusterSectors(boot[13]);
    // Sectors below 512 bytes are read in pairs: the engine's sectors are
    // never smaller.
    const unsigned int bytes = m_nOwnSectorBytes == 0 ? 0 : std::max(m_nOwnSectorBytes, 512u);
    // The bounds go through bytes to change unit: a start at sector 2048 of 512 bytes is byte
    // 1048576, which is sector 256 of 4096 bytes.
    const unsigned long long first = static_cast<unsigned long long>(m_nVolumeStart) * device;
    const unsigned long long end = static_cast<unsigned long long>(m_nVolumeEnd) * device;
    // A start that is no multiple of the new size has no whole sector number in it, so the volume
    // then keeps the device's unit. The two own sizes stay set even so.
    if (bytes == 0 || bytes == device || first % bytes != 0)
        return;
    m_nSectorMultiplier = bytes / 512;
    m_nVolumeStart = static_cast<long long>(first / bytes);
    m_nVolumeEnd = static_cast<long long>(end / bytes);
    m_nVolumeSectors = m_nVolumeEnd - m_nVolumeStart;
}

bool NTFileSys::GetSpcAndMftPos()
{
    std::vector<unsigned char> sector(SectorBytes(), 0);
    // Copies the geometry into the members before any verdict, so a sector refused for its cluster
    // size still leaves its values until a later one overwrites them. With judge false, callers
    // ignore the result and test m_nSectorsPerCluster themselves.
    auto take = [&](bool judge) {
        if (!IsNtfsBootSector(sector.data()))
            return false;
        const unsigned int spc = Ntfs::BootClusterUnits(sector.data(), SectorBytes());
        m_nSectorsPerCluster = static_cast<unsigned short>(spc);
        // The boot sector gives cluster numbers; times spc they become engine sectors from the
        // volume's start. Cluster 786432 at 8 sectors each is sector 6291456.
        m_nMftSector = static_cast<long long>(LoadLE64(sector.data() + 48) * spc);
        m_nMftMirrSector = static_cast<long long>(LoadLE64(sector.data() + 56) * spc);
        // Byte 64: clusters per record, or (negative) the record size as a power of two.
        const auto perRecord = static_cast<int8_t>(sector[64]);
        // A byte of 0xF6 is -10 and gives 1 << 10 = 1024 bytes; a byte of 1 with 8 sectors of 512
        // bytes gives 4096. The bound of -32 keeps the shift in range, and 0 fails the test below,
        // leaving m_nRecordBytes as it was.
        const unsigned long long bytes = perRecord > 0 ? static_cast<unsigned long long>(perRecord) * spc * SectorBytes()
                                         : perRecord < 0 && perRecord > -32 ? 1ULL << (-perRecord) : 0;
        if (bytes == 1024 || bytes == 2048 || bytes == 4096) {
            m_nRecordBytes = static_cast<unsigned int>(bytes);
            m_bRecordBytesRead = true;
        }
        return !judge || ValidClusterSize(spc);
    };
    ReadVolume(0, 1, sector.data());
    if (take(true))
        return true;
    // NTFS keeps a copy of the boot sector at the end of the partition. It is looked for just past
    // the counted sectors first, then in the last counted one.
    ReadVolume(m_nVolumeSectors, 1, sector.data());
    take(false);
    if (ValidClusterSize(m_nSectorsPerCluster))
        return true;
    ReadVolume(m_nVolumeSectors - 1, 1, sector.data());
    take(false);
    return ValidClusterSize(m_nSectorsPerCluster);
}

bool NTFileSys::ClustersTooSmallToRead()
{
    // Such a cluster begins inside one of the engine's sectors: its files
    // would be read from other bytes.
    if (m_nOwnClusterBytes == 0 || m_nOwnClusterBytes >= SectorBytes())
        return false;
    pApp.m_strVolumeUnread = tr("This NTFS volume has clusters of %1 bytes, which cannot be read (the smallest read "
                                "is %2 bytes): none of its files is listed.")
                                 .arg(m_nOwnClusterBytes)
                                 .arg(SectorBytes());
    return true;
}

long long NTFileSys::InEngineSectors(long long ownSectors) const
{
    const unsigned int unit = SectorBytes();
    if (m_nOwnSectorBytes == 0 || m_nOwnSectorBytes >= unit)
        return ownSectors;
    // With own sectors of 256 bytes and a unit of 512, sector 10 becomes 5, while 11 falls inside
    // a unit and gives 0.
    const unsigned long long bytes = static_cast<unsigned long long>(ownSectors) * m_nOwnSectorBytes;
    return bytes % unit == 0 ? static_cast<long long>(bytes / unit) : 0;
}

void NTFileSys::AdoptRecordBytesOf(const unsigned char* record)
{
    // Without a boot sector or the MFT's own record the first record met
    // tells the size: a volume of 4096-byte sectors read as 512-byte ones
    // has records of 4096 bytes.
    if (m_bRecordBytesRead)
        return;
    // Set even when the record yields no size, so only the first record met is ever asked.
    m_bRecordBytesRead = true;
    if (const unsigned int bytes = NtfsRecord::RecordBytesOf(record)) {
        m_nRecordBytes = bytes;
        m_nRecordsPerSector = static_cast<unsigned char>(std::max(1u, SectorBytes() / bytes));
    }
}

// Estimates sectors per cluster by vote: a non-resident file's allocated size divided by its
// cluster count gives the cluster size. Leaves out margin sectors at both ends and returns 0 when
// no record gave a vote.
unsigned long NTFileSys::FindSpc(unsigned long margin)
{
    const unsigned long chunk = ChunkSectors();
    const unsigned int sectorBytes = SectorBytes();
    emit ProcessInfo(tr("Searching Critical Information"));
    emit SetMaxProgressValue(static_cast<unsigned long>(m_nVolumeSectors / static_cast<long long>(chunk)));
    pApp.m_nProgressCount = 1;
    emit SetProgressValue(1);
    emit StopProcess(0);
    emit PhaseMsgStart(1);

    unsigned int votes[kSizes] = {};
    unsigned int total = 0;
    int last = -1;
    bool stopped = false;
    std::vector<unsigned char> buffer(static_cast<size_t>(chunk) * sectorBytes);
    const long long end = m_nVolumeSectors - static_cast<long long>(margin);
    for (long long first = static_cast<long long>(margin); first < end && !pApp.m_bStopProcess && !stopped;
         first += static_cast<long long>(chunk)) {
        emit ProcessInfo(tr("Reading Sector") + QLatin1Char(' ') + QString::number(first + m_nVolumeStart) + tr(" of ")
                         + QString::number(m_nVolumeSectors + m_nVolumeStart));
        emit SetProgressValue(static_cast<unsigned long>(++pApp.m_nProgressCount));
        const unsigned long count = static_cast<unsigned long>(std::min<long long>(chunk, end - first));
        ReadVolume(first, count, buffer.data());
        for (unsigned long s = 0; s + UnitSectors() <= count && !stopped; ++s) {
            unsigned char* record = buffer.data() + static_cast<size_t>(s) * sectorBytes;
            if (!NtfsRecord::IsFileRecord(record))
                continue;
            AdoptRecordBytesOf(record);
            // Flag values from 2 up include directories, which are left out. The fit in the buffer
            // is tested again because AdoptRecordBytesOf may just have changed the record size.
            if (record[22] >= 2 || s + UnitSectors() > count)
                continue;
            tagRoffset r{};
            // With an attribute list, the runs may go on in other records, and the clusters
            // counted here would not match the allocated size.
            if (!CalculateRoffset(record, &r) || r.bResident || r.wPosition == 0 || m_bHasAttributeList)
                continue;
            unsigned long firstCluster = 0;
            tagRoffset walk = r;
            const unsigned long clusters = GetNumberOfClustersInMFT(record, &walk, &firstCluster);
            long long allocated = 0;
            GetSizeOfDeletedMetaData(record, &allocated, 1);
            if (allocated == 0)
                continue;
            int match = -1;
            // Ten clusters with 40960 bytes allocated match at k = 3, as 10 * 512 * 8 = 40960, so
            // the vote goes to 8 sectors per cluster.
            for (unsigned int k = 0; k < kSizes && match < 0 && ValidClusterSize(1u << k); ++k)
                if (static_cast<long long>(clusters) * sectorBytes * (1LL << k) == allocated)
                    match = static_cast<int>(k);
            // A record that fits no size repeats the previous vote; before the first match it is
            // skipped.
            if (match < 0)
                match = last;
            if (match < 0)
                continue;
            ++votes[match];
            last = match;
            ++total;
            // The scan ends at the 129th vote, or at the first vote in a chunk that starts in or
            // after the second quarter of the volume.
            if (total > 128 || first >= m_nVolumeSectors / 4)
                stopped = true;
        }
        if (total != 0 && first >= m_nVolumeSectors / 4)
            stopped = true;
    }
    unsigned long result = 0;
    // The strict comparison lets the smaller size win a tie. A scan that ended otherwise, such as
    // by m_bStopProcess, takes the latest vote.
    if (stopped || total == 1) {
        unsigned int best = 0;
        for (unsigned int k = 0; k < kSizes; ++k)
            if (votes[k] > best) {
                best = votes[k];
                result = 1ul << k;
            }
    } else if (last >= 0) {
        result = 1ul << last;
    }
    emit ProcessInfo(QString());
    emit StopProcess(1);
    emit PhaseMsgEnd();
    return result;
}

bool NTFileSys::DecodeMftRunsFrom(long long sector, bool mirror, bool setRecordsPerSector)
{
    // The record size may not be known yet, so at least 4096 bytes are read, the largest size
    // GetSpcAndMftPos accepts.
    std::vector<unsigned char> unit(std::max<unsigned int>(UnitBytes(), 4096), 0);
    const unsigned int sectorBytes = SectorBytes();
    const unsigned long sectors = std::max<unsigned long>(UnitSectors(), 4096 / sectorBytes);
    ReadVolume(sector, sectors, unit.data());
    if (!NtfsRecord::IsFileRecord(unit.data()))
        return false;
    if (setRecordsPerSector) {
        if (const unsigned int bytes = NtfsRecord::RecordBytesOf(unit.data())) {
            m_nRecordBytes = bytes;
            m_bRecordBytesRead = true;
        }
        m_nRecordsPerSector = static_cast<unsigned char>(std::max(1u, sectorBytes / m_nRecordBytes));
    }
    tagRoffset r{};
    if (!CalculateRoffset(unit.data(), &r) || r.bResident || r.wPosition == 0)
        return false;
    const bool hasList = m_bHasAttributeList != 0;
    unsigned long count = 0;
    m_nMftSectors = InterpretFat(unit.data(), &r, &count, false, nullptr);
    m_nMftRunCount = count;
    if (count == 0 || !hasList)
        return count != 0;

    // The MFT's own runs continue in extension records, located in the runs
    // decoded so far.
    tagExtensionRef* refs = FindFileRefrenceOfBreakMft(unit.data());
    std::vector<unsigned char> extension(UnitBytes());
    // Starts with record 0, the MFT's own, so a reference back to it is skipped; repeated
    // references are skipped too, and no runs are added twice.
    QSet<uint32_t> visited{0};
    bool dropped = false;
    for (tagExtensionRef* ref = refs; ref; ref = ref->pNext) {
        if (visited.contains(ref->dwRecord))
            continue;
        visited.insert(ref->dwRecord);
        unsigned int offset = 0;
        tagRoffset er{};
        if (!ReadMftRecord(ref->dwRecord, extension.data(), &offset, true)
            || !NtfsRecord::IsFileRecord(extension.data() + offset)) {
            // An unreadable extension ends the walk. From the main MFT record the runs found so
            // far are kept; from the mirror they are all discarded below.
            dropped = mirror;
            break;
        }
        if (!CalculateRoffset(extension.data() + offset, &er) || er.wPosition == 0 || er.bResident)
            break;
        m_nMftSectors += InterpretFat(extension.data() + offset, &er, &count, true, nullptr);
        // Updated after each extension, since the next one may lie in the runs just added.
        m_nMftRunCount = count;
    }
    FreeChain(refs);
    if (dropped) {
        m_nMftRunCount = 0;
        m_nMftSectors = 0;
    }
    return m_nMftRunCount != 0;
}

// Leaves the run buffer allocated whether or not it succeeds; GetMasterMftHandle copies and frees
// it.
bool NTFileSys::BuildMftRuns(bool setRecordsPerSector, bool positionTest)
{
    std::free(pApp.m_pMftRunBuffer);
    pApp.m_nMftRunBufferSize = Ntfs::kRunBufferBytes;
    pApp.m_pMftRunBuffer = static_cast<unsigned char*>(std::calloc(1, pApp.m_nMftRunBufferSize));
    m_nMftRunCount = 0;
    if (!pApp.m_pMftRunBuffer || !ValidClusterSize(m_nSectorsPerCluster))
        return false;
    // The mirror is tried only when the main record yields no runs, and it never changes the
    // record size.
    if (!DecodeMftRunsFrom(m_nMftSector, false, setRecordsPerSector) && m_nMftMirrSector > 0)
        DecodeMftRunsFrom(m_nMftMirrSector, true, false);
    if (m_nMftRunCount != 0 && positionTest) {
        const auto* first = reinterpret_cast<const tagNTRun*>(pApp.m_pMftRunBuffer);
        // The MFT's first run must begin where the boot sector puts the MFT; otherwise the decoded
        // runs are rejected.
        if (static_cast<long long>(first->dwOffset) * m_nSectorsPerCluster != m_nMftSector)
            m_nMftRunCount = 0;
    }
    return m_nMftRunCount != 0;
}

bool NTFileSys::GetMasterMftHandle()
{
    QMutexLocker locker(&m_recordLock);
    const bool built = BuildMftRuns(true, true);
    std::free(m_pMftRunTable);
    m_pMftRunTable = nullptr;
    if (built) {
        m_nMftRunTableSize = m_nMftRunCount * sizeof(tagNTRun);
        m_pMftRunTable = static_cast<tagNTRun*>(std::malloc(m_nMftRunTableSize));
        if (m_pMftRunTable)
            std::memcpy(m_pMftRunTable, pApp.m_pMftRunBuffer, m_nMftRunTableSize);
    }
    std::free(pApp.m_pMftRunBuffer);
    pApp.m_pMftRunBuffer = nullptr;
    // Covers both a failed build and a failed allocation, so the count is never left non-zero
    // without a table.
    if (!m_pMftRunTable) {
        m_nMftRunCount = 0;
        m_nMftRunTableSize = 0;
        return false;
    }
    return true;
}
