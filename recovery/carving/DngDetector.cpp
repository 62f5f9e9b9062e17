// The Digital Negative detector: a TIFF in either byte order whose IFD0
// carries DNGVersion, sized from every directory it has (IFD0, its chain,
// the EXIF directory and every sub-IFD: the raw image, previews, the XMP
// packet and whatever else they name), with the preview of its second sub-IFD
// and the thumbnail of the camera maker note its private data keeps.
#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/TiffDirectory.h"
#include "recovery/carving/TiffExtent.h"
#include "recovery/core/GlobalApp.h"

using namespace TiffDirectory;

namespace {

constexpr uint64_t kSector = 512;

enum DngTag : uint16_t {
    DefaultCropSize = 0xC620,
};

// The DefaultCropSize entry of the directory at `at`: its value offset and
// the bytes of its value.
void FindCropSize(const SourceWindow& w, uint64_t at, bool be, uint64_t& offset, uint64_t& bytes)
{
    Entry e;
    if (FindEntry(w, at, be, DefaultCropSize, e)) {
        offset = e.value;
        bytes = ValueBytes(e.type, e.count);
    }
}

} // namespace

bool RawFileSys::DNG(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow A(*this, sourcePath, startSector, 3 * S);
    SourceWindow B(*this, sourcePath, startSector, 2 * S);
    SourceWindow one(*this, sourcePath, startSector, S);
    bool be;
    if (!A.Load(0) || !HeaderOrder(A, 0, be))
        return false;
    const uint64_t ifd0 = A.U32(4, be);
    if (!A.Load(ifd0))
        return false;
    const uint64_t n = CountAt(A, ifd0, be);
    if (Stopped())
        return false;

    CarvedNameText::CameraPieces pieces;
    bool dng = false, seenSubIfds = false;
    uint64_t C = 0, V = 0, P = 0, E = 0, K = 0, k = 0;
    Walk(A, ifd0, static_cast<uint32_t>(n), be, [&](const Entry& e, uint64_t at) {
        switch (e.tag) {
        case SubIFDs: C = e.count; V = e.value; seenSubIfds = true; break;
        case DngPrivateData: P = e.value; break;
        case ExifIfd: E = e.value; break;
        case DngVersion: dng = true; break;
        case DefaultCropSize: K = e.value; k = ValueBytes(e.type, e.count); break;
        case Make:
        case Model:
        case DateTime: {
            const uint64_t bytes = ValueBytes(e.type, e.count);
            if (bytes >= A.Size() || (bytes > 4 && e.value >= A.Size()))
                break;
            // Texts written ahead of IFD0 are read at their own place.
            if (bytes <= 4 || e.value >= ifd0)
                CaptureNameTag(pieces, A, e, at);
            else if (B.Load(e.value))
                CaptureNameTag(pieces, B, e, at);
            break;
        }
        default: break;
        }
        return true;
    });
    if (!dng)
        return false;

    uint32_t width = 0, height = 0;
    auto finish = [&] {
        result.FinishExtent();
        QString& name = pApp.m_strCarvingName;
        name.clear();
        pieces.SetSize(width, height);
        pieces.Join(name, startSector);
        return true;
    };

    // The file ends where the furthest of its parts does.
    result.SetSize(MeasureTiff(*this, sourcePath, startSector, ifd0, E, be, true).end);
    if (Stopped())
        return finish();

    // The raw image is described by the first sub-IFD; without sub-IFDs
    // (as phones write them) by IFD0 itself, whose crop size was read above.
    // With two or more, V is the table of their offsets and the second one
    // holds the preview.
    uint64_t V2 = 0;
    if (seenSubIfds && C >= 1 && V != 0) {
        uint64_t F = V;
        if (C >= 2) {
            if (!A.Load(V))
                return finish();
            F = A.U32(V, be);
            V2 = A.U32(V + 4, be);
        }
        if (!A.Load(F))
            return finish();
        K = 0;
        k = 0;
        const uint64_t m = CountAt(A, F, be);
        if (m >= 1 && m <= 99)
            FindCropSize(A, F, be, K, k);
    }

    if (K != 0) {
        if (!A.Load(K))
            return finish();
        if (k == 16) {
            width = A.U32(K, be);
            height = A.U32(K + 8, be);
        } else if (k == 8) {
            width = A.U32(K, be);
            height = A.U32(K + 4, be);
        }
    }

    if (V2 != 0) {
        if (!A.Load(V2))
            return finish();
        Walk(A, V2, CountAt(A, V2, be), be, [&](const Entry& e, uint64_t at) {
            if (e.tag == StripOffsets)
                result.extent.dwPreviewOffset = ScalarOf(A, e, at, be);
            else if (e.tag == StripByteCounts) {
                result.extent.dwPreviewLength = ScalarOf(A, e, at, be);
                return false;
            }
            return true;
        });
    }

    if (P != 0) {
        if (!A.Load(P))
            return finish();
        // The camera maker note kept by the converter, in its own byte order.
        bool noteBe = be;
        uint64_t base = 0;
        if (A.Matches(P, "Adobe\0MakN\0", 11) && A.Contains(P, 32)) {
            if (A.Matches(P + 30, "II", 2) || A.Matches(P + 30, "MM", 2)) {
                noteBe = A.Matches(P + 30, "MM", 2);
                base = 30;
            } else if (A.Matches(P + 14, "II", 2) || A.Matches(P + 14, "MM", 2)) {
                noteBe = A.Matches(P + 14, "MM", 2);
                base = 14;
            }
        }
        uint64_t start = 0, length = 0, previewIfd = 0;
        Walk(A, P + base + 8, CountAt(A, P + base + 8, noteBe), noteBe, [&](const Entry& e, uint64_t) {
            if (e.tag == 0x0004)
                start = uint64_t(e.value) + P;
            else if (e.tag == 0x0003)
                length = e.value;
            else if (e.tag == 0x0011)
                previewIfd = e.value;
            return true;
        });
        if (start != 0) {
            if (!one.Load(start))
                return finish();
        }
        if (start != 0 && one.Matches(start, "\xFF\xD8", 2)) {
            result.extent.nThumbnailOffset = static_cast<int32_t>(start);
            result.extent.nThumbnailLength = static_cast<int32_t>(length);
        } else if (previewIfd != 0) {
            const uint64_t at = P + base + previewIfd;
            if (!A.Load(at))
                return finish();
            Walk(A, at, CountAt(A, at, noteBe), noteBe, [&](const Entry& e, uint64_t) {
                if (e.tag == JpegOffset)
                    result.extent.nThumbnailOffset = static_cast<int32_t>(e.value + P + base);
                else if (e.tag == JpegLength) {
                    result.extent.nThumbnailLength = static_cast<int32_t>(e.value);
                    return false;
                }
                return true;
            });
        }
    }
    return finish();
}
