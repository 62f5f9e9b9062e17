// Names of the volumes the boot-record checks find: the label each carries,
// so that a person knows the volume again; the numbered name when it has none.

#include "recovery/lostvolume/QSearchVolumeThread.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/VolumeLabels.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"

#include <algorithm>
#include <vector>

namespace {

// Reads `bytes` from byte `offset` of a volume starting at sector `start`,
// through whole sectors of `sectorBytes`.
template <typename ReadSectors>
std::vector<unsigned char> ReadVolumeBytes(ReadSectors read, long long start, unsigned long long offset,
                                           unsigned int bytes, unsigned int sectorBytes, int* got)
{
    const unsigned int skip = static_cast<unsigned int>(offset % sectorBytes);
    const unsigned int whole = (skip + bytes + sectorBytes - 1) / sectorBytes * sectorBytes;
    std::vector<unsigned char> buffer(whole, 0);
    const int count = read(start + static_cast<long long>(offset / sectorBytes), buffer.data(), whole);
    *got = count <= static_cast<int>(skip) ? 0 : std::min<int>(count - static_cast<int>(skip), static_cast<int>(bytes));
    buffer.erase(buffer.begin(), buffer.begin() + skip);
    return buffer;
}

} // namespace

QString QSearchVolumeThread::LostFatName(const unsigned char* boot) const
{
    const QString label = FatBootSectorLabel(boot);
    return label.isEmpty() ? VolumeName("Lost Volume") : label;
}

QString QSearchVolumeThread::LostNtfsName(const unsigned char* boot, long long start) const
{
    const unsigned int sectorBytes = m_nMultiplier * 512u;
    const unsigned int volumeSectorBytes = Ntfs::BootSectorBytes(boot) ? Ntfs::BootSectorBytes(boot) : sectorBytes;
    const unsigned long long mftCluster = LoadLE64(boot + 48);
    const unsigned long long clusterBytes = static_cast<unsigned long long>(Ntfs::BootClusterSectors(boot[13])) * volumeSectorBytes;
    const unsigned int recordBytes = NtfsRecordBytes(boot, volumeSectorBytes);
    QString label;
    // A cluster number past the disk names no record of it.
    if (clusterBytes != 0 && mftCluster < (1ull << 40)) {
        int got = 0;
        const auto read = [this](long long sector, unsigned char* buffer, unsigned int bytes) {
            return Read(sector, buffer, bytes);
        };
        const std::vector<unsigned char> record =
            ReadVolumeBytes(read, start, mftCluster * clusterBytes + 3ull * recordBytes, recordBytes, sectorBytes, &got);
        label = NtfsVolumeNameIn(record.data(), got);
    }
    return label.isEmpty() ? VolumeName("Lost Volume") : label;
}

QString QSearchVolumeThread::LostExFatName(const unsigned char* boot, long long start) const
{
    const unsigned int sectorBytes = m_nMultiplier * 512u;
    const unsigned int clusterShift = boot[109];
    const unsigned int volumeSectorBytes = boot[108] >= 9 && boot[108] <= 12 ? 1u << boot[108] : sectorBytes;
    const uint32_t rootCluster = LoadLE32(boot + 96);
    QString label;
    if (clusterShift <= 25 && rootCluster >= 2) {
        const unsigned long long offset =
            (LoadLE32(boot + 88) + (static_cast<unsigned long long>(rootCluster - 2) << clusterShift)) * volumeSectorBytes;
        // The label entry comes first in practice; one cluster, at most 64 KiB, is looked at.
        const auto bytes = static_cast<unsigned int>(std::min<unsigned long long>(static_cast<unsigned long long>(volumeSectorBytes) << clusterShift, 65536));
        int got = 0;
        const auto read = [this](long long sector, unsigned char* buffer, unsigned int count) {
            return Read(sector, buffer, count);
        };
        const std::vector<unsigned char> root = ReadVolumeBytes(read, start, offset, bytes, sectorBytes, &got);
        label = ExFatLabelIn(root.data(), got);
    }
    return label.isEmpty() ? VolumeName("Lost Volume") : label;
}
