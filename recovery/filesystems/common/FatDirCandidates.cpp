/*
 * Works out the cluster size of a former FAT volume from subdirectories found on the disk. Sectors
 * that pass the start test become candidates holding their own cluster number, and pairs of these
 * vote for the size that explains their distance. A separate check tells whether any pair bears
 * out a given size.
 */
#include "recovery/filesystems/common/FatDirCandidates.h"

#include "recovery/DiskManager/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace {

// Candidates paired for the cluster-size vote: enough for any volume's
// evidence, and the pairing stays quadratic in a bounded number.
constexpr size_t kMaxVoters = 4096;

}  // namespace

bool IsFatDirectoryStart(const unsigned char* sector)
{
    return std::memcmp(sector, ".       ", 8) == 0 && std::memcmp(sector + 32, "..      ", 8) == 0;
}

FATDirCandidate FatDirectoryCandidate(const unsigned char* s, long long sectorNumber)
{
    FATDirCandidate c;
    c.sector = sectorNumber;
    c.ownCluster = (static_cast<uint32_t>(LoadLE16(s + 20)) << 16) | LoadLE16(s + 26);
    // The same two halves as above, 32 bytes on in the ".." entry: 32 + 20 and 32 + 26.
    c.parentCluster = (static_cast<uint32_t>(LoadLE16(s + 52)) << 16) | LoadLE16(s + 58);
    return c;
}

unsigned char FindFATSpc(const std::vector<FATDirCandidate>& candidates, unsigned long long volumeBytes)
{
    unsigned long long counts[8] = {};
    bool paired = false;
    const size_t voters = std::min(candidates.size(), kMaxVoters);
    for (size_t i = 0; i < voters; ++i) {
        if (candidates[i].handled)
            continue;
        for (size_t j = i + 1; j < voters; ++j) {
            if (candidates[j].handled)
                continue;
            paired = true;
            // Clusters 10 and 15 at sectors 1000 and 1040 differ by 5 and 40, which fits 8 sectors
            // per cluster and votes for k = 3. The difference is unsigned, so pairs count properly
            // when the later candidate has the higher cluster.
            const uint32_t d = candidates[j].ownCluster - candidates[i].ownCluster;
            for (int k = 0; k < 8; ++k)
                if (candidates[i].sector + static_cast<long long>(d) * (1LL << k) == candidates[j].sector) {
                    ++counts[k];
                    break;
                }
        }
    }
    if (candidates.empty())
        return 2;
    // With fewer than two open candidates the volume size decides: 8 sectors below 8 GiB, 16 below
    // 16 GiB, 32 below 32 GiB, else 2.
    if (!paired)
        return volumeBytes < (1ULL << 33) ? 8 : volumeBytes < (1ULL << 34) ? 16 : volumeBytes < (1ULL << 35) ? 32 : 2;
    // The size most pairs agree on, the smaller on a tie; without a single
    // agreeing pair, two sectors.
    unsigned long long best = 0;
    unsigned char spc = 2;
    for (int k = 0; k < 8; ++k)
        if (counts[k] > best) {
            best = counts[k];
            spc = static_cast<unsigned char>(1u << k);
        }
    return spc;
}

bool FATSpcProven(const std::vector<FATDirCandidate>& candidates, unsigned char sectorsPerCluster)
{
    const size_t voters = std::min(candidates.size(), kMaxVoters);
    for (size_t i = 0; i < voters; ++i)
        for (size_t j = i + 1; j < voters; ++j) {
            const uint32_t d = candidates[j].ownCluster - candidates[i].ownCluster;
            // A difference of 0 is refused, since a directory listed twice would otherwise agree
            // with every size.
            if (d != 0 && candidates[i].sector + static_cast<long long>(d) * sectorsPerCluster == candidates[j].sector)
                return true;
        }
    return false;
}
