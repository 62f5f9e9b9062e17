// Application documents: Notes databases and VectorWorks drawings by a
// header field, MiniCAD drawings record by record, Paint Shop Pro images
// block by block, and iTunes library property lists to their closing tag.
#include <algorithm>

#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/core/GlobalApp.h"

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kPspWindow = 20971520;
// Upper bound for the block walk in `PSPFileSize`, which reads a block's header only if its 10
// bytes end at or before this offset.
constexpr uint64_t kPspLimit = kPspWindow - 1;
constexpr uint64_t kPlistWindow = 2097152;

} // namespace

// The file's length is a little-endian field at offset 87. The signature contains zero bytes, so
// its length is passed explicitly.
bool RawFileSys::LotusNotes(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, 2 * SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(0, "\x1A\x00\x00\x04\x00\x00\x2B\x00", 8))
        return false;
    result.SetSize(w.U32(87, false));
    return true;
}

bool RawFileSys::VWX(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, 2 * SectorMultiplier() * kSector);
    // Eight header bytes alone are a weak signature, so the text at 58 must match as well. The
    // length field at 84 is big-endian.
    if (!w.Load(0) || !w.Matches(0, "\x00\x00\x08\x58\x00\x00\x00\x00", 8) || !w.Matches(58, "VectorWo", 8))
        return false;
    result.SetSize(w.U32(84, true));
    return true;
}

// Finds the first record by its length field, which also reveals the byte order, then hops from
// record to record until one no longer fits the pattern.
bool RawFileSys::MCD(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0) || !w.Matches(0, "\x00\x00\x07", 3) || !(w.Matches(14, "Ve", 2) || w.Matches(14, "VW", 2)))
        return false;
    if (StopRequested())
        return true;
    const unsigned char* h = w.At(0, 4);
    const char H[4] = {char(h[0]), char(h[1]), char(h[2]), char(h[3])};
    const char reversed[4] = {H[3], H[2], H[1], H[0]};
    uint64_t x = 0;
    bool big = true;
    // The first record's length field repeats the header word; a match
    // below offset 10 would put the record before the file.
    for (uint64_t at = 10; at <= 398 && !x; ++at) {
        // A match as it stands means big-endian numbers, a reversed one little-endian. The first
        // hit ends the scan, and since it starts at 10, `x` at 0 can only mean that nothing was
        // found.
        if (w.Matches(at, H, 4))
            x = at;
        else if (w.Matches(at, reversed, 4)) {
            x = at;
            big = false;
        }
    }
    if (!x)
        return false;
    uint64_t o = x - 10;
    uint64_t z = 0;
    while (!StopRequested()) {
        if (!w.Load(o))
            return true;
        if (!w.Contains(o, 6))
            break;
        const uint64_t L = w.U32(o + 10, big);
        const bool marked = big ? w.Matches(o + 14, "\x05\x79\x2C\xA4", 4) : w.Matches(o + 14, "\xA4\x2C\x79\x05", 4);
        const bool zero = w.Matches(o + 14, "\0\0\0\0", 4);
        // A zero length would leave `o` where it is and the loop would never end.
        if (L == 0)
            break;
        // Big-endian records of length 78 or 84 pass without a marker; the others need the marker
        // or four zero bytes behind the length.
        if (big ? !(L == 78 || L == 84 || marked || zero) : !(marked || zero))
            break;
        // The end is 10 bytes into the next record, where its length field would stand. With `o`
        // at 100 and a length of 84, `z` becomes 194 and `o` 184.
        z = o + L + 10;
        o += L;
    }
    result.SetSize(z);
    return true;
}

bool RawFileSys::PSPFileSize(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, kPspWindow);
    if (!w.Load(0) || !w.Matches(0, "Pain", 4) || StopRequested())
        return false;
    uint64_t p = 36;
    bool blocks = false;
    while (p + 4 <= kPspLimit && w.Matches(p, "\x7E\x42\x4B\x00", 4)) {
        if (p + 10 > kPspLimit)
            break;
        // A block is a 10-byte header, with its data length at +6, and the data: a block at 36
        // with 100 bytes of data leads to 146. The sum is 64-bit, so a large length can't wrap; it
        // may pass the window, which ends the walk with `p` as the size.
        p += 10 + uint64_t(w.U32(p + 6, false));
        blocks = true;
    }
    if (!blocks)
        return false;
    result.SetSize(p);
    CarvedNameText::AppendSector(pApp.m_strCarvingName, startSector);
    result.FinishExtent();
    return true;
}

bool RawFileSys::iTunesLibrary(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0) || !w.Matches(0, "<?xml ve", 8) || StopRequested())
        return false;
    bool named = false;
    // The XML opening fits any property list, so the name must also appear between offset 300 and
    // the end of the first two sectors.
    for (uint64_t i = 300; i + 7 <= 2 * S && !named; ++i)
        named = w.Matches(i, "iTunes", 6);
    if (!named)
        return false;
    // From the third 512-byte unit of the file on, whatever the sector size.
    w.Resize(kPlistWindow, false);
    if (!w.Load(2 * kSector) || StopRequested())
        return false;
    for (uint64_t y = w.Base(); y + 4 <= w.End(); ++y) {
        if (y >= 2 * kSector && w.Matches(y, "/pli", 4)) {
            // "/plist>" has 7 characters, so a match at 5000 gives a size of 5007, closing bracket
            // included. Only this one window is searched; without a match in it the file is turned
            // down.
            result.SetSize(y + 7);
            return true;
        }
    }
    return false;
}
