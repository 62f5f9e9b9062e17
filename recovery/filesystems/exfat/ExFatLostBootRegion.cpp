#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr long long kBootRegions = 24;                 // both boot regions, in 512-byte sectors
constexpr unsigned long long kChunkBytes = 8ULL << 20;
constexpr unsigned char kFatStart[8] = {0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr unsigned char kUpcaseStart[8] = {0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00};

// What the first sector of a root directory tells: the allocation bitmap
// and the up-case table entries.
struct RootFacts
{
    uint32_t bitmapCluster = 0;
    uint64_t bitmapBytes = 0;
    uint32_t upcaseCluster = 0;
    uint64_t upcaseBytes = 0;
    uint32_t upcaseChecksum = 0;
};

bool RootDirectoryStart(const unsigned char* sector, unsigned int bytes, RootFacts& facts)
{
    bool bitmap = false;
    bool upcase = false;
    for (unsigned int p = 0; p + 32 <= bytes; p += 32) {
        const unsigned char* e = sector + p;
        // Entries of other types, in use or not, say nothing against a
        // root: the up-case table's checksum decides.
        if (e[0] == 0x81 && !bitmap && !(e[1] & 0x01)) {
            bitmap = true;
            facts.bitmapCluster = LoadLE32(e + 20);
            facts.bitmapBytes = LoadLE64(e + 24);
        } else if (e[0] == 0x82) {
            upcase = true;
            facts.upcaseChecksum = LoadLE32(e + 4);
            facts.upcaseCluster = LoadLE32(e + 20);
            facts.upcaseBytes = LoadLE64(e + 24);
        }
    }
    // A volume has at most 2^32 clusters, so its bitmap at most 2^29 bytes.
    return bitmap && upcase && facts.bitmapCluster >= 2 && facts.upcaseCluster >= 2 && facts.bitmapBytes > 0
           && facts.bitmapBytes <= (1ULL << 29) && facts.upcaseBytes > 0 && facts.upcaseBytes <= 128 * 1024;
}

uint32_t TableChecksum(const unsigned char* data, size_t bytes)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes; ++i)
        sum = ((sum & 1) ? 0x80000000u : 0) + (sum >> 1) + data[i];
    return sum;
}

}  // namespace

bool CexFAT::SearchLostBootRegion()
{
    // The root directory's first sector names the allocation bitmap and the
    // up-case table; the table is found by its checksum. Where the table and
    // the root lie then fixes the cluster size and the cluster heap: the
    // largest cluster size whose heap fits the volume and whose bitmap marks
    // the table and the root in use.
    const unsigned int sectorBytes = SectorBytes();
    // A boot sector that failed its checks leaves the length it claims
    // behind; the search covers no more than the source holds (nothing, when
    // the source is shorter than one of the volume's sectors).
    const long long total = std::min(m_nTotalSectors, m_nSavedEndSector - m_nSavedStartSector);
    const long long first = (kBootRegions * 512 + sectorBytes - 1) / sectorBytes;
    if (total <= first)
        return false;
    const auto chunkSectors = static_cast<unsigned long>(
        std::min<unsigned long long>(kChunkBytes / sectorBytes, static_cast<unsigned long long>(total)));
    std::vector<unsigned char> chunk(static_cast<size_t>(chunkSectors) * sectorBytes);
    long long fatSector = -1;
    long long rootSector = -1;
    std::vector<long long> upcaseSectors;
    RootFacts facts;
    emit ProcessInfo(tr("Searching critical information..."));
    for (long long at = first; at < total && rootSector < 0 && !pApp.m_bStopProcess; at += chunkSectors) {
        const auto n = static_cast<unsigned long>(std::min<long long>(chunkSectors, total - at));
        if (!ReadSectors(at, n, chunk.data(), 0))
            continue;
        for (unsigned long s = 0; s < n && rootSector < 0; ++s) {
            const unsigned char* sector = chunk.data() + static_cast<size_t>(s) * sectorBytes;
            if (fatSector < 0 && std::equal(kFatStart, kFatStart + 8, sector))
                fatSector = at + s;
            else if (std::equal(kUpcaseStart, kUpcaseStart + 8, sector))
                upcaseSectors.push_back(at + s);
            else if (RootDirectoryStart(sector, sectorBytes, facts))
                rootSector = at + s;
        }
    }
    if (rootSector < 0)
        return false;

    std::vector<unsigned char> table(facts.upcaseBytes + sectorBytes);
    long long upcaseSector = -1;
    const auto tableSectors = static_cast<unsigned long>((facts.upcaseBytes + sectorBytes - 1) / sectorBytes);
    for (long long u : upcaseSectors)
        if (ReadSectors(u, tableSectors, table.data(), 0)
            && TableChecksum(table.data(), facts.upcaseBytes) == facts.upcaseChecksum) {
            upcaseSector = u;
            break;
        }
    if (upcaseSector < 0)
        return false;

    const unsigned long long clusterCount = facts.bitmapBytes * 8;
    std::vector<unsigned char> bitmap(sectorBytes);
    for (int shift = 25 - 9; shift >= 0; --shift) {
        const long long c = 1LL << shift;
        const long long heap = upcaseSector - (static_cast<long long>(facts.upcaseCluster) - 2) * c;
        if (heap < first || heap > rootSector || (rootSector - heap) % c != 0)
            continue;
        const unsigned long long root = static_cast<unsigned long long>((rootSector - heap) / c) + 2;
        const unsigned long long minimum = clusterCount > 7 ? clusterCount - 7 : 1;
        if (heap + static_cast<long long>(minimum) * c > total)
            continue;
        const long long bitmapSector = heap + (static_cast<long long>(facts.bitmapCluster) - 2) * c;
        auto used = [&](unsigned long long cluster) {
            const unsigned long long bit = cluster - 2;
            return bit / 8 < sectorBytes && (bitmap[bit / 8] >> (bit % 8) & 1);
        };
        if (!ReadSectors(bitmapSector, 1, bitmap.data(), 0) || !used(facts.bitmapCluster) || !used(facts.upcaseCluster)
            || !used(root))
            continue;
        m_nBootKind = 3;
        m_nSectorsPerCluster = static_cast<unsigned long long>(c);
        m_nDataAreaStart = heap;
        m_nClusterCount = std::min<unsigned long long>(clusterCount, static_cast<unsigned long long>((total - heap) / c));
        m_nRootCluster = root;
        m_nBitmapCluster = facts.bitmapCluster;
        m_nBitmapLength = facts.bitmapBytes;
        m_nNextId = root + 1;
        // The FAT's first sector begins with the media entry and the end of
        // chain of cluster 1; without it the volume has no usable FAT.
        m_nFatOffset = fatSector > 0 && fatSector < heap ? fatSector : 0;
        m_nFatLength = m_nFatOffset ? ((m_nClusterCount + 2) * 4 + sectorBytes - 1) / sectorBytes : 0;
        if (m_nFatOffset)
            SelectInitialLinkingMode();
        else
            m_nLinkingMode = 2;
        return true;
    }
    return false;
}
