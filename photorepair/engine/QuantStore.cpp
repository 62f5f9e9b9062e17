#include "photorepair/engine/QuantStore.h"

#include "photorepair/engine/QuantTables.h"

#include <utility>

namespace {

using Bytes = std::vector<uint8_t>;

struct TableRef
{
    QuantSource source;
    bool chroma;
    int identifier;
};

Bytes Entry(std::initializer_list<TableRef> tables)
{
    const std::size_t length = 2 + 65 * tables.size();
    Bytes bytes = {0xFF, 0xDB, uint8_t(length >> 8), uint8_t(length & 0xFF)};
    for (const TableRef& t : tables) {
        bytes.push_back(uint8_t(t.identifier));
        const Bytes values = QuantTables::Table(t.source, t.chroma);
        bytes.insert(bytes.end(), values.begin(), values.end());
    }
    return bytes;
}

QuantSource Q(int quality) { return {QuantRule::Quality, quality}; }
QuantSource S(int qfactor) { return {QuantRule::Scale, qfactor}; }
QuantSource M(int qscale) { return {QuantRule::Mjpeg, qscale}; }
QuantSource R(int quality) { return {QuantRule::Robidoux, quality}; }

// As the encoder writes them: luminance 0, chrominance 1 (a rule of one
// table gives it twice).
Bytes Pair(QuantSource s) { return Entry({{s, false, 0}, {s, true, 1}}); }
// Luminance 0, chrominance 1 and 2.
Bytes Triple(QuantSource s) { return Entry({{s, false, 0}, {s, true, 1}, {s, true, 2}}); }
// Chrominance first, with its own identifier 1, then luminance 0.
Bytes ChromaFirst(QuantSource s) { return Entry({{s, true, 1}, {s, false, 0}}); }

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

const std::vector<QuantGroup>& Groups()
{
    // Counts, kinds and order of every group, each entry at its place (from
    // 1). A group holds the tables whose first value is its own: for the
    // IJG rule, the qualities named in its comment. Where a group has room,
    // the IJG qualities come first, then ImageMagick's table, ffmpeg's and
    // Ghostscript's; the places left are those of tables no encoder here
    // writes. A quality the layout leaves without room is named.
    static const std::vector<QuantGroup> groups = {
        // Qualities 96..100.
        MakeGroup(1, 61, 3, false,
                  {{1, Pair(Q(100))}, {2, Pair(Q(98))}, {3, Pair(R(100))}, {4, Pair(R(99))}, {5, Pair(R(98))},
                   {6, Pair(R(97))}, {7, Pair(Q(97))}, {8, Pair(R(96))}, {13, Pair(Q(99))}, {15, Pair(Q(96))},
                   {21, ChromaFirst(Q(98))}},
                  {{1, Triple(Q(100))}, {2, Triple(Q(99))}, {3, Triple(Q(98))}}),
        // 93..95 and Ghostscript's QFactor 0.15. The 14th and 17th entries
        // pair the quality-95 chrominance table with a camera's own.
        MakeGroup(2, 20, 1, false,
                  {{1, Pair(Q(95))}, {2, Pair(S(15))}, {3, Pair(R(95))}, {4, Pair(Q(94))}, {5, Pair(R(94))},
                   {6, Pair(R(93))}, {8, Pair(Q(93))}},
                  {{1, Triple(Q(93))}}),
        // 90..92.
        MakeGroup(3, 20, 3, true,
                  {{1, Pair(Q(90))}, {2, Pair(Q(92))}, {3, Pair(Q(91))}, {4, Pair(R(92))}, {5, Pair(R(91))},
                   {6, Pair(R(90))}},
                  {{1, Triple(Q(92))}, {2, Triple(Q(91))}, {3, Triple(Q(90))}}),
        // 86..89.
        MakeGroup(4, 30, 25, true,
                  {{1, Pair(Q(89))}, {2, Pair(Q(87))}, {3, Pair(Q(86))}, {4, Pair(Q(88))}, {5, Pair(R(89))},
                   {6, Pair(R(88))}, {7, Pair(R(87))}, {8, Pair(R(86))}},
                  {{1, Triple(Q(89))}, {2, Triple(Q(88))}, {3, Triple(Q(87))}, {4, Triple(Q(86))}}),
        // 83..85.
        MakeGroup(5, 17, 0, true,
                  {{1, Pair(Q(85))}, {2, Pair(Q(84))}, {3, Pair(Q(83))}, {4, Pair(R(85))}, {5, Pair(R(84))},
                   {6, Pair(R(83))}},
                  {}),
        // 80..82 (80 is also Ghostscript's QFactor 0.4).
        MakeGroup(6, 13, 0, true,
                  {{1, Pair(Q(82))}, {2, Pair(Q(81))}, {3, Pair(R(82))}, {4, Pair(Q(80))}, {5, Pair(R(81))},
                   {6, Pair(R(80))}},
                  {}),
        // 77 and 78: no room for 79, nor for ImageMagick's table.
        MakeGroup(7, 0, 2, false, {}, {{1, Triple(Q(77))}, {2, Triple(Q(78))}}),
        // 74..76 and ffmpeg's qscales 2..10 (no room for 11..31, whose DC
        // quantiser is 8 as well).
        MakeGroup(8, 15, 4, true,
                  {{1, Pair(Q(75))}, {2, Pair(Q(76))}, {3, Pair(Q(74))}, {4, Pair(R(76))}, {5, Pair(R(75))},
                   {6, Pair(R(74))}, {7, Pair(M(2))}, {8, Pair(M(3))}, {9, Pair(M(4))}, {10, Pair(M(5))},
                   {11, Pair(M(6))}, {12, Pair(M(7))}, {13, Pair(M(8))}, {14, Pair(M(9))}, {15, Pair(M(10))}},
                  {{1, Triple(Q(74))}, {2, Triple(Q(76))}, {4, Triple(Q(75))}}),
        // 71..73.
        MakeGroup(9, 14, 1, true,
                  {{1, Pair(Q(73))}, {2, Pair(Q(72))}, {3, Pair(Q(71))}, {4, Pair(R(73))}, {5, Pair(R(72))},
                   {6, Pair(R(71))}},
                  {{1, Triple(Q(73))}}),
        MakeGroup(16, 7, 0, false, {{1, Pair(Q(51))}, {2, Pair(Q(49))}, {6, Pair(Q(50))}}, {}),   // 49..51
        MakeGroup(18, 3, 0, false, {{1, Pair(Q(45))}, {3, Pair(Q(44))}}, {}),                      // 44, 45
        // 68..70.
        MakeGroup(10, 9, 1, false, {{1, Pair(Q(70))}, {2, Pair(Q(69))}, {3, Pair(Q(68))}, {4, Pair(R(70))}},
                  {{1, Triple(Q(70))}}),
        MakeGroup(11, 6, 1, false, {{1, Pair(Q(65))}, {2, Pair(Q(67))}, {3, Pair(Q(66))}},   // 65..67
                  {{1, Triple(Q(67))}}),
        // 61..63 (62 is also Ghostscript's QFactor 0.76); no room for 64.
        MakeGroup(12, 2, 1, false, {{1, Pair(Q(62))}, {2, Pair(Q(63))}}, {{1, Triple(Q(61))}}),
        // 60; no room for 58 and 59. The second entry pairs the quality-60
        // luminance table with a camera's own.
        MakeGroup(13, 2, 0, false, {{1, Pair(Q(60))}}, {}),
        // 55 (also Ghostscript's QFactor 0.9); no room for 56 and 57.
        MakeGroup(14, 0, 1, false, {}, {{1, Triple(Q(55))}}),
        MakeGroup(20, 2, 0, false, {{1, Pair(Q(40))}, {2, Pair(Q(39))}}, {}),   // 39, 40
        MakeGroup(21, 1, 0, false, {{1, Pair(Q(38))}}, {}),                     // 38
        MakeGroup(27, 1, 0, false, {{1, Pair(Q(30))}}, {}),                     // 30
        MakeGroup(32, 1, 0, false, {{1, Pair(Q(25))}}, {}),                     // 25
        MakeGroup(33, 1, 0, true, {{1, Pair(Q(24))}}, {}),                      // 24
        // No table of an encoder here begins with 43.
        MakeGroup(43, 1, 0, false, {}, {}),
        MakeGroup(50, 1, 0, false, {{1, Pair(Q(16))}}, {}),                     // 16
        MakeGroup(80, 1, 0, true, {{1, Pair(Q(10))}}, {}),                      // 10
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
