// The name of a UDF volume whose blocks are not a disc's 2048-byte sectors:
// the sector probe finds its recognition sequence (which lies at the same
// bytes for every block size) but looks for the anchor and the volume
// descriptors at sector numbers, where such a volume has neither.
#include "recovery/filesystems/optical/CCDInfo.h"

#include "platform/optical/OpticalDevice.h"
#include "recovery/filesystems/optical/IsoBytes.h"
#include "recovery/filesystems/optical/UdfBlockSizes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kProbeSectorBytes = 2048;
constexpr uint32_t kRawFrameBytes = 2352;
constexpr uint32_t kProbedDescriptors = 64;   // blocks of the descriptor sequence looked at

// The 2048 bytes of user data of one sector: a whole block of the device,
// or those inside a raw frame of a CD (behind a mode 2 sector's subheader).
bool ReadUserData(OpticalDevice* device, uint64_t sector, unsigned char* out)
{
    const uint32_t frame = device->BlockSize();
    if (frame == kProbeSectorBytes)
        return device->ReadBlocks(sector, 1, out);
    unsigned char raw[kRawFrameBytes];
    if (frame != kRawFrameBytes || !device->ReadBlocks(sector, 1, raw))
        return false;
    std::memcpy(out, raw + (raw[15] == 2 ? 24 : 16), kProbeSectorBytes);
    return true;
}

} // namespace

void CCDInfo::ProbeUdfBlocks(_CD_SESSION_INFO* s)
{
    OpticalDevice* device = OpticalDevices::Get(m_nDevice);
    if (!s->nUdfSeen || s->dwAnchorSector || !device)
        return;
    const uint64_t start = uint64_t(s->dwProbeStart) * kProbeSectorBytes;
    const auto readSector = [device](uint64_t sector, unsigned char* out) { return ReadUserData(device, sector, out); };
    std::vector<unsigned char> block;
    for (uint32_t size : kUdfOtherBlockSizes) {
        const uint64_t anchor = start / size + 256;
        if (start % size || !ReadUdfBlockOfSize(anchor, size, readSector, &block) || IsoLe16(block.data()) != 2
            || IsoLe32(block.data() + 12) != anchor)
            continue;
        const uint32_t length = IsoLe32(block.data() + 16);
        const uint32_t location = IsoLe32(block.data() + 20);
        for (uint32_t i = 0; i < std::min(length / size, kProbedDescriptors); ++i) {
            if (!ReadUdfBlockOfSize(uint64_t(location) + i, size, readSector, &block) || IsoLe16(block.data()) == 8)
                break;   // unreadable, or the terminating descriptor
            if (IsoLe16(block.data()) == 1 && IsoLe32(block.data() + 12) == location + i) {
                TakeUdfVolumeName(block.data());
                return;
            }
        }
        return;
    }
}
