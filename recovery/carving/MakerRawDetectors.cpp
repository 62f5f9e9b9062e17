// Camera-RAW detectors of TIFF files from single makers that size the file
// from one structure the maker puts last: Epson ERF, Mamiya MEF, Sony SRF and
// ARW, Nikon NRW and Panasonic RW2.
#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/TiffDirectory.h"
#include "recovery/core/GlobalApp.h"

#include <algorithm>

using namespace TiffDirectory;

namespace {

// Each detector checks the header, walks the first directory to collect camera text and the
// offsets it needs, and refuses the candidate if the expected maker or model is absent. It then
// follows those offsets into sub-IFDs or maker notes to find the end of the file. Walk calls a
// lambda for each entry, and the lambda returns false to stop early. Results go into the record
// through CarvedResult, and all but NRW also join the camera pieces into the shared
// pApp.m_strCarvingName. A window holds one region at a time, so loading a new place gives up the
// old one.
constexpr uint64_t kSector = 512;

// These numbers have meaning only inside one directory: the Panasonic ones are matched in IFD0,
// the others in maker notes. The same number elsewhere can be a different tag.
enum MakerTag : uint16_t {
    SensorWidth = 0x0002,
    SensorHeight = 0x0003,
    PanasonicJpeg = 0x002E,
    EpsonPreview = 0x0280,
    SonyMinoltaNote = 0xB028,
    MinoltaRawEnd = 0x0040,
};

// The place of the first sub-IFD: a single one stands in the value field,
// several in a table at the value offset.
bool FirstSubIfd(SourceWindow& scratch, const Entry& subIfds, bool be, uint64_t& at)
{
    // With one sub-IFD the entry's value is already its offset. With several, the value leads to a
    // table whose first element is read, which moves `scratch`; callers must load the returned
    // place afterwards.
    if (subIfds.count <= 1) {
        at = subIfds.value;
        return true;
    }
    uint32_t first = 0;
    if (!ReadU32(scratch, subIfds.value, be, first))
        return false;
    at = first;
    return true;
}

} // namespace

bool RawFileSys::EPSON(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, S);
    bool be;
    if (!w.Load(0) || !HeaderOrder(w, 0, be))
        return false;
    const uint64_t I = w.U32(4, be);
    w.Resize(3 * S, false);
    CarvedNameText::CameraPieces pieces;
    uint64_t exif = 0;
    if (w.Load(I))
        Walk(w, I, CountAt(w, I, be), be, [&](const Entry& e, uint64_t at) {
            // The text may be absent, hence the null tests below. The maker's part of the name is
            // taken from ImageDescription, up to 128 bytes, and not from Make.
            const unsigned char* text = ValueAt(w, e, e.count, at);
            if (e.tag == ImageDescription && text && e.count <= 128)
                pieces.CaptureMake(text, e.count);
            else if (e.tag == Model && text)
                pieces.CaptureModel(text, e.count);
            else if (e.tag == DateTime)
                CaptureNameTag(pieces, w, e, at);
            else if (e.tag == ExifIfd)
                exif = e.value;
            return true;
        });
    // This also refuses a file whose directory could not be loaded, since the camera text is then
    // empty.
    if (!pieces.Camera().startsWith("EPSON"))
        return false;
    // The chain runs from the Exif directory to the maker note to the preview entry, and every
    // step reloads `d`, so the order of the conditions matters. The note's own directory starts 8
    // bytes in: a note at 2000 is searched from 2008.
    Entry note{}, preview{};
    SourceWindow d(*this, sourcePath, startSector, 3 * S);
    if (exif != 0 && d.Load(exif) && FindEntry(d, exif, be, MakerNote, note) && note.value != 0
        && d.Load(note.value) && FindEntry(d, uint64_t(note.value) + 8, be, EpsonPreview, preview)) {
        // The preview entry's value is the offset and its count the length in bytes. The preview
        // ends the file, so offset 5000 and length 300000 give a size of 305000. Without the entry
        // the file is still accepted, but no size is set here.
        result.extent.dwPreviewOffset = preview.value;
        result.extent.dwPreviewLength = preview.count;
        result.SetSize(uint64_t(preview.value) + preview.count);
    }
    result.FinishExtent();
    pieces.Join(pApp.m_strCarvingName, startSector);
    return true;
}

bool RawFileSys::MEF(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 3 * S);
    if (!w.Load(0) || !w.Matches(0, "MM\x00\x2A", 4))
        return false;
    const uint64_t I = w.U32(4, true);
    CarvedNameText::CameraPieces pieces;
    Entry subIfds{};
    if (w.Load(I))
        Walk(w, I, CountAt(w, I, true), true, [&](const Entry& e, uint64_t at) {
            if (e.tag == SubIFDs)
                subIfds = e;
            else
                CaptureNameTag(pieces, w, e, at);
            return true;
        });
    if (!pieces.Camera().startsWith("Mamiya"))
        return false;
    uint32_t width = 0, height = 0;
    SourceWindow d(*this, sourcePath, startSector, 3 * S);
    uint64_t first = 0;
    // A value of 0 means that the walk met no SubIFDs entry with a usable offset. `d` serves first
    // to read the table and is then loaded again at the sub-IFD itself.
    if (subIfds.value != 0 && FirstSubIfd(d, subIfds, true, first) && d.Load(first))
        Walk(d, first, CountAt(d, first, true), true, [&](const Entry& e, uint64_t at) {
            // The size is built in two steps, the strip offset first and the byte count added to
            // it, so StripOffsets must come before StripByteCounts, as TIFF's tag order has it.
            // Offset 20000 and count 8000 give 28000.
            if (e.tag == ImageWidth)
                width = ScalarOf(d, e, at, true);
            else if (e.tag == ImageLength)
                height = ScalarOf(d, e, at, true);
            else if (e.tag == StripOffsets)
                result.SetSize(ScalarOf(d, e, at, true));
            else if (e.tag == StripByteCounts)
                result.SetSize(result.Size() + ScalarOf(d, e, at, true));
            return true;
        });
    result.FinishExtent();
    pieces.SetSize(width, height);
    pieces.Join(pApp.m_strCarvingName, startSector);
    return true;
}

bool RawFileSys::SRF(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, S);
    uint64_t I = 0;
    // Without IFD0 there is no camera text to accept.
    if (!LoadIfd0(w, "II\x2A\x00", false, 4 * S, I))
        return false;
    CarvedNameText::CameraPieces pieces;
    uint32_t width = 0, height = 0;
    uint64_t exif = 0, B = 0;
    bool other = false;
    const uint32_t count = CountAt(w, I, false);
    // The link to IFD1 stands right behind the last entry of IFD0, so it is read while `w` still
    // holds that directory.
    const uint64_t N1 = NextAt(w, I, count, false);
    {
        Walk(w, I, count, false, [&](const Entry& e, uint64_t at) {
            switch (e.tag) {
            case ImageWidth: width = ScalarOf(w, e, at, false); break;
            case ImageLength: height = ScalarOf(w, e, at, false); break;
            case DngVersion:
            // Either tag marks a different kind of file, so the walk stops and the candidate is
            // refused below.
            case SubIFDs: other = true; return false;
            case StripByteCounts: B = e.value; break;
            case ExifIfd: exif = e.value; break;
            default: CaptureNameTag(pieces, w, e, at);
            }
            return true;
        });
    }
    // ARW refuses exactly these two model prefixes, so a change to this list must be made there as
    // well.
    if (other || !(pieces.Camera().startsWith("SONY DSC-R1") || pieces.Camera().startsWith("SONY DSC-F828")))
        return false;
    SourceWindow d(*this, sourcePath, startSector, 4 * S);
    Entry note{};
    // The size assumes that the strip follows the maker note directly: a note at 3000 with 1000
    // bytes and a strip of 500000 bytes give 504000.
    if (exif != 0 && d.Load(exif) && FindEntry(d, exif, false, MakerNote, note))
        result.SetSize(uint64_t(note.value) + note.count + B);
    // The preview of IFD1, when the file has one.
    if (N1 != 0 && d.Load(N1))
        Walk(d, N1, CountAt(d, N1, false), false, [&](const Entry& e, uint64_t) {
            if (e.tag == JpegOffset)
                result.extent.dwPreviewOffset = e.value;
            else if (e.tag == JpegLength) {
                // The offset tag sorts before the length tag, so both are known here and the walk
                // can end.
                result.extent.dwPreviewLength = e.value;
                return false;
            }
            return true;
        });
    result.FinishExtent();
    pieces.SetSize(width, height);
    pieces.Join(pApp.m_strCarvingName, startSector);
    return true;
}

bool RawFileSys::NRW(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0) || w.U8(0) != 'I')
        return false;
    // The window is not moved for IFD0, so the directory must start within the first 2 * S bytes.
    const uint64_t I = w.U32(4, false);
    if (!w.Contains(I, 2))
        return false;
    bool rejected = false, found = false;
    uint64_t end = 0;
    Walk(w, I, CountAt(w, I, false), false, [&](const Entry& e, uint64_t) {
        // A Make of more than 4 bytes is stored at an offset. The 19 compared bytes span the
        // maker, its terminating zero and the model, so this single test relies on both texts
        // being stored back to back. A shorter Make is not tested.
        if (e.tag == Make && ValueBytes(e.type, e.count) > 4) {
            if (!w.Matches(e.value, "NIKON\0COOLPIX P6000", 19)) {
                rejected = true;
                return false;
            }
        } else if (e.tag == JpegOffset) {
            result.extent.dwPreviewOffset = e.value;
        } else if (e.tag == JpegLength) {
            result.extent.dwPreviewLength = e.value;
        } else if (e.tag == SubIFDs) {
            // The sub-IFD gets its own window because the outer walk is still reading from `w`.
            SourceWindow d(*this, sourcePath, startSector, 2 * S);
            uint64_t first = 0;
            // An unreadable sub-IFD does not end the outer walk. `found` stays false, and the
            // candidate is refused at the end.
            if (!FirstSubIfd(d, e, false, first) || !d.Load(first))
                return true;
            uint64_t O = 0;
            Walk(d, first, CountAt(d, first, false), false, [&](const Entry& s, uint64_t) {
                if (s.tag == JpegOffset) {
                    O = s.value;
                } else if (s.tag == JpegLength) {
                    // The JPEG of the first sub-IFD closes the file: offset 10000 and length 2000
                    // give an end of 12000. O must already be set, so the offset entry has to come
                    // first.
                    end = O + s.value;
                    found = true;
                    return false;
                }
                return true;
            });
        }
        return true;
    });
    if (rejected || !found)
        return false;
    result.SetSize(end);
    return true;
}

bool RawFileSys::ARW(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, S);
    uint64_t I = 0;
    if (!LoadIfd0(w, "II\x2A\x00", false, 3 * S, I))
        return false;
    CarvedNameText::CameraPieces pieces;
    bool dng = false, hasSubIfds = false;
    uint64_t subIfd = 0, exif = 0, mri = 0;
    const uint32_t n = CountAt(w, I, false);
    // Taken now because the link lies behind IFD0's entries in `w`.
    const uint64_t N1 = NextAt(w, I, n, false);
    {
        if (!Stopped())
            Walk(w, I, n, false, [&](const Entry& e, uint64_t at) {
                switch (e.tag) {
                case DngVersion: dng = true; break;
                case JpegOffset: result.extent.dwPreviewOffset = e.value; break;
                case JpegLength: result.extent.dwPreviewLength = e.value; break;
                // The value is used directly as an offset, either of a directory or, for the
                // Minolta-based models, as a base to which the raw data's end is added.
                case SubIFDs: hasSubIfds = true; subIfd = e.value; break;
                case ExifIfd: exif = e.value; break;
                case DngPrivateData: mri = e.value; break;
                default: CaptureNameTag(pieces, w, e, at);
                }
                return true;
            });
    }
    const QByteArray& camera = pieces.Camera();
    // SRF handles these two models, and a DNG version tag shows that the file is a DNG.
    if (dng || camera.startsWith("SONY DSC-R1") || camera.startsWith("SONY DSC-F828"))
        return false;
    const bool accepted = !camera.isEmpty() && hasSubIfds && camera.startsWith("SONY");

    uint32_t width = 0, height = 0;
    SourceWindow d(*this, sourcePath, startSector, 3 * S);
    bool minolta = false;
    bool stop = false;
    Entry entry{};
    // Models built on Minolta's design keep the raw data's end in a Minolta
    // maker note inside Sony's.
    if (exif != 0 && d.Load(exif) && FindEntry(d, exif, false, MakerNote, entry) && entry.value != 0) {
        // The Sony note's directory follows a 12-byte header, so a note at 3000 is searched from
        // 3012.
        const uint64_t note = uint64_t(entry.value) + 12;
        if (d.Load(note) && FindEntry(d, note, false, SonyMinoltaNote, entry) && entry.value != 0) {
            // X is kept apart because the next FindEntry overwrites `entry`.
            const uint64_t X = entry.value;
            // The Minolta directory starts at X itself. After the 2-byte count, the first entry's
            // value field lies 8 bytes further on, at X + 10, and it must hold the text MLT0.
            if (d.Load(X) && d.Matches(X + 10, "MLT0", 4)) {
                minolta = true;
                if (!Stopped() && FindEntry(d, X, false, MinoltaRawEnd, entry))
                    result.SetSize(uint64_t(entry.value) + subIfd);
                // If this block cannot be loaded, the thumbnail step below is skipped too, but the
                // size already found is kept.
                if (!d.Load(mri)) {
                    stop = true;
                } else if (d.Matches(mri, "\0MRI", 4) && d.Matches(mri + 8, "\0PRD", 4)) {
                    width = d.U16(mri + 26, false);
                    height = d.U16(mri + 28, false);
                }
            }
        }
    }
    // Reached with the sub-IFD as a real directory. StripOffsets is remembered until
    // StripByteCounts arrives, which completes the size and ends the walk.
    if (!minolta && d.Load(subIfd)) {
        uint32_t O = 0;
        Walk(d, subIfd, CountAt(d, subIfd, false), false, [&](const Entry& e, uint64_t) {
            if (e.tag == StripOffsets)
                O = e.value;
            else if (e.tag == StripByteCounts) {
                result.SetSize(uint64_t(O) + e.value);
                return false;
            }
            return true;
        });
    }
    // The thumbnail has its own fields, so the preview taken from IFD0 stays as it is.
    if (!stop && N1 != 0 && d.Load(N1))
        TakeThumbnail(d, N1, false, result.extent.nThumbnailOffset, result.extent.nThumbnailLength);
    if (!accepted)
        return false;
    pieces.SetSize(width, height);
    pieces.Join(pApp.m_strCarvingName, startSector);
    result.FinishExtent();
    return true;
}

bool RawFileSys::RAW_FORMAT(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 3 * S);
    if (!w.Load(0) || !w.Matches(0, "IIU\x00", 4))
        return false;
    const uint64_t I = w.U32(4, false);
    CarvedNameText::CameraPieces pieces;
    uint32_t width = 0, height = 0;
    uint64_t exif = 0, strip = 0, stripBytes = 0, proven = 0;
    if (w.Load(I) && !Stopped()) {
        const uint32_t count = CountAt(w, I, false);
        // The end of the directory: 2 bytes of count, 12 for each entry and 4 for the link. At I =
        // 24 with 30 entries this is 24 + 2 + 360 + 4 = 390.
        proven = I + 2 + 12ull * count + 4;
        Walk(w, I, count, false, [&](const Entry& e, uint64_t at) {
            switch (e.tag) {
            case SensorWidth: width = e.value; break;
            case SensorHeight: height = e.value; break;
            case ExifIfd: exif = e.value; break;
            case StripOffsets: strip = e.value; break;
            case StripByteCounts: stripBytes = e.value; break;
            // This tag holds the JPEG itself as its data, so the entry's value is the offset and
            // its count the length in bytes.
            case PanasonicJpeg:
                result.extent.dwPreviewOffset = e.value;
                result.extent.dwPreviewLength = e.count;
                break;
            case Make:
            case Model: CaptureNameTag(pieces, w, e, at); break;
            default: break;
            }
            return true;
        });
    }
    // The raw strip comes last. One that runs past the source is no place:
    // the file then ends with what its directory proves, the directory
    // itself and the embedded JPEG, where the source holds that JPEG. Where
    // it does not (the end of the disk cut the file short), the size is left
    // past the source, and the file is grown over what the source holds.
    const uint64_t jpegEnd = uint64_t(result.extent.dwPreviewOffset) + result.extent.dwPreviewLength;
    const uint64_t stripEnd = strip + stripBytes;
    // An empty JPEG proves nothing, so without one the strip's end is used even when it lies past
    // the source.
    const bool proves = result.extent.dwPreviewLength != 0 && SourceHolds(sourcePath, startSector, jpegEnd);
    // With the directory ending at 390, a JPEG from 2000 to 502000 and a strip running past the
    // source, the size is 502000. This must be settled before the thumbnail step below replaces
    // the preview fields.
    result.SetSize(!proves || SourceHolds(sourcePath, startSector, stripEnd) ? stripEnd : std::max(proven, jpegEnd));

    SourceWindow d(*this, sourcePath, startSector, 3 * S);
    bool failed = false;
    Entry date{};
    if (exif != 0) {
        // A place that cannot be loaded here, or for the date text below, only skips the thumbnail
        // search; the file is still accepted.
        if (!d.Load(exif)) {
            failed = true;
        } else if (FindEntry(d, exif, false, DateTimeOriginal, date)) {
            // The date is read at its own place, wherever that is.
            SourceWindow text(*this, sourcePath, startSector, 3 * S);
            if (text.Load(date.value))
                CaptureNameTag(pieces, text, date, 0);
            else
                failed = true;
        }
    }
    // The embedded JPEG's own EXIF thumbnail becomes the first preview.
    if (!failed && result.extent.dwPreviewOffset != 0) {
        // The JPEG's start marker (2 bytes), the APP1 marker and length (4) and the Exif
        // identifier (6) make 12 bytes before the inner TIFF header. Offsets inside count from B:
        // a JPEG at 2000 gives B = 2012, and an inner offset of 8 leads to 2020. B is a copy, so
        // it holds while the walk below overwrites the preview offset.
        const uint64_t B = uint64_t(result.extent.dwPreviewOffset) + 12;
        if (d.Load(result.extent.dwPreviewOffset)) {
            const bool be = d.Matches(B, "MM\x00\x2A", 4);
            const uint64_t ifd0 = B + d.U32(B + 4, be);
            if (d.Load(ifd0) && d.Contains(ifd0, 2)) {
                const uint64_t next = NextAt(d, ifd0, CountAt(d, ifd0, be), be);
                // A link of 0 means that there is no second directory, and the full embedded JPEG
                // then remains the preview.
                if (next != 0 && d.Load(B + next))
                    Walk(d, B + next, CountAt(d, B + next, be), be, [&](const Entry& e, uint64_t) {
                        if (e.tag == JpegOffset)
                            result.extent.dwPreviewOffset = static_cast<uint32_t>(B + e.value);
                        else if (e.tag == JpegLength)
                            result.extent.dwPreviewLength = e.value;
                        return true;
                    });
            }
        }
    }
    pieces.SetSize(width, height);
    pieces.Join(pApp.m_strCarvingName, startSector);
    result.FinishExtent();
    if (exact)
        *exact = true;
    return true;
}
