#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Logical block sizes, other than a disc sector's 2048 bytes, that a UDF
// volume formatted on a hard disk (or written as an image of one) may have;
// its anchor lies at block 256 of its own size.
inline constexpr uint32_t kUdfOtherBlockSizes[] = {512, 1024, 4096, 8192, 16384, 32768};

// One block of `size` bytes (block numbers count blocks of that size from the
// start of the device), read through 2048-byte sectors by
// `readSector(sector, buffer)`: blocks smaller than a sector share one,
// larger ones span several. False when a sector cannot be read.
template <typename ReadSector>
bool ReadUdfBlockOfSize(uint64_t block, uint32_t size, ReadSector readSector, std::vector<unsigned char>* out)
{
    constexpr uint32_t kSector = 2048;
    out->assign(size, 0);
    unsigned char sector[2352];   // room for a raw frame, whatever the reader fills
    const uint64_t first = block * size;
    for (uint32_t done = 0; done < size;) {
        const uint64_t at = first + done;
        if (!readSector(at / kSector, sector))
            return false;
        const uint32_t from = uint32_t(at % kSector);
        const uint32_t take = std::min(kSector - from, size - done);
        std::memcpy(out->data() + done, sector + from, take);
        done += take;
    }
    return true;
}
