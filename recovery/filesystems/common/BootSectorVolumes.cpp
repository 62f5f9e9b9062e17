/*
 * Decides whether a boot sector belongs to a FAT or exFAT volume and where that volume starts. The
 * sector's own numbers say where the allocation table should lie, and the volume is accepted only
 * if a table signature is read there. Failing that, the sector is tried as the backup copy, which
 * moves the start back. All reading goes through the caller's function, one sector at a time.
 */
#include "recovery/filesystems/common/BootSectorVolumes.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/common/FatBootParameters.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned long long kSmallestVolume = 4097;
// The backup boot region of an exFAT volume begins this many sectors in.
constexpr long long kExFatBackupRegion = 12;

// The buffer holds at least 512 bytes even for a smaller sectorBytes, and a negative sector is
// refused before any read.
bool FatSignatureAt(long long sector, unsigned int sectorBytes, const OneSectorRead& read)
{
    std::vector<unsigned char> bytes(std::max(sectorBytes, 512u), 0);
    return sector >= 0 && read(sector, bytes.data()) && IsFatSignature(bytes.data());
}

}  // namespace

bool IsFatSignature(const unsigned char* s)
{
    return (s[0] == 0xF8 || s[0] == 0xF0) && s[1] == 0xFF && s[2] == 0xFF;
}

std::optional<FatBootVolume> FatVolumeOfBootSector(const unsigned char* b, long long a, unsigned int sectorBytes,
                                                   const OneSectorRead& read)
{
    unsigned char boot[512];
    std::memcpy(boot, b, sizeof boot);
    BpbInfo bpb{};
    if (!FillBPB(boot, &bpb) || bpb.ReservedSectors < 0)
        return std::nullopt;
    const auto fatsFrom = [&](long long start) {
        const long long firstFat = start + bpb.ReservedSectors;
        // The second table, directly behind the first, can vouch for the volume when the first is
        // damaged. With start 0, 32 reserved sectors and 1000 table sectors, sectors 32 and 1032
        // are tried.
        return FatSignatureAt(firstFat, sectorBytes, read) || FatSignatureAt(firstFat + bpb.FatSectors, sectorBytes, read);
    };
    // A FAT32 boot sector may be the backup copy, which lies the number of
    // sectors its own field names after the volume's start.
    const long long backupAt = bpb.FatType == 2 ? LoadLE16(b + 50) : 0;
    FatBootVolume volume;
    // A FAT32 sector found at 1006 whose field names 6 is tried first as a start of its own, then
    // as the backup of a volume at 1000.
    if (fatsFrom(a))
        volume.start = a;
    else if (backupAt > 0 && backupAt < bpb.ReservedSectors && a >= backupAt && fatsFrom(a - backupAt))
        volume.start = a - backupAt;
    else
        return std::nullopt;
    const unsigned long long bytes = sectorBytes;
    // Table entries per sector at 12, 16 and 32 bits: 341, 256 and 128 for 512-byte sectors. With
    // 1000 FAT32 table sectors and 8 sectors per cluster, addressable becomes 1024000.
    const unsigned long long perSector = bpb.FatType == 0 ? bytes * 8 / 12 : bpb.FatType == 1 ? bytes / 2 : bytes / 4;
    volume.addressable = perSector * bpb.FatSectors * bpb.SectorsPerCluster;
    if (volume.addressable < kSmallestVolume)
        return std::nullopt;
    // A 16-bit count of 0 means that the 32-bit field holds the size.
    volume.ownSectors = LoadLE16(b + 19);
    if (volume.ownSectors == 0)
        volume.ownSectors = LoadLE32(b + 32);
    volume.kind = bpb.FatType;
    volume.sectorsPerCluster = bpb.SectorsPerCluster;
    volume.fatCount = bpb.FatCount;
    volume.bytesPerSector = bpb.BytesPerSector;
    volume.reservedSectors = static_cast<uint32_t>(bpb.ReservedSectors);
    volume.fatSectors = bpb.FatSectors;
    volume.rootDirSectors = bpb.RootDirSectors;
    volume.rootCluster = bpb.RootCluster;
    // FAT32 keeps the label behind its longer parameter block.
    const unsigned char* label = b + (bpb.FatType == 2 ? 71 : 43);
    int n = 11;
    while (n > 0 && (label[n - 1] == ' ' || label[n - 1] == 0))
        --n;
    std::memcpy(volume.label, label, static_cast<size_t>(n));
    return volume;
}

std::optional<ExFatBootVolume> ExFatVolumeOfBootSector(const unsigned char* b, long long a, unsigned int sectorBytes,
                                                       const OneSectorRead& read)
{
    ExFatBootVolume volume;
    volume.length = LoadLE64(b + 72);
    volume.fatOffset = LoadLE32(b + 80);
    volume.fatLength = LoadLE32(b + 84);
    volume.heapOffset = LoadLE32(b + 88);
    volume.clusterCount = LoadLE32(b + 92);
    volume.rootCluster = LoadLE32(b + 96);
    volume.sectorShift = b[108];
    volume.clusterShift = b[109];
    // A volume without clusters is no volume (and the cluster size below
    // divides by the count).
    if (volume.clusterCount == 0)
        return std::nullopt;
    if (FatSignatureAt(a + volume.fatOffset, sectorBytes, read))
        volume.start = a;
    else if (a >= kExFatBackupRegion && FatSignatureAt(a + volume.fatOffset - kExFatBackupRegion, sectorBytes, read))
        volume.start = a - kExFatBackupRegion;
    else
        return std::nullopt;
    // Whole division: 1000000 sectors over 31000 clusters give 32 each, so 992000 sectors are
    // compared. A length below the cluster count gives 0 and is refused.
    const unsigned long long clusterSectors = volume.length / volume.clusterCount;
    if (static_cast<unsigned long long>(volume.clusterCount) * clusterSectors < kSmallestVolume)
        return std::nullopt;
    return volume;
}
