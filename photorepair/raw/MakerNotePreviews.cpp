// Epson ERF and Minolta MRW: the maker note gives the preview, whose stored
// first byte is not FF; the output is written with FF in its place.

#include "photorepair/raw/RawLocate.h"

namespace RawPreview {

namespace {

Located Erf(RawSource& s, TiffWalk& walk)
{
    s.SetBigEndian(!IsLittleHeader(s, 0));
    bool found = false;
    const uint32_t exif = walk.ValueOf(8, {0x8769}, true, &found);
    const uint64_t note = found ? walk.ValueOf(exif, {0x927C}, true, &found) : 0;
    if (!found || !s.Equals(note, "EPSON\0\x01\0", 8))
        return {};
    const uint64_t entry = walk.Find(note + 8, {0x0280}, true);
    if (entry == 0)
        return {};
    return {uint64_t(s.U32(entry + 8)) + 1, s.U32(entry + 4)};
}

Located Mrw(RawSource& s, Stop stop, TiffWalk& walk)
{
    uint64_t base = 0;
    if (!FindEmbeddedHeader(s, stop, &base))
        return {};
    bool found = false;
    const uint32_t exif = walk.ValueOf(base + 8, {0x8769}, true, &found);
    const uint32_t note = found ? walk.ValueOf(base + exif, {0x927C}, true, &found) : 0;
    if (!found)
        return {};
    Located image = walk.Pair(base + note, true, true, 76, 0, 0x0088, 0x0089);
    if (image.offset != 0 || image.length != 0)
        image.offset += base + 1;
    return image;
}

// The stored preview starts with some byte and D8: ERF looks for EE D8, MRW
// for any D8, each followed by a DQT or DHT marker.
Located Scan(RawSource& s, Stop stop, bool erf)
{
    if (s.Size() == 0 || stop)
        return {};
    for (uint64_t p = 0; p < s.Size(); ++p) {
        if (stop)
            return {};
        const uint64_t d8 = erf ? p + 1 : p;
        if ((erf && s.Byte(p) != 0xEE) || s.Byte(d8) != 0xD8)
            continue;
        const unsigned next = s.Word(d8 + 1);
        if (next != 0xFFDB && next != 0xFFC4)
            continue;
        const uint64_t end = FindEnd(s, stop, erf ? p + 4 : p + 3, false);
        if (end == 0)
            return {};
        return {d8, static_cast<uint32_t>(end - d8)};
    }
    return {};
}

} // namespace

Located LocateMakerNotePreview(Format format, RawSource& s, Stop stop)
{
    TiffWalk walk(s, stop);
    const bool erf = format == Format::ERF;
    Located image = erf ? Erf(s, walk) : Mrw(s, stop, walk);
    if (s.Byte(image.offset) != 0xD8)
        image = Located();
    return image.Empty() ? Scan(s, stop, erf) : image;
}

} // namespace RawPreview
