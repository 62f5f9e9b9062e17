// The Digital Negative detector: a TIFF in either byte order whose IFD0
// carries DNGVersion, sized from its raw sub-IFD, its IFDs and XMP packet.
#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/TiffDirectory.h"
#include "recovery/core/GlobalApp.h"

#include <algorithm>

using namespace TiffDirectory;

namespace {

constexpr uint64_t kSector = 512;

enum DngTag : uint16_t {
    RawDataUniqueIdOffset = 0xC62A,
    LastTileLength = 0xC618,
    LastTileLengthAlt = 0xC61A,
    DefaultCropSize = 0xC620,
};

// The 32-bit value just before a file offset, when there is room for it.
bool ValueBefore(SourceWindow& one, uint64_t offset, bool be, uint32_t& value)
{
    return offset >= 4 && ReadU32(one, offset - 4, be, value);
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
    uint64_t C = 0, V = 0, P = 0, X = 0, Q = 0;
    Walk(A, ifd0, static_cast<uint32_t>(n), be, [&](const Entry& e, uint64_t at) {
        switch (e.tag) {
        case SubIFDs: C = e.count; V = e.value; seenSubIfds = true; break;
        case RawDataUniqueIdOffset:
            if (!seenSubIfds)
                V = e.value;
            break;
        case DngPrivateData: P = e.value; break;
        case Xmp: X = e.count; Q = e.value; break;
        case DngVersion: dng = true; break;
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
    auto addXmp = [&](uint64_t size) { return size <= Q ? size + X : size; };

    uint64_t F = V, G = 0, V2 = 0, K = 0, k = 0;
    if (!((C < 1 || C > 3) && (V == 0 || seenSubIfds))) {
        if (!A.Load(V))
            return finish();
        F = V;
        if (C == 2 || C == 3) {
            F = A.U32(V, be);
            V2 = A.U32(V + 4, be);
            if (!A.Load(F))
                return finish();
        }
        const uint64_t m = CountAt(A, F, be);
        G = 12 * m;
        if (!seenSubIfds && m == 0) {
            result.SetSize(addXmp(F < ifd0 ? ifd0 + 12 * n : F));
            G = 0;
        } else if (m >= 1 && m <= 99 && !Stopped()) {
            uint64_t O = 0, Oc = 0, T = 0, U = 0, Wt = 0;
            bool seenU = false, failed = false;
            Walk(A, F, static_cast<uint32_t>(m), be, [&](const Entry& e, uint64_t at) {
                switch (e.tag) {
                case StripOffsets: O = ScalarOf(A, e, at, be); Oc = e.count; break;
                case StripByteCounts: {
                    const uint64_t L = ScalarOf(A, e, at, be), Lc = e.count;
                    if (Oc < 2 || Lc < 2) {
                        if (Oc == 1 && Lc == 1)
                            result.SetSize(O + L);
                        return false;
                    }
                    // Several strips: the last elements of both tables.
                    const uint64_t tables = Lc * ValueBytes(e.type, 1);
                    uint32_t lastOffset = 0, lastLength = 0;
                    if (!ValueBefore(one, O + tables, be, lastOffset) || !ValueBefore(one, e.value + tables, be, lastLength)) {
                        failed = true;
                        return false;
                    }
                    result.SetSize(uint64_t(lastOffset) + lastLength);
                    return false;
                }
                case TileByteCounts: T = e.value; break;
                case LastTileLength: U = e.value; seenU = true; break;
                case LastTileLengthAlt:
                    if (!seenU)
                        Wt = e.value;
                    break;
                case DefaultCropSize: K = e.value; k = ValueBytes(e.type, e.count); break;
                default: break;
                }
                return true;
            });
            if (failed)
                return finish();
            if (T != 0) {
                // Tiles: the last tile offset precedes the byte-count table.
                uint32_t value = 0;
                if (!ValueBefore(one, T, be, value))
                    return finish();
                uint64_t size = value;
                const uint64_t lengthEnd = seenU && U != 0 ? U : Wt;
                if (lengthEnd != 0) {
                    if (!ValueBefore(one, lengthEnd, be, value))
                        return finish();
                    size = addXmp(size + value);
                }
                if (F < ifd0)
                    size += 24 * n + X;
                result.SetSize(size);
            }
        }
    }

    // The file reaches at least past its directories and the XMP packet.
    if (F < ifd0)
        result.SetSize(std::max(result.Size(), addXmp(ifd0 + 12 * n + 6)));
    if (result.Size() < F)
        result.SetSize(addXmp(F + G + 6));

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
        if (result.Size() <= result.extent.dwPreviewOffset)
            result.SetSize(uint64_t(result.extent.dwPreviewOffset) + result.extent.dwPreviewLength);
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
