#include "recovery/widgets/PictureFlowMath.h"

namespace {

// floor(1024 x sin(2 pi x (16 i + 0.5) / 1024)) for i = 0..63; the last entry
// repeats the first so that interpolation needs no wrap.
constexpr PFreal kSinTable[65] = {
    3,     103,   202,   300,   394,   485,   571,   652,   726,   793,   853,   904,   947,
    980,   1004,  1019,  1023,  1018,  1003,  978,   944,   901,   849,   789,   721,   647,
    566,   479,   388,   294,   196,   97,    -4,    -104,  -203,  -301,  -395,  -486,  -572,
    -653,  -727,  -794,  -854,  -905,  -948,  -981,  -1005, -1020, -1024, -1019, -1004, -979,
    -945,  -902,  -850,  -790,  -722,  -648,  -567,  -480,  -389,  -295,  -197,  -98,   3};

} // namespace

PFreal fixedSin(int angle)
{
    const int a = angle & 1023;
    const int i = a >> 4;
    const int f = a & 15;
    return kSinTable[i] + ((kSinTable[i + 1] - kSinTable[i]) * f) / 16;
}

PFreal fixedCos(int angle)
{
    return fixedSin(angle + 256);
}
