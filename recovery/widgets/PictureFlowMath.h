#pragma once

#include <cstdint>

// Integer arithmetic of the cover flow: fixed-point values with 10 fractional
// bits (1.0 is 1024) and angles in 1/1024 of a full turn. The whole path from
// an animation tick to the drawn columns stays in integers.
using PFreal = int64_t;

constexpr int kPFShift = 10;
constexpr PFreal kPFOne = 1 << kPFShift;

inline PFreal fmul(PFreal a, PFreal b)
{
    return (a * b) >> kPFShift;
}

// A zero divisor gives 0: a slide seen exactly edge-on has no width to draw.
inline PFreal fdiv(PFreal num, PFreal den)
{
    if (den == 0)
        return 0;
    return ((num * (PFreal(1) << (2 * kPFShift))) / den) >> kPFShift;
}

PFreal fixedSin(int angle);
PFreal fixedCos(int angle);

// One placed slide of the row.
struct SlideInfo
{
    int32_t index = 0;    // slide shown here; outside the slide list nothing is drawn
    int32_t angle = 0;    // tilt; 0 faces the viewer
    PFreal x = 0;         // horizontal position of the slide's centre
    PFreal depth = 0;     // distance behind the projection plane
    int32_t opacity = 0;  // 0..256
};
