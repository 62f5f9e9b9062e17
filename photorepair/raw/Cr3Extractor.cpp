// Canon CR3 (ISO base-media boxes): the thumbnail in "THMB" after the CMT
// boxes of "moov", the preview in the "PRVW" box of a top-level "uuid" box and
// the full-size JPEG as the first sample of the first track.

#include "photorepair/raw/RawLocate.h"

namespace RawPreview {

namespace {

struct Boxes
{
    uint64_t end = 0;     // sum of the box sizes walked: the end of the media data
    uint64_t media = 0;   // where the media data begins, behind mdat's 64-bit size
    uint64_t track = 0;   // type position of the first "trak"
    uint64_t preview = 0; // type position of "PRVW"
};

uint32_t BoxSize(RawSource& s, uint64_t type)
{
    return type >= 4 ? s.U32(type - 4) : 0;
}

// False when the boxes are not those of a CR3 or the walk does not reach a
// 64-bit "mdat".
bool Walk(RawSource& s, Boxes& b)
{
    bool accepted = false;
    uint64_t p = 0;
    for (uint64_t budget = s.Size() & 0xFFFFFFFFu; budget > 0 && p < s.Size(); --budget) {
        const uint32_t size = BoxSize(s, p);
        if (s.Equals(p, "ftyp", 4)) {
            if (!s.Equals(p + 60, "CanonCR3", 8))
                return accepted;
            accepted = true;
            b.end = size;
        } else if (s.Equals(p, "moov", 4)) {
            if (s.Equals(p + 8, "uuid", 4))
                b.track = p + s.U32(p + 4) + 116;
            b.end += size;
        } else if (s.Equals(p, "uuid", 4)) {
            if (s.Equals(p + 32, "PRVW", 4))
                b.preview = p + 32;
            b.end += size;
        } else if (s.Equals(p, "mdat", 4)) {
            if (size != 1 || !accepted)
                return false;
            b.end += s.U32(p + 8);
            b.media = p + 12;
            return true;
        } else {
            ++p;
            continue;
        }
        // A box of size 0 would hold the walk in place: it ends the walk.
        if (size == 0)
            return false;
        p += size;
    }
    return false;
}

// The image only when it lies wholly inside the file.
bool Inside(const RawSource& s, uint64_t offset, uint32_t length)
{
    return length != 0 && offset < s.Size() && length <= s.Size() - offset;
}

// A thumbnail or preview box: its 24 bytes of header, then the image, which
// a length field larger than the box cannot carry past it.
bool FitsBox(RawSource& s, uint64_t type, uint32_t length)
{
    const uint32_t box = BoxSize(s, type);
    return box >= 24 && length <= box - 24;
}

void Thumbnail(RawSource& s, std::vector<Image>& out)
{
    uint64_t cmt1 = 0;
    for (uint64_t p = 0; p < 512; ++p) {
        if (s.Equals(p, "CMT1", 4)) {
            cmt1 = p;
            p += 14;
        }
    }
    if (cmt1 == 0)
        return;
    uint64_t t = cmt1 + BoxSize(s, cmt1);
    for (;; ++t) {
        if (t >= s.Size())
            return;
        if (s.Equals(t, "THMB", 4))
            break;
        if (s.Equals(t, "CMT2", 4) || s.Equals(t, "CMT3", 4) || s.Equals(t, "CMT4", 4)) {
            const uint32_t size = BoxSize(s, t);
            if (size != 0)
                t += size - 1; // the loop's step adds the last byte
        }
    }
    const uint32_t length = s.U32(t + 12);
    if (FitsBox(s, t, length) && Inside(s, t + 20, length))
        out.push_back({3, t + 20, length, false});
}

void Preview(RawSource& s, const Boxes& b, std::vector<Image>& out)
{
    if (b.preview == 0 || b.preview >= s.Size())
        return;
    const uint32_t length = s.U32(b.preview + 16);
    if (FitsBox(s, b.preview, length) && Inside(s, b.preview + 20, length))
        out.push_back({2, b.preview + 20, length, false});
}

void FullSize(RawSource& s, const Boxes& b, std::vector<Image>& out)
{
    const uint64_t k = b.track;
    if (k == 0 || k >= s.Size())
        return;
    const uint32_t trackSize = BoxSize(s, k);
    if (trackSize == 0 || trackSize >= b.end)
        return;
    uint32_t length = 0;
    for (uint64_t i = 0; i < trackSize && k + i + 4 < b.end && k + i + 4 <= s.Size(); ++i) {
        if (s.Equals(k + i, "stsz", 4)) {
            length = s.U32(k + i + 8);
        } else if (s.Equals(k + i, "co64", 4)) {
            const uint64_t offset = s.U32(k + i + 16);
            // The sample lies in the media data, as its size says.
            const bool inMedia = offset >= b.media && offset < b.end && length <= b.end - offset;
            if (inMedia && Inside(s, offset, length))
                out.push_back({1, offset, length, false});
            return;
        }
    }
}

// Up to three JPEGs anywhere in the file, numbered 3, 2, 1 as found.
void Scan(RawSource& s, Stop stop, std::vector<Image>& out)
{
    if (s.Size() == 0 || stop)
        return;
    uint64_t p = 0;
    for (int found = 0; found < 3; ++found) {
        uint64_t start = 0;
        bool started = false;
        for (; p < s.Size(); ++p) {
            if (stop)
                return;
            const unsigned next = s.Word(p + 2);
            if (s.Word(p) == 0xFFD8 && (next == 0xFFDB || next == 0xFFC4 || next == 0xFFE0)) {
                start = p;
                started = true;
                break;
            }
        }
        if (!started)
            return;
        const uint64_t end = FindEnd(s, stop, start + 4, false);
        if (end == 0)
            return;
        const uint32_t length = end < s.Size() ? static_cast<uint32_t>(end - start) : 0;
        const int number = 3 - found;
        if (length != 0 && (number == 2 || start != 0))
            out.push_back({number, start, length, false});
        p = end - 2;
    }
}

} // namespace

std::vector<Image> ExtractCr3(RawSource& s, Stop stop)
{
    s.SetBigEndian(true);
    std::vector<Image> out;
    Boxes boxes;
    if (s.Size() != 0 && Walk(s, boxes)) {
        Thumbnail(s, out);
        Preview(s, boxes, out);
        FullSize(s, boxes, out);
    }
    if (out.empty())
        Scan(s, stop, out);
    return out;
}

} // namespace RawPreview
