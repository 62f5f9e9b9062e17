/*
 * Looks up entries in the FAT of a former volume and follows cluster chains through it. The
 * constructors reduce FAT12, FAT16, FAT32 and exFAT to an entry width, a mask, a first end mark
 * and a cluster limit, so the walk is the same for all four. Chain asks Entry for each link, and
 * Entry has Load bring in the FAT sector it needs. The one buffer is shared, so neighbouring
 * entries cost no further read, but lookups change the object.
 */
#include "recovery/filesystems/common/FormerFatTable.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/common/BootSectorVolumes.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

FormerFatTable::FormerFatTable(const FatBootVolume& v, unsigned int sectorBytes, SectorRead read)
    : m_read(std::move(read)), m_nSectorBytes(sectorBytes), m_nFirstSector(v.FirstFatSector()),
      m_nFatSectors(v.fatSectors), m_sectors(2 * static_cast<size_t>(sectorBytes), 0)
{
    m_nBits = v.kind == 0 ? 12 : v.kind == 1 ? 16 : 32;
    m_nMask = v.kind == 0 ? 0xFFFu : v.kind == 1 ? 0xFFFFu : 0x0FFFFFFFu;
    // Gives 0xFF7, 0xFFF7 or 0x0FFFFFF7, the bad-cluster mark of each width; the end-of-chain
    // marks lie above it.
    m_nFirstMark = m_nMask - 8;
    const unsigned long long data = v.Sectors() > static_cast<unsigned long long>(v.DataStart() - v.start)
                                        ? v.Sectors() - static_cast<unsigned long long>(v.DataStart() - v.start)
                                        : 0;
    // Cluster numbers begin at 2: 1000 data sectors at 4 per cluster give a limit of 252, so 251
    // is the last cluster.
    m_nClusterLimit = data / std::max<unsigned int>(v.sectorsPerCluster, 1) + 2;
}

FormerFatTable::FormerFatTable(const ExFatBootVolume& v, unsigned int sectorBytes, SectorRead read)
    : m_read(std::move(read)), m_nSectorBytes(sectorBytes), m_nFirstSector(v.start + v.fatOffset),
      m_nFatSectors(v.fatLength), m_sectors(2 * static_cast<size_t>(sectorBytes), 0)
{
    // Width, mask and first mark keep their 32-bit defaults from the class, which suit exFAT.
    m_nClusterLimit = static_cast<uint64_t>(v.clusterCount) + 2;
}

bool FormerFatTable::Load(long long sector)
{
    if (sector == m_nLoaded)
        return true;
    std::fill(m_sectors.begin(), m_sectors.end(), 0);
    // The last FAT sector is read alone, and the second half of the buffer stays zero.
    const unsigned long count = sector + 1 < m_nFatSectors ? 2 : 1;
    if (sector < 0 || sector >= m_nFatSectors || !m_read(m_nFirstSector + sector, count, m_sectors.data())) {
        // The buffer no longer holds the earlier sector, so it must not be taken for loaded.
        m_nLoaded = -1;
        return false;
    }
    m_nLoaded = sector;
    return true;
}

std::optional<uint32_t> FormerFatTable::Entry(uint32_t cluster)
{
    if (!IsCluster(cluster))
        return std::nullopt;
    const unsigned long long bit = static_cast<unsigned long long>(cluster) * m_nBits;
    const unsigned long long byte = bit / 8;
    const auto sector = static_cast<long long>(byte / m_nSectorBytes);
    if (!Load(sector))
        return std::nullopt;
    const unsigned char* at = m_sectors.data() + byte % m_nSectorBytes;
    if (m_nBits == 32)
        return LoadLE32(at) & m_nMask;
    if (m_nBits == 16)
        return LoadLE16(at);
    // Two 12-bit entries share three bytes: an odd cluster has the high 12 bits.
    const uint32_t pair = at[0] | (static_cast<uint32_t>(at[1]) << 8);
    // Cluster 341 starts at bit 4092, in byte 511 of a 512-byte sector, so its high bits come from
    // the second sector loaded.
    return cluster % 2 ? pair >> 4 : pair & 0xFFFu;
}

std::vector<uint32_t> FormerFatTable::Chain(uint32_t first, size_t limit)
{
    std::vector<uint32_t> chain;
    std::unordered_set<uint32_t> seen;
    // The set of clusters seen ends a chain that loops back on itself.
    for (uint32_t c = first; chain.size() < limit && IsCluster(c) && seen.insert(c).second;) {
        const std::optional<uint32_t> next = Entry(c);
        // A cluster whose own entry is free is left out, so the chain of a deleted file comes back
        // empty.
        if (!next || *next == 0)
            break;
        chain.push_back(c);
        if (*next >= m_nFirstMark)
            break;
        c = *next;
    }
    return chain;
}

FormerRun RunOfChain(FormerFatTable& table, uint32_t first, unsigned long long clusters)
{
    const std::vector<uint32_t> chain = table.Chain(first, static_cast<size_t>(clusters));
    bool oneRun = true;
    for (size_t i = 1; i < chain.size() && oneRun; ++i)
        oneRun = chain[i] == chain[i - 1] + 1;
    // An empty, single-cluster or short but unbroken chain counts as one run too. For 5, 6, 9 the
    // answer is Chain when 3 clusters were asked for, and Unknown when 5 were.
    if (oneRun)
        return FormerRun::One;
    return chain.size() == clusters ? FormerRun::Chain : FormerRun::Unknown;
}
