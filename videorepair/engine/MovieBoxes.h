#pragma once
// Boxes that only a movie box holds. A scan meets them in the data where the
// movie box's own header was wiped out; they hold no media, so a scan passes
// over them by their size instead of reading their tables as pictures.
#include <cstring>

inline bool isMovieBoxChild(const unsigned char* type)
{
    for (const char* box : {"mvhd", "trak", "udta", "iods"}) {
        if (std::memcmp(type, box, 4) == 0)
            return true;
    }
    return false;
}
