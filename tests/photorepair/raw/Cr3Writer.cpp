/*
 * Builds a small CR3 file around three given pictures, each reached by its own route: the
 * thumbnail inside "moov", the preview in a "uuid" box behind it, and the full-size one in "mdat"
 * through a track's chunk offset. That offset is absolute, so Write measures all boxes ahead of
 * the media before it makes the final track.
 */
#include "tests/photorepair/raw/Cr3Writer.h"

namespace Cr3Writer {

namespace {

QByteArray Be32(uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

QByteArray Be16(uint16_t v) { return Be32(v).mid(2); }

QByteArray Box(const char* type, const QByteArray& payload)
{
    return Be32(uint32_t(8 + payload.size())) + QByteArray(type, 4) + payload;
}

const QByteArray CanonUuid("\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48", 16);
const QByteArray PreviewUuid("\xea\xf4\x2b\x5e\x1c\x98\x4b\x88\xb9\xfb\xb7\xdc\x40\x6e\x4d\x16", 16);

} // namespace

QByteArray Write(const Parts& parts, Places* places)
{
    // The explicit length keeps the NUL bytes, and the split literal stops the "c" of "crx" from
    // being read as part of the hex escape.
    const QByteArray ftyp = Box("ftyp", QByteArray("crx \0\0\0\x01" "crx isom", 16));
    const QByteArray tiff = QByteArray("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);
    const QByteArray thmb = Box("THMB", QByteArray(4, '\0') + Be16(160) + Be16(120) + Be32(uint32_t(parts.thumbnail.size()))
                                            + QByteArray(4, '\0') + parts.thumbnail);
    // "CNCV" must stay first: its text then starts at 24 + 8 + 8 + 16 + 8 = 64, where a test
    // overwrites it.
    const QByteArray canon = Box("uuid", CanonUuid + Box("CNCV", "CanonCR3_001/00.09.00/00.00.00")
                                             + Box("CMT1", tiff) + Box("CMT2", tiff) + Box("CMT3", tiff)
                                             + Box("CMT4", tiff) + thmb);
    const QByteArray mvhd = Box("mvhd", QByteArray(100, '\0'));
    const int headerBytes = ftyp.size() + 8 + canon.size() + mvhd.size();
    // The first track: one sample, the full-size JPEG at the start of mdat.
    auto track = [&](uint32_t mdatData) {
        const QByteArray stsz = Box("stsz", QByteArray(4, '\0') + Be32(uint32_t(parts.full.size())) + Be32(1));
        const QByteArray co64 = Box("co64", QByteArray(4, '\0') + Be32(1) + Be32(0) + Be32(mdatData));
        return Box("trak", Box("tkhd", QByteArray(84, '\0'))
                               + Box("mdia", Box("minf", Box("stbl", stsz + co64))));
    };
    const QByteArray prvw = Box("PRVW", QByteArray(4, '\0') + Be16(1620) + Be16(1080) + QByteArray(4, '\0')
                                            + Be32(uint32_t(parts.preview.size())) + parts.preview);
    const QByteArray previewBox = Box("uuid", PreviewUuid + QByteArray(8, '\0') + prvw);
    // The offset field has a fixed width, so a track made with 0 is as long as the final one.
    const int trackBytes = track(0).size();
    const uint32_t mdatData = uint32_t(headerBytes + trackBytes + previewBox.size() + 16);
    const QByteArray moov = Box("moov", canon + mvhd + track(mdatData));
    // The filler keeps the full-size picture off the end of the file, where the marker scan would
    // not write it.
    const QByteArray media = parts.full + QByteArray(256, '\x5A');
    // A 32-bit size of 1 says that a 64-bit size follows the type, making this header 16 bytes.
    const QByteArray mdat = Be32(1) + "mdat" + Be32(0) + Be32(uint32_t(16 + media.size())) + media;
    const QByteArray file = ftyp + moov + previewBox + mdat;
    if (places) {
        places->moovType = ftyp.size() + 4;
        places->thmbType = file.indexOf("THMB");
        places->prvwType = file.indexOf("PRVW");
        places->mdatType = file.indexOf("mdat");
        places->coType = file.indexOf("co64");
    }
    return file;
}

} // namespace Cr3Writer
