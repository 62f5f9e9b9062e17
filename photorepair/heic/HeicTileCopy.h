#pragma once

#include "photorepair/heic/HeicState.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

class RawSource;

namespace HeicTileCopy {

// A tile as appended: where its length prefix went, counted from the first
// byte appended, and its length with the prefix.
struct Extent
{
    uint64_t offset = 0;
    uint32_t length = 0;
};

// Appends the tile data of the damaged photo behind the header in `out`, by
// the box order the header was built for: in the iPhone order everything
// from the first tile's length prefix to the end of the file in one block;
// in the Android order tileCount - 1 tiles one by one, each with its length
// prefix, ending at the end of the file with the tiles already copied.
// Clears tileCount and the order flag it used. Returns the bytes appended;
// the first `listed` tiles appended go to `tiles`, in order.
uint64_t Append(RawSource& damaged, HeicState& state, FILE* out,
                const std::atomic<unsigned char>& stop, std::vector<Extent>& tiles, size_t listed);

} // namespace HeicTileCopy
