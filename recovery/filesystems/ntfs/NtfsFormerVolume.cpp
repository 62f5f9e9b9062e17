// Where the former NTFS volume of FILE records met by another engine's deep
// scan began. Repartitioning moves volumes: the records' data runs count
// clusters from that volume's start, not from the one scanned now.
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr unsigned int kOwnNumberOffset = 0x2C;
constexpr unsigned int kMftRecordNumber = 0;
constexpr unsigned int kMftMirrRecordNumber = 1;
constexpr unsigned int kLargestClusterShift = 8;   // 256 sectors

// The first cluster of the unnamed $DATA attribute of a FILE record of
// `recordBytes` that calls itself record `number`; 0 when it is no such
// record or its data has no first cluster.
unsigned long long FirstClusterOfData(const unsigned char* bytes, uint32_t number, uint32_t recordBytes)
{
    std::vector<uint8_t> record(bytes, bytes + recordBytes);
    uint8_t* r = record.data();
    if (!NtfsRecord::IsFileRecord(r) || !NtfsRecord::Fixup(r, recordBytes) || LoadLE32(r + kOwnNumberOffset) != number)
        return 0;
    const uint32_t limit = NtfsRecord::Limit(r, recordBytes);
    NtfsRecord::AttributeWalker walker(r, limit);
    NtfsRecord::Attribute a;
    while (walker.Next(a)) {
        if (a.type != Ntfs::kData || a.resident || r[a.pos + 9] != 0)
            continue;
        if (a.length < 0x40 || LoadLE64(r + a.pos + 0x10) != 0)
            return 0;
        NtfsRecord::Run run;
        uint32_t next = 0;
        if (!NtfsRecord::RunAt(r, limit, a.pos + LoadLE16(r + a.pos + 0x20), run, next) || run.width == 0
            || (run.field >> (8 * run.width - 1)) & 1u)
            return 0;
        return run.field;
    }
    return 0;
}

}  // namespace

bool NTFileSys::LocateFormerVolume(long long* start, unsigned short* sectorsPerCluster, long long* sectors)
{
    const unsigned long long sectorBytes = SectorBytes();
    // The records as the deep scan that met them took them.
    const unsigned int recordBytes = m_nRecordBytes;
    const long long scanned = m_nVolumeStart;
    // Bytes at an absolute byte offset of the source, within the scanned
    // volume's reach.
    auto readBytes = [&](unsigned long long at, size_t length, std::vector<unsigned char>& out) {
        const unsigned long long first = at / sectorBytes;
        const unsigned long long count = (at % sectorBytes + length + sectorBytes - 1) / sectorBytes;
        if (first + count > static_cast<unsigned long long>(m_nVolumeEnd))
            return false;
        std::vector<unsigned char> buffer(static_cast<size_t>(count * sectorBytes));
        if (!ReadVolume(static_cast<long long>(first) - scanned, static_cast<unsigned long>(count), buffer.data()))
            return false;
        out.assign(buffer.begin() + static_cast<long>(at % sectorBytes),
                   buffer.begin() + static_cast<long>(at % sectorBytes + length));
        return true;
    };
    // An NTFS boot sector at `at`: its cluster bytes, $MFT cluster and
    // sectors counted in device sectors (the backup boot sector's included).
    std::vector<unsigned char> bytes;
    struct Boot
    {
        unsigned long long clusterBytes = 0;
        unsigned long long mft = 0;
        unsigned long long mirror = 0;
        unsigned long long sectors = 0;
    };
    auto bootAt = [&](unsigned long long at, Boot& boot) {
        if (!readBytes(at, 512, bytes) || bytes[510] != 0x55 || bytes[511] != 0xAA
            || std::memcmp(bytes.data() + 3, "NTFS    ", 8) != 0)
            return false;
        const unsigned long long bootSectorBytes = Ntfs::BootSectorBytes(bytes.data());
        boot.clusterBytes = bootSectorBytes * Ntfs::BootClusterSectors(bytes[13]);
        boot.mft = LoadLE64(bytes.data() + 0x30);
        boot.mirror = LoadLE64(bytes.data() + 0x38);
        boot.sectors = (LoadLE64(bytes.data() + 0x28) + 1) * bootSectorBytes / sectorBytes;
        return boot.clusterBytes != 0;
    };
    auto accept = [&](unsigned long long base, unsigned long long clusterBytes, unsigned long long formerSectors) {
        *start = static_cast<long long>(base / sectorBytes);
        *sectorsPerCluster = static_cast<unsigned short>(clusterBytes / sectorBytes);
        *sectors = static_cast<long long>(formerSectors);
        return true;
    };
    // A copy of the $MFT record at `at` that names the same first cluster.
    auto copyAgrees = [&](unsigned long long at, unsigned long long mft) {
        return readBytes(at, recordBytes, bytes) && FirstClusterOfData(bytes.data(), kMftRecordNumber, recordBytes) == mft;
    };

    for (unsigned long long i = 0; i < m_nSearchedMftCount; ++i) {
        const tagSearchedMft& row = m_pSearchedMftTable[i];
        if (row.dwRecord != kMftRecordNumber)
            continue;
        const unsigned long long at = static_cast<unsigned long long>(scanned + static_cast<long long>(row.qwSector))
                                      * sectorBytes + row.wOffset;
        std::vector<unsigned char> pair;
        if (!readBytes(at, 2 * recordBytes, pair))
            continue;
        const unsigned long long mft = FirstClusterOfData(pair.data(), kMftRecordNumber, recordBytes);
        // $MFTMirr follows $MFT in the MFT and in its mirror alike.
        const unsigned long long mirror = FirstClusterOfData(pair.data() + recordBytes, kMftMirrRecordNumber, recordBytes);
        if (mft == 0)
            continue;
        // A backup boot sector at the end of the scanned volume (the old one
        // ended there too) gives the start directly.
        Boot boot;
        const unsigned long long last = static_cast<unsigned long long>(m_nVolumeEnd - 1) * sectorBytes;
        if (bootAt(last, boot) && boot.mft == mft && boot.sectors * sectorBytes <= last + sectorBytes) {
            const unsigned long long base = last + sectorBytes - boot.sectors * sectorBytes;
            // The record lies where the boot sector puts the $MFT or its
            // mirror (the mirror's own record may be lost with the rest of
            // the mirror).
            const bool placed = at >= base
                                && (at - base == mft * boot.clusterBytes
                                    || (mirror != 0 && at - base == mirror * boot.clusterBytes)
                                    || (boot.mirror != 0 && at - base == boot.mirror * boot.clusterBytes));
            if (placed && boot.clusterBytes % sectorBytes == 0
                && ValidClusterSize(static_cast<unsigned int>(boot.clusterBytes / sectorBytes)))
                return accept(base, boot.clusterBytes, boot.sectors);
        }
        // The record is the $MFT's own, or the mirror's copy of it; the old
        // boot sector at the start that gives, or the other copy, confirms it.
        const std::pair<unsigned long long, unsigned long long> placements[] = {{mft, mirror}, {mirror, mft}};
        for (unsigned int shift = 0; shift <= kLargestClusterShift; ++shift) {
            const unsigned long long clusterBytes = sectorBytes << shift;
            if (!ValidClusterSize(1u << shift))
                break;
            for (const auto& [own, other] : placements) {
                if (own == 0 || own * clusterBytes > at || (at - own * clusterBytes) % sectorBytes != 0)
                    continue;
                const unsigned long long base = at - own * clusterBytes;
                if (bootAt(base, boot) && boot.clusterBytes == clusterBytes && boot.mft == mft)
                    return accept(base, clusterBytes, boot.sectors);
                if (other != 0 && copyAgrees(base + other * clusterBytes, mft))
                    return accept(base, clusterBytes, 0);
            }
        }
    }
    return false;
}
