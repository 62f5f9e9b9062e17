#pragma once

#include <cstdint>
#include <vector>

// The quantisation tables that encoders write by a rule: a base table scaled
// by the encoder's setting. These are the only tables the repair can know
// whole: a damaged one of them is mended to exactly what its encoder wrote.
enum class QuantRule
{
    // Tables K.1 (luminance) and K.2 (chrominance) of ITU T.81 scaled for a
    // quality 1..100 by the IJG rule (cjpeg, ImageMagick, Ghostscript's JPEGQ).
    Quality,
    // The same two tables scaled by a percentage (Ghostscript's DCT filter:
    // its QFactor times 100).
    Scale,
    // ffmpeg's MJPEG encoder: the MPEG-1 default intra matrix times a qscale
    // 2..31 over 8, a DC quantiser of 8; one table for every component.
    Mjpeg,
    // The table ImageMagick ships in quantization-table.xml scaled for a
    // quality by the IJG rule; one table for every component.
    Robidoux,
};

struct QuantSource
{
    QuantRule rule;
    int setting;
};

namespace QuantTables {

// The 64 values, in zig-zag order, that `source` writes for a luminance
// (`chroma` false) or chrominance table; a rule of one table gives it for
// both. `wide`: as a 16-bit table holds them, where an 8-bit one clamps them
// to 255.
std::vector<int> Values(const QuantSource& source, bool chroma, bool wide = false);

// The same as the bytes of an 8-bit table.
std::vector<uint8_t> Table(const QuantSource& source, bool chroma);

// The natural (row by row) index of a table's value at zig-zag position
// 0..63, the order in which tables are stored.
int NaturalIndex(int zigZagPosition);

// Every source that the encoders here write: each quality of both scaled
// rules, each of ffmpeg's qscales, and Ghostscript's presets that are no
// quality of the IJG rule (QFactor 0.15, 1.3 and 2.4; its 0.4, 0.76 and 0.9
// scale as qualities 80, 62 and 55 do).
const std::vector<QuantSource>& Known();

} // namespace QuantTables
