#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The stored quantisation tables: complete DQT segments of two tables (134
// bytes) or three tables (199 bytes), held in groups by the first value of
// their first table. Entries whose values are not known here keep their place
// as empty vectors and never match.
struct QuantGroup
{
    int value;
    std::vector<std::vector<uint8_t>> two;
    std::vector<std::vector<uint8_t>> three;
    bool firstEntryShortcut;
};

namespace QuantStore {

const std::vector<QuantGroup>& Groups();
const QuantGroup* Group(int value);

// Tables K.1 (luminance) and K.2 (chrominance) in zig-zag order, scaled for
// quality 1..100 by the IJG rule.
std::vector<uint8_t> ScaledTable(bool chroma, int quality);
// The same values as a 16-bit table holds them: not clamped to a byte.
std::vector<int> ScaledValues(bool chroma, int quality);

} // namespace QuantStore
