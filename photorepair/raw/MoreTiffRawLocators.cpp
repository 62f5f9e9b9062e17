// Previews of the formats whose JPEG sits behind a maker note or an embedded
// TIFF structure: Pentax PEF, Olympus ORF, Fujifilm RAF, Panasonic RW2 and DNG.

#include "photorepair/raw/RawLocate.h"

namespace RawPreview {

namespace {

// Turns an offset counted from an embedded TIFF header into a file position. An offset of 0 means
// nothing was found and stays 0.
Located Offset(Located image, uint64_t base)
{
    if (image.offset != 0)
        image.offset += base;
    return image;
}

void Pef(RawSource& s, TiffWalk& walk, std::vector<Located>& images)
{
    s.SetBigEndian(!IsLittleHeader(s, 0));
    bool found = false;
    const uint32_t exif = walk.ValueOf(8, {0x8769}, true, &found);
    const uint64_t note = found ? walk.ValueOf(exif, {0x927C}, true, &found) : 0;
    if (found && s.Equals(note, "AOC\0", 4)) {
        // The two accepted layouts lie twelve bytes apart: length at 40 and offset at 52, or
        // length at 52 and offset at 64.
        if (s.Word(note + 32) == 0x0003)
            images[0] = {s.U32(note + 52), s.U32(note + 40)};
        else if (s.Word(note + 44) == 0x0003)
            images[0] = {s.U32(note + 64), s.U32(note + 52)};
    }
    // The second image is looked up whether or not the maker note gave the first.
    const uint64_t ifd1 = walk.NextDirectory(8);
    if (ifd1 != 0 && ifd1 + 4 < s.Size())
        images[1] = walk.Pair(ifd1, false, true);
}

Located Orf(RawSource& s, TiffWalk& walk)
{
    if (!s.Equals(0, "IIRO", 4))
        return {};
    const uint32_t ifd1 = walk.NextDirectory(8);
    return ifd1 ? walk.Pair(ifd1, false, false) : Located();
}

// RAF and RW2: the structure behind the first TIFF header in the file.
Located Embedded(RawSource& s, Stop stop, TiffWalk& walk, bool needEntries)
{
    uint64_t base = 0;
    // This call also sets the byte order, so it has to come before the numeric reads below.
    if (!FindEmbeddedHeader(s, stop, &base))
        return {};
    if (needEntries && s.U16(base + 8) == 0)
        return {};
    const uint32_t ifd1 = walk.NextDirectory(base + 8);
    // Offsets inside the structure count from its header: with base 160, a directory offset of 500
    // is read at 660, and the image offset found there is moved by 160 too.
    return ifd1 ? Offset(walk.Pair(base + ifd1, false, true), base) : Located();
}

Located Dng(RawSource& s, Stop stop, TiffWalk& walk)
{
    s.SetBigEndian(!IsLittleHeader(s, 0));
    const uint64_t privateData = walk.ValueOf(8, {0xC634}, true);
    // The embedded header may begin at any of the 50 bytes from the tag's value on.
    for (uint64_t t = privateData; t < privateData + 50; ++t) {
        if (stop)
            return {};
        if (!IsLittleHeader(s, t) && !IsBigHeader(s, t))
            continue;
        // The embedded structure can have another byte order than the file around it, so the
        // switch comes before its directories are read.
        s.SetBigEndian(IsBigHeader(s, t));
        const uint32_t previewIfd = walk.ValueOf(t + 8, {0x0011}, true);
        return Offset(walk.Pair(t + previewIfd, false, true), t);
    }
    return {};
}

} // namespace

void LocateMoreTiffRaw(Format format, RawSource& s, Stop stop, std::vector<Located>& images,
                       ScanRule& rule)
{
    TiffWalk walk(s, stop);
    // Slots start out empty, so a locator that finds nothing leaves offset and length at 0.
    images.assign(1, Located());
    rule.seconds = {0xFFDB, 0xFFC4};
    rule.endMargin = 0;
    rule.pollInEnd = true;
    switch (format) {
    case Format::PEF:
        images.resize(2);
        Pef(s, walk, images);
        break;
    case Format::ORF:
        images[0] = Orf(s, walk);
        break;
    case Format::RAF:
        images[0] = Embedded(s, stop, walk, true);
        break;
    case Format::RW2:
        images[0] = Embedded(s, stop, walk, false);
        break;
    // A format without a case of its own is handled as DNG, whose end search does not poll the
    // stop request.
    default:
        images[0] = Dng(s, stop, walk);
        rule.pollInEnd = false;
        break;
    }
}

} // namespace RawPreview
