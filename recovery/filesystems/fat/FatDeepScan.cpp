/*
 * Settles the geometry of a FAT volume for the deep scan, then runs that scan. The data area is
 * read in chunks for directory starts, and each one is kept as a pair of sector and cluster number
 * in a hit buffer. Pairs of hits vote on the sectors per cluster, and the layout taken from them
 * is held against the volume's own boot sector. When neither source gives a layout, the scan goes
 * on with one-sector clusters and no FAT. The results are passed on in member fields, so the
 * geometry must be settled before the used clusters are listed and the clusters searched.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/BootSectorVolumes.h"
#include "recovery/filesystems/common/DirectorySectors.h"
#include "recovery/filesystems/common/FatBootParameters.h"
#include "recovery/filesystems/fat/CDosPartition.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The stop at kMaxHits is what keeps the hits inside this buffer, since storing a hit has no
// bounds check of its own. Change the two together.
constexpr size_t kHitBufferBytes = 1 << 20;
constexpr unsigned int kMaxHits = 50;

// The winner of a vote over the ratios 1, 2, 4, ..., 128: a larger count
// wins, ties go to the smaller ratio, no votes give 0.
unsigned char Winner(const unsigned long long (&counts)[8])
{
    unsigned char winner = 0;
    unsigned long long best = 0;
    for (int i = 0; i < 8; ++i) {
        if (counts[i] > best) {
            best = counts[i];
            winner = static_cast<unsigned char>(1u << i);
        }
    }
    return winner;
}

// Gives the exponent of a power of two from 1 to 128, so 8 gives 3. Other ratios, such as 12 or
// 256, give -1 and cast no vote.
int RatioIndex(unsigned long long ratio)
{
    for (int i = 0; i < 8; ++i)
        if (ratio == (1ull << i))
            return i;
    return -1;
}

}  // namespace

void CDosPartition::_SearchDirsAdvance()
{
    // Set before SearchDisk, which reports its phase only in a deep search, and before
    // _AdvanceSearch, which reads a known root only then.
    m_bDeepSearch = 1;
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (drive && drive->bLostVerified == 1) {
        TakeLostVolumeGeometry();
        m_nLinkingMode = 2;
        SelectInitialLinkingMode();
    } else {
        const bool fromDots = SearchDisk();
        const bool dotsStand = fromDots && m_bDotGeometryAccepted && !DotLayoutIsAnotherVolumes();
        if (dotsStand) {
            TakeOwnRootCluster();
        } else {
            // A geometry that no candidate of the dot-entry search passed yields
            // to a sound boot sector; it stands only when there is none. So
            // does one laid out from FATs other than those the volume's own
            // boot sector names, or with cluster 2 elsewhere: its folders are
            // those of a volume formatted before this one further in, or of a
            // disk image kept in one of its files (whose folders can outnumber
            // the volume's own), which are read as such.
            const unsigned char spc = m_nSectorsPerCluster, type = m_nFatType, copies = m_nFatCount;
            // ReadBootSector fills the class values before it tests them, so even a rejected boot
            // sector overwrites the geometry. These copies bring the dot-entry layout back in that
            // case.
            const unsigned long long fatSectors = m_nFatSectors, rootCluster = m_nRootCluster;
            const int reserved = m_nReservedSectors, rootSectors = m_nRootDirSectors;
            if (!GetInitialInfoAndValidate()) {
                if (fromDots) {
                    m_nSectorsPerCluster = spc;
                    m_nFatType = type;
                    m_nFatCount = copies;
                    m_nFatSectors = fatSectors;
                    m_nRootCluster = rootCluster;
                    m_nReservedSectors = reserved;
                    m_nRootDirSectors = rootSectors;
                    TakeOwnRootCluster();
                } else {
                    // Nothing tells the geometry: one-sector clusters from the volume start, no FAT.
                    m_nSectorsPerCluster = 1;
                    // Together with one-sector clusters, no reserved or root sectors and linking
                    // mode 2, this is the exact combination WalkClusterSearch recognises as its
                    // fallback. It then skips the directory tests and only probes sectors, so a
                    // change to one of these values must be made there too.
                    m_nFatSectors = 1;
                    m_nReservedSectors = 0;
                    m_nRootDirSectors = 0;
                    m_nLinkingMode = 2;
                    std::free(m_pFat);
                    m_pFat = nullptr;
                    m_nFatBytes = 0;
                }
            }
        }
    }
    _MakeUsedClustersList();
    _AdvanceSearch();
    if (m_nFatType != 2)
        _LoadAndRename16BitRoot();
    CreateTreeFromFoundData(false);
}

// Leaves m_nRootCluster as it was when the sector can't be read or when its layout differs from
// the current one.
void CDosPartition::TakeOwnRootCluster()
{
    if (m_nFatType != 2)
        return;
    std::vector<unsigned char> boot(SectorBytes(), 0);
    BpbInfo bpb{};
    if (!ReadSectors(0, 1, boot.data(), 0))
        return;
    FillBPB(boot.data(), &bpb);
    // A FAT32 root folder has no "." entry to be found by: where the boot
    // sector lays the volume out as its folders do, the root is where it says.
    const long long dataStart = static_cast<long long>(bpb.ReservedSectors)
                                + static_cast<long long>(bpb.FatCount) * static_cast<long long>(bpb.FatSectors);
    // Cluster size and data start must both match, or the cluster number would point to a
    // different sector. With 32 reserved sectors and two FATs of 1000, the data start compared is
    // 32 + 2 * 1000 = 2032. Cluster numbers begin at 2, so the last valid one is ClusterCount() +
    // 1.
    if (bpb.FatType == 2 && bpb.SectorsPerCluster == m_nSectorsPerCluster && dataStart == DataAreaStart()
        && bpb.RootCluster >= 2 && bpb.RootCluster < ClusterCount() + 2)
        m_nRootCluster = bpb.RootCluster;
}

// Answers false when sector 0 can't be read or describes no FAT volume: with nothing to contradict
// it, the dot-entry layout stands.
bool CDosPartition::DotLayoutIsAnotherVolumes()
{
    std::vector<unsigned char> boot(SectorBytes(), 0);
    if (!ReadSectors(0, 1, boot.data(), 0))
        return false;
    const std::optional<FatBootVolume> own = FatVolumeOfBootSector(boot.data(), 0, SectorBytes(), [this](long long sector, unsigned char* buffer) {
        return ReadSectors(sector, 1, buffer, 0);
    });
    // The layouts are counted in sectors, so they are compared only when both use the same sector
    // size.
    return own && own->bytesPerSector == SectorBytes()
           && (static_cast<long long>(own->reservedSectors) != m_nReservedSectors || own->DataStart() != DataAreaStart()
               || own->sectorsPerCluster != m_nSectorsPerCluster);
}

// Returns true when the hits, or the fixed layout below, gave a geometry. The caller must also
// check m_bDotGeometryAccepted.
bool CDosPartition::SearchDisk()
{
    const int fd = m_bFromImage ? 0 : OpenDisk(pApp.m_strSourcePath);
    const unsigned int m = m_nSectorMultiplier;
    // With a multiplier of 8 a chunk is 2048 sectors instead of 16384.
    const unsigned int chunkSectors = m < 2 ? 0x4000 : 0x4000 / m;
    // Left uninitialised: what a read does not fill is zeroed after it.
    const std::unique_ptr<unsigned char[]> held(new unsigned char[static_cast<size_t>(chunkSectors) * SectorBytes()]);
    unsigned char* const buffer = held.get();
    std::free(m_pDotHits);
    m_pDotHits = static_cast<unsigned char*>(std::calloc(1, kHitBufferBytes));
    m_nDotHitsLength = 0;
    emit StopProcess(0);
    emit PhaseMsgStart(1);
    if (m_bDeepSearch) {
        pApp.m_strPhaseText = tr("Phase 1 of 7");
        pApp.m_nPhaseCode = 1;
        emit ResetProgress();
    }
    emit ProcessInfo(tr("Searching critical information..."));
    emit SetMaxProgressValue(100);

    const long long end = m_nStartSector + m_nTotalSectors;
    // A failed allocation skips the loop and ends as a search without hits.
    bool stop = !m_pDotHits || m_nTotalSectors <= 0 || pApp.m_bStopProcess;
    for (long long chunk = m_nStartSector; !stop && chunk < end; chunk += chunkSectors) {
        // On a volume of 526,385,152 sectors or more, the search gives up once it is more than
        // 209,715,200 sectors in without a hit.
        if (m_nTotalSectors >= 0x1F600000LL && chunk - m_nStartSector > 0xC800000LL && m_nDotHitsLength == 0)
            break;
        emit ProcessInfo(tr("Reading sector ") + QString::number(chunk) + tr(" of ") + QString::number(end));
        emit SetProgressValue(static_cast<unsigned long>((chunk - m_nStartSector) * 100 / m_nTotalSectors));
        const unsigned int count = static_cast<unsigned int>(qMin<long long>(chunkSectors, end - chunk));
        // One unreadable sector costs the search that sector, not its chunk:
        // a chunk that fails is read again around it, and what stays
        // unreadable is zeros.
        const auto readSectors = [this, fd](long long at, unsigned long sectors, unsigned char* into) {
            return ReadSectors(at, sectors, into, fd);
        };
        std::vector<bool> unreadable;
        if (ReadSectorsAround(readSectors, chunk - m_nStartSector, count, kReadAroundPieceSectors, SectorBytes(), buffer,
                              unreadable)) {
            NoteUnreadableSectors(chunk - m_nStartSector, unreadable);
            for (unsigned int s = 0; s < count && !stop; ++s) {
                const unsigned char* sector = buffer + static_cast<size_t>(s) * SectorBytes();
                if (unreadable[s] || !DirectoryStart(sector))
                    continue;
                DotEntryHit hit{};
                // Counted from the volume start, not the disk start, as are the sectors given to
                // ReadSectors.
                hit.dwSector = static_cast<uint32_t>(chunk - m_nStartSector + s);
                hit.dwCluster = static_cast<uint32_t>(DotCluster(sector));
                std::memcpy(m_pDotHits + m_nDotHitsLength, &hit, sizeof hit);
                m_nDotHitsLength += sizeof hit;
                const unsigned long long hits = m_nDotHitsLength / sizeof(DotEntryHit);
                // Two hits are the least that can form a voting pair, so from a quarter of the
                // volume on they are enough. The test runs only when a hit is added: two early
                // hits do not end the search until a further one turns up.
                if (hits >= kMaxHits || (chunk >= m_nStartSector + m_nTotalSectors / 4 && hits >= 2))
                    stop = true;
            }
        }
        if (pApp.m_bStopProcess)
            stop = true;
    }
    // An image is read with descriptor 0, which must not be closed here.
    if (fd > 0)
        CloseDisk(fd);

    bool found = false;
    // The zeros mark that no geometry was found; the caller then turns to the boot sector.
    if (m_nDotHitsLength == 0) {
        m_nSectorsPerCluster = 0;
        m_nFatSectors = 0;
    } else if (pApp.m_strSourcePath.isEmpty() || pApp.m_strSourcePath == QString(QChar(0x0001))) {
        // This layout is fixed, not voted for, so the flag is set here. Without it the caller
        // would go to the boot sector despite the true result.
        m_bDotGeometryAccepted = true;
        m_nSectorsPerCluster = 1;
        m_nFatType = 0;
        m_nFatSectors = 9;
        m_nReservedSectors = 1;
        m_nRootDirSectors = 14;
        SelectInitialLinkingMode();
        found = true;
    } else if (VerifySearchedPartition()) {
        SelectInitialLinkingMode();
        found = true;
    }
    // The hits live only as long as this search, so ParseDirsLists has to run before this point.
    std::free(m_pDotHits);
    m_pDotHits = nullptr;
    m_nDotHitsLength = 0;
    emit ProcessInfo(tr("Entries Found"));
    emit StopProcess(1);
    emit PhaseMsgEnd();
    return found;
}

// Two directories of one volume lie as many sectors apart as their cluster numbers differ, times
// the cluster size. Hits at sector 1000, cluster 10 and sector 1080, cluster 20 give 80 / 10 = 8
// sectors per cluster. Each pair votes once in the overall count, whose winner is returned, and
// once for each of its two hits. Fewer than two hits give 0.
unsigned char CDosPartition::ParseDirsLists()
{
    const size_t n = m_pDotHits ? static_cast<size_t>(m_nDotHitsLength / sizeof(DotEntryHit)) : 0;
    std::vector<DotEntryHit> hits(n);
    if (n)
        std::memcpy(hits.data(), m_pDotHits, n * sizeof(DotEntryHit));
    unsigned long long global[8] = {};
    std::vector<std::array<unsigned long long, 8>> own(n);
    for (auto& counts : own)
        counts.fill(0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const uint32_t sectors = hits[j].dwSector - hits[i].dwSector;
            const uint32_t clusters = hits[j].dwCluster - hits[i].dwCluster;
            // Drops pairs where sector and cluster do not both rise, such as copies of one
            // directory. It also discards wrapped unsigned differences and keeps the division
            // below from dividing by zero.
            if (hits[j].dwSector <= hits[i].dwSector || hits[j].dwCluster <= hits[i].dwCluster)
                continue;
            const int index = RatioIndex(sectors / clusters);
            if (index < 0)
                continue;
            ++global[index];
            ++own[i][static_cast<size_t>(index)];
            ++own[j][static_cast<size_t>(index)];
        }
    }
    for (size_t i = 0; i < n; ++i) {
        unsigned long long counts[8];
        std::copy(own[i].begin(), own[i].end(), counts);
        hits[i].bVote = Winner(counts);
        // Only the vote is written back into the raw buffer, so each hit carries the cluster size
        // its own pairs favour, or 0 if it had none.
        m_pDotHits[i * sizeof(DotEntryHit) + offsetof(DotEntryHit, bVote)] = hits[i].bVote;
    }
    return Winner(global);
}

bool CDosPartition::GetInitialInfoAndValidate()
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (drive && drive->bLostVerified == 1) {
        TakeLostVolumeGeometry();
        m_nLinkingMode = 2;
        SelectInitialLinkingMode();
        return true;
    }
    // Sector 6 is the usual place of the FAT32 backup boot sector and is read only if sector 0
    // fails. When both fail, the fields may hold rejected values, so the caller has to restore its
    // own.
    if (!ReadBootSector(0) && !ReadBootSector(6))
        return false;
    SelectInitialLinkingMode();
    if (m_nLinkingMode != 2) {
        // This is the room in the FAT, not the number of clusters: 1000 sectors of 128 entries
        // give 128,000.
        m_nFatEntryCount = EntriesPerFatSector() * m_nFatSectors;
    }
    return true;
}

// WalkClusterSearch calls this only when votes were cast. Slot i stands for 2 to the power i
// sectors per cluster, so a lead in slot 3 gives 8, and a tie goes to the smaller size.
void CDosPartition::FindNTFSSpc()
{
    unsigned long long best = 0;
    m_nNtfsSectorsPerCluster = 1;
    for (int i = 0; i < 8; ++i) {
        if (m_nSizeVotes[i] > best) {
            best = m_nSizeVotes[i];
            m_nNtfsSectorsPerCluster = static_cast<unsigned short>(1u << i);
        }
    }
    // The ninth slot stands for 256 and must beat the best of the others outright.
    if (m_nSizeVotes[8] > best)
        m_nNtfsSectorsPerCluster = 256;
}
