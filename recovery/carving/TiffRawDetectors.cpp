// Camera-RAW detectors of TIFF files whose maker is told by IFD0: Kodak KDC,
// the Sony DSC-R1, Pentax PEF, Olympus ORF and Nikon NEF.
#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/TiffDirectory.h"
#include "recovery/carving/TiffExtent.h"
#include "recovery/core/GlobalApp.h"

#include <algorithm>

using namespace TiffDirectory;

namespace {

// Multiplied by SectorMultiplier() this gives S, the unit of the detectors' window sizes: with a
// multiplier of 8, S is 4096 and 3 * S is 12288 bytes.
constexpr uint64_t kSector = 512;
// Strips read from a file with split raw data; real files have a few hundred.
constexpr uint32_t kMaxStrips = 16384;

} // namespace

// Accepts a little-endian TIFF whose IFD0 has a Model text starting with "KODAK ". One window,
// loaded once at offset 0, serves the whole test, so header, IFD0 and Model text must all lie
// within its 10 * S bytes.
bool RawFileSys::KDCIntel(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 10 * S);
    if (!w.Load(0) || !w.Matches(0, "II\x2A\x00", 4))
        return false;
    const uint64_t I = w.U32(4, false);
    const uint32_t C = CountAt(w, I, false);
    // A TIFF directory starts with a 2-byte count followed by 12-byte entries, so I + 14 is where
    // the first entry ends. A directory that does not get that far inside the window is refused,
    // as is one with fewer than two entries.
    if (I >= w.Size() || I + 14 >= w.Size() || C < 2 || Stopped())
        return false;
    bool found = false;
    bool cut = false;
    uint64_t size = 0;
    Walk(w, I, C, false, [&](const Entry& e, uint64_t) {
        if (e.tag == Model) {
            // The sum is made in 64 bits: in 32 bits an offset of 0xFFFFFFFE plus 6 would wrap to
            // 4 and pass the test.
            if (uint64_t(e.value) + 6 >= w.Size()) {
                cut = true;
                return false;
            }
            found = w.Matches(e.value, "KODAK ", 6);
        } else if (e.tag == JpegOffset) {
            size = e.value;
        } else if (e.tag == JpegLength) {
            // The end of the JPEG data is the file size: offset 4096 and length 50000 give 54096.
            // This relies on TIFF's ascending tag order, which puts JpegOffset first; its plain
            // assignment would discard a length added earlier.
            size += e.value;
        }
        return true;
    });
    if (found && !cut) {
        result.SetSize(size);
        result.extent.dwPreviewOffset = 0;
        result.extent.dwPreviewLength = 0;
    }
    return found;
}

// Identifies the camera from IFD0, then gathers the rest elsewhere: size and picture dimensions
// from the SubIFD, the thumbnail from IFD1. Once the camera matches, an absent or unreadable
// SubIFD or IFD1 only leaves its values out; the file is still accepted.
bool RawFileSys::Sony(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, S);
    uint64_t I = 0;
    if (!LoadIfd0(w, "II\x2A\x00", false, 4 * S, I))
        return false;
    const uint32_t C = CountAt(w, I, false);
    const uint64_t N1 = NextAt(w, I, C, false);
    if (Stopped())
        return false;

    CarvedNameText::CameraPieces pieces;
    bool dng = false;
    uint64_t subIfd = 0;
    Walk(w, I, C, false, [&](const Entry& e, uint64_t at) {
        switch (e.tag) {
        case JpegOffset: result.extent.dwPreviewOffset = e.value; break;
        case JpegLength: result.extent.dwPreviewLength = e.value; break;
        case DngVersion: dng = true; break;
        case SubIFDs: subIfd = e.value; break;
        default: CaptureNameTag(pieces, w, e, at);
        }
        return true;
    });
    // Tested after the walk, because the name pieces and DNGVersion come from different entries. A
    // DNG can carry its camera's name too, so the name alone would not tell the two apart.
    if (dng || !pieces.Camera().startsWith("SONY DSC-R1"))
        return false;

    uint32_t width = 0, height = 0;
    SourceWindow d(*this, sourcePath, startSector, 4 * S);
    if (subIfd != 0 && d.Load(subIfd)) {
        uint32_t strip = 0;
        Walk(d, subIfd, CountAt(d, subIfd, false), false, [&](const Entry& e, uint64_t at) {
            if (e.tag == ImageWidth)
                width = ScalarOf(d, e, at, false);
            else if (e.tag == ImageLength)
                height = ScalarOf(d, e, at, false);
            else if (e.tag == StripOffsets)
                strip = e.value;
            else if (e.tag == StripByteCounts) {
                // Offset and length are taken straight from the entries, as for a single strip:
                // offset 100000 and 9000000 bytes end at 9100000. In tag order the dimensions and
                // StripOffsets come before this entry, so the walk can stop here.
                result.SetSize(uint64_t(strip) + e.value);
                return false;
            }
            return true;
        });
    }
    if (N1 != 0 && d.Load(N1))
        TakeThumbnail(d, N1, false, result.extent.nThumbnailOffset, result.extent.nThumbnailLength);
    pieces.SetSize(width, height);
    pieces.Join(pApp.m_strCarvingName, startSector);
    result.FinishExtent();
    return true;
}

// Follows the directory chain of a big-endian TIFF: IFD0 names the camera, and IFD2, reached
// through IFD1, holds the preview JPEG whose end becomes the file size. The thumbnail comes from
// the maker note. Failures after the camera test cost only the values not yet read.
bool RawFileSys::Pantax(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, S);
    uint64_t I = 0;
    if (!LoadIfd0(w, "MM\x00\x2A", true, 3 * S, I))
        return false;
    const uint32_t C = CountAt(w, I, true);
    const uint64_t N1 = NextAt(w, I, C, true);
    if (Stopped())
        return false;

    CarvedNameText::CameraPieces pieces;
    bool dng = false;
    uint64_t exif = 0;
    uint32_t width = 0, height = 0;
    Walk(w, I, C, true, [&](const Entry& e, uint64_t at) {
        switch (e.tag) {
        case ImageWidth: width = ScalarOf(w, e, at, true); break;
        case ImageLength: height = ScalarOf(w, e, at, true); break;
        case DngVersion: dng = true; break;
        case ExifIfd: exif = e.value; break;
        default: CaptureNameTag(pieces, w, e, at);
        }
        return true;
    });
    if (dng || !pieces.Camera().startsWith("PENTAX"))
        return false;

    SourceWindow d(*this, sourcePath, startSector, 3 * S);
    bool readFailed = false;
    if (N1 != 0) {
        if (!d.Load(N1)) {
            readFailed = true;
        } else {
            // IFD1's link lies behind its entries, so finding it takes a count. Where the window
            // does not hold IFD1's own count, IFD0's stands in.
            const uint32_t C1 = d.Contains(N1, 2) ? CountAt(d, N1, true) : C;
            const uint64_t N2 = NextAt(d, N1, C1, true);
            if (N2 != 0) {
                if (!d.Load(N2))
                    readFailed = true;
                else if (!Stopped())
                    Walk(d, N2, CountAt(d, N2, true), true, [&](const Entry& e, uint64_t) {
                        if (e.tag == JpegOffset)
                            result.extent.dwPreviewOffset = e.value;
                        else if (e.tag == JpegLength) {
                            result.extent.dwPreviewLength = e.value;
                            result.SetSize(uint64_t(result.extent.dwPreviewOffset) + e.value);
                            return false;
                        }
                        return true;
                    });
            }
        }
    }
    // A failed load of IFD1 or IFD2 also skips the maker note, but a link of zero does not: it
    // only means there is no further directory.
    if (!readFailed && exif != 0) {
        Entry found{};
        const uint64_t note = d.Load(exif) && !Stopped() && FindEntry(d, exif, true, MakerNote, found) ? found.value : 0;
        // The Pentax maker note: a 6-byte header, then its directory.
        if (note != 0 && d.Load(note) && !Stopped() && d.Contains(note + 10, 1))
            Walk(d, note + 6, CountAt(d, note + 6, true), true, [&](const Entry& e, uint64_t) {
                if (e.tag == 0x0003)
                    result.extent.nThumbnailLength = static_cast<int32_t>(e.value);
                else if (e.tag == 0x0004) {
                    // The length has the lower tag here, the reverse of the JPEG tags, so it is
                    // the offset that ends the walk. It is stored as it stands, without adding the
                    // note's position.
                    result.extent.nThumbnailOffset = static_cast<int32_t>(e.value);
                    return false;
                }
                return true;
            });
    }
    result.FinishExtent();
    QString& name = pApp.m_strCarvingName;
    name.clear();
    pieces.SetSize(width, height);
    pieces.Join(name, startSector, true);
    return true;
}

bool RawFileSys::Olympus(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 3 * S);
    SourceWindow text(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0))
        return false;
    bool be;
    // Only the byte-order letters are tested, since ORF files put their own magic number where
    // plain TIFF has 42. The camera name in IFD0 decides later.
    if (w.Matches(0, "II", 2))
        be = false;
    else if (w.Matches(0, "MM", 2))
        be = true;
    else
        return false;
    const uint64_t I = w.U32(4, be);
    if (!w.Load(I))
        return false;
    const uint32_t C = CountAt(w, I, be);
    const uint64_t N1 = NextAt(w, I, C, be);
    if (Stopped())
        return false;

    CarvedNameText::CameraPieces pieces;
    bool dng = false;
    bool textFailed = false;
    uint64_t exif = 0;
    uint32_t width = 0, height = 0;
    // The strip entries are copied together with their positions, because their values are read
    // only after the walk, once the camera is accepted.
    Entry so{}, bc{};
    uint64_t soAt = 0, bcAt = 0;
    Walk(w, I, C, be, [&](const Entry& e, uint64_t at) {
        switch (e.tag) {
        case ImageWidth: width = ScalarOf(w, e, at, be); break;
        case ImageLength: height = ScalarOf(w, e, at, be); break;
        case StripOffsets: so = e; soAt = at; break;
        case StripByteCounts: bc = e; bcAt = at; break;
        case DngVersion: dng = true; break;
        case ExifIfd: exif = e.value; break;
        case DateTime:
        case Make:
        case Model: {
            const uint64_t bytes = ValueBytes(e.type, e.count);
            // A text as long as the window could not be held in one piece, so that tag is passed
            // over and the walk goes on.
            if (bytes >= w.Size())
                break;
            // TIFF stores a value of up to 4 bytes in the entry itself; e.value is then the data
            // and not an offset that could be looked up in the window.
            if (bytes <= 4 || w.Contains(e.value, bytes)) {
                CaptureNameTag(pieces, w, e, at);
            } else {
                // A text stored beyond the directory's window.
                if (!text.Load(e.value)) {
                    // A text that cannot be read rejects the file, so the camera is not judged by
                    // an incomplete name.
                    textFailed = true;
                    return false;
                }
                CaptureNameTag(pieces, text, e, at);
            }
            break;
        }
        default: break;
        }
        return true;
    });
    if (textFailed || dng || !pieces.Camera().startsWith("OLYMPUS"))
        return false;

    if (so.count == 1 && bc.count == 1) {
        result.SetSize(uint64_t(ScalarOf(w, so, soAt, be)) + ScalarOf(w, bc, bcAt, be));
    } else if (so.count > 1 && bc.count > 1) {
        // Split raw data ends with the strip that starts last.
        const std::vector<uint32_t> offsets = ValuesOf(text, w, so, soAt, be, kMaxStrips);
        const std::vector<uint32_t> counts = ValuesOf(text, w, bc, bcAt, be, kMaxStrips);
        uint64_t end = 0;
        uint32_t last = 0;
        for (size_t i = 0; i < offsets.size() && i < counts.size(); ++i) {
            // Strips need not be in file order. Offsets 1000, 5000, 3000 with counts 500, 700, 900
            // set end to 1500, then 5700, and the third is skipped because 3000 is below 5000. Of
            // two equal offsets the later one wins.
            if (i == 0 || offsets[i] >= last) {
                last = offsets[i];
                end = uint64_t(offsets[i]) + counts[i];
            }
        }
        result.SetSize(end);
    }

    SourceWindow d(*this, sourcePath, startSector, 3 * S);
    bool ifd1Thumbnail = false;
    bool readFailed = false;
    if (N1 != 0) {
        if (!d.Load(N1))
            readFailed = true;
        else if (!Stopped()) {
            TakeThumbnail(d, N1, be, result.extent.nThumbnailOffset, result.extent.nThumbnailLength);
            // A thumbnail found in IFD1 takes precedence: the maker note walk below then stops at
            // its preview entry, before it gets to the sub-directory that could replace it.
            ifd1Thumbnail = result.extent.nThumbnailLength != 0;
        }
    }
    if (!readFailed && exif != 0 && d.Load(exif) && !Stopped()) {
        Entry found{};
        const uint64_t M = FindEntry(d, exif, be, MakerNote, found) ? found.value : 0;
        SourceWindow note(*this, sourcePath, startSector, 3 * S);
        if (M != 0 && note.Load(M) && note.Matches(M, "OLYMP", 5)) {
            // Two header forms occur: with a byte-order mark at byte 8 the directory starts at
            // byte 12, without one it starts at byte 8 itself.
            const uint64_t dir = (note.Matches(M + 8, "II", 2) || note.Matches(M + 8, "MM", 2)) ? M + 12 : M + 8;
            Walk(note, dir, CountAt(note, dir, be), be, [&](const Entry& e, uint64_t) {
                if (e.tag == 0x0100) {
                    result.extent.dwPreviewLength = e.count;
                    // The note's offsets count from its start, so M is added: a note at 2000 with
                    // value 6000 puts the preview at 8000. The length is the entry's count, not
                    // its value.
                    result.extent.dwPreviewOffset = static_cast<uint32_t>(M + e.value);
                    return !ifd1Thumbnail;
                }
                if (e.tag != 0x2010)
                    return true;
                const uint64_t T = M + e.value;
                SourceWindow sub(*this, sourcePath, startSector, 3 * S);
                // The walk over sub goes on when the number at p is not 1, so p is read through a
                // window of its own; moving sub would take the directory away from under that
                // walk.
                SourceWindow at(*this, sourcePath, startSector, 3 * S);
                if (!sub.Load(T))
                    return false;
                Walk(sub, T, std::min<uint32_t>(CountAt(sub, T, be), 101), be, [&](const Entry& s, uint64_t) {
                    if (s.tag != 0x1003)
                        return true;
                    // p lies 4 bytes behind the end of this entry's data: M = 2000, value 3000 and
                    // count 500 give 5504. A 1 there is followed by the thumbnail's offset at p +
                    // 4 and its length at p + 8, both stored without adding M.
                    const uint64_t p = M + 4 + uint64_t(s.value) + s.count;
                    if (!at.Load(p))
                        return false;
                    if (at.U16(p, be) != 1)
                        return true;
                    result.extent.nThumbnailOffset = static_cast<int32_t>(at.U32(p + 4, be));
                    result.extent.nThumbnailLength = static_cast<int32_t>(at.U32(p + 8, be));
                    return false;
                });
                return false;
            });
        }
    }
    pieces.SetSize(width, height);
    pieces.Join(pApp.m_strCarvingName, startSector);
    result.FinishExtent();
    return true;
}

// Recognises the file by its maker note, not by the camera name: IFD0 leads to the EXIF directory,
// that to the note, whose quality text must start with "RAW". Preview, thumbnail, dimensions and
// strips are read only after that, and failures there no longer reject the file.
bool RawFileSys::Nikon(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 3 * S);
    bool be;
    if (!w.Load(0) || !HeaderOrder(w, 0, be))
        return false;
    const uint64_t I = w.U32(4, be);
    if (!w.Load(I))
        return false;
    const uint32_t C = CountAt(w, I, be);
    CarvedNameText::CameraPieces pieces;
    bool dng = false;
    uint64_t P = 0, exif = 0;
    uint32_t n = 0;
    // When a stop was requested the walk is skipped, exif stays 0, and the test below returns
    // false.
    if (!Stopped())
        Walk(w, I, C, be, [&](const Entry& e, uint64_t at) {
            switch (e.tag) {
            case DngVersion: dng = true; break;
            case SubIFDs: P = e.value; n = e.count; break;
            case ExifIfd: exif = e.value; break;
            default: CaptureNameTag(pieces, w, e, at);
            }
            return true;
        });
    if (dng || exif == 0)
        return false;

    SourceWindow d(*this, sourcePath, startSector, 3 * S);
    if (!d.Load(exif))
        return false;
    Entry found{};
    const uint64_t M = FindEntry(d, exif, be, MakerNote, found) ? found.value : 0;
    if (M == 0 || !d.Load(M))
        return false;
    bool noteBe = be;
    if (!HeaderOrder(d, M + 10, noteBe))
        return false;
    // The maker note's offsets count from its own TIFF header at byte 10.
    bool raw = false;
    bool rejected = false;
    uint64_t Q = 0;
    // The inner TIFF header at byte 10 is 8 bytes long, and the directory is read directly behind
    // it, at byte 18.
    Walk(d, M + 18, CountAt(d, M + 18, be), be, [&](const Entry& e, uint64_t at) {
        if (e.tag == 0x0004) {
            // A short text sits in the entry, behind 2 bytes of tag, 2 of type and 4 of count. A
            // longer one is found through its offset: M = 1000 and value 600 lead to 1610.
            const uint64_t quality = ValueBytes(e.type, e.count) <= 4 ? at + 8 : M + 10 + e.value;
            raw = raw || d.Matches(quality, "RAW", 3);
            if (!raw) {
                rejected = true;
                return false;
            }
        } else if (e.tag == 0x0011) {
            // The quality tag is lower than this one, so in tag order it has been judged by now
            // and the walk can end. A note without a quality entry leaves raw false and is
            // refused.
            Q = e.value;
            return false;
        }
        return true;
    });
    if (!raw || rejected)
        return false;

    uint32_t width = 0, height = 0;
    // From here on the file is accepted, and each return goes through this function, so a failed
    // load keeps the values gathered so far. Capturing by reference lets it see the width and
    // height as they are at that moment.
    auto finish = [&] {
        // Cameras lay the maker note or other directories' data behind the
        // raw strips too: the file reaches as far as its directories name.
        result.SetSize(std::max(result.Size(), NamedRawEnd(*this, sourcePath, startSector, I, exif, be)));
        pieces.SetSize(width, height);
        pieces.Join(pApp.m_strCarvingName, startSector);
        result.FinishExtent();
        return true;
    };
    // The preview directory of the maker note (none without its tag).
    if (Q != 0) {
        const uint64_t previews = M + 10 + Q;
        if (!d.Load(previews))
            return finish();
        Walk(d, previews, CountAt(d, previews, be), be, [&](const Entry& e, uint64_t) {
            // The preview's offset also counts from the note's inner header: M = 1000 and value
            // 20000 make file offset 21010.
            if (e.tag == JpegOffset)
                result.extent.dwPreviewOffset = static_cast<uint32_t>(M + 10 + e.value);
            else if (e.tag == JpegLength) {
                result.extent.dwPreviewLength = e.value;
                return false;
            }
            return true;
        });
    }

    if (P == 0 || !d.Load(P))
        return finish();
    // With one SubIFD the entry's value is the directory's offset itself, so P is the directory.
    // With more, P is the place of an array of 4-byte offsets, of which the first two are read.
    const uint64_t T1 = n == 1 ? 0 : d.U32(P, be);
    const uint64_t T2 = n == 1 ? 0 : d.U32(P + 4, be);
    if (n < 1 || n > 3)
        return finish();
    // The first SubIFD of a file with two or three holds the thumbnail.
    if (n >= 2 && T1 != 0) {
        SourceWindow t(*this, sourcePath, startSector, 3 * S);
        if (!t.Load(T1))
            return finish();
        TakeThumbnail(t, T1, be, result.extent.nThumbnailOffset, result.extent.nThumbnailLength);
    }
    const uint64_t rawDir = n == 1 ? P : T2;
    if (rawDir == 0 || !d.Load(rawDir))
        return finish();
    uint32_t SO = 0, SOn = 0, BC = 0, BCn = 0;
    SourceWindow one(*this, sourcePath, startSector, S);
    Walk(d, rawDir, CountAt(d, rawDir, be), be, [&](const Entry& e, uint64_t at) {
        // With three SubIFDs only the strip tags are looked at, so the name gets no dimensions
        // from here.
        if (n == 3 && e.tag != StripOffsets && e.tag != StripByteCounts)
            return true;
        switch (e.tag) {
        case ImageWidth: width = ScalarOf(d, e, at, be); break;
        case ImageLength: height = ScalarOf(d, e, at, be); break;
        case StripOffsets: SO = ScalarOf(d, e, at, be); SOn = e.count; break;
        case StripByteCounts:
            // For a single strip BC is its length; for several it is the file offset of the array
            // of lengths, which the XResolution case needs.
            BC = e.count == 1 ? ScalarOf(d, e, at, be) : e.value;
            BCn = e.count;
            if (SOn == 1 && BCn == 1) {
                result.SetSize(uint64_t(SO) + BC);
                return false;
            }
            // A split file with one or two SubIFDs walks on to XResolution to find its last strip;
            // with three the walk ends here.
            return n != 3;
        case XResolution: {
            // Split strips: the last StripByteCounts element lies just before
            // the XResolution value, the last StripOffsets element just
            // before the StripByteCounts array.
            uint32_t L = 0, O = 0;
            // With the XResolution value at 2000 and the counts array at 1600, the last length is
            // read at 1996 and the last offset at 1596. The tests for 4 keep the subtractions from
            // wrapping below zero, and also skip this when BC is still 0.
            if (e.value >= 4 && BC >= 4 && ReadU32(one, uint64_t(e.value) - 4, be, L)
                && ReadU32(one, uint64_t(BC) - 4, be, O))
                result.SetSize(uint64_t(O) + L);
            return false;
        }
        default: break;
        }
        return true;
    });
    return finish();
}
