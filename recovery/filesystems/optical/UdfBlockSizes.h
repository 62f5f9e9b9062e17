#pragma once

#include <cstdint>

// Logical block sizes, other than a disc sector's 2048 bytes, that a UDF
// volume formatted on a hard disk (or written as an image of one) may have;
// its anchor lies at block 256 of its own size.
inline constexpr uint32_t kUdfOtherBlockSizes[] = {512, 1024, 4096, 8192, 16384, 32768};
