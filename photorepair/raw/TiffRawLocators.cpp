// Previews of the TIFF-built formats that keep the JPEG in a directory of the
// main TIFF structure: Canon CR2, Nikon NRW and NEF, Sony ARW, SR2 and SRF,
// and the Photoshop thumbnail of a plain TIFF.

#include "photorepair/raw/RawLocate.h"

namespace RawPreview {

namespace {

// JPEG markers of the quantization (FFDB) and Huffman (FFC4) tables; CR2 and NRW replace this list
// with longer ones.
const std::vector<unsigned> DqtDht = {0xFFDB, 0xFFC4};

Located Cr2(RawSource& s, TiffWalk& walk)
{
    if (!s.Equals(0, "II*\0", 4) || !s.Equals(8, "CR\x02\0", 4))
        return {};
    // The source is still in its initial little-endian order here, as the II header just checked
    // requires.
    const uint32_t ifd1 = walk.NextDirectory(16);
    return ifd1 ? walk.Pair(ifd1, true, false, 54) : Located();
}

void Nrw(RawSource& s, TiffWalk& walk, std::vector<Located>& images)
{
    if (!IsLittleHeader(s, 0))
        return;
    const uint64_t subIfds = walk.Find(8, {0x014A}, false);
    if (subIfds == 0)
        return;
    // Turns the entry's address back into its index: the directory at 8 has a 2-byte count, so
    // entries start at 10, 12 bytes apart. An entry at 82 has index 6, and Pair starts at 7, just
    // behind it.
    const unsigned index = static_cast<unsigned>((subIfds - 10) / 12);
    images[0] = walk.Pair(8, false, false, 76, index + 1);
    // The entry's value is read as the address of a list of directories, of which the first is
    // used.
    const uint32_t list = s.U32(subIfds + 8);
    const uint32_t sub = list ? s.U32(list) : 0;
    if (sub)
        images[1] = walk.Pair(sub, true, false);
}

void Arw(RawSource& s, TiffWalk& walk, std::vector<Located>& images)
{
    if (!IsLittleHeader(s, 0))
        return;
    images[0] = walk.Pair(8, false, false);
    if (s.U16(8) == 0)
        return;
    if (const uint32_t ifd1 = walk.NextDirectory(8))
        images[1] = walk.Pair(ifd1, true, false);
}

void Sr2(RawSource& s, TiffWalk& walk, std::vector<Located>& images)
{
    if (!s.Equals(0, "II*\0", 4))
        return;
    images[0] = walk.Pair(8, true, false);
    if (const uint32_t ifd1 = walk.NextDirectory(8))
        images[1] = walk.Pair(ifd1, true, false);
}

Located Srf(RawSource& s, TiffWalk& walk)
{
    if (!IsLittleHeader(s, 0))
        return {};
    const uint32_t ifd1 = walk.NextDirectory(8);
    return ifd1 ? walk.Pair(ifd1, true, false) : Located();
}

Located Nef(RawSource& s, TiffWalk& walk)
{
    // Whatever lacks the little-endian header is read as big-endian. This must be settled before
    // the first directory is read.
    s.SetBigEndian(!IsLittleHeader(s, 0));
    bool found = false;
    const uint32_t exif = walk.ValueOf(8, {0x8769}, true, &found);
    if (!found)
        return {};
    const uint64_t note = walk.ValueOf(exif, {0x927C}, true, &found);
    if (!found || !s.Equals(note, "Nikon", 5))
        return {};
    // The maker note holds a TIFF structure of its own, 10 bytes in, whose offsets count from
    // there. With the note at 1000, base is 1010; a previewIfd of 500 means 1510, and an image
    // offset of 2000 becomes 3010.
    const uint64_t base = note + 10;
    const uint32_t previewIfd = walk.ValueOf(base + 8, {0x0011}, true, &found);
    if (!found)
        return {};
    Located image = walk.Pair(base + previewIfd, true, true);
    // Offset 0 stands for nothing found and has to stay 0.
    if (image.offset != 0)
        image.offset += base;
    return image;
}

Located Tiff(RawSource& s, Stop stop, TiffWalk& walk)
{
    s.SetBigEndian(!s.Equals(0, "II*\0", 4));
    // With neither tag present this is 0, and the search runs from the start of the file.
    const uint64_t from = walk.ValueOf(s.U32(4), {0x8769, 0x8649}, true);
    for (uint64_t p = from; p < s.Size(); ++p) {
        if (stop)
            return {};
        if (s.Byte(p) != '8' || !(s.Equals(p, "8BIM\x04\x09", 6) || s.Equals(p, "8BIM\x04\x0C", 6)))
            continue;
        // The signature is followed by the rest of a 12-byte resource header and a 28-byte
        // thumbnail header, then the JPEG.
        const uint64_t jpeg = p + 40;
        if (s.Word(jpeg) != 0xFFD8)
            return {};
        Located image;
        for (uint64_t q = jpeg; q + 1 < s.Size(); ++q) {
            if (stop)
                break;
            // Each later end marker replaces the earlier one, so the length runs to the last FFD9
            // met. The 2 takes in the marker itself: a start at 1000 and a marker at 5000 give
            // 4002 bytes.
            if (s.Byte(q) == 0xFF && s.Word(q) == 0xFFD9) {
                image.offset = jpeg;
                image.length = static_cast<uint32_t>(q + 2 - jpeg);
            }
        }
        return image;
    }
    return {};
}

} // namespace

// Fills one slot, or two for NRW, ARW and SR2. The scan rule is set even when a locator succeeds,
// because ExtractFramed turns to it once no slot points at a JPEG. Values set before the switch
// hold unless a case changes them.
void LocateTiffRaw(Format format, RawSource& s, Stop stop, std::vector<Located>& images,
                   ScanRule& rule)
{
    TiffWalk walk(s, stop);
    images.assign(1, Located());
    rule.seconds = DqtDht;
    rule.endMargin = 5;
    rule.pollInEnd = true;
    switch (format) {
    case Format::CR2:
        images[0] = Cr2(s, walk);
        rule.seconds = {0xFFDB, 0xFFC4, 0xFFE0};
        rule.endMargin = 1;
        rule.pollInEnd = false;
        break;
    case Format::NRW:
        // Resized before the locator runs, since that writes images[1].
        images.resize(2);
        Nrw(s, walk, images);
        rule.seconds = {0xFFDB, 0xFFC4, 0xFFDA};
        rule.startRoom = 9;
        break;
    case Format::ARW:
        images.resize(2);
        Arw(s, walk, images);
        rule.pollInEnd = false;
        break;
    case Format::NEF:
        images[0] = Nef(s, walk);
        break;
    case Format::SR2:
        images.resize(2);
        Sr2(s, walk, images);
        break;
    case Format::SRF:
        images[0] = Srf(s, walk);
        rule.endMargin = 0;
        break;
    default:
        images[0] = Tiff(s, stop, walk);
        rule.endMargin = 0;
        break;
    }
}

} // namespace RawPreview
