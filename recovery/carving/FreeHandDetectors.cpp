// FreeHand drawings: each generation names a place in its header near which
// a marker closes the file, or (version 11) where a length field stands.
#include <algorithm>

#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"

namespace {

// Recognises FreeHand drawings by their header bytes and finds where they end. Versions 3 to 9
// share MeasureGeneration, which gets everything that differs between them from a Generation
// constant: it reads an anchor offset from the header and searches for the end marker around it.
// Version 11 computes its size from two stored numbers instead. A matching header is enough for
// versions 3 to 9 to be accepted, even if no size could be set.
constexpr uint64_t kSector = 512;
constexpr uint64_t kFallback = 102400;
// One hundred 512-byte sectors, scaled by the sector multiplier at the point of use.
constexpr uint64_t kSearchPerMultiplier = 51200;

// The constants below fill this by position, so the field order must not change. Byte counts are
// given explicitly and must agree with their strings.
struct Generation
{
    const char* header;
    uint64_t headerBytes;
    // Added to the header's offset to give the anchor where the search begins.
    uint64_t addend;
    const char* marker;
    uint64_t markerBytes;
    uint64_t past;     // from the marker's start to the file's end
    uint64_t fallback; // 0: no size without a marker
};

const Generation kFreeHand3 = {"FH31", 4, 0, "\xFF\xFF\xFF\xFF", 4, 4, 0};
const Generation kFreeHand5 = {"AGD1\xBE\xB8\xBB\xCE", 8, 1000, "\xFF\xFF\xFF\xFF", 4, 4, kFallback};
const Generation kFreeHand7 = {"AGD2\xBE\xB8\xBB\xCD", 8, 14000, "PRVW", 4, 12, kFallback};
const Generation kFreeHand8 = {"AGD3\xBE\xB8\xBB\xCC", 8, 14000, "PRVW", 4, 16, 0};
const Generation kFreeHand9 = {"AGD4\xBE\xB8\xBB\xCB", 8, 14000, "PRVW", 4, 16, 0};

// The end marker is searched over the first 100 sectors from the start of
// the sector holding the anchor.
bool MeasureGeneration(RawFileSys& fs, const QString& path, long long startSector, CarvedResult& result,
                       const Generation& g)
{
    const uint64_t S = fs.SectorMultiplier() * kSector;
    SourceWindow w(fs, path, startSector, 2 * S);
    if (!w.Load(0) || !w.Matches(0, g.header, g.headerBytes))
        return false;
    // The big-endian field at 8 plus the addend: 20000 in a version 8 file gives the anchor 34000.
    const uint64_t P = uint64_t(w.U32(8, true)) + g.addend;
    const uint64_t span = kSearchPerMultiplier * fs.SectorMultiplier();
    w.Resize(span, false);
    if (!w.Load(P))
        return true;
    if (StopRequested()) {
        result.SetSize(P);
        return true;
    }
    // A version 8 marker at 40000 gives a size of 40016, while version 7 would end at 40012. The
    // first match wins.
    for (uint64_t x = w.Base(); x + 5 <= w.Base() + span; ++x) {
        if (w.Matches(x, g.marker, g.markerBytes)) {
            result.SetSize(x + g.past);
            return true;
        }
    }
    // Versions 5 and 7 fall back to 100 KiB; the others stay unmeasured.
    if (g.fallback)
        result.SetSize(g.fallback);
    return true;
}

} // namespace

bool RawFileSys::FreeHand3(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    return MeasureGeneration(*this, sourcePath, startSector, result, kFreeHand3);
}

bool RawFileSys::FreeHand5(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    return MeasureGeneration(*this, sourcePath, startSector, result, kFreeHand5);
}

bool RawFileSys::FreeHand7(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    return MeasureGeneration(*this, sourcePath, startSector, result, kFreeHand7);
}

bool RawFileSys::FreeHand8(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    return MeasureGeneration(*this, sourcePath, startSector, result, kFreeHand8);
}

bool RawFileSys::FreeHand9(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    return MeasureGeneration(*this, sourcePath, startSector, result, kFreeHand9);
}

bool RawFileSys::FreeHand11(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, 2 * SectorMultiplier() * kSector);
    if (!w.Load(0))
        return false;
    const char kMark[] = "\x1C\x01\x00\x00\x02\x00\x04\x1C";
    uint64_t P = 0, A = 0, E = 0;
    // The header stands at the start or 128 bytes in. The second case shifts the offset field and
    // the anchor by 128, from 88 to 216 and from 103 to 231, but has its own end constant.
    if (w.Matches(0, kMark, 8)) {
        P = w.U32(88, true);
        A = P + 103;
        E = 116;
    } else if (w.Matches(128, kMark, 8)) {
        P = w.U32(216, true);
        A = P + 231;
        E = 667;
    } else {
        return false;
    }
    // Only the length field and its mark at the anchor are needed.
    if (!w.Load(A))
        return true;
    if (!w.Matches(A + 4, "AG", 2))
        return false;
    // With the mark at 0, P of 1000 and a length of 5000, the size is 1000 + 116 + 5000 = 6116.
    result.SetSize(P + E + w.U32(A, true));
    return true;
}
