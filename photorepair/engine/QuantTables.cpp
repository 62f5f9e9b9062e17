/*
 * Builds JPEG quantisation tables by arithmetic: a base table kept in natural order is scaled by
 * an encoder's setting and comes out in zig-zag order. Values does the work, choosing base and
 * scale from the rule of its source, and Table narrows the result to bytes. Known lists sources
 * that can be passed straight to either function. Nothing is kept between calls except that list.
 */
#include "photorepair/engine/QuantTables.h"

namespace {

// The base tables, in natural (row by row) order.

// ITU T.81, Tables K.1 and K.2.
const int kLuma[64] = {
    16, 11, 10, 16, 24, 40, 51, 61,     12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56,     14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77,   24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

const int kChroma[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// ISO/IEC 11172-2, the default intra quantiser matrix, as ffmpeg's MJPEG
// encoder scales it.
const int kMpegIntra[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
    19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
    22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
    26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

// ImageMagick's quantization-table.xml (N. Robidoux, after Klein,
// Silverstein and Carney), the table it uses for every component with
// -define jpeg:q-table.
const int kRobidoux[64] = {
    16, 16, 16,  18,  25,  37,  56,  85,  16, 17, 20,  27,  34,  40,  53,  75,
    16, 20, 24,  31,  43,  62,  91,  135, 18, 27, 31,  40,  53,  74,  106, 156,
    25, 34, 43,  53,  69,  94,  131, 189, 37, 40, 62,  74,  94,  124, 169, 238,
    56, 53, 91,  106, 131, 169, 226, 311, 85, 75, 135, 156, 189, 238, 311, 418};

// Natural-order index of each zig-zag position.
const int kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The IJG rule: the percentage by which a quality scales its base table.
int QualityScale(int quality)
{
    // The quality must not be 0, which would divide by zero. Quality 25 gives 200, doubling the
    // base; 75 gives 50, halving it; 100 gives 0, which Limited then turns into a table of ones.
    return quality < 50 ? 5000 / quality : 200 - 2 * quality;
}

int Limited(int value, int most)
{
    // JPEG does not allow a quantiser of 0, so the floor is 1 however small the scale.
    return value < 1 ? 1 : (value > most ? most : value);
}

} // namespace

namespace QuantTables {

std::vector<int> Values(const QuantSource& source, bool chroma, bool wide)
{
    std::vector<int> table(64);
    if (source.rule == QuantRule::Mjpeg) {
        // The shift drops the fraction where the other rules round: 19 at qscale 3 is 57 >> 3 = 7.
        // From qscale 25 on, the largest entry, 83, passes 255 and is clamped, even when `wide` is
        // set.
        for (int i = 0; i < 64; ++i)
            table[std::size_t(i)] = i == 0 ? 8 : Limited((kMpegIntra[kZigZag[i]] * source.setting) >> 3, 255);
        return table;
    }
    const int* base = source.rule == QuantRule::Robidoux ? kRobidoux : (chroma ? kChroma : kLuma);
    const int scale = source.rule == QuantRule::Scale ? source.setting : QualityScale(source.setting);
    // Adding 50 before the division rounds to the nearest: luminance 11 at scale 50 is 600 / 100 =
    // 6.
    for (int i = 0; i < 64; ++i)
        table[std::size_t(i)] = Limited((base[kZigZag[i]] * scale + 50) / 100, wide ? 32767 : 255);
    return table;
}

int NaturalIndex(int zigZagPosition)
{
    return kZigZag[zigZagPosition];
}

std::vector<uint8_t> Table(const QuantSource& source, bool chroma)
{
    // `wide` stays false here, so no value exceeds 255 and the narrowing to bytes loses nothing.
    const std::vector<int> values = Values(source, chroma);
    return std::vector<uint8_t>(values.begin(), values.end());
}

const std::vector<QuantSource>& Known()
{
    // Built once, on first use; callers share the one list by reference.
    static const std::vector<QuantSource> known = [] {
        std::vector<QuantSource> all;
        for (int quality = 1; quality <= 100; ++quality)
            all.push_back({QuantRule::Quality, quality});
        for (int qfactor : {15, 130, 240})
            all.push_back({QuantRule::Scale, qfactor});
        for (int qscale = 2; qscale <= 31; ++qscale)
            all.push_back({QuantRule::Mjpeg, qscale});
        for (int quality = 1; quality <= 100; ++quality)
            all.push_back({QuantRule::Robidoux, quality});
        return all;
    }();
    return known;
}

} // namespace QuantTables
