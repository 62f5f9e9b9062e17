// Measuring a lost NTFS volume from a master file table whose run list goes
// on in extension records: the base record's attribute list names them, and
// their runs together must make up the table's allocated size.
#include "recovery/lostvolume/QSearchVolumeThread.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kAttributeList = 0x20;
constexpr uint32_t kData = 0x80;
constexpr uint32_t kIndexRoot = 0x90;
constexpr uint32_t kIndexAllocation = 0xA0;
// Limits both the search through a resident list and the entries Collect takes after its first, so
// a list yields up to 30 records.
constexpr int kMaxEntries = 29;
constexpr int kMaxNonResidentEntries = 9;
constexpr size_t kEntryHeader = 24;   // through the base file reference

// The offset field of a following run: a signed value of its width.
long long Signed(uint32_t field, uint8_t width)
{
    // A run without an offset field is sparse and leaves the current cluster where it was.
    if (width == 0)
        return 0;
    if (width >= 4)
        return static_cast<int32_t>(field);
    // Sign extension by hand for 1 to 3 bytes: the one-byte field 0xF0 has bit 0x80 set and
    // becomes 240 - 256 = -16.
    const uint32_t sign = 1u << (8 * width - 1);
    return (field & sign) ? static_cast<long long>(field) - (1ll << (8 * width)) : field;
}

// Decodes a run list; false when a header is out of bounds or the list runs
// past the limit before its end marker.
bool DecodeRuns(const unsigned char* record, uint32_t limit, uint32_t position,
                std::vector<QSearchVolumeThread::MftRun>& runs)
{
    // Runs are appended as they are read, so after a failure the vector holds a partial list that
    // the caller must throw away.
    bool first = true;
    for (uint32_t pos = position; pos < limit;) {
        const unsigned char header = record[pos];
        if (header == 0)
            return true;
        NtfsRecord::Run run;
        uint32_t next = 0;
        // The low half of the header is the width of the length, 1 to 4 bytes; the high half is
        // the width of the offset, 0 to 4.
        if ((header & 0x0F) < 1 || (header & 0x0F) > 4 || header >= 0x50
            || !NtfsRecord::RunAt(record, limit, pos, run, next))
            return false;
        // The first run of a list is marked 'S' and the others 'M'. The mark is needed because
        // lists from several records end up in one vector, and each list starts again from an
        // absolute cluster.
        runs.push_back({run.length, run.field, run.width, first ? 'S' : 'M'});
        first = false;
        pos = next;
    }
    return false;
}

// The start cluster of every run: a first run's offset is absolute, the
// others are relative to the run before.
std::vector<long long> StartClusters(const std::vector<QSearchVolumeThread::MftRun>& runs)
{
    std::vector<long long> starts;
    starts.reserve(runs.size());
    long long cluster = 0;
    for (const auto& run : runs) {
        // Runs S 1000, M +24, S 5000 start at clusters 1000, 1024 and 5000.
        cluster = run.marker == 'S' ? static_cast<long long>(run.field) : cluster + Signed(run.field, run.width);
        starts.push_back(cluster);
    }
    return starts;
}

constexpr size_t kNoEntry = static_cast<size_t>(-1);

// The first attribute-list entry of a $DATA attribute or an index root among
// the first `searchLimit` entries; kNoEntry at the end marker or past the data.
size_t FirstPiece(const unsigned char* data, size_t bytes, int searchLimit)
{
    size_t at = 0;
    for (int seen = 0; at + kEntryHeader <= bytes && seen < searchLimit; ++seen) {
        const uint32_t type = LoadLE32(data + at);
        // The list's end marker has 0xFF as its low byte, which no attribute type sought here has.
        if ((type & 0xFF) == 0xFF)
            return kNoEntry;
        if (type == kData || type == kIndexRoot)
            return at;
        // An entry of length zero would keep the walk on the same spot.
        const uint16_t length = LoadLE16(data + at + 4);
        if (length == 0)
            return kNoEntry;
        at += length;
    }
    return kNoEntry;
}

// The record numbers of the entry at `at` and of the entries right after it
// that `follows` accepts (at most 29 of them).
template <typename Accept>
std::vector<uint32_t> Collect(const unsigned char* data, size_t bytes, size_t at, Accept follows)
{
    std::vector<uint32_t> records;
    for (int added = 0; at + kEntryHeader <= bytes && added <= kMaxEntries; ++added) {
        // The first entry was already chosen by the caller, so it is taken without asking follows.
        if (added > 0 && !follows(LoadLE32(data + at)))
            break;
        // These are the low 32 bits of the base file reference; the sequence number in its top 16
        // bits is not read.
        records.push_back(LoadLE32(data + at + 16));
        const uint16_t length = LoadLE16(data + at + 4);
        if (length == 0)
            break;
        at += length;
    }
    return records;
}

} // namespace

// Sets the state the two FindNextMFTSector methods work from. Zero for the multiplier or the
// records per sector becomes 1.
void QSearchVolumeThread::SetMftRuns(const std::vector<MftRun>& runs, unsigned int clusterSize, unsigned int multiplier,
                                     unsigned char recordsPerSector)
{
    m_mftRuns = runs;
    m_nClusterSize = clusterSize;
    m_nMultiplier = multiplier ? multiplier : 1;
    m_nMftRecordsPerSector = recordsPerSector ? recordsPerSector : 1;
}

// Appends the run list at position to m_mftRuns and returns the sectors that this list alone
// covers. A record or position that cannot be used gives 0 and leaves the runs as they were.
unsigned long long QSearchVolumeThread::InterpretFat(unsigned char* record, uint16_t position)
{
    // A record is 1024 bytes with 512-byte sectors, otherwise one sector: a multiplier of 8 gives
    // 4096.
    const uint32_t limit = m_nMultiplier < 2 ? 1024 : (m_nMultiplier % 128) * 512;
    if (!NtfsRecord::IsFileRecord(record) || position == 0 || position >= limit || record[position] == 0)
        return 0;
    const size_t before = m_mftRuns.size();
    if (!DecodeRuns(record, limit, position, m_mftRuns)) {
        // A broken list discards the runs of earlier records too, which
        // GetNumberOfClustersInBreakedMFT recognises by the empty vector.
        m_mftRuns.clear();
        return 0;
    }
    // Runs of 3 and 5 clusters at 8 sectors per cluster add 64 sectors.
    unsigned long long sum = 0;
    for (size_t i = before; i < m_mftRuns.size(); ++i)
        sum += static_cast<unsigned long long>(m_mftRuns[i].length) * m_nClusterSize;
    return sum;
}

std::vector<uint32_t> QSearchVolumeThread::FindFileRefrenceOfNonResidentBreakMft(const unsigned char* data,
                                                                                 size_t bytes) const
{
    // The data is one cluster of a list kept outside the record, and the search covers its first 9
    // entries.
    const size_t at = FirstPiece(data, bytes, kMaxNonResidentEntries);
    if (at == kNoEntry)
        return {};
    return Collect(data, bytes, at, [](uint32_t type) { return type == kData || type == kIndexRoot; });
}

// Returns the numbers of the records that hold the table's pieces, in list order, or nothing when
// no usable list is found. For a list outside the record, m_nClusterSize and m_nMeasuredStart must
// already be set, because its clusters are read from the disk through them.
std::vector<uint32_t> QSearchVolumeThread::FindFileRefrenceOfBreakMft(unsigned char* record)
{
    const uint32_t limit = m_nMultiplier < 2 ? 1024 : (m_nMultiplier % 128) * 512;
    if (!NtfsRecord::Fixup(record, limit) || !NtfsRecord::IsFileRecord(record))
        return {};
    const uint32_t walkLimit = NtfsRecord::Limit(record, limit);
    NtfsRecord::AttributeWalker walker(record, walkLimit);
    NtfsRecord::Attribute list;
    bool found = false;
    for (NtfsRecord::Attribute a; !found && walker.Next(a);) {
        if (a.type == kAttributeList) {
            list = a;
            found = true;
        }
    }
    if (!found || list.pos + 20 >= walkLimit)
        return {};
    if (list.resident) {
        uint32_t length = 0;
        const uint8_t* content = NtfsRecord::ResidentContent(record, walkLimit, list, &length);
        if (!content)
            return {};
        size_t at = FirstPiece(content, length, kMaxEntries);
        if (at == kNoEntry)
            return {};
        // After an index root only its allocation is stored outside the record.
        if (LoadLE32(content + at) == kIndexRoot) {
            // The index root's entry is stepped over, and the next one must be the index
            // allocation and lie wholly within the content.
            const uint16_t entry = LoadLE16(content + at + 4);
            if (entry == 0 || at + entry + kEntryHeader > length || LoadLE32(content + at + entry) != kIndexAllocation)
                return {};
            at += entry;
        }
        return Collect(content, length, at, [](uint32_t type) { return type == kData || type == kIndexAllocation; });
    }
    // A list kept outside the record: the first cluster of each of its runs.
    if (list.pos + 34 > walkLimit)
        return {};
    std::vector<MftRun> runs;
    if (!DecodeRuns(record, walkLimit, list.pos + LoadLE16(record + list.pos + 32), runs))
        return {};
    const std::vector<long long> starts = StartClusters(runs);
    const long long sectorSize = static_cast<long long>(m_nMultiplier) * 512;
    std::vector<unsigned char> cluster(static_cast<size_t>(m_nClusterSize * sectorSize));
    std::vector<uint32_t> records;
    for (size_t i = 0; i < runs.size() && !cluster.empty(); ++i) {
        // Zeroed before each read, so a failed one leaves no entries of the previous cluster;
        // FirstPiece stops at the zero length, and the remaining runs are still tried.
        std::fill(cluster.begin(), cluster.end(), 0);
        const long long at = static_cast<long long>(m_nMeasuredStart) + starts[i] * m_nClusterSize;
        if (Read(at, cluster.data(), static_cast<unsigned int>(cluster.size())) <= 0)
            pApp.m_nBadSectorCount += m_nClusterSize;
        const std::vector<uint32_t> more = FindFileRefrenceOfNonResidentBreakMft(cluster.data(), cluster.size());
        records.insert(records.end(), more.begin(), more.end());
    }
    return records;
}

// Maps record n of the table to its sector, counted from the volume's start, by walking the runs.
// The result is -1 when the known runs do not reach it. *secondHalf stays 0 while the record is in
// one piece, and is -1 when the run for its second half is not known.
long long QSearchVolumeThread::FindNextMFTSectorOFTheBreakMFT(unsigned long n, long long* secondHalf) const
{
    *secondHalf = 0;
    const long long k = m_nClusterSize;
    const std::vector<long long> starts = StartClusters(m_mftRuns);
    // Position in the table in sectors: two per record with 512-byte sectors, else one. With 2
    // sectors per cluster and runs of 3 clusters at 100 and 2 clusters at 500, record 4 is at
    // position 8, thus 2 sectors into the second run: 500 * 2 + 2 = 1002.
    const long long o = m_nMultiplier < 2 ? 2ll * n : static_cast<long long>(n);
    long long before = 0;
    for (size_t i = 0; i < m_mftRuns.size(); ++i) {
        const long long t = before + static_cast<long long>(m_mftRuns[i].length) * k;
        if (t < o) {
            before = t;
            continue;
        }
        // With one sector per cluster and a 3-cluster run at 100, record 1 starts at position 2,
        // the run's last sector. It returns 102, and its other half is at the next run's start.
        if (o < t) {
            // With 512-byte sectors a record's second half may begin the next run.
            if (m_nMultiplier < 2 && o == t - 1)
                *secondHalf = i + 1 < m_mftRuns.size() ? starts[i + 1] * k : -1;
            return starts[i] * k + (o - before);
        }
        // The position equals the run's end, so the record begins with the next run.
        if (i + 1 >= m_mftRuns.size())
            return -1;
        // The next run is a single sector here, so the second half lies in the run after it.
        if (m_nMultiplier < 2 && static_cast<long long>(m_mftRuns[i + 1].length) * k == 1)
            *secondHalf = i + 2 < m_mftRuns.size() ? starts[i + 2] * k : -1;
        return starts[i + 1] * k;
    }
    return -1;
}

// The counterpart for sectors holding several 1024-byte records: returns the sector that contains
// record n and puts the record's place inside it in *byteOffset.
long long QSearchVolumeThread::FindNextMFTSectorOFTheBreakMFT_MftSectorCountMoreThanOne(unsigned long n,
                                                                                      unsigned short* byteOffset) const
{
    *byteOffset = 0;
    const long long k = m_nClusterSize;
    const long long q = std::max<long long>(1, m_nMftRecordsPerSector);
    const std::vector<long long> starts = StartClusters(m_mftRuns);
    long long covered = 0;   // 512-byte units of the table before the run
    long long held = 0;      // records before the run
    for (size_t i = 0; i < m_mftRuns.size(); ++i) {
        const long long units = static_cast<long long>(m_nMultiplier) * k * m_mftRuns[i].length;
        // A record takes two 512-byte units. With 8 units and 4 records per sector and a first run
        // of 2 sectors, record 10 is at unit 20, past the run's 16. In a second run starting at
        // sector 90 it is in sector 90 + (10 - 8) / 4 = 90, at byte 10 % 4 * 1024 = 2048.
        if (2ll * static_cast<long long>(n) < covered + units) {
            const long long P = starts[i] * k;
            if (static_cast<long long>(n) == held)
                return P;
            *byteOffset = static_cast<unsigned short>((static_cast<long long>(n) % q) * 1024);
            return P + (static_cast<long long>(n) - held) / q;
        }
        covered += units;
        held += units / 2;
    }
    return -1;
}

// Finds the cluster size by trial: a size is accepted when the runs of the base record and its
// extension records add up to exactly size bytes. s is the sector of the base record. On success
// m_nClusterSize, m_nMeasuredStart and m_mftRuns keep the result; on failure they are reset.
bool QSearchVolumeThread::GetNumberOfClustersInBreakedMFT(unsigned char* record, uint16_t runListPosition,
                                                          long long s, long long size)
{
    const uint32_t limit = m_nMultiplier < 2 ? 1024 : (m_nMultiplier % 128) * 512;
    const long long sectorSize = static_cast<long long>(m_nMultiplier) * 512;
    if (!NtfsRecord::Fixup(record, limit) || !NtfsRecord::IsFileRecord(record))
        return false;
    std::vector<unsigned char> extension(static_cast<size_t>(std::max<long long>(limit, 2 * sectorSize)));
    // Sizes are tried from the largest down, and the first that matches wins.
    for (unsigned int k : {128u, 64u, 32u, 16u, 8u, 4u, 2u}) {
        m_nClusterSize = k;
        m_mftRuns.clear();
        unsigned long long total = InterpretFat(record, runListPosition);
        if (m_mftRuns.empty())
            continue;
        const long long L = static_cast<long long>(m_mftRuns.front().field);
        // The table's first cluster times the size must not exceed s, or the volume would begin
        // before the disk. With s = 6293504 and cluster 786432, sizes from 16 up are refused, and
        // 8 gives a start at sector 2048.
        if (L * k > s)
            continue;
        const long long V = s - L * k;
        // Set before the attribute list is looked up, which reads the list's clusters relative to
        // this start.
        m_nMeasuredStart = static_cast<unsigned long long>(V);
        const std::vector<uint32_t> records = FindFileRefrenceOfBreakMft(record);
        // The list's first record is passed over, as the base record's runs are already in. The
        // order matters: an extension record is located through the runs decoded so far, and its
        // own runs extend the reach for the next.
        for (size_t i = 1; i < records.size(); ++i) {
            long long second = 0;
            unsigned short offset = 0;
            const long long at = m_nMftRecordsPerSector <= 1
                                     ? FindNextMFTSectorOFTheBreakMFT(records[i], &second)
                                     : FindNextMFTSectorOFTheBreakMFT_MftSectorCountMoreThanOne(records[i], &offset);
            // A record past the runs known so far ends the list.
            if (at < 0 || second < 0)
                break;
            std::fill(extension.begin(), extension.end(), 0);
            if (m_nMultiplier < 2) {
                if (Read(V + at, extension.data(), 1024) <= 0)
                    break;
                if (second > 0 && Read(V + second, extension.data() + 512, 512) <= 0)
                    break;
            } else {
                if (Read(V + at, extension.data(), static_cast<unsigned int>(sectorSize)) <= 0)
                    break;
                // Moves the record to the front of the buffer. The ranges may overlap, which
                // std::copy allows when the target lies before the source.
                if (offset)
                    std::copy(extension.begin() + offset, extension.begin() + sectorSize, extension.begin());
            }
            // The record must hold its runs outside itself; anything else ends the list, and the
            // total gathered so far is still compared.
            tagRoffset offsets{};
            if (std::memcmp(extension.data(), "FILE", 4) != 0 || !m_pNtfs->CalculateRoffset(extension.data(), &offsets)
                || offsets.bResident || offsets.wPosition == 0)
                break;
            total += InterpretFat(extension.data(), offsets.wPosition);
        }
        // The total is in sectors: 204800 of 512 bytes match a size of 104857600. An empty vector
        // means that a broken run list spoiled this attempt.
        if (!m_mftRuns.empty() && static_cast<long long>(total) * sectorSize == size)
            return true;
    }
    m_nClusterSize = 0;
    m_nMeasuredStart = 0;
    m_mftRuns.clear();
    return false;
}
