#include "photorepair/engine/QuantStore.h"

#include <utility>

namespace {

const int kLumaNatural[64] = {
    16, 11, 10, 16, 24, 40, 51, 61,     12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56,     14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77,   24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

const int kChromaNatural[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Natural-order index of each zig-zag position.
const int kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

using Bytes = std::vector<uint8_t>;

struct TableRef
{
    bool chroma;
    int quality;
    int identifier;
};

Bytes Entry(std::initializer_list<TableRef> tables)
{
    const std::size_t length = 2 + 65 * tables.size();
    Bytes bytes = {0xFF, 0xDB, uint8_t(length >> 8), uint8_t(length & 0xFF)};
    for (const TableRef& t : tables) {
        bytes.push_back(uint8_t(t.identifier));
        const Bytes values = QuantStore::ScaledTable(t.chroma, t.quality);
        bytes.insert(bytes.end(), values.begin(), values.end());
    }
    return bytes;
}

// A standard pair: luminance 0, chrominance 1.
Bytes Pair(int q) { return Entry({{false, q, 0}, {true, q, 1}}); }
// A standard triple: luminance 0, chrominance 1 and 2.
Bytes Triple(int q) { return Entry({{false, q, 0}, {true, q, 1}, {true, q, 2}}); }

QuantGroup MakeGroup(int value, int twoCount, int threeCount, bool shortcut,
                     std::initializer_list<std::pair<int, Bytes>> two,
                     std::initializer_list<std::pair<int, Bytes>> three)
{
    QuantGroup g{value, std::vector<Bytes>(std::size_t(twoCount)), std::vector<Bytes>(std::size_t(threeCount)),
                 shortcut};
    for (const auto& e : two)
        g.two[std::size_t(e.first - 1)] = e.second;
    for (const auto& e : three)
        g.three[std::size_t(e.first - 1)] = e.second;
    return g;
}

} // namespace

namespace QuantStore {

std::vector<int> ScaledValues(bool chroma, int quality)
{
    const int* base = chroma ? kChromaNatural : kLumaNatural;
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::vector<int> table(64);
    for (int i = 0; i < 64; ++i) {
        const int v = (base[kZigZag[i]] * scale + 50) / 100;
        table[std::size_t(i)] = v < 1 ? 1 : (v > 32767 ? 32767 : v);
    }
    return table;
}

std::vector<uint8_t> ScaledTable(bool chroma, int quality)
{
    std::vector<uint8_t> table(64);
    const std::vector<int> values = ScaledValues(chroma, quality);
    for (int i = 0; i < 64; ++i)
        table[std::size_t(i)] = uint8_t(values[std::size_t(i)] > 255 ? 255 : values[std::size_t(i)]);
    return table;
}

const std::vector<QuantGroup>& Groups()
{
    // Counts, kinds and order of every group; the entries that follow the
    // quality rule are filled, the rest are camera-specific and stay empty.
    static const std::vector<QuantGroup> groups = {
        MakeGroup(1, 61, 3, false,
                  {{1, Pair(100)}, {7, Pair(97)}, {13, Pair(99)}, {15, Pair(96)},
                   {21, Entry({{true, 98, 1}, {false, 98, 0}})}},
                  {{1, Triple(100)}}),
        MakeGroup(2, 20, 1, false, {{1, Pair(95)}, {4, Pair(94)}, {8, Pair(93)}}, {{1, Triple(93)}}),
        MakeGroup(3, 20, 3, true, {{1, Pair(90)}}, {{1, Triple(92)}, {2, Triple(91)}}),
        MakeGroup(4, 30, 25, true, {{2, Pair(87)}, {4, Pair(88)}}, {}),
        MakeGroup(5, 17, 0, true, {{1, Pair(85)}}, {}),
        MakeGroup(6, 13, 0, true, {{4, Pair(80)}}, {}),
        MakeGroup(7, 0, 2, false, {}, {{1, Triple(77)}, {2, Triple(78)}}),
        MakeGroup(8, 15, 4, true, {{1, Pair(75)}}, {{2, Triple(76)}, {4, Triple(75)}}),
        MakeGroup(9, 14, 1, true, {{2, Pair(72)}}, {{1, Triple(73)}}),
        MakeGroup(16, 7, 0, false, {{6, Pair(50)}}, {}),
        MakeGroup(18, 3, 0, false, {{3, Pair(44)}}, {}),
        MakeGroup(10, 9, 1, false, {{1, Pair(70)}}, {{1, Triple(70)}}),
        MakeGroup(11, 6, 1, false, {{1, Pair(65)}}, {{1, Triple(67)}}),
        MakeGroup(12, 2, 1, false, {}, {{1, Triple(61)}}),
        MakeGroup(13, 2, 0, false, {{1, Pair(60)}}, {}),
        MakeGroup(14, 0, 1, false, {}, {{1, Triple(55)}}),
        MakeGroup(20, 2, 0, false, {}, {}),
        MakeGroup(21, 1, 0, false, {}, {}),
        MakeGroup(27, 1, 0, false, {}, {}),
        MakeGroup(32, 1, 0, false, {}, {}),
        MakeGroup(33, 1, 0, true, {}, {}),
        MakeGroup(43, 1, 0, false, {}, {}),
        MakeGroup(50, 1, 0, false, {{1, Pair(16)}}, {}),
        MakeGroup(80, 1, 0, true, {{1, Pair(10)}}, {}),
    };
    return groups;
}

const QuantGroup* Group(int value)
{
    for (const QuantGroup& g : Groups()) {
        if (g.value == value)
            return &g;
    }
    return nullptr;
}

} // namespace QuantStore
