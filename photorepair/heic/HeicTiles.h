#pragma once

#include "photorepair/heic/HeicState.h"

#include <atomic>
#include <cstdint>

class RawSource;

// The HEVC tiles of a HEIC: every NAL unit is a 4-byte big-endian length and
// the unit; a tile is a unit that opens with one of five slice-header
// patterns (an IDR NAL header and the first two slice-header bytes).
namespace HeicTiles {

// All five patterns; `copyable` leaves out 28 01 AF 84, which the Android
// tile copy does not take.
bool IsSliceStart(const unsigned char bytes[4], bool copyable = false);
bool SliceStartAt(RawSource& source, uint64_t at, bool copyable = false);

// Counts the tiles of the file and records their sizes: tileCount, the first
// (up to 435) entries of m_nTileSize, m_nOffset past the walk.
void Census(RawSource& source, HeicState& state, const std::atomic<unsigned char>& stop);

// Sets the category flag or flags of state.tileCount; false for a count that
// no category lists.
bool Classify(HeicState& state);

} // namespace HeicTiles
