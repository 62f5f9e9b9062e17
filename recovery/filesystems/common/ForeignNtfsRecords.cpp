/*
 * Finds out how a former NTFS volume was laid out from the FILE records that a deep scan met. The
 * cluster size can come from two sources: the votes gathered in ForeignNtfsRecords, or a proof
 * from where the records lie against known $MFT starts. Two function slots, empty until an engine
 * fills them, give access to the NTFS parser without linking it. ForeignNtfsDataSector goes
 * through one of them to turn a found entry into the sector of its data, and answers 0 while that
 * slot is empty.
 */
#include "recovery/filesystems/common/ForeignNtfsRecords.h"

#include "recovery/filesystems/common/NtfsRecordSize.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr size_t kRecordBytes = 1024;
constexpr size_t kLargestRecordBytes = 4096;

}  // namespace

// Forgets what one scan gathered; sectorMultiplier and volumeSectors describe the scanned volume
// and keep their values.
void ForeignNtfsRecords::Clear()
{
    records.clear();
    std::fill(std::begin(clusterVotes), std::end(clusterVotes), 0);
    votes = 0;
    sectorsPerCluster = 0;
    mirroredListed = 0;
}

bool FirstListingOfRecord(uint8_t& listed, uint32_t ownRecord)
{
    constexpr uint32_t kMirroredRecords = 4;
    // Later records have no second copy, so they pass without being noted; this also keeps the
    // shift below within the low four bits.
    if (ownRecord >= kMirroredRecords)
        return true;
    const auto bit = static_cast<uint8_t>(1u << ownRecord);
    if (listed & bit)
        return false;
    listed |= bit;
    return true;
}

void ForeignNtfsRecords::FindNTFSSpc()
{
    unsigned long long best = 0;
    sectorsPerCluster = 1;
    for (unsigned int k = 0; k < 8; ++k)
        if (clusterVotes[k] > best) {
            best = clusterVotes[k];
            sectorsPerCluster = static_cast<unsigned short>(1u << k);
        }
    // The strict comparison, here as in the loop, lets the smaller size win a tie.
    if (clusterVotes[8] > best)
        sectorsPerCluster = 256;
}

unsigned short NtfsClusterSizeFromRecords(const NtfsRecordRef* records, size_t count,
                                          const std::vector<NtfsMftStart>& starts, unsigned int sectorBytes)
{
    constexpr uint32_t kMirroredRecords = 4;
    unsigned long long proofs[9] = {};
    if (!records || sectorBytes == 0)
        return 0;
    for (const NtfsMftStart& start : starts) {
        if (start.cluster == 0)
            continue;
        for (size_t i = 0; i < count; ++i) {
            const NtfsRecordRef& r = records[i];
            // The mirror repeats just the first four records, so a higher record number says
            // nothing about where the mirror starts.
            if (start.ownRecord == 1 && r.OwnRecord >= kMirroredRecords)
                continue;
            // With 512-byte sectors and a start at cluster 4, record 5 met at sector 42 lies at
            // byte 21504. Less its 5120 bytes within the file that is 16384, or 4096 per cluster:
            // 8 sectors, a vote for k = 3.
            const unsigned long long at = r.Sector * sectorBytes + r.Offset;
            const unsigned long long before = static_cast<unsigned long long>(r.OwnRecord) * kRecordBytes;
            // The first test keeps the unsigned subtraction from wrapping round.
            if (at < before || (at - before) % start.cluster != 0)
                continue;
            const unsigned long long clusterBytes = (at - before) / start.cluster;
            if (clusterBytes % sectorBytes != 0)
                continue;
            const unsigned long long sectors = clusterBytes / sectorBytes;
            for (unsigned int k = 0; k <= 8; ++k)
                if (sectors == (1ull << k))
                    ++proofs[k];
        }
    }
    unsigned long long best = 0;
    unsigned short size = 0;
    bool tie = false;
    for (unsigned int k = 0; k <= 8; ++k) {
        if (proofs[k] > best) {
            best = proofs[k];
            size = static_cast<unsigned short>(1u << k);
            // A new best settles an earlier tie between smaller counts.
            tie = false;
        } else if (proofs[k] != 0 && proofs[k] == best) {
            tie = true;
        }
    }
    return tie ? 0 : size;
}

bool NtfsRecordStart(const unsigned char* sector)
{
    return sector[0] == 'F' && sector[1] == 'I' && sector[2] == 'L' && sector[3] == 'E'
           && (sector[4] == '0' || sector[4] == '*');
}

ForeignNtfsRecordReader& NtfsRecordReader()
{
    static ForeignNtfsRecordReader reader = nullptr;
    return reader;
}

NtfsRecordDataCluster& NtfsDataClusterOfRecord()
{
    static NtfsRecordDataCluster cluster = nullptr;
    return cluster;
}

long long ForeignNtfsDataSector(const tagNTDIR& entry, unsigned int multiplier, unsigned int clusterSectors,
                                long long volumeStart, const AbsoluteSectorRead& read)
{
    const NtfsRecordDataCluster cluster = NtfsDataClusterOfRecord();
    if (!cluster || clusterSectors == 0 || !read)
        return 0;
    // The sector's first record gives the size of each: 1024 bytes, or a
    // 2048- or 4096-byte sector of its own. The block read holds a record of
    // the largest size behind any slot, whatever the parser takes it for.
    const size_t sectorBytes = static_cast<size_t>(multiplier ? multiplier : 1) * 512u;
    // With 512-byte sectors this makes 8192 bytes, read as 16 sectors; with 4096-byte sectors the
    // same span takes 2.
    const size_t span = std::max(sectorBytes, kLargestRecordBytes) + kLargestRecordBytes;
    const unsigned long count = static_cast<unsigned long>((span + sectorBytes - 1) / sectorBytes);
    std::vector<unsigned char> block(static_cast<size_t>(count) * sectorBytes, 0);
    if (!read(volumeStart + static_cast<long long>(entry.qwStartLocation), count, block.data()))
        return 0;
    const size_t recordBytes = NtfsRecordBytesOf(block.data()) ? NtfsRecordBytesOf(block.data()) : kRecordBytes;
    const size_t at = static_cast<size_t>(entry.bRecordSlot) * recordBytes;
    // A later slot must fit wholly in the sector: slot 3 of 1024-byte records ends exactly at 4096
    // and passes. Slot 0 is exempt, because a 1024-byte record runs over a 512-byte sector.
    if (at + recordBytes > sectorBytes && at != 0)
        return 0;
    const unsigned long first = cluster(block.data() + at);
    return first ? static_cast<long long>(first) * clusterSectors + volumeStart : 0;
}
