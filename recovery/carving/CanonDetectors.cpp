// Canon camera-RAW detectors: CR2 (a TIFF with Canon's own header) and CRW
// (the CIFF heap format).
#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/TiffDirectory.h"
#include "recovery/core/GlobalApp.h"

#include <algorithm>

using namespace TiffDirectory;

namespace {

constexpr uint64_t kSector = 512;
// The CRW detector reads this much of a candidate in one piece.
constexpr uint64_t kCrwWindow = 20971520;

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
    auto finish = [&] {
        pieces.Join(pApp.m_strCarvingName, startSector);
        result.FinishExtent();
        return true;
    };
    if (I >= w.Size() || Stopped())
        return finish();
    const uint32_t N = CountAt(w, I, false);
    const uint64_t N1 = NextAt(w, I, N, false);

    bool dng = false;
    uint64_t X = 0;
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
        uint64_t size = result.Size() + e.value;
        if (D >= size)
            size = E;
        result.SetSize(size);
        // Canon's trailer block after the raw data carries its own length.
        SourceWindow trailer(*this, sourcePath, startSector, 3 * S);
        if (!trailer.Load(size)) {
            failed = true;
            return false;
        }
        if (trailer.Matches(size, "CANON ", 6))
            result.SetSize(size + trailer.U32(size + 24, true) + 92);
        return false;
    });
    if (failed)
        return finish();

    if (N1 != 0 && d.Load(N1) && !Stopped())
        TakeThumbnail(d, N1, false, result.extent.nThumbnailOffset, result.extent.nThumbnailLength);
    return finish();
}

bool RawFileSys::CanonCRW(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, kCrwWindow);
    if (!w.Load(0) || !w.Matches(0, "II", 2) || !w.Matches(6, "HEAPCCDR", 8))
        return false;
    const uint64_t W = w.Size();
    const uint64_t L = W - 1;
    const uint64_t H = w.U32(2, false);
    QString& name = pApp.m_strCarvingName;
    auto finish = [&] {
        CarvedNameText::AppendSector(name, startSector);
        result.FinishExtent();
        return true;
    };
    if (Stopped())
        return finish();

    static const char kAnchor[] = "\x31\x10\x22\x00\x00\x00";
    const unsigned char* all = w.At(0, W);
    uint64_t q = H;
    bool anchored = false;
    if (H + 6 <= L) {
        const unsigned char* hit = std::search(all + H, all + L + 1, kAnchor, kAnchor + 6);
        q = static_cast<uint64_t>(hit - all);
        anchored = q + 6 <= L;
    }
    if (!anchored)
        return finish();

    uint64_t pos = 0, m = 0, l = 0, u = 0;
    for (uint64_t r = q + 6; r + 2 < W;) {
        const uint16_t type = w.U16(r, false);
        if (type == 0x0816 || type == 0x1810 || type == 0x2807) {
            if (r + 10 <= L)
                (type == 0x0816 ? pos : type == 0x1810 ? m : l) = w.U32(r + 6, false);
        } else if (type == 0x2007 || type == 0x2008) {
            const bool thumbnail = type == 0x2008;
            if (r + 10 < W) {
                const uint32_t at = static_cast<uint32_t>(w.U32(r + 6, false) + H);
                if (thumbnail)
                    result.extent.nThumbnailOffset = static_cast<int32_t>(at);
                else
                    result.extent.dwPreviewOffset = at;
            }
            if (r + 6 <= L) {
                const uint32_t length = w.U32(r + 2, false);
                if (thumbnail)
                    result.extent.nThumbnailLength = static_cast<int32_t>(length);
                else
                    result.extent.dwPreviewLength = length;
            }
        } else if (type == 0x300A) {
            // The image-properties heap is the root heap's last record: the
            // root directory's offset follows, and the file ends with that directory.
            u = r + 10 <= L ? w.U32(r + 6, false) : 0;
            const uint64_t t = r + 14 <= L ? w.U32(r + 10, false) : 0;
            const uint64_t c = H + t + 2 <= L ? w.U16(H + t, false) : 0;
            result.SetSize(H + t + 10 * c + 6);
            break;
        }
        r += type == 0x300B ? 16 : 10;
    }

    const uint64_t B = H + u;
    uint64_t m2 = m;
    if (B + pos < W) {
        m2 = std::min<uint64_t>(m, 128);
        QByteArray text(128, '\0');
        if (m2 >= 4 && B + pos + m2 - 4 < W)
            std::copy_n(w.At(B + pos, m2 - 4), m2 - 4, text.data());
        name = QString::fromUtf8(CarvedNameText::UpToNul(text));
    }
    uint32_t width = 0, height = 0;
    if (B + m2 + 8 <= L) {
        width = w.U32(B + m2, false);
        height = w.U32(B + m2 + 4, false);
    }
    if (B + l + 128 <= L) {
        const uint64_t from = B + l + 32;
        uint64_t n = 0;
        while (n < 128 && from + n <= L && w.U8(from + n) != 0)
            ++n;
        if (n < 128 && from + n <= L)
            ++n;
        const unsigned char* camera = w.At(from, n);
        if (camera)
            name += QString::fromUtf8(CarvedNameText::UpToNul(QByteArray(reinterpret_cast<const char*>(camera),
                                                                         static_cast<int>(n))));
    }
    CarvedNameText::AppendSize(name, width, height);
    return finish();
}
