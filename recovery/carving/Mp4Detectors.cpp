// The ISO base media family (MP4, M4A, M4V, M4B, 3GP, 3G2): the variant from
// the brands of the file type box, the size from the top-level boxes.
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"

namespace {

// Measures ISO media files found at a sector by hopping from box to box: each box starts with a
// big-endian length and a four-letter type, so adding up the lengths gives the file's end without
// reading the media data. GetMP4FileSize first sorts the file by its brands and goes on only if
// the variant suits the requested kind. Get3G2FileSize has brand rules of its own and does not use
// that sorting. Both stop in front of the first box they do not know.
constexpr uint64_t kSector = 512;
constexpr uint64_t k3G2Window = 20971520;

enum class Variant { None, Mp4, M4A, M4V, ThreeGp, ThreeG2, M4B, F4V };

bool Begins(const SourceWindow& w, uint64_t at, const char* text)
{
    return w.Matches(at, text, 3);
}
bool Is(const SourceWindow& w, uint64_t at, const char* text)
{
    return w.Matches(at, text, 4);
}

// The first match wins, so the order of the tests is part of the result. M is the major brand; C0
// to C2 are the first three compatible brands, behind the minor version at 12. Major "isom" gives
// Mp4 when C0 is "isom" too, but M4V when C0 is "mp42".
Variant Classify(const SourceWindow& w)
{
    constexpr uint64_t M = 8, C0 = 16, C1 = 20, C2 = 24;
    if (Begins(w, M, "mp4") && (Begins(w, C0, "mp4") || Is(w, C0, "isom")))
        return Variant::Mp4;
    if (Is(w, M, "isom") && Is(w, C0, "isom"))
        return Variant::Mp4;
    if (Is(w, C0, "MSNV") || Is(w, C0, "avc1"))
        return Variant::Mp4;
    if (Begins(w, M, "mp4") && Is(w, C2, "isom"))
        return Variant::Mp4;
    if (Is(w, M, "M4A ") && (Is(w, C0, "M4A ") || Is(w, C0, "isom")))
        return Variant::M4A;
    if (Begins(w, M, "M4V") && Begins(w, C0, "M4V"))
        return Variant::M4V;
    if (Is(w, M, "isom") && Begins(w, C0, "mp4"))
        return Variant::M4V;
    // Tested ahead of 3g2: a file with "3g2a" at C0 and "3gp4" at C1 counts as ThreeGp.
    if (Begins(w, C0, "3gp") || Begins(w, C1, "3gp") || Begins(w, M, "3gp"))
        return Variant::ThreeGp;
    if (Begins(w, C0, "3g2") || Begins(w, C1, "3g2"))
        return Variant::ThreeG2;
    if (Begins(w, M, "M4B") && (Begins(w, C0, "M4B") || Is(w, C0, "isom")))
        return Variant::M4B;
    if (Is(w, M, "f4v "))
        return Variant::F4V;
    // Fragmented files and streaming segments (as encoders write them for
    // the web and some cameras), and plain version-1 files.
    for (const char* brand : {"iso5", "iso6", "dash", "mp41", "mp42"})
        if (Is(w, M, brand))
            return Variant::Mp4;
    return Variant::None;
}

// Kinds from 5 up take everything, even Variant::None; a negative char passed by the caller lands
// there too, as its unsigned value is 128 or more. M4B has no kind of its own and passes only this
// way.
bool Accepted(Variant v, unsigned char kind)
{
    if (kind >= 5)
        return true;
    switch (v) {
    case Variant::Mp4:
        return kind == 0;
    case Variant::M4A:
        return kind == 1;
    case Variant::M4V:
        return kind == 2;
    case Variant::ThreeGp:
    case Variant::F4V:
        return kind == 3;
    case Variant::ThreeG2:
        return kind == 4;
    default:
        return false;
    }
}

} // namespace

bool RawFileSys::GetMP4FileSize(void* record, QString sourcePath, long long startSector, char kind)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    // Only box headers are looked at, so a small window will do however large the boxes are.
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0) || !w.Matches(4, "ftyp", 4) || w.Matches(8, "qt", 2))
        return false;
    if (!Accepted(Classify(w), static_cast<unsigned char>(kind)))
        return false;
    // Every top-level box the family writes, up to the last: the index of a
    // fragmented or streaming file ("sidx", "styp", ...) stands between its
    // movie and its fragments.
    static const char* const kStepped[] = {"moov", "uuid", "free", "moof", "mfra", "lgee", "junk", "skip",
                                           "wide", "lgtn", "sidx", "ssix", "styp", "emsg", "prft", "meta",
                                           "pdin", "udta"};
    // P is the offset of the next box and also the size so far: ftyp of 24 bytes, moov of 1000 and
    // mdat of 5000 give 24, 1024, 6024.
    uint64_t P = w.U32(0, true);
    while (!StopRequested() && w.Load(P)) {
        uint64_t size = w.U32(P, true);
        if (w.Matches(P + 4, "mdat", 4)) {
            // A length of 1 means the real one is the 64-bit number behind the type, high word
            // first.
            if (size == 1)
                size = uint64_t(w.U32(P + 8, true)) << 32 | w.U32(P + 12, true);
        } else {
            bool known = false;
            for (const char* type : kStepped)
                known = known || w.Matches(P + 4, type, 4);
            if (!known)
                break;
        }
        // A zero length would keep P on the same box forever.
        if (size == 0)
            break;
        P += size;
    }
    if (P == 0)
        return false;
    result.SetSize(P);
    return true;
}

bool RawFileSys::Get3G2FileSize(void* record, QString sourcePath, long long startSector, char)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, k3G2Window);
    if (!w.Load(0) || !w.Matches(4, "ftyp", 4))
        return false;
    for (const char* refused : {"mp41", "mp42", "MSNV", "isom", "avc1", "M4A "})
        if (Is(w, 16, refused))
            return false;
    // Files with "3g2" at 16 or 20 are left to GetMP4FileSize, which can class them as ThreeG2.
    if (Begins(w, 16, "M4V") || Begins(w, 16, "3g2") || Begins(w, 16, "M4B") || Begins(w, 20, "3g2"))
        return false;
    uint64_t P = w.U32(0, true);
    // Lengths of 20, 24 and 32 bytes: a ftyp box with one, two or four compatible brands.
    if ((P != 0x14 && P != 0x18 && P != 0x20) || StopRequested())
        return false;
    // Set once a known box has been stepped over; a ftyp box alone is not enough here.
    bool passed = false;
    for (;;) {
        if (!w.Load(P))
            return passed;
        bool known = false;
        for (const char* type : {"mdat", "uuid", "moov", "free", "wide"})
            known = known || w.Matches(P + 4, type, 4);
        if (!known)
            break;
        const uint64_t size = w.U32(P, true);
        if (size == 0)
            break;
        P += size;
        passed = true;
        if (StopRequested())
            break;
    }
    if (!passed)
        return false;
    result.SetSize(P);
    return true;
}
