// FAT12/16 volumes rebuilt from the directory clusters the walk collected: the
// clusters are grouped by the data-area start they imply, the FAT engine
// votes on a group's cluster size, and the place of the FATs in front of the
// data area gives the volume's start.

#include "recovery/lostvolume/QSearchVolumeThread.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/fat/FatRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// One candidate is three 32-bit fields: the data-area start at byte 0, the number of hits that
// agree on it at 4, their cluster size at 8.
constexpr size_t kCandidateBytes = 12;
constexpr size_t kVoteLimit = 5000;
// The buffer has to hold kVoteLimit entries of DotEntryHit, so raise the two limits together.
constexpr size_t kHitListBytes = 4194304;

// Copying through memcpy keeps the read valid at whatever alignment the byte list has.
uint32_t Field(const unsigned char* list, size_t entry, int at)
{
    uint32_t value;
    std::memcpy(&value, list + entry * kCandidateBytes + static_cast<size_t>(at), sizeof value);
    return value;
}

void SetField(unsigned char* list, size_t entry, int at, uint32_t value)
{
    std::memcpy(list + entry * kCandidateBytes + static_cast<size_t>(at), &value, sizeof value);
}

} // namespace

// Tallies one vote. A known pair of start and cluster size has its count raised, a new pair is
// appended and length, in bytes, grows by one entry. The same start with another cluster size is a
// separate candidate. There is no bounds check, so the caller must leave room for one more entry.
void QSearchVolumeThread::CreateSystemAreasList(unsigned char* list, unsigned long& length, unsigned long long start,
                                                int clusterSize)
{
    const size_t entries = length / kCandidateBytes;
    for (size_t i = 0; i < entries; ++i) {
        if (Field(list, i, 0) == start && Field(list, i, 8) == static_cast<uint32_t>(clusterSize)) {
            SetField(list, i, 4, Field(list, i, 4) + 1);
            return;
        }
    }
    SetField(list, entries, 0, static_cast<uint32_t>(start));
    SetField(list, entries, 4, 1);
    SetField(list, entries, 8, static_cast<uint32_t>(clusterSize));
    length += kCandidateBytes;
}

// Orders candidates by falling count, and equal counts by falling cluster size. Counts 3, 5, 3
// with cluster sizes 4, 2, 8 come out as 5 (2), 3 (8), 3 (4).
void QSearchVolumeThread::SortSystemAreaList(unsigned char* list, unsigned long length)
{
    const size_t entries = length / kCandidateBytes;
    for (size_t i = 0; i + 1 < entries; ++i) {
        for (size_t j = i + 1; j < entries; ++j) {
            const uint32_t ci = Field(list, i, 4), cj = Field(list, j, 4);
            if (ci < cj || (ci == cj && Field(list, i, 8) < Field(list, j, 8))) {
                unsigned char swap[kCandidateBytes];
                std::memcpy(swap, list + i * kCandidateBytes, kCandidateBytes);
                std::memcpy(list + i * kCandidateBytes, list + j * kCandidateBytes, kCandidateBytes);
                std::memcpy(list + j * kCandidateBytes, swap, kCandidateBytes);
            }
        }
    }
}

// Tries both reserved counts against the 2048 boundary before the 63 one. With clusters of 4
// sectors, a first FAT at 2052 gives 4 (start 2048), and one at 2049 gives 1. A start of 0 passes
// as well, being a multiple of either boundary.
int QSearchVolumeThread::ReservedInFront(long long firstFat, uint32_t fatSectors, unsigned int clusterSize)
{
    // One reserved sector unless the formatter aligned the system area to
    // the cluster size, which rounds that sector up to a whole cluster.
    const int aligned = static_cast<int>(std::max(1u, clusterSize));
    // Partitioning tools put a volume on a 1 MiB boundary, older ones on a
    // 63-sector track: a count that lands the start there is the one used.
    for (const long long boundary : {2048ll, 63ll}) {
        for (const int reserved : {aligned, 1}) {
            if (firstFat - reserved >= 0 && (firstFat - reserved) % boundary == 0)
                return reserved;
        }
    }
    // With no boundary to go by, a FAT that fills whole clusters is taken as the sign of an
    // aligned system area: 248 sectors with clusters of 8 give 8, 250 give 1.
    return fatSectors % aligned == 0 ? aligned : 1;
}

void QSearchVolumeThread::DirectoryPhase(long long total)
{
    CDosPartition* dos = pApp.m_pDosPartition;
    if (!dos)
        return;
    std::free(dos->m_pDotHits);
    dos->m_pDotHits = static_cast<unsigned char*>(std::calloc(1, kHitListBytes));
    dos->m_nDotHitsLength = 0;
    if (!dos->m_pDotHits)
        return;
    static const int kCandidates[] = {8, 64, 16, 32, 128, 4, 1, 2};
    // Each trial size regroups all hits from scratch, so one volume can turn up under several
    // sizes; VerifySearchedPartition drops the repeats.
    for (const int k : kCandidates) {
        unsigned long long outOfRange = 0;
        for (DirectoryHit& hit : m_hits) {
            // Clusters are numbered from 2, so hits of one volume imply the same data-area start
            // when k is right: sector 1000, cluster 52 and k = 8 give 1000 - 50 * 8 = 600.
            const long long key = static_cast<long long>(hit.sector)
                                  - (static_cast<long long>(hit.cluster) - 2) * static_cast<long long>(k);
            // A negative start turns into a huge unsigned value and fails the same test as one
            // past the disk. Such hits get numbers that differ from each other, so that they do
            // not form a group among themselves.
            hit.key = static_cast<unsigned long long>(key) > static_cast<unsigned long long>(total) ? outOfRange++
                                                                                                   : static_cast<unsigned long long>(key);
            hit.unassigned = 1;
        }
        for (size_t i = 0; i + 1 < m_hits.size(); ++i) {
            if (!m_hits[i].unassigned)
                continue;
            std::vector<DirectoryHit*> group;
            // Starting at i puts the hit itself first in its group. Clearing the flag keeps
            // members from opening a group of their own later in this pass.
            for (size_t j = i; j < m_hits.size(); ++j) {
                if (m_hits[j].unassigned && m_hits[j].key == m_hits[i].key) {
                    group.push_back(&m_hits[j]);
                    m_hits[j].unassigned = 0;
                }
            }
            if (group.size() < 4)
                continue;
            // The engine votes over the group's first entries only.
            const size_t voted = std::min(group.size(), kVoteLimit);
            std::memset(dos->m_pDotHits, 0, voted * sizeof(DotEntryHit));
            for (size_t h = 0; h < voted; ++h) {
                DotEntryHit entry{};
                entry.dwSector = static_cast<uint32_t>(group[h]->sector);
                entry.dwCluster = group[h]->cluster;
                std::memcpy(dos->m_pDotHits + h * sizeof entry, &entry, sizeof entry);
            }
            // The length is in bytes and must be set before ParseDirsLists runs.
            dos->m_nDotHitsLength = voted * sizeof(DotEntryHit);
            m_nDirClusterSize = dos->ParseDirsLists();
            std::vector<DirectoryHit> members;
            members.reserve(group.size());
            for (size_t h = 0; h < group.size(); ++h) {
                DirectoryHit member = *group[h];
                // The vote is read back from the buffer by position, so entry h must still belong
                // to group[h]. Members past the vote limit carry 0.
                member.clusterSize = h < voted ? dos->m_pDotHits[h * sizeof(DotEntryHit) + offsetof(DotEntryHit, bVote)] : 0;
                members.push_back(member);
            }
            dos->m_nDotHitsLength = 0;
            if (m_nDirClusterSize != 0)
                VerifySearchedPartition(total, members);
        }
    }
    std::free(dos->m_pDotHits);
    // The pointer is cleared along with the length because the partition object outlives this
    // phase, and the next run frees whatever it finds here.
    dos->m_pDotHits = nullptr;
    dos->m_nDotHitsLength = 0;
}

// Takes the candidate starts from best to least supported, looks backwards from each for a FAT,
// and derives FAT size, layout and volume start from the distance. An unfit candidate gives way to
// the next; the first that leads to a record ends the work, as does a volume already listed or
// hidden as small.
void QSearchVolumeThread::VerifySearchedPartition(long long total, const std::vector<DirectoryHit>& group)
{
    const unsigned int k = m_nDirClusterSize;
    const unsigned long long sectorSize = m_nMultiplier * 512ull;
    // In the worst case every hit implies a start of its own, so there is an entry for each and
    // one to spare.
    std::vector<unsigned char> list(group.size() * kCandidateBytes + kCandidateBytes, 0);
    unsigned long length = 0;
    for (const DirectoryHit& hit : group) {
        // Each hit uses its own voted cluster size here, not the group's k.
        const long long D = static_cast<long long>(hit.sector)
                            - static_cast<long long>(hit.clusterSize) * (static_cast<long long>(hit.cluster) - 2);
        // A data area that would begin before the disk or past 32 bits of
        // sectors is no candidate.
        if (D <= 0 || D > 0xFFFFFFFFll)
            continue;
        CreateSystemAreasList(list.data(), length, static_cast<unsigned long long>(D), hit.clusterSize);
    }
    SortSystemAreaList(list.data(), length);

    for (size_t c = 0; c < length / kCandidateBytes; ++c) {
        const uint32_t D = Field(list.data(), c, 0);
        if (D == 0)
            continue;
        // Folders of a volume already found by its boot sector are that volume.
        if (InsideVolumeFound(D))
            return;
        uint32_t j = 0;
        bool signature = false;
        uint32_t readCount = 0;
        // The nearest signature below the data area wins, normally the second FAT's. The walk
        // stops after 50000 sectors and does not test sector 0.
        for (uint32_t sector = D; sector > 0 && readCount < 50000; --sector, ++readCount) {
            if (HasFatSignatureAt(sector)) {
                signature = true;
                j = D - sector;
                break;
            }
        }
        uint32_t F;
        bool confirmed = false;
        // A FAT12/16 root directory of 512 entries: 32 sectors of 512 bytes,
        // 4 of 4096.
        const uint32_t R = static_cast<uint32_t>(std::max<unsigned long long>(1, 16384 / sectorSize));
        // The FAT sizes that tell FAT12, FAT16 and FAT32 apart are counted
        // in 512-byte units.
        const unsigned long long m = std::max<unsigned long long>(1, sectorSize / 512);
        // The walk reached the disk's start without a signature, so the FAT size is estimated from
        // D alone. With 512-byte sectors D = 596 gives F = 250, which puts the start at 596 - 500
        // - 33 = 63 unless the FAT is halved below.
        if (!signature && readCount < 50000) {
            if (D < 96)
                continue;
            F = D < 2112 ? (D - 96) / 2 : (D - 65) / 2;
        } else if (!signature) {
            // A FAT size of 1 leads to layout 2 below, which drops the candidate.
            F = 1;
        } else if (j == 1) {
            F = 1;
        } else if (j * m >= 1024) {
            // A second FAT of j sectors would not fit in front of this one, so j is taken to span
            // both copies.
            if (j > D - j) {
                F = j / 2;
            } else {
                F = j;
                // A signature one more FAT length down shows that j was the distance to the second
                // copy, which settles the size.
                confirmed = D >= 2 * j && HasFatSignatureAt(static_cast<long long>(D) - 2ll * j);
            }
        } else {
            // The root directory lies between the FATs and the data area, so R comes off first.
            // More than 266 units is too long for one FAT16 copy, so the rest covers both: j = 532
            // with R = 32 gives F = 250.
            if (j > R && (j - R) * m > 266) {
                F = (j - R) / 2;
            } else if (j > R) {
                F = j - R;
                // This is where the first FAT should begin, D - 2F - R written in terms of j: for
                // j = 282 and R = 32, F is 250 and both forms give D - 532.
                const long long at = static_cast<long long>(D) - 2ll * j + R;
                confirmed = at > 0 && HasFatSignatureAt(at);
            } else {
                continue;
            }
        }
        if (static_cast<unsigned long long>(D) < 2ull * F)
            continue;
        // So far this leaves room for the two FATs only; the branches below also take off the
        // reserved sectors and, for FAT12/16, the root directory.
        long long start = static_cast<long long>(D) - 2ll * F;
        unsigned char layout;
        // If the disk has fewer clusters from start to its end than the FAT has entries, F is
        // taken to cover both copies and is halved. The size is then no longer confirmed, and the
        // caller must compute start again.
        const auto halve = [&](unsigned long long entries) {
            if (k != 0 && static_cast<unsigned long long>((total - start) / k) < entries) {
                F /= 2;
                confirmed = false;
                return true;
            }
            return false;
        };
        if (F == 1) {
            start -= 2;
            layout = 2;
        } else if (F * m >= 1024) {
            if (halve((static_cast<unsigned long long>(F) - 1) * sectorSize / 4))
                start = static_cast<long long>(D) - 2ll * F;
            start -= 2;
            layout = 2;
        } else if (F * m >= 267) {
            F /= 2;
            confirmed = false;
            start -= R + 1;
            layout = 1;
        } else if (F * m >= 20) {
            // Entries take 2 bytes here, 4 in the FAT32 branch and 12 bits in the FAT12 one. One
            // sector is left out of the count because the last may be only partly used.
            if (halve((static_cast<unsigned long long>(F) - 1) * sectorSize / 2))
                start = static_cast<long long>(D) - 2ll * F;
            start -= R + 1;
            layout = 1;
        } else {
            if (halve(static_cast<unsigned long long>(F) * sectorSize * 8 / 12))
                start = static_cast<long long>(D) - 2ll * F;
            start -= R + 1;
            layout = 0;
        }
        int reserved = 1;
        if (confirmed && layout != 2) {
            // A confirmed FAT fixes the place of the first copy, so the reserved count can be
            // worked out instead of assumed to be 1. D = 2584, F = 250, R = 32 and k = 4 put the
            // first FAT at 2052, hence 4 reserved sectors and a start of 2048.
            reserved = ReservedInFront(static_cast<long long>(D) - 2ll * F - R, F, k);
            start = static_cast<long long>(D) - 2ll * F - R - reserved;
        }
        m_nMeasuredStart = static_cast<unsigned long long>(start);
        if (layout == 2 || start < 0)
            continue;
        unsigned long long E;
        // The layout is decided again from the final F, since halving can move it to a smaller
        // type: 30 units become 15, which is FAT12.
        if (F * m <= 19) {
            layout = 0;
            E = static_cast<unsigned long long>(F) * sectorSize * 8 / 12;
        } else if (F * m <= 266) {
            layout = 1;
            E = static_cast<unsigned long long>(F) * sectorSize / 2;
        } else {
            continue;
        }

        for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
            if (record->bLostVerified == 1 && record->llStartSector == static_cast<unsigned long long>(start)
                && record->bPartitionType == layout && record->llFATSectors == F && record->bSectorsPerCluster == k)
                return;
        }
        // The size is what the FAT can address, not a stored count: F = 250 with 512-byte sectors
        // holds 64000 entries, and k = 4 makes that 256000 sectors.
        const long long S = static_cast<long long>(E * k);
        if (IsHiddenAsSmall(start, S))
            return;
        const size_t n = group.size();
        // Gives a record its own copy of the group's cluster numbers. If the allocation fails, the
        // record stays listed without them and its attached size and count are left alone.
        auto attach = [&](tagDriveInfo* record) {
            record->pAttachedData = static_cast<uint32_t*>(std::calloc(n, sizeof(uint32_t)));
            if (!record->pAttachedData)
                return;
            for (size_t h = 0; h < n; ++h)
                record->pAttachedData[h] = group[h].cluster;
            record->llAttachedSize = 4ull * n;
            record->llAttachedCount = n;
        };
        tagDriveInfo* record = AddLostRecord(VolumeName("Advance Volume"), "FAT", 2,
                                             static_cast<unsigned long long>(start), S, S);
        if (!record)
            return;
        record->bPartitionType = layout;
        record->bLostVerified = 1;
        record->dwFATStart = static_cast<uint32_t>(reserved);
        record->wRootEntries = static_cast<uint16_t>(R);   // root-directory sectors
        record->llFATSectors = F;
        record->bSectorsPerCluster = static_cast<uint8_t>(k);
        attach(record);
        ++m_nVolumeNumber;
        emit ShowSearchVolume(pApp.m_nLostVolumeCount);

        // The same evidence read as the other layout, unless the FAT was
        // found where this layout puts it.
        if (F == 1 || confirmed)
            return;
        long long start2;
        long long count2;
        unsigned char layout2;
        if (D <= 513) {
            layout2 = 1;
            // Room for the root directory, two FATs of one sector and one reserved sector,
            // matching the fields set on the companion below. The other layout has no fixed root
            // directory and two reserved sectors, hence D - 4.
            start2 = static_cast<long long>(D) - R - 3;
            count2 = std::min<long long>(total - start2, 0x400000);
        } else {
            layout2 = 2;
            start2 = static_cast<long long>(D) - 4;
            count2 = total - start2;
        }
        // The companion's size runs to the disk's end, capped for FAT16, so it must pass the
        // overlap and small-volume checks by itself. Failing them leaves the first record in
        // place.
        if (start2 < 0 || count2 <= 0 || InsideVolumeFound(start2) || IsHiddenAsSmall(start2, count2))
            return;
        tagDriveInfo* companion = AddLostRecord(VolumeName("Advance Volume"), "FAT", 2,
                                                static_cast<unsigned long long>(start2), count2, count2);
        if (!companion)
            return;
        companion->bPartitionType = layout2;
        companion->bLostVerified = 1;
        companion->dwFATStart = layout2 == 1 ? 1 : 2;
        companion->wRootEntries = layout2 == 1 ? static_cast<uint16_t>(R) : 0;
        companion->llFATSectors = 1;
        companion->bSectorsPerCluster = static_cast<uint8_t>(k);
        attach(companion);
        ++m_nVolumeNumber;
        emit ShowSearchVolume(pApp.m_nLostVolumeCount);
        return;
    }
}
