// Files of Mac applications: iCalendar files up to their closing line, the
// photo library's thumbnail segment cache, slot by slot, and the mail
// database whose header states its length.
#include <algorithm>

#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kCalendarWindow = 10485760;
constexpr uint64_t kCalendarLimit = kCalendarWindow - 1;
constexpr uint64_t kCalendarEnd = 13; // "END:VCALENDAR"
constexpr uint64_t kThumbnailSlot = 8192;
constexpr uint64_t kThumbnailFirst = 4096;

bool Thumbnail(const SourceWindow& w, uint64_t at)
{
    return w.Matches(at, "\xFF\xD8\xFF\xE1\x00\xC4\x45\x78\x69\x66", 10)
           || w.Matches(at, "\xFF\xD8\xFF\xE0\x00\x10\x4A\x46\x49\x46", 10);
}

// The end of the closing line at `at`: behind its CR LF or LF, or behind the
// text itself where the file ends without a line end.
uint64_t BehindClosingLine(const SourceWindow& w, uint64_t at, uint64_t limit)
{
    uint64_t end = at + kCalendarEnd;
    if (end < limit && w.U8(end) == '\r')
        ++end;
    if (end < limit && w.U8(end) == '\n')
        ++end;
    return end;
}

} // namespace

bool RawFileSys::iCal(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, kCalendarWindow);
    if (!w.Load(0) || !w.Matches(0, "BEGIN:VCALENDAR", 15) || StopRequested())
        return false;
    // Only what was read is searched: the rest of the window is zeros.
    const uint64_t limit = std::min(kCalendarLimit, w.Valid());
    uint64_t p = 37;
    uint64_t J = 0;
    bool eventsFollow = false;
    bool uidGivenUp = false;
    for (; p + kCalendarEnd <= limit; ++p) {
        if (w.Matches(p, "END:VCALENDAR", 13)) {
            result.SetSize(BehindClosingLine(w, p, limit));
            return true;
        }
        if (uidGivenUp || !w.Matches(p, "UID", 3))
            continue;
        // The UID line's length sets how far into each event the search jumps.
        uint64_t e = p;
        while (e < p + S && e + 1 < limit && w.U8(e) != '\n')
            ++e;
        if (e < p + S && e + 1 < limit) {
            J = e - p + kCalendarEnd;
            p = e + 1;
            eventsFollow = true;
            break;
        }
        uidGivenUp = true;
    }
    if (!eventsFollow)
        return false;
    while (p + 12 < limit) {
        if (w.Matches(p, "BEGIN:VEVENT", 12))
            p += J;
        if (w.Matches(p, "END:VCALENDAR", 13)) {
            result.SetSize(BehindClosingLine(w, p, limit));
            return true;
        }
        ++p;
    }
    return false;
}

bool RawFileSys::iPhoto(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    const uint64_t m = SectorMultiplier();
    SourceWindow w(*this, sourcePath, startSector, 25 * m * kSector);
    if (!w.Load(0))
        return false;
    uint64_t first = 0;
    bool layoutA = false;
    if (w.Matches(0, "iPhotoSegmentCache", 18)) {
        first = kThumbnailFirst * m;
        layoutA = true;
    } else if (w.Matches(0, "\x00\x00\x20\x00\x00\x00", 6)) {
        first = kThumbnailFirst * m + 4;
    } else {
        return false;
    }
    if (!Thumbnail(w, first) || StopRequested())
        return false;
    w.Resize(2 * m * kSector, false);
    uint64_t filled = 1;
    for (uint64_t q = first + kThumbnailSlot * m; !StopRequested(); q += kThumbnailSlot * m) {
        if (!w.Load(q)) {
            // An unreadable slot leaves the end of a layout-A cache unknown.
            if (layoutA)
                return false;
            break;
        }
        if (!Thumbnail(w, q))
            break;
        ++filled;
        w.Resize(18 * m * kSector, false);
    }
    if (filled < 2)
        return false;
    result.SetSize(kThumbnailFirst * m + kThumbnailSlot * m * filled);
    return true;
}

bool RawFileSys::Entourage(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, 2 * SectorMultiplier() * kSector);
    if (!w.Load(0))
        return false;
    const bool header = w.Matches(0, "\x00\x00\x00\x03\x00\x00\x00\x01", 8) || w.Matches(0, "\x00\x00\x00\x04\x00\x00\x00\x01", 8);
    if (!header || !w.Matches(524, "\x01\x18\xC2\x00", 4))
        return false;
    result.SetSize(w.U32(44, true));
    return true;
}
