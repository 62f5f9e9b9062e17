// Canon camera-RAW detectors: CR2 (a TIFF with Canon's own header) and CRW
// (the CIFF heap format).
#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/TiffDirectory.h"
#include "recovery/carving/TiffExtent.h"
#include "recovery/core/GlobalApp.h"

#include <algorithm>

using namespace TiffDirectory;

namespace {

// Recognises two camera raw formats by their signatures, then works out each file's size, the
// places of its preview and thumbnail, and a name. The CR2 side goes from directory to directory,
// each offset coming from one read earlier, and every exit behind the signature runs one shared
// closing step. The CRW side scans a run of heap records through a reader that remembers how far
// it had to look, which decides whether a larger second read follows. Once the signature matches,
// both return true, even when the size could not be measured.
constexpr uint64_t kSector = 512;
// The CRW detector measures within this much of a candidate.
constexpr uint64_t kCrwWindow = 20971520;
constexpr uint64_t kCrwFirstPass = 1048576;

} // namespace

bool RawFileSys::CannonCR2(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 3 * S);
    if (!w.Load(0) || !w.Matches(0, "II\x2A\x00", 4) || !w.Matches(8, "CR\x02\x00", 4))
        return false;
    const uint64_t I = w.U32(4, false);
    const uint64_t R = w.U32(12, false);
    CarvedNameText::CameraPieces pieces;
    uint64_t X = 0;
    bool dng = false;
    // Shared exit for complete and partial results. The maximum lets the directory chain raise the
    // size found so far but never lower it, so it also supplies a size when the raw directory was
    // not reached.
    auto finish = [&] {
        // The directories of the chain name the small RGB image's strips
        // too, which some cameras lay behind the raw data.
        if (!dng && I < w.Size())
            result.SetSize(std::max(result.Size(), NamedRawEnd(*this, sourcePath, startSector, I, X, false)));
        pieces.Join(pApp.m_strCarvingName, startSector);
        result.FinishExtent();
        return true;
    };
    // The first directory is read only from the window already loaded; one starting further out
    // leaves just the closing step, without camera pieces or preview.
    if (I >= w.Size() || Stopped())
        return finish();
    const uint32_t N = CountAt(w, I, false);
    const uint64_t N1 = NextAt(w, I, N, false);

    Walk(w, I, N, false, [&](const Entry& e, uint64_t at) {
        switch (e.tag) {
        case StripOffsets: result.extent.dwPreviewOffset = e.value; break;
        case StripByteCounts: result.extent.dwPreviewLength = e.value; break;
        case DngVersion: dng = true; break;
        case ExifIfd: X = e.value; return false;
        default: CaptureNameTag(pieces, w, e, at);
        }
        return true;
    });
    if (dng) {
        // A DNG written with a CR2 header: named, never measured.
        CarvedNameText::CameraPieces date;
        date.SetDate(pieces.Date());
        pieces = date;
        return finish();
    }

    // One window serves the Exif, maker note, raw and thumbnail directories in turn. Each load
    // replaces the one before, so values must be taken out before the next offset is loaded.
    SourceWindow d(*this, sourcePath, startSector, 3 * S);
    uint64_t M = 0;
    uint32_t width = 0, height = 0;
    if (X != 0) {
        if (!d.Load(X))
            return finish();
        Walk(d, X, CountAt(d, X, false), false, [&](const Entry& e, uint64_t at) {
            if (e.tag == MakerNote)
                M = e.value;
            else if (e.tag == PixelXDimension)
                width = ScalarOf(d, e, at, false);
            else if (e.tag == PixelYDimension)
                height = ScalarOf(d, e, at, false);
            return true;
        });
    }
    pieces.SetSize(width, height);
    uint64_t D = 0, F = 0;
    if (M != 0) {
        if (!d.Load(M))
            return finish();
        Walk(d, M, CountAt(d, M, false), false, [&](const Entry& e, uint64_t) {
            if (e.tag == 0x0015) {
                // The directory is read as little-endian, but this value is stored the other way
                // round, so its bytes are swapped before it is used as a length.
                F = __builtin_bswap32(e.value);
            } else if (e.tag == 0x0083 && e.value != 0) {
                D = e.value;
                return false;
            }
            return true;
        });
    }
    const uint64_t E = D + F;

    if (!d.Load(R))
        return finish();
    uint32_t strip = 0;
    bool failed = false;
    Walk(d, R, CountAt(d, R, false), false, [&](const Entry& e, uint64_t) {
        if (e.tag == StripOffsets) {
            strip = e.value;
            result.SetSize(strip);
            return true;
        }
        if (e.tag != StripByteCounts)
            return true;
        // The strip's offset was stored as the size just before, so adding the byte count gives
        // the strip's end. This relies on StripOffsets coming ahead of StripByteCounts, the
        // ascending tag order TIFF prescribes.
        uint64_t size = result.Size() + e.value;
        // A maker note block starting at or behind the strip's end moves the end to its own. With
        // a strip at 3000000 of 20000000 bytes, D = 23000000 and F = 5000, the size becomes
        // 23005000 instead of 23000000.
        if (D >= size)
            size = E;
        result.SetSize(size);
        // Canon's trailer block after the raw data carries its own length.
        SourceWindow trailer(*this, sourcePath, startSector, 3 * S);
        if (!trailer.Load(size)) {
            failed = true;
            return false;
        }
        // A length field of 1000 adds 1092 bytes to the size.
        if (trailer.Matches(size, "CANON ", 6))
            result.SetSize(size + trailer.U32(size + 24, true) + 92);
        return false;
    });
    if (failed)
        return finish();

    // A next-directory offset of zero means the chain has no second directory, hence no thumbnail
    // to take.
    if (N1 != 0 && d.Load(N1) && !Stopped())
        TakeThumbnail(d, N1, false, result.extent.nThumbnailOffset, result.extent.nThumbnailLength);
    return finish();
}

namespace {

// Reads of the CRW measurement with the furthest byte they needed, so that a
// pass over the first part of the window can tell whether the whole window
// would have given more.
class CrwReader
{
public:
    explicit CrwReader(const SourceWindow& w) : m_w(w) {}
    uint16_t U16(uint64_t at) { return Note(at, 2), m_w.U16(at, false); }
    uint32_t U32(uint64_t at) { return Note(at, 4), m_w.U32(at, false); }
    uint8_t U8(uint64_t at) { return Note(at, 1), m_w.U8(at); }
    const unsigned char* At(uint64_t at, uint64_t width) { return Note(at, width), m_w.At(at, width); }
    // Keeps the largest end offset asked for, even when it lies outside the loaded bytes; that
    // excess is what calls for the second pass.
    void Note(uint64_t at, uint64_t width) { m_reach = std::max(m_reach, at + width); }
    uint64_t Reach() const { return m_reach; }
    const SourceWindow& Window() const { return m_w; }

private:
    // Held by reference: the window must outlive the reader, and a resized window needs a new
    // reader, since the old reach describes the earlier contents.
    const SourceWindow& m_w;
    uint64_t m_reach = 0;
};

// The CRW measurement over a window whose logical size is kCrwWindow.
void MeasureCrw(CrwReader& r, uint64_t H, CarvedResult& result, QString& name)
{
    const uint64_t W = kCrwWindow;
    // Bounds are tested against the full logical window, not the loaded part, so a short first
    // pass still takes the branches that lead beyond its data and notes them.
    const uint64_t L = W - 1;
    static const char kAnchor[] = "\x31\x10\x22\x00\x00\x00";
    const SourceWindow& w = r.Window();
    const uint64_t loaded = w.Size();
    uint64_t q = H;
    bool anchored = false;
    if (H + 6 <= L && H < loaded) {
        const unsigned char* all = w.At(0, loaded);
        const unsigned char* end = all + std::min(L + 1, loaded);
        const unsigned char* hit = std::search(all + H, end, kAnchor, kAnchor + 6);
        q = static_cast<uint64_t>(hit - all);
        anchored = hit != end && q + 6 <= L;
        // Without an anchor the noted reach is pushed a whole window past the searched bytes, so
        // that a first pass over a part asks for the rest.
        r.Note(anchored ? q : std::min(L + 1, loaded), anchored ? 6 : W);
    }
    if (!anchored)
        return;

    uint64_t pos = 0, m = 0, l = 0, u = 0;
    for (uint64_t at = q + 6; at + 2 < W;) {
        const uint16_t type = r.U16(at);
        if (type == 0x0816 || type == 0x1810 || type == 0x2807) {
            if (at + 10 <= L)
                (type == 0x0816 ? pos : type == 0x1810 ? m : l) = r.U32(at + 6);
        } else if (type == 0x2007 || type == 0x2008) {
            const bool thumbnail = type == 0x2008;
            if (at + 10 < W) {
                // Record offsets count from the heap's start, so H is added to make the place
                // relative to the file.
                const uint32_t place = static_cast<uint32_t>(r.U32(at + 6) + H);
                if (thumbnail)
                    result.extent.nThumbnailOffset = static_cast<int32_t>(place);
                else
                    result.extent.dwPreviewOffset = place;
            }
            if (at + 6 <= L) {
                const uint32_t length = r.U32(at + 2);
                if (thumbnail)
                    result.extent.nThumbnailLength = static_cast<int32_t>(length);
                else
                    result.extent.dwPreviewLength = length;
            }
        } else if (type == 0x300A) {
            // The image-properties heap is the root heap's last record: the
            // root directory's offset follows, and the file ends with that directory.
            u = at + 10 <= L ? r.U32(at + 6) : 0;
            const uint64_t t = at + 14 <= L ? r.U32(at + 10) : 0;
            const uint64_t c = H + t + 2 <= L ? r.U16(H + t) : 0;
            // A directory is a two-byte count, ten bytes per record and four closing bytes. With H
            // = 26, t = 8000000 and c = 9 the file ends at 8000122.
            result.SetSize(H + t + 10 * c + 6);
            break;
        }
        at += type == 0x300B ? 16 : 10;
        // Past the loaded part only zeros follow in this pass.
        if (at >= loaded) {
            // Noting a read at this point puts the reach beyond the loaded bytes, which requests
            // the larger pass.
            r.Note(at, 2);
            break;
        }
    }

    // The offsets gathered in pos, m and l count from the start of this inner heap, not from H.
    const uint64_t B = H + u;
    uint64_t m2 = m;
    if (B + pos < W) {
        m2 = std::min<uint64_t>(m, 128);
        QByteArray text(128, '\0');
        // The lower bound keeps the unsigned m2 - 4 from wrapping. With m = 84, 80 bytes of text
        // are copied, and width and height are then read at B + 84 and B + 88.
        if (m2 >= 4 && B + pos + m2 - 4 < W) {
            if (const unsigned char* from = r.At(B + pos, m2 - 4))
                std::copy_n(from, m2 - 4, text.data());
        }
        name = QString::fromUtf8(CarvedNameText::UpToNul(text));
    }
    uint32_t width = 0, height = 0;
    if (B + m2 + 8 <= L) {
        width = r.U32(B + m2);
        height = r.U32(B + m2 + 4);
    }
    if (B + l + 128 <= L) {
        const uint64_t from = B + l + 32;
        uint64_t n = 0;
        while (n < 128 && from + n <= L && r.U8(from + n) != 0)
            ++n;
        // Takes in the terminating zero when one was found; the length stays at 128 or less either
        // way.
        if (n < 128 && from + n <= L)
            ++n;
        if (const unsigned char* camera = r.At(from, n))
            name += QString::fromUtf8(
                CarvedNameText::UpToNul(QByteArray(reinterpret_cast<const char*>(camera), static_cast<int>(n))));
    }
    CarvedNameText::AppendSize(name, width, height);
}

} // namespace

bool RawFileSys::CanonCRW(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    // The heap directories of real files lie near their start: a first pass
    // reads 1 MiB and the whole window is read only when the pass needed more.
    SourceWindow w(*this, sourcePath, startSector, kCrwFirstPass);
    if (!w.Load(0) || !w.Matches(0, "II", 2) || !w.Matches(6, "HEAPCCDR", 8))
        return false;
    const uint64_t H = w.U32(2, false);
    QString& name = pApp.m_strCarvingName;
    if (!Stopped()) {
        CrwReader reader(w);
        MeasureCrw(reader, H, result, name);
        // A second pass pays only if the first one wanted bytes beyond its window and the source
        // filled that window; a shorter source has nothing more to give.
        if (reader.Reach() > w.Size() && w.Valid() == w.Size()) {
            // The first pass may have left a partial size, extent and name, and the measurement
            // does not overwrite all of them, so they are cleared first. If the larger load fails,
            // they stay cleared.
            result.SetSize(0);
            result.extent = tagExtentInfo{};
            name.clear();
            w.Resize(kCrwWindow, false);
            if (w.Load(0)) {
                CrwReader whole(w);
                MeasureCrw(whole, H, result, name);
            }
        }
    }
    CarvedNameText::AppendSector(name, startSector);
    result.FinishExtent();
    return true;
}
