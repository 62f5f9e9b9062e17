#include "photorepair/heic/HeicBoxOrder.h"

#include "photorepair/raw/RawSource.h"

#include <initializer_list>

namespace HeicBoxOrder {

namespace {

// The type at `type` must read as each of `types` in turn, the next type
// lying one box size further. Positions past the end never match.
bool Chain(RawSource& source, uint64_t type, std::initializer_list<const char*> types)
{
    for (const char* expected : types) {
        if (!source.Equals(type, expected, 4))
            return false;
        type += source.U32Big(type - 4);
    }
    return true;
}

} // namespace

Order Check(RawSource& source, const std::atomic<unsigned char>& stop)
{
    const uint64_t size = source.Size();
    uint64_t p = 0;
    while (p < size && !stop && !source.Equals(p, "ftyp", 4))
        ++p;
    if (p >= size || stop || p < 4)
        return None;
    // The box after "ftyp" is taken to start at the ftyp size, that is
    // "ftyp" is taken to open the file.
    const uint64_t next = source.U32Big(p - 4);
    if (source.Equals(next + 4, "meta", 4)) {
        if (source.Equals(next + 100, "iinf", 4)
            && Chain(source, next + 100, {"iinf", "iref", "iprp", "idat", "iloc"}))
            return Iphone;
        return None;
    }
    if (source.Equals(next + 4, "mdat", 4)) {
        const uint64_t meta = next + source.U32Big(next);
        if (!source.Equals(meta + 4, "meta", 4))
            return None;
        const uint64_t iinf = meta + 50;
        if (!Chain(source, iinf, {"iinf", "pitm", "iprp", "iloc"}))
            return None;
        // "iref" and "idat" follow "iloc" in either order.
        uint64_t type = iinf;
        for (int i = 0; i < 4; ++i)
            type += source.U32Big(type - 4);
        if (Chain(source, type, {"iref", "idat"}) || Chain(source, type, {"idat", "iref"}))
            return Android;
    }
    return None;
}

} // namespace HeicBoxOrder
