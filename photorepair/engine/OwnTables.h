#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A photo's own quantisation table: the DQT segment it came in (the offset
// of its marker), its identifier and its 64 values in zig-zag order (8 or 16
// bits each).
struct OwnTable
{
    long long segment;
    int identifier;
    bool wide;
    int values[64];
};

namespace OwnTables {

// The 8-bit table that the encoder of the photo's tables wrote at `index`,
// as far as its own values tell; empty where they tell no known table. The
// photo's tables are taken together, each against its own kind (luminance
// for identifier 0): the sources whose tables run longest with the photo's
// from their first values, and of those the ones that agree with them in
// most places, must all give that very table. Damage leaves a table's first
// values and the other tables as the encoder wrote them; neighbouring
// qualities share many values, so a neighbour of the photo's quality is
// never taken for it.
std::vector<uint8_t> EncoderTable(const std::vector<OwnTable>& tables, std::size_t index);

// Whether the photo's own 8-bit table at `index` of `tables` (its values
// `own`) gives way to the stored one: only a damaged table does, and only to
// the stored table that is exactly its own, as its encoder wrote it. An
// intact table stays, whatever the store holds or lacks.
bool TakesStoredTable(const std::vector<OwnTable>& tables, std::size_t index, const unsigned char* own,
                      const unsigned char* stored);

// Whether 64 values are a table that one of QuantTables' sources writes,
// value for value (`wide`: as a 16-bit table holds them).
bool IsKnownTable(const int* values, bool wide);

// Whether 64 values are a known table with damage in it: they are none, and
// run with one over their first 16 values, or over 8 and then leave it by
// far (more than twice its value or under half of it, where no encoder
// rounds). A table of a camera's own may agree with a known one in a few
// places, and near it; a run of 1s, which every fine table begins with,
// tells no table.
bool IsDamagedKnownTable(const int* values, bool wide);

} // namespace OwnTables
