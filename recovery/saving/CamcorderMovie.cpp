/*
 * Finds where a movie's header lies on the source, works back from it to the media data, and
 * copies byte ranges in blocks. CamcorderEntry::From takes the fields out of a found entry, and
 * CamcorderMovieStart turns them into a sector number with the help of the current drive and
 * engine held in pApp. The CamcorderCard methods count in bytes, so that sector has to be
 * multiplied by its sector size first. RecordedLength then feeds FirstMediaCandidate, whose result
 * is where FindMedia begins, and the place found there can be handed to Copy.
 */
#include "recovery/saving/CamcorderMovie.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <cstring>

namespace {

unsigned int Factor(unsigned int multiplier)
{
    // A multiplier of zero counts as one; otherwise SectorBytes() would be 0 and FindMedia could
    // never read the 8 bytes it needs.
    return multiplier ? multiplier : 1;
}

// A file of a former FAT volume met by another engine's deep scan: counted
// in that volume's clusters from its data area.
long long ForeignFatStart(const CamcorderEntry& e, long long volumeStart)
{
    // The cluster number is used as it is, without taking off the 2 at which FAT numbering begins.
    // With a data start of 1000, 8 sectors per cluster, cluster 5 and a volume at 2048, the result
    // is 1000 + 40 + 2048 = 3088.
    return static_cast<long long>(e.foreignDataStart + uint64_t(e.foreignClusterSectors) * e.startCluster)
           + volumeStart;
}

bool WholeDiskOfPhotoEdition(const tagDriveInfo& drive)
{
    if (pApp.m_nEdition != 32 || pApp.m_bCDMode || drive.dwParentId != 0)
        return false;
    const uint32_t type = drive.dwDiskType;
    return type == 1 || type == 5 || type == 8 || type == 9;
}

uint32_t LittleEndian(const unsigned char* at)
{
    // Each byte is widened before its shift, since a top byte of 0x80 or more would not fit a
    // signed int after moving 24 bits.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace

uint32_t CamcorderBigEndian(const unsigned char* at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

CamcorderEntry CamcorderEntry::From(const tagNTDIR& entry)
{
    CamcorderEntry e;
    // Despite its name this is not always a cluster: CamcorderMovieStart takes it as a sector
    // number for whole disks, HFS, APFS and T2M1.
    e.startCluster = entry.qwStartLocation;
    e.foreignDataStart = entry.qwDataAreaStart;
    e.foreignClusterSectors = entry.bSectorsPerCluster;
    e.entryFlags = entry.bEntryFlags;
    e.typeFlags = entry.bTypeFlags;
    e.fsCode = entry.bFileSystem;
    e.cameraModel = entry.bCameraModel;
    e.sectorOffset = entry.wSectorInCluster;
    return e;
}

bool CamcorderEntry::IsCamcorderMovie() const
{
    // Without a current drive the answer is false. The models accepted, 1 to 8, are the ones
    // RecordedLength has a case for, so the two must be changed together.
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    return (entryFlags & EntryFlag::SecondarySource) && (typeFlags & 0x10) && drive
           && (drive->bRemovable == 1 || drive->dwDiskType == static_cast<uint32_t>(DiskType::ImageRemovableDisk))
           && cameraModel >= 1 && cameraModel <= 8;
}

CamcorderPlace CamcorderMovieStart(const CamcorderEntry& e)
{
    // Stays unknown unless a branch below fills it in, so a missing engine or an unlisted file
    // system needs no handling of its own.
    CamcorderPlace place;
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (!drive)
        return place;
    // The whole-disk scan counts in the disk's own sectors.
    if (WholeDiskOfPhotoEdition(*drive)) {
        place = {true, Factor(drive->dwSectorMultiplier), static_cast<long long>(e.startCluster)};
        return place;
    }
    const bool foreignFat = e.fsCode == static_cast<uint8_t>(EntryFsCode::Fat);
    const bool fileRecord = e.fsCode == static_cast<uint8_t>(EntryFsCode::Ntfs);
    switch (static_cast<DriveFsCode>(drive->bFileSystem)) {
    case DriveFsCode::HfsPlus:
    case DriveFsCode::Hfs:
        // Here startCluster is already a sector of the source; the volume's start is added just
        // for a foreign FAT entry, whose clusters count from its own volume.
        if (const MacFileSys* hfs = pApp.m_pMacFileSys; hfs && !fileRecord) {
            const long long start = static_cast<long long>(hfs->m_nStartSector);
            place = {true, Factor(hfs->m_nSectorMultiplier),
                     foreignFat ? ForeignFatStart(e, start) : static_cast<long long>(e.startCluster)};
        }
        break;
    case DriveFsCode::Fat:
        if (const CDosPartition* fat = pApp.m_pDosPartition; fat && !fileRecord)
            place = {true, Factor(fat->m_nSectorMultiplier),
                     fat->GetSectorNoForClusterNo(static_cast<long long>(e.startCluster)) + fat->m_nStartSector
                         + e.sectorOffset};
        break;
    case DriveFsCode::ExFat:
        if (const CexFAT* exfat = pApp.m_pExFAT; exfat && !fileRecord)
            place = {true, Factor(exfat->m_nSectorMultiplier),
                     foreignFat ? ForeignFatStart(e, exfat->m_nStartSector)
                                : exfat->GetSectorNoForClusterNo(static_cast<long long>(e.startCluster))
                                      + exfat->m_nStartSector + e.sectorOffset};
        break;
    case DriveFsCode::Ntfs:
        // An entry flagged as deleted gets no place here. Otherwise cluster 100 with 8 sectors per
        // cluster, a volume at 2048 and a sector offset of 3 gives 800 + 2048 + 3 = 2851.
        if (const NTFileSys* ntfs = pApp.m_pNTFileSys; ntfs && !(e.entryFlags & EntryFlag::Deleted))
            place = {true, Factor(ntfs->m_nSectorMultiplier),
                     foreignFat ? ForeignFatStart(e, ntfs->m_nVolumeStart)
                                : static_cast<long long>(e.startCluster * ntfs->m_nSectorsPerCluster)
                                      + ntfs->m_nVolumeStart + e.sectorOffset};
        break;
    case DriveFsCode::Apfs:
        if (const QAPFS* apfs = pApp.m_pAPFSEngine)
            place = {true, Factor(apfs->m_nSectorMultiplier), static_cast<long long>(e.startCluster)};
        break;
    case DriveFsCode::T2M1:
        place = {true, Factor(drive->dwSectorMultiplier), static_cast<long long>(e.startCluster)};
        break;
    }
    return place;
}

CamcorderCard::CamcorderCard(const QString& source, unsigned int multiplier)
    : m_source(source)
    , m_nMultiplier(Factor(multiplier))
    , m_fd(OpenDisk(source))
{
}

CamcorderCard::~CamcorderCard()
{
    if (m_fd > 0)
        CloseDisk(m_fd);
}

unsigned int CamcorderCard::Read(unsigned long long offset, unsigned char* out, unsigned int bytes) const
{
    // Cleared first so that a failed or short read leaves zeros: RecordedLength parses its buffer
    // without checking the count.
    std::memset(out, 0, bytes);
    if (offset % 512 != 0)
        return 0;
    // The position is passed in 512-byte units whatever the card's multiplier, which is why an
    // offset that is no multiple of 512 was turned away above.
    const int got = _ReadDisk(1, m_source, static_cast<long long>(offset / 512), out, bytes, m_fd);
    return got > 0 ? static_cast<unsigned int>(got) : 0;
}

uint32_t CamcorderCard::RecordedLength(uint8_t model, const unsigned char* firstBlock, unsigned long long start) const
{
    // The caller's block must reach at least 0xDF8 + 4 = 3580 bytes, the end of the furthest field
    // read from it.
    switch (model) {
    case 1:
        return LittleEndian(firstBlock + 0x75E);
    case 2:
    case 3:
        return LittleEndian(firstBlock + 0x746);
    case 4:
        return LittleEndian(firstBlock + 0xDF8);
    case 5: {
        // 0x11BE is 4542, which lies 446 bytes into the second block, so the caller's single block
        // cannot hold this field.
        unsigned char twoBlocks[2 * kBlock];
        Read(start, twoBlocks, sizeof twoBlocks);
        return LittleEndian(twoBlocks + 0x11BE);
    }
    case 6:
    case 7:
    case 8:
        return LittleEndian(firstBlock + 0x776);
    default:
        return 0;
    }
}

bool CamcorderCard::FirstMediaCandidate(unsigned long long start, uint32_t movieAtom, uint32_t recordedLength,
                                        unsigned long long* candidate)
{
    // A recorded length shorter than the header itself places nothing.
    if ((recordedLength >> 12) < (movieAtom >> 12))
        return false;
    // Both lengths are cut to whole blocks before subtracting. A recorded length of 0x5000 and a
    // movie atom of 0x2000 give 5 - 2 = 3 blocks, so a header at byte 1048576 puts the candidate
    // at 1036288.
    const unsigned long long back = uint64_t((recordedLength >> 12) - (movieAtom >> 12)) * kBlock;
    if (back > start)
        return false;
    *candidate = start - back;
    return true;
}

CamcorderCard::Probe CamcorderCard::FindMedia(unsigned long long candidate, unsigned long long* found) const
{
    std::vector<unsigned char> sector(std::max(SectorBytes(), 8u));
    for (unsigned long long i = 0; i < 5; ++i) {
        // Checked before the subtraction, which would wrap around. From candidate 8192 the search
        // tries 8192, 4096 and 0, then stops.
        if (i * kBlock > candidate)
            return Probe::NotFound;
        const unsigned long long at = candidate - i * kBlock;
        // Eight bytes cover an atom's length and its name at bytes 4 to 7. A read that fails ends
        // the search instead of moving on to the next block.
        if (Read(at, sector.data(), SectorBytes()) < 8)
            return Probe::ReadFailed;
        if (std::memcmp(sector.data() + 4, "mdat", 4) == 0) {
            *found = at;
            return Probe::Found;
        }
    }
    return Probe::NotFound;
}

bool CamcorderCard::Copy(unsigned long long offset, unsigned long long length, bool followSkip,
                         const BlockSink& sink) const
{
    unsigned char block[kBlock];
    unsigned long long left = length;
    while (left > 0) {
        // A whole block is read even when fewer bytes are left, so that the header of a following
        // atom can be seen.
        const unsigned int got = Read(offset, block, kBlock);
        // A length that is a multiple of 4096 never gets here with a partial block, so no atom
        // after it is looked for.
        if (followSkip && left < kBlock) {
            // The atom after the media data starts in this block: a "skip"
            // atom there belongs to the movie.
            const unsigned long long next = left;
            // The atom's 8-byte header must lie wholly in the bytes read. With 1000 bytes left and
            // a "skip" atom of 5000, the count becomes 6000: this block goes out in full, then
            // 1904 bytes.
            if (next + 8 <= got && std::memcmp(block + next + 4, "skip", 4) == 0)
                left += CamcorderBigEndian(block + next);
            // Cleared after one look, because the lengthened copy ends in a partial block of its
            // own, which must not be searched again.
            followSkip = false;
        }
        const unsigned int piece = static_cast<unsigned int>(std::min<unsigned long long>(left, kBlock));
        // A short read matters only if it misses bytes still wanted; the last block may run past
        // the source's end.
        if (got < piece)
            return false;
        left -= piece;
        if (!sink(block, piece, left))
            return false;
        offset += kBlock;
    }
    return true;
}
