// Streams without an overall length, followed packet by packet: DVD video
// objects, AVCHD and Blu-ray transport streams with 192-byte packets, and
// AAC audio in ADTS frames.
#include <algorithm>

#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/core/GlobalApp.h"

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kPackHeader = 14;
constexpr uint64_t kM2tsPacket = 192;
constexpr uint64_t kM2tsWindowSectors = 8000;
constexpr uint64_t kAacTail = 1024;

bool Reach(SourceWindow& w, uint64_t at, uint64_t width)
{
    return w.Contains(at, width) || (w.Load(at) && w.Contains(at, width));
}

} // namespace

bool RawFileSys::GetVOBFileSize(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0) || !w.Matches(0, "\x00\x00\x01\xBA", 4) || StopRequested())
        return false;
    uint64_t h = kPackHeader;
    uint64_t D = 0;
    bool res = false;
    while (!StopRequested()) {
        if (!Reach(w, h, 4))
            return res;
        if (w.Matches(h, "\x00\x00\x01\xBA", 4)) {
            h += kPackHeader;
            continue;
        }
        if (!w.Matches(h, "\x00\x00\x01", 3))
            break;
        // The program end code has no length: the stream ends behind it.
        if (w.U8(h + 3) == 0xB9) {
            h += 4;
            res = true;
            break;
        }
        if (Reach(w, h, 6))
            D = w.U16(h + 4, true);
        res = true;
        h += D + 6;
    }
    if (!res)
        return false;
    result.SetSize(h);
    if (exact)
        *exact = true;
    return true;
}

bool RawFileSys::MTSFileSize(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    const uint64_t m = SectorMultiplier();
    SourceWindow w(*this, sourcePath, startSector, kM2tsWindowSectors / m * m * kSector);
    if (!w.Load(0) || !w.Matches(4, "\x47\x40", 2))
        return false;
    if (!w.Matches(215, "HDMV", 4) && !w.Matches(215, "HDPR", 4))
        return false;
    // Packets from offset 0: a four-byte arrival time stamp, then the sync
    // byte. The clip ends before the first packet without its sync byte, or
    // where the time stamps run backwards and a new recording begins.
    uint64_t u = 0;
    while (!StopRequested()) {
        if (!Reach(w, u, kM2tsPacket))
            return false;
        if (w.U8(u + 4) != 0x47)
            break;
        const uint32_t t = w.U32(u, true);
        const uint64_t next = u + kM2tsPacket;
        if (!Reach(w, next, 5))
            return false;
        u = next;
        if (w.U32(next, true) < t)
            break;
    }
    CarvedNameText::AppendSector(pApp.m_strCarvingName, startSector);
    result.SetSize(u);
    if (exact)
        *exact = true;
    return true;
}

bool RawFileSys::AAC(void* record, QString sourcePath, long long startSector, bool*)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 4 * S);
    if (!w.Load(0) || StopRequested())
        return false;
    uint64_t p = 4;
    bool found = false;
    for (;;) {
        if (!w.Load(p))
            return false;
        if (StopRequested())
            return false;
        uint64_t hit = 0;
        for (uint64_t j = p; j + 4 < w.End(); ++j) {
            if (w.Matches(j, "\xFF\xF9\x5C\x40", 4) || w.Matches(j, "\xFF\xF9\x6C\x40", 4)) {
                hit = j;
                break;
            }
        }
        if (hit == 0) {
            p += kAacTail;
            break;
        }
        found = true;
        p = hit + 4;
    }
    if (!found)
        return false;
    // The end is estimated behind the last frame header found, not measured:
    // the sectors stay open to further searches.
    result.SetSize(p);
    return true;
}
