#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Turns the dot-entry hits of a damaged volume into its geometry. Each hit
// with its own cluster-size vote names where cluster 2 begins (the data
// start); the system area in front of it is then laid out from what the
// formatter leaves there: the FAT copies begin with a media byte and two
// 0xFF bytes, all copies are equal, and a FAT has room for every cluster.
// A candidate is taken only when the sectors it names really look like that,
// so noise with a few stray directory clusters yields no geometry.

namespace {

// The reserved-sector count is a 16-bit field: the first FAT lies below this.
constexpr long long kFatStartBound = 0x10000;
// FAT starts tried per candidate.
constexpr size_t kMaxFatStarts = 8;
constexpr unsigned long long kFat12Clusters = 4085;
constexpr unsigned long long kFat16Clusters = 65525;

// The first sector of a FAT: entry 0 is the media byte (0xF0 or 0xF8 to
// 0xFF) with all upper bits set, entry 1 starts with 0xFF.
bool FatSignature(const unsigned char* sector)
{
    return (sector[0] == 0xF0 || sector[0] >= 0xF8) && sector[1] == 0xFF && sector[2] == 0xFF;
}

// A 28-bit FAT keeps the top nibble of its entries clear: entry 0 ends in
// 0x0F and entry 1 is an end-of-chain mark.
bool Fat32Signature(const unsigned char* sector)
{
    return sector[3] == 0x0F && sector[4] == 0xFF && sector[5] == 0xFF && sector[6] == 0xFF
           && (sector[7] & 0x0F) == 0x0F;
}

// The first entry of a root directory: a volume label, a long-name slot or a
// short entry with a valid name. FAT sectors full of cluster numbers do not
// pass this.
bool DirectoryEntryStart(const unsigned char* e)
{
    const unsigned char attributes = e[11];
    if (e[0] == 0 || (attributes & 0xC0) != 0)
        return false;
    if (attributes == 0x0F)
        return (e[0] & 0x3F) >= 1 && (e[0] & 0x3F) <= 20 && e[26] == 0 && e[27] == 0;
    static const char kForbidden[] = "\"*+,./:;<=>?[\\]|";
    for (int i = 0; i < 11; ++i) {
        const unsigned char c = e[i];
        if (i == 0 && (c == 0xE5 || c == 0x05))
            continue;
        if (c < 0x20 || (c >= 'a' && c <= 'z') || std::memchr(kForbidden, c, sizeof kForbidden - 1))
            return false;
    }
    return e[0] != ' ';
}

struct Candidate
{
    long long base;       // where cluster 2 begins, from the volume start
    unsigned int votes;
    int k;                // sectors per cluster
};

struct Layout
{
    unsigned char type = 1;
    unsigned char copies = 2;
    int reserved = 0;
    int rootSectors = 0;
    unsigned long long fatSectors = 0;
};

class LayoutSearch
{
public:
    explicit LayoutSearch(CDosPartition& engine)
        : m_engine(engine), m_bytes(engine.SectorBytes()), m_sector(m_bytes, 0), m_first(m_bytes, 0)
    {
    }

    // Sectors in front of `bound` that start like a FAT, in disk order.
    std::vector<long long> FatStarts(long long bound)
    {
        std::vector<long long> starts;
        for (long long s = 1; s < bound && starts.size() < kMaxFatStarts && !pApp.m_bStopProcess; ++s)
            if (Read(s, m_sector) && FatSignature(m_sector.data()))
                starts.push_back(s);
        return starts;
    }

    // The layout of a volume whose data starts at `base` with clusters of
    // `k` sectors and whose first FAT begins at `fatStart`; false when the
    // sectors there do not bear it out.
    bool Solve(long long base, int k, long long fatStart, long long totalSectors, Layout& layout)
    {
        if (fatStart >= base || !Read(fatStart, m_first))
            return false;
        unsigned long long clusters = totalSectors > base ? static_cast<unsigned long long>((totalSectors - base) / k) : 0;
        if (totalSectors > 0 && clusters == 0)
            return false;
        if (Fat32Signature(m_first.data()) || clusters >= kFat16Clusters)
            layout.type = 2;
        else
            layout.type = clusters != 0 && clusters < kFat12Clusters ? 0 : 1;
        layout.reserved = static_cast<int>(fatStart);
        const unsigned long long area = static_cast<unsigned long long>(base - fatStart);
        const bool laidOut = layout.type == 2 ? SplitWithoutRoot(fatStart, area, layout)
                                              : SplitWithRoot(fatStart, area, clusters, layout);
        if (!laidOut || layout.fatSectors == 0)
            return false;
        // Room for every cluster of the data area (or, with no volume size
        // known, the data area is as large as the FAT can map).
        const unsigned long long entries = EntriesPerSector(layout.type) * layout.fatSectors;
        if (totalSectors == 0)
            clusters = entries > 2 ? entries - 2 : 0;
        // Formatters may leave the last few sectors of a volume outside the
        // clusters, so the FAT may fall short of them by one sector's entries.
        return clusters != 0 && clusters + 2 <= entries + EntriesPerSector(layout.type)
               && layout.fatSectors <= 2 * MinimalFat(clusters, layout.type) + 32;
    }

private:
    bool Read(long long s, std::vector<unsigned char>& into)
    {
        std::fill(into.begin(), into.end(), 0);
        return m_engine.ReadSectors(s, 1, into.data(), 0);
    }

    bool CopyOfFirstAt(long long s)
    {
        return Read(s, m_sector) && std::memcmp(m_sector.data(), m_first.data(), m_bytes) == 0;
    }

    unsigned long long EntriesPerSector(unsigned char type) const
    {
        return type == 0 ? m_bytes * 2ULL / 3 : type == 1 ? m_bytes / 2ULL : m_bytes / 4ULL;
    }

    unsigned long long MinimalFat(unsigned long long clusters, unsigned char type) const
    {
        const unsigned long long perSector = EntriesPerSector(type);
        return (clusters + 2 + perSector - 1) / perSector;
    }

    // FAT32: the copies fill the whole area up to the data start.
    bool SplitWithoutRoot(long long fatStart, unsigned long long area, Layout& layout)
    {
        layout.rootSectors = 0;
        for (unsigned char copies : {2, 3, 4}) {
            if (area % copies != 0)
                continue;
            const unsigned long long size = area / copies;
            bool equal = size != 0;
            for (unsigned char i = 1; i < copies && equal; ++i)
                equal = CopyOfFirstAt(fatStart + static_cast<long long>(i * size));
            if (equal) {
                layout.copies = copies;
                layout.fatSectors = size;
                return true;
            }
        }
        layout.copies = 1;
        layout.fatSectors = area;
        return true;
    }

    // FAT12 and FAT16: the copies, then the fixed root directory. The second
    // copy is found by its equal first sector; a single FAT ends where the
    // root directory's first entry stands.
    bool SplitWithRoot(long long fatStart, unsigned long long area, unsigned long long clusters, Layout& layout)
    {
        // A 16-bit FAT maps at most 65,536 entries.
        const unsigned long long largest = std::min<unsigned long long>(area - 1, 131072ULL / m_bytes + 1);
        for (unsigned long long size = 1; size <= largest && !pApp.m_bStopProcess; ++size) {
            if (!CopyOfFirstAt(fatStart + static_cast<long long>(size)))
                continue;
            unsigned char copies = 2;
            while (copies < 4 && (copies + 1ULL) * size < area
                   && CopyOfFirstAt(fatStart + static_cast<long long>(copies * size)))
                ++copies;
            if (copies * size >= area)
                return false;
            layout.copies = copies;
            layout.fatSectors = size;
            return RootFits(area - copies * size, layout) && RootHoldsEntriesOnly(fatStart + copies * size, layout);
        }
        if (clusters == 0)
            return false;
        layout.copies = 1;
        const unsigned long long minimal = MinimalFat(clusters, layout.type);
        if (minimal >= area)
            return false;
        layout.fatSectors = minimal;
        for (unsigned long long size = minimal; size < area && size <= 2 * minimal + 32; ++size) {
            if (Read(fatStart + static_cast<long long>(size), m_sector) && DirectoryEntryStart(m_sector.data())) {
                layout.fatSectors = size;
                break;
            }
        }
        return RootFits(area - layout.fatSectors, layout) && RootHoldsEntriesOnly(fatStart + layout.fatSectors, layout);
    }

    // A fixed root directory holds directory entries and zeros only. One
    // that would take in the sectors after the volume's own root (its first
    // files, a disk image kept in one of them with its boot sector and FATs)
    // lays the volume out by another's folders: its files would be read from
    // other sectors.
    bool RootHoldsEntriesOnly(long long first, const Layout& layout)
    {
        for (int s = 0; s < layout.rootSectors && !pApp.m_bStopProcess; ++s) {
            if (!Read(first + s, m_sector))
                continue;
            for (unsigned int at = 0; at + 32 <= m_bytes; at += 32) {
                const unsigned char* e = m_sector.data() + at;
                const bool zero = std::all_of(e, e + 32, [](unsigned char b) { return b == 0; });
                if (!zero && e[0] != 0xE5 && !DirectoryEntryStart(e))
                    return false;
            }
        }
        return true;
    }

    // The root directory's entry count is a 16-bit field: a data start
    // further on than that allows lies in another volume (one formatted
    // before this one, met further into the disk).
    bool RootFits(unsigned long long sectors, Layout& layout) const
    {
        if (sectors > (0xFFFFull * 32 + m_bytes - 1) / m_bytes)
            return false;
        layout.rootSectors = static_cast<int>(sectors);
        return true;
    }

    CDosPartition& m_engine;
    unsigned int m_bytes;
    std::vector<unsigned char> m_sector;
    std::vector<unsigned char> m_first;   // first sector of the FAT being laid out
};

}  // namespace

bool CDosPartition::VerifySearchedPartition()
{
    const unsigned char winner = ParseDirsLists();
    m_nSectorsPerCluster = winner;
    m_bDotGeometryAccepted = false;

    std::vector<Candidate> candidates;
    const size_t n = m_pDotHits ? static_cast<size_t>(m_nDotHitsLength / sizeof(DotEntryHit)) : 0;
    for (size_t i = 0; i < n; ++i) {
        DotEntryHit hit;
        std::memcpy(&hit, m_pDotHits + i * sizeof hit, sizeof hit);
        const int k = hit.bVote;
        const long long base = static_cast<long long>(hit.dwSector) - (static_cast<long long>(hit.dwCluster) - 2) * k;
        if (k == 0 || base <= 0 || (m_nTotalSectors > 0 && base >= m_nTotalSectors))
            continue;
        // The "." entry names a cluster of the data area.
        if (m_nTotalSectors > 0 && hit.dwCluster >= static_cast<unsigned long long>((m_nTotalSectors - base) / k) + 2)
            continue;
        auto same = std::find_if(candidates.begin(), candidates.end(),
                                 [&](const Candidate& c) { return c.base == base && c.k == k; });
        if (same != candidates.end())
            ++same->votes;
        else
            candidates.push_back({base, 1, k});
    }
    if (candidates.empty())
        return false;
    // Most votes first; equal votes put the larger clusters first.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.votes != b.votes ? a.votes > b.votes : a.k > b.k;
    });

    std::vector<uint32_t> hitSectors(n);
    for (size_t i = 0; i < n; ++i)
        std::memcpy(&hitSectors[i], m_pDotHits + i * sizeof(DotEntryHit) + offsetof(DotEntryHit, dwSector),
                    sizeof(uint32_t));
    // A folder begins in a cluster: a layout that puts one of them in its
    // FATs or its fixed root directory cannot be the volume's. Thus the
    // folders of a disk image kept in one of the volume's files, which can
    // outnumber the volume's own, do not lay it out past the volume's root
    // and first files.
    const auto ownsEveryFolder = [&hitSectors](long long fatStart, long long base) {
        return std::none_of(hitSectors.begin(), hitSectors.end(), [&](uint32_t sector) {
            return static_cast<long long>(sector) >= fatStart && static_cast<long long>(sector) < base;
        });
    };

    LayoutSearch search(*this);
    long long bound = 0;
    for (const Candidate& c : candidates)
        bound = std::max(bound, c.base);
    const std::vector<long long> fatStarts = search.FatStarts(std::min(bound, kFatStartBound));
    for (const Candidate& c : candidates) {
        for (long long fatStart : fatStarts) {
            if (pApp.m_bStopProcess)
                break;
            Layout layout;
            if (!ownsEveryFolder(fatStart, c.base) || !search.Solve(c.base, c.k, fatStart, m_nTotalSectors, layout))
                continue;
            m_nSectorsPerCluster = static_cast<unsigned char>(c.k);
            m_nFatType = layout.type;
            m_nFatCount = layout.copies;
            m_nFatSectors = layout.fatSectors;
            m_nReservedSectors = layout.reserved;
            m_nRootDirSectors = layout.rootSectors;
            if (m_nTotalSectors == 0)
                m_nTotalSectors = c.base + static_cast<long long>(
                    (EntriesPerFatSector() * m_nFatSectors - 2) * static_cast<unsigned long long>(c.k));
            m_bDotGeometryAccepted = true;
            return true;
        }
    }

    // No layout bears the best candidate out: keep an estimate of two FATs in
    // front of its data start, which a sound boot sector still overrules.
    const Candidate& best = candidates.front();
    const unsigned long long clusters =
        m_nTotalSectors > best.base ? static_cast<unsigned long long>((m_nTotalSectors - best.base) / best.k) : 0;
    m_nSectorsPerCluster = static_cast<unsigned char>(best.k);
    m_nFatType = clusters >= kFat16Clusters ? 2 : clusters < kFat12Clusters ? 0 : 1;
    m_nFatCount = 2;
    m_nReservedSectors = fatStarts.empty() ? (m_nFatType == 2 ? 32 : 1) : static_cast<int>(fatStarts.front());
    m_nRootDirSectors = m_nFatType == 2 ? 0 : static_cast<int>(16384 / SectorBytes());
    const long long fatArea = best.base - m_nReservedSectors - m_nRootDirSectors;
    m_nFatSectors = fatArea > 1 ? static_cast<unsigned long long>(fatArea / 2) : 0;
    // Every cluster is addressed from the data start the folders named, so an
    // odd sector left over by the two copies goes to the reserved area.
    if (m_nFatSectors != 0)
        m_nReservedSectors += static_cast<int>(fatArea % 2);
    return m_nFatSectors != 0 && m_nSectorsPerCluster != 0;
}
