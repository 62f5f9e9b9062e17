// HFS+ volume headers met by the lost-volume search: confirmed by the
// alternate header near the volume's end and by the catalog's header node.

#include "recovery/lostvolume/QSearchVolumeThread.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/HfsHeaderConversion.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/HostFields.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kForkBytes = 80;
constexpr int kExtentsFork = 192;
constexpr int kCatalogFork = 272;
constexpr int kForks[] = {112, 192, 272, 352, 432};

bool IsHfsPlusSignature(const unsigned char* p)
{
    return p[0] == 'H' && (p[1] == '+' || p[1] == 'X');
}

// Where a header read begins, the header lies this many bytes in: the search
// reads 512-byte disks from the header's own sector, other disks from the
// volume's first sector, 1024 bytes before it.
int HeaderOffset(unsigned int multiplier)
{
    return multiplier < 2 ? 0 : 1024;
}

// Whole sectors enough to hold the header at its offset: two of a disk of
// 1024-byte sectors, one of any other.
unsigned int HeaderReadBytes(unsigned int multiplier)
{
    const unsigned int sector = multiplier * 512u;
    const unsigned int needed = static_cast<unsigned int>(HeaderOffset(multiplier)) + 512u;
    return (needed + sector - 1) / sector * sector;
}

} // namespace

int QSearchVolumeThread::AlternateHeaderOffset() const
{
    // The alternate header lies 1024 bytes before the volume's end: in a
    // sector of 4096 bytes or more that is past where the primary one lies.
    const int sector = static_cast<int>(m_nMultiplier) * 512;
    return sector > 2048 ? sector - 1024 : -1;
}

long long QSearchVolumeThread::AlternateHeaderStart(long long s, int at, unsigned long long volumeBytes) const
{
    const unsigned long long sector = m_nMultiplier * 512ull;
    const unsigned long long end = static_cast<unsigned long long>(s) * sector + static_cast<unsigned long long>(at) + 1024;
    if (volumeBytes == 0 || volumeBytes > end || (end - volumeBytes) % sector != 0)
        return -1;
    return static_cast<long long>((end - volumeBytes) / sector);
}

bool QSearchVolumeThread::FillVIB(long long sector, int offset)
{
    // Either header lies within the bytes read for the primary one.
    std::vector<unsigned char> bytes(HeaderReadBytes(m_nMultiplier), 0);
    const int at = offset < 0 ? HeaderOffset(m_nMultiplier) : offset;
    if (Read(sector, bytes.data(), static_cast<unsigned int>(bytes.size())) <= 0 || !IsHfsPlusSignature(&bytes[at]))
        return false;
    std::memcpy(m_VolumeHeader, &bytes[at], sizeof m_VolumeHeader);
    if (!ProgramRunningOnPowerPc)
        Convert_Vib(m_VolumeHeader);
    const uint64_t blockSize = LoadHost32(m_VolumeHeader + 40);
    for (const int fork : kForks) {
        const uint64_t logical = blockSize * LoadHost32(m_VolumeHeader + fork + 12);
        std::memcpy(m_VolumeHeader + fork, &logical, sizeof logical);
    }
    return true;
}

bool QSearchVolumeThread::Compare2VIB(const unsigned char* a, const unsigned char* b)
{
    return std::memcmp(a, b, 2) == 0 && std::memcmp(a + 40, b + 40, 8) == 0
           && std::memcmp(a + kExtentsFork, b + kExtentsFork, 4 * kForkBytes) == 0;
}

bool QSearchVolumeThread::InsertDuplicateVIB(long long s, const unsigned char* sectorBytes, long long total)
{
    const int at = HeaderOffset(m_nMultiplier);
    unsigned char header[512];
    std::memcpy(header, sectorBytes + at, sizeof header);
    if (!ProgramRunningOnPowerPc)
        Convert_Vib(header);
    const long long n = LoadHost32(header + 40) / (m_nMultiplier * 512u);
    const long long end = s + n * static_cast<long long>(LoadHost32(header + 44));
    std::vector<unsigned char> bytes(HeaderReadBytes(m_nMultiplier));
    for (long long i = end - n; i < end + n; ++i) {
        if (i >= total || pApp.m_bStopProcess)
            break;
        if (i < 0)
            continue;
        std::fill(bytes.begin(), bytes.end(), 0);
        if (Read(i, bytes.data(), static_cast<unsigned int>(bytes.size())) > 0 && IsHfsPlusSignature(&bytes[at])
            && Compare2VIB(&bytes[at], sectorBytes + at)) {
            m_headerList.push_back(static_cast<unsigned long long>(i));
            return true;
        }
    }
    return false;
}

bool QSearchVolumeThread::CheckifValidLostVolume(long long start, unsigned char kind, long long S)
{
    if (kind != 0)
        return false;
    std::memset(m_VolumeHeader, 0, sizeof m_VolumeHeader);
    bool filled = FillVIB(m_nMultiplier < 2 ? start + 2 : start);
    if (!filled) {
        // The primary header is damaged: the alternate one, where the
        // volume's sectors put it, stands for it.
        const int alternate = AlternateHeaderOffset();
        const int at = alternate < 0 ? HeaderOffset(m_nMultiplier) : alternate;
        std::vector<unsigned char> bytes(HeaderReadBytes(m_nMultiplier));
        for (long long i = start + S - 8; i < start + S + 8 && !filled; ++i) {
            if (pApp.m_bStopProcess)
                return false;
            std::fill(bytes.begin(), bytes.end(), 0);
            if (Read(i, bytes.data(), static_cast<unsigned int>(bytes.size())) > 0 && IsHfsPlusSignature(&bytes[at])) {
                if (!FillVIB(i, at))
                    return false;
                filled = true;
            }
        }
        if (!filled)
            return false;
    }
    const unsigned long long sectorSize = m_nMultiplier * 512ull;
    const unsigned long long blockSize = LoadHost32(m_VolumeHeader + 40);
    const long long node = start + static_cast<long long>(blockSize / sectorSize)
                                       * static_cast<long long>(LoadHost32(m_VolumeHeader + kCatalogFork + 16));
    std::vector<unsigned char> bytes(sectorSize, 0);
    Read(node, bytes.data(), static_cast<unsigned int>(bytes.size()));
    const unsigned char* h = bytes.data();
    const uint64_t catalogSize = LoadHost64(m_VolumeHeader + kCatalogFork);
    const unsigned long long F = catalogSize / 512;
    const uint32_t bLink = LoadBE32(h + 4);
    const uint16_t records = LoadBE16(h + 10);
    const uint32_t root = LoadBE32(h + 16);
    const uint32_t firstLeaf = LoadBE32(h + 24);
    const uint32_t lastLeaf = LoadBE32(h + 28);
    const uint16_t nodeSize = LoadBE16(h + 32);
    const uint32_t totalNodes = LoadBE32(h + 36);
    if (bLink != 0 || records != 3 || root == 0 || F == 0)
        return false;
    if (static_cast<unsigned long long>(lastLeaf - 1u) >= F - 1 || static_cast<unsigned long long>(firstLeaf - 1u) >= F - 1
        || root > F - 1)
        return false;
    if (nodeSize < 512 || nodeSize > 32768 || nodeSize % sectorSize != 0)
        return false;
    return totalNodes <= F && catalogSize / nodeSize == totalNodes;
}
