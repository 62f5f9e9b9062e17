// Music software documents: Encore scores chunk by chunk, Finale documents
// record by record, Pro Tools projects along their block chain, and the
// Sibelius header's length.
#include <algorithm>

#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kEncoreWindow = 10485760;
// The window is loaded once, at the file's start, so the score has to be walked inside it. The
// Finale limit works the same way.
constexpr uint64_t kEncoreLimit = kEncoreWindow - 1;
constexpr uint64_t kFinaleWindow = 20971520;
constexpr uint64_t kFinaleLimit = kFinaleWindow - 1;
constexpr uint64_t kProToolsLimit = 524287;
constexpr uint64_t kProToolsLargest = 524288;

} // namespace

bool RawFileSys::ENCORE(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, kEncoreWindow);
    if (!w.Load(0) || !w.Matches(0, "SCO5", 4))
        return false;
    if (StopRequested())
        return true;
    static const char* const kChunks[] = {"LINE", "PREC", "TITL", "TEXT", "FONT", "COLR", "DRUM", "WINI"};
    uint64_t g = 470;
    uint64_t c = 0;
    while (c < 512 && g + 4 <= kEncoreLimit) {
        // The big-endian length follows the four-byte id. A length field that would cross the
        // limit counts as 0, so the step is then the fixed part alone.
        const uint64_t L = g + 8 > kEncoreLimit ? 0 : w.U32(g + 4, true);
        bool listed = false;
        for (const char* id : kChunks)
            listed = listed || w.Matches(g, id, 4);
        if (listed) {
            g += 8 + L;
        } else if (w.Matches(g, "MEAS", 4)) {
            // A measure has 62 fixed bytes that its length leaves out, against 8 for the other
            // chunks: L = 100 moves g by 162.
            g += 62 + L;
        } else if (w.Matches(g, "OMSD", 4)) {
            g += 8 + L;
            // The next measure may follow after other data.
            while (g + c + 4 <= kEncoreLimit && c < 1025 && !w.Matches(g + c, "MEAS", 4))
                ++c;
            if (c >= 1025)
                break;
            if (g + c + 4 > kEncoreLimit)
                continue;
            g += c;
            // The measure just found is stepped over in the same pass. The cast keeps the sum in
            // 64 bits, where a length near 4 GB would otherwise wrap.
            g += 62 + uint64_t(w.U32(g + 4, true));
        } else {
            break;
        }
    }
    // The size is where the walk stopped, so an unknown id directly at 470 gives 470 bytes.
    result.SetSize(g);
    return true;
}

bool RawFileSys::MUS(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, kFinaleWindow);
    if (!w.Load(0) || !w.Matches(0, "ENIGMA B", 8) || StopRequested())
        return false;
    // Records start with a two-byte tag, and a zero first byte means the high byte comes first.
    // The lengths are then read in that order too.
    const bool big = w.U8(512) == 0;
    uint64_t r = 512;
    while (r + 6 <= kFinaleLimit) {
        const uint64_t L = w.U32(r + 2, big);
        if (r + L + 2 > kFinaleLimit)
            return false;
        // A record of length 0 would be read again and again.
        if (L == 0)
            break;
        // L counts the whole record, tag and length field included.
        r += L;
        // An ending tag is not part of the size. The explicit lengths are needed because the
        // patterns contain NUL bytes.
        if (w.Matches(r, "\0\0", 2) || (!big && w.Matches(r, "\x13\0", 2)) || (big && w.Matches(r, "\0\x12", 2))) {
            result.SetSize(r);
            return true;
        }
    }
    if (r + 6 > kFinaleLimit)
        return false;
    result.SetSize(r);
    return true;
}

bool RawFileSys::PTF(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, 10 * SectorMultiplier() * kSector);
    // The literal is split because "\x03001" would be read as one hex escape.
    if (!w.Load(0) || !w.Matches(0, "\x03" "001", 4))
        return false;
    uint64_t b = 0;
    if (w.Matches(17, "\x00\x01", 2))
        b = 256;
    else if (w.Matches(17, "\x01\x01", 2))
        b = 512;
    if (b == 0) {
        result.SetSize(0);
        return true;
    }
    const char M1[2] = {char(w.U8(b)), char(w.U8(b + 1))};
    // The two marker bytes of block 1 are also its block count. With b = 512, a count of 2 gives o
    // = 1024 and puts the second marker at 1536; D = 3 there starts the walk at 3072.
    const uint64_t o = uint64_t(w.U16(b, true)) * b;
    if (o > kProToolsLimit)
        return false;
    if (!w.Load(o + b)) {
        result.SetSize(0);
        return true;
    }
    const char M2[2] = {char(w.U8(o + b)), char(w.U8(o + b + 1))};
    const uint64_t D = w.U16(o + b, true);
    // This also catches a zero count in block 1: o is then 0 and the same two bytes are read
    // again.
    if (D == 0)
        return false;
    uint64_t F = o + b + D * b;
    uint64_t G = 0;
    while (!StopRequested() && w.Load(F)) {
        const uint64_t before = F;
        if (w.Matches(F, M1, 2)) {
            F += o;
        } else if (w.Matches(F, M2, 2)) {
            F += D * b;
        } else {
            // With neither marker at F, the next one is sought in 16-byte steps, only within the
            // loaded window.
            uint64_t at = F + 16;
            while (w.Contains(at, 2) && !w.Matches(at, M1, 2) && !w.Matches(at, M2, 2))
                at += 16;
            if (!w.Contains(at, 2)) {
                G = F;
                break;
            }
            F = at;
        }
        // A chain that points back at its own block ends with the size reached.
        if (F == before)
            break;
        G = F;
        if (F > kProToolsLimit)
            return false;
    }
    // The cap matters when the first F already lies past the limit and no marker follows it.
    result.SetSize(std::min(G, kProToolsLargest));
    return true;
}

bool RawFileSys::SIB(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, 2 * SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(0, "\x0F" "SIBELIU", 8))
        return false;
    // A count of 10 gives 10 * 512 + 1024 = 6144 bytes.
    result.SetSize(uint64_t(w.U16(14, true)) * 512 + 1024);
    return true;
}
