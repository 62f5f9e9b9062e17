/*
 * Chooses, loads and reads the file allocation table. SelectInitialLinkingMode looks at both
 * copies, compares them when both look sound and counts errors when they differ; the outcome is
 * m_nLinkingMode, 0 or 1 for the copy in use and 2 for none. LoadFat brings that copy into m_pFat,
 * on which FatEntry, ClustersHeld and GetClusterList work. Mode, table and m_nFatBytes belong
 * together, so a new mode has to be followed by LoadFat, as SetLinkingMode does.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Indexed by FAT type: 0 FAT12, 1 FAT16, 2 FAT32. Values from here up are marks, not cluster
// numbers, so the error count passes over them.
constexpr unsigned long long kBadCluster[3] = {0xFF7, 0xFFF7, 0x0FFFFFF7};
constexpr unsigned long long kChainEnd[3] = {0xFF8, 0xFFF8, 0x0FFFFFFF};

// The first three bytes look the same in FAT12, FAT16 and FAT32, so the test works without knowing
// the type.
bool HasFatSignature(const unsigned char* sector)
{
    return (sector[0] == 0xF8 || sector[0] == 0xF0) && sector[1] == 0xFF && sector[2] == 0xFF;
}

// Entry n of a FAT of the given kind held in `fat`; false beyond its end.
bool DecodeEntry(const unsigned char* fat, unsigned long long bytes, unsigned char type, unsigned long long n,
                 unsigned long long& value)
{
    if (type == 0) {
        // Two FAT12 entries share three bytes. Entry 2 is the low 12 bits of the word at byte 3,
        // entry 3 the high 12 bits of the word at byte 4.
        const unsigned long long at = n * 3 / 2;
        if (at + 1 >= bytes)
            return false;
        const unsigned int word = LoadLE16(fat + at);
        value = (n & 1) ? (word >> 4) : (word & 0xFFF);
    } else if (type == 1) {
        if (2 * n + 1 >= bytes)
            return false;
        value = LoadLE16(fat + 2 * n);
    } else {
        if (4 * n + 3 >= bytes)
            return false;
        value = LoadLE32(fat + 4 * n) & 0x0FFFFFFF;
    }
    return true;
}

void ProcessEventsWhenAsked()
{
    if (pApp.m_bProcessEvents)
        QCoreApplication::processEvents();
}

}  // namespace

unsigned long long CDosPartition::EndOfChain() const
{
    // An unknown type is treated as FAT16, which keeps the index inside the table.
    return kChainEnd[m_nFatType <= 2 ? m_nFatType : 1];
}

bool CDosPartition::FatEntry(unsigned long long cluster, unsigned long long& value) const
{
    if (!m_pFat)
        return false;
    return DecodeEntry(m_pFat, m_nFatBytes, m_nFatType <= 2 ? m_nFatType : 1, cluster, value);
}

bool CDosPartition::ClustersHeld(long long sector, unsigned long long count) const
{
    const long long data = DataAreaStart();
    if (!m_pFat || m_nSectorsPerCluster == 0 || count == 0 || sector + static_cast<long long>(count) <= data)
        return false;
    // Sectors before the data area are cut off and the rest turned into cluster numbers. With the
    // data area at 1000 and 8 sectors per cluster, 16 sectors from 1010 give offsets 10 to 25, so
    // clusters 3 to 5. One nonzero entry among them is enough.
    const long long from = std::max(sector, data) - data;
    const long long to = sector + static_cast<long long>(count) - 1 - data;
    const unsigned long long last = std::min<unsigned long long>(to / m_nSectorsPerCluster + 2, ClusterCount() + 1);
    for (unsigned long long cluster = from / m_nSectorsPerCluster + 2; cluster <= last; ++cluster) {
        unsigned long long value = 0;
        if (FatEntry(cluster, value) && value != 0)
            return true;
    }
    return false;
}

// Returns the copy that carries the signature, 0 or 1, or 2 for neither: the same numbers as the
// linking mode.
unsigned char CDosPartition::CheckIfValidFat()
{
    std::vector<unsigned char> sector(SectorBytes(), 0);
    if (ReadSectors(m_nReservedSectors, 1, sector.data(), 0) && HasFatSignature(sector.data()))
        return 0;
    std::fill(sector.begin(), sector.end(), 0);
    if (m_nFatCount >= 2 && ReadSectors(m_nReservedSectors + static_cast<long long>(m_nFatSectors), 1, sector.data(), 0)
        && HasFatSignature(sector.data()))
        return 1;
    return 2;
}

void CDosPartition::SelectInitialLinkingMode()
{
    std::vector<unsigned char> sector(SectorBytes(), 0);
    const bool first = ReadSectors(m_nReservedSectors, 1, sector.data(), 0) && HasFatSignature(sector.data());
    std::fill(sector.begin(), sector.end(), 0);
    const bool second = m_nFatCount >= 2
                        && ReadSectors(m_nReservedSectors + static_cast<long long>(m_nFatSectors), 1, sector.data(), 0)
                        && HasFatSignature(sector.data());
    // A FAT larger than the volume is not a FAT.
    const bool sane = m_nFatSectors > 0 && m_nFatSectors < static_cast<unsigned long long>(m_nTotalSectors);
    // A comparison needs two plausible copies. If just one has the signature it is taken
    // unchecked, so a volume with a single FAT gets mode 0; a FAT size out of range gives 2
    // whatever the sectors hold.
    if (!first || !second || !sane) {
        emit StopProcess(1);
        m_nLinkingMode = !sane ? 2 : first ? 0 : second ? 1 : 2;
        LoadFat();
        return;
    }
    const size_t bytes = static_cast<size_t>(m_nFatSectors) * SectorBytes();
    auto* copy1 = static_cast<unsigned char*>(std::calloc(1, bytes));
    auto* copy2 = static_cast<unsigned char*>(std::calloc(1, bytes));
    // Memory that is too short for two copies may still do for one, so LoadFat tries with the
    // first.
    if (!copy1 || !copy2) {
        std::free(copy1);
        std::free(copy2);
        m_nLinkingMode = 0;
        LoadFat();
        return;
    }
    emit StopProcess(0);
    SetPhase(1, 1, 1, 1);
    unsigned long equal = 0;
    // When the copies are equal, the buffer just read becomes the table and m_pFat takes
    // ownership, so LoadFat need not read it again.
    if (CompareFats(equal, copy1, copy2)) {
        m_nLinkingMode = 0;
        std::free(m_pFat);
        m_pFat = copy1;
        m_nFatBytes = bytes;
        std::free(copy2);
        emit StopProcess(1);
        return;
    }
    std::free(copy1);
    std::free(copy2);
    SetPhase(2, 2, 3, 3);
    const unsigned long errors1 = FindErrorsInFat(equal, 0);
    SetPhase(3, 3, 4, 6);
    const unsigned long errors2 = FindErrorsInFat(equal, 1);
    emit StopProcess(1);
    // On a tie the first copy wins.
    m_nLinkingMode = errors1 <= errors2 ? 0 : 1;
    LoadFat();
}

bool CDosPartition::CompareFats(unsigned long& equalSectors, unsigned char* copy1, unsigned char* copy2)
{
    emit ProcessInfo(tr("Comparing FAT copies"));
    // Reads go in runs of 64 sectors: 150 sectors make two runs and a rest of 22.
    const unsigned long long chunks = m_nFatSectors / 64;
    emit SetMaxProgressValue(static_cast<unsigned long>(chunks + 1));
    const unsigned int sectorBytes = SectorBytes();
    const long long second = m_nReservedSectors + static_cast<long long>(m_nFatSectors);
    for (unsigned long long k = 0; k < chunks; ++k) {
        const size_t at = static_cast<size_t>(k * 64) * sectorBytes;
        if (!ReadSectors(m_nReservedSectors + static_cast<long long>(k * 64), 64, copy1 + at, 0))
            std::memset(copy1 + at, 0, 64 * sectorBytes);
        if (!ReadSectors(second + static_cast<long long>(k * 64), 64, copy2 + at, 0))
            std::memset(copy2 + at, 0, 64 * sectorBytes);
        emit SetProgressValue(static_cast<unsigned long>(k));
    }
    const unsigned long long rest = m_nFatSectors % 64;
    if (rest) {
        const size_t at = static_cast<size_t>(chunks * 64) * sectorBytes;
        if (!ReadSectors(m_nReservedSectors + static_cast<long long>(chunks * 64), static_cast<unsigned long>(rest),
                         copy1 + at, 0))
            std::memset(copy1 + at, 0, rest * sectorBytes);
        if (!ReadSectors(second + static_cast<long long>(chunks * 64), static_cast<unsigned long>(rest), copy2 + at, 0))
            std::memset(copy2 + at, 0, rest * sectorBytes);
    }
    emit SetProgressValue(static_cast<unsigned long>(chunks + 1));
    for (unsigned long long s = 0; s < m_nFatSectors; ++s) {
        if (std::memcmp(copy1 + s * sectorBytes, copy2 + s * sectorBytes, sectorBytes) != 0) {
            // The index of the first differing sector is also the number of equal sectors before
            // it.
            equalSectors = static_cast<unsigned long>(s);
            return false;
        }
    }
    equalSectors = static_cast<unsigned long>(m_nFatSectors);
    return true;
}

// Counts the entries of one FAT copy that no sound FAT holds: a next-cluster
// value outside the volume's clusters, the value 1, a used entry beyond the
// last cluster, or a first entry without the media byte.
unsigned long CDosPartition::FindErrorsInFat(unsigned long, unsigned char copy)
{
    emit StopProcess(0);
    emit ProcessInfo(tr("Verifying FAT ") + QString::number(copy + 1));
    emit SetMaxProgressValue(static_cast<unsigned long>(m_nFatSectors));
    const size_t bytes = static_cast<size_t>(m_nFatSectors) * SectorBytes();
    std::vector<unsigned char> fat(bytes, 0);
    const long long start = m_nReservedSectors + static_cast<long long>(copy) * static_cast<long long>(m_nFatSectors);
    for (unsigned long long s = 0; s < m_nFatSectors; s += 64) {
        const unsigned long count = static_cast<unsigned long>(qMin<unsigned long long>(64, m_nFatSectors - s));
        if (!ReadSectors(start + static_cast<long long>(s), count, fat.data() + s * SectorBytes(), 0))
            std::memset(fat.data() + s * SectorBytes(), 0, count * SectorBytes());
        emit SetProgressValue(static_cast<unsigned long>(s));
    }
    const unsigned char type = m_nFatType <= 2 ? m_nFatType : 1;
    const unsigned long long lastCluster = ClusterCount() + 1;
    unsigned long errors = (fat[0] < 0xF0 || fat[1] != 0xFF) ? 1 : 0;
    unsigned long long value = 0;
    // Entries 0 and 1 belong to no cluster. The loop runs to the end of the table, past the last
    // cluster. With 1000 clusters the last is 1001, so entry 5 holding 1002 is an error, and so is
    // entry 1002 holding 7.
    for (unsigned long long n = 2; DecodeEntry(fat.data(), bytes, type, n, value); ++n) {
        if (value == 0 || value >= kBadCluster[type])
            continue;
        if (n > lastCluster || value == 1 || value > lastCluster)
            ++errors;
    }
    emit StopProcess(1);
    return errors;
}

bool CDosPartition::LoadFat()
{
    // The old table goes first, so an early return leaves no FAT at all instead of one that does
    // not fit the mode.
    std::free(m_pFat);
    m_pFat = nullptr;
    m_nFatBytes = 0;
    if (m_nLinkingMode == 2)
        return false;
    const unsigned int sectorBytes = SectorBytes();
    const size_t bytes = static_cast<size_t>(m_nFatSectors) * sectorBytes;
    // calloc may return null for 0 bytes, which would look like a lack of memory.
    m_pFat = static_cast<unsigned char*>(std::calloc(1, bytes ? bytes : 1));
    if (!m_pFat) {
        m_nLinkingMode = 2;
        return false;
    }
    m_nFatBytes = bytes;
    SetPhase(4, 4, 6, 5);
    emit StopProcess(0);
    emit ProcessInfo(tr("Loading FAT"));
    emit SetMaxProgressValue(static_cast<unsigned long>(m_nFatSectors));
    // The mode serves as the index of the copy: with 32 reserved sectors and 1000 per FAT, mode 0
    // starts at 32 and mode 1 at 1032.
    const long long chosen = m_nReservedSectors + static_cast<long long>(m_nLinkingMode) * m_nFatSectors;
    const long long other = m_nReservedSectors + static_cast<long long>(m_nLinkingMode == 0 ? 1 : 0) * m_nFatSectors;
    // Sector runs are read whole; a run that fails is read sector by sector,
    // and a sector neither copy yields stays zero (free clusters).
    for (unsigned long long i = 0; i < m_nFatSectors; i += 64) {
        const unsigned long count = static_cast<unsigned long>(qMin<unsigned long long>(64, m_nFatSectors - i));
        unsigned char* at = m_pFat + i * sectorBytes;
        if (!ReadSectors(chosen + static_cast<long long>(i), count, at, 0)) {
            for (unsigned long s = 0; s < count; ++s) {
                unsigned char* one = at + s * sectorBytes;
                if (!ReadSectors(chosen + static_cast<long long>(i + s), 1, one, 0)
                    && !(m_nFatCount >= 2 && ReadSectors(other + static_cast<long long>(i + s), 1, one, 0)))
                    std::memset(one, 0, sectorBytes);
            }
        }
        emit SetProgressValue(static_cast<unsigned long>(i));
    }
    emit StopProcess(1);
    return true;
}

// Returns false for mode 2 and when memory runs out, in which case the mode has become 2 as well.
bool CDosPartition::SetLinkingMode(unsigned char mode)
{
    m_nLinkingMode = mode;
    return LoadFat();
}

uint32_t* CDosPartition::GetClusterList(unsigned long first, unsigned long& length, long long size,
                                             bool contiguous)
{
    // The bool in third place selects the overload that follows the chain. Past this point the
    // clusters are taken to be consecutive, starting at first.
    if (!contiguous && m_nLinkingMode != 2)
        return GetClusterList(first, length, false, 0);
    length = 0;
    const unsigned long long clusterBytes = static_cast<unsigned long long>(m_nSectorsPerCluster) * SectorBytes();
    if (size <= 0 || clusterBytes == 0)
        return nullptr;
    // Rounds up: 10000 bytes in clusters of 4096 need 3.
    unsigned long long n = (static_cast<unsigned long long>(size) + clusterBytes - 1) / clusterBytes;
    // A size field cannot make the run longer than the volume's clusters.
    const unsigned long long available = ClusterCount() + 2 > first ? ClusterCount() + 2 - first : 0;
    // With 1000 clusters and first at 1000, clusters 1000 and 1001 are left, so n is at most 2. A
    // first beyond the end leaves 0 and no list.
    n = qMin(n, available);
    if (n == 0)
        return nullptr;
    auto* list = static_cast<uint32_t*>(std::malloc(n * sizeof(uint32_t)));
    if (!list)
        return nullptr;
    for (unsigned long long i = 0; i < n; ++i) {
        list[i] = static_cast<uint32_t>(first + i);
        if (i % 256 == 255)
            ProcessEventsWhenAsked();
    }
    length = static_cast<unsigned long>(n * sizeof(uint32_t));
    return list;
}

uint32_t* CDosPartition::GetClusterList(unsigned long first, unsigned long& length, bool bounded, long long size)
{
    length = 0;
    std::vector<uint32_t> chain;
    // Without a FAT there is no next cluster to look up, so the list holds first alone.
    if (m_nLinkingMode == 2 || !m_pFat) {
        if (first >= 2)
            chain.push_back(first);
    } else {
        const unsigned long long clusterBytes = static_cast<unsigned long long>(m_nSectorsPerCluster) * SectorBytes();
        long long remaining = size;
        QSet<unsigned long long> visited;
        unsigned long long c = first;
        for (unsigned long long step = 1;; ++step) {
            if (step % 2048 == 0)
                ProcessEventsWhenAsked();
            // Checked before the cluster is added, so 0, 1 and end marks do not get into the list.
            // When bounded, a size of 10000 with 4096-byte clusters leaves 5904, 1808 and then
            // -2288, which stops the walk after three clusters.
            if (c < 2 || c >= EndOfChain() || c > m_nFatEntryCount || (bounded && remaining <= 0))
                break;
            if (visited.contains(c))
                break;   // a loop in the chain
            visited.insert(c);
            chain.push_back(static_cast<uint32_t>(c));
            if (bounded)
                remaining -= static_cast<long long>(clusterBytes);
            unsigned long long next = 0;
            if (!FatEntry(c, next))
                break;
            c = next;
        }
    }
    if (chain.empty())
        return nullptr;
    // The caller releases the list with std::free, so the vector's content is copied to malloc
    // memory. If that fails, length is still 0.
    auto* list = static_cast<uint32_t*>(std::malloc(chain.size() * sizeof(uint32_t)));
    if (!list)
        return nullptr;
    std::memcpy(list, chain.data(), chain.size() * sizeof(uint32_t));
    length = static_cast<unsigned long>(chain.size() * sizeof(uint32_t));
    return list;
}
