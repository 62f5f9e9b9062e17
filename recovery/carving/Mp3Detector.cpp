// MPEG audio: MP3 files with their ID3 and APE tags, and bare frame streams
// of any layer, measured frame by frame.
#include <algorithm>

#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/MpegAudioHeader.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/carving/WindowText.h"
#include "recovery/core/GlobalApp.h"

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kMp3Span = 0x800000;
constexpr uint64_t kStreamSpanPerMultiplier = 4194304;
constexpr uint64_t kTailPerMultiplier = 4096;
constexpr uint64_t kFirstWalkPerMultiplier = 65536;
constexpr uint64_t kSmallestMp3 = 0x80000;
constexpr uint64_t kApeTagBytes = 486;
constexpr uint64_t kId3v1Bytes = 128;
constexpr uint64_t kApeTitleText = 128;
constexpr uint64_t kId3v1TitleText = 125;
// What the walk looks at around a header: the header and a Xing tag.
constexpr uint64_t kHeaderLook = 64;

bool Reach(SourceWindow& w, uint64_t at, uint64_t width)
{
    return w.Contains(at, width) || (w.Load(at) && w.Contains(at, width));
}

// Consumes the APE and ID3v1 tags at `p`; a title found names the file.
// True when a tag was consumed.
bool TrailingTags(SourceWindow& w, uint64_t& p)
{
    bool consumed = false;
    while (!StopRequested() && Reach(w, p, 6)) {
        if (w.Matches(p, "APETAG", 6)) {
            for (uint64_t k = p + 6; k < p + kApeTagBytes && Reach(w, k, 5); ++k) {
                if (w.Matches(k, "title", 5) || w.Matches(k, "TITLE", 5) || w.Matches(k, "Title", 5)) {
                    if (w.Contains(k + 6, kApeTitleText))
                        pApp.m_strCarvingName = QString::fromLatin1(WindowText(w, k + 6, kApeTitleText));
                    break;
                }
            }
            p += kApeTagBytes;
        } else if (w.Matches(p, "TAG", 3)) {
            if (Reach(w, p, kId3v1Bytes))
                pApp.m_strCarvingName = QString::fromLatin1(WindowText(w, p + 3, kId3v1TitleText));
            p += kId3v1Bytes;
        } else {
            break;
        }
        consumed = true;
    }
    return consumed;
}

} // namespace

namespace {

struct FrameWalk
{
    uint64_t end = 0;
    bool found = false;
};

// Walks the frames from the window's start and the tags behind them.
FrameWalk WalkFrames(SourceWindow& w)
{
    FrameWalk walk;
    uint64_t& p = walk.end;
    int headers = 1;
    bool readable = true;
    for (;;) {
        if (!w.Contains(p, 4) && !w.Load(p)) {
            readable = false;
            break;
        }
        const MpegAudioHeader h(w.At(p, 4));
        if (!h.Valid())
            break;
        const uint64_t length = h.FrameBytes();
        if (length == 0)
            break;
        if (headers > 2)
            walk.found = true;
        p += length;
        ++headers;
    }
    if (readable)
        TrailingTags(w, p);
    return walk;
}

} // namespace

bool RawFileSys::GetMp3Size(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    const uint64_t m = SectorMultiplier();
    // Nearly every match of the two signature bytes is no stream: a first
    // walk reads a small window, and the walk is made again over the full
    // window only when it looked past that.
    SourceWindow w(*this, sourcePath, startSector, m * kFirstWalkPerMultiplier);
    if (!w.Load(0))
        return false;
    FrameWalk walk = WalkFrames(w);
    if (w.Base() != 0 || w.Reach() > w.Size()) {
        pApp.m_strCarvingName.clear();
        w.Resize(m * (kStreamSpanPerMultiplier + kTailPerMultiplier), false);
        if (!w.Load(0))
            return false;
        walk = WalkFrames(w);
    }
    CarvedNameText::AppendSector(pApp.m_strCarvingName, startSector);
    if (!walk.found)
        return false;
    result.SetSize(walk.end);
    if (exact)
        *exact = true;
    return true;
}

bool RawFileSys::MP3(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, kMp3Span + SectorMultiplier() * kTailPerMultiplier);
    w.Load(0);
    uint64_t P = 0;
    if (w.Matches(0, "ID3", 3)) {
        P = 10;
        for (uint64_t i = 6; i < 10; ++i)
            P += uint64_t(w.U8(i) & 0x7F) << (7 * (9 - i));
    }
    uint64_t c = P;
    bool locked = false;
    unsigned expected = 0;
    if (P < kMp3Span && (w.Matches(c, "\xFF\xFA", 2) || w.Matches(c, "\xFF\xFB", 2))) {
        locked = true;
        expected = w.U8(c + 2) >> 4;
    }
    unsigned frames = 0;
    uint64_t E = 0;
    bool walked = false;
    uint64_t bitsPerSecond = 0;
    MpegAudioHeader previous;
    // Before the first frame the search gives up after one window span:
    // a tag without frames behind it is no file.
    const uint64_t searchLimit = c + kMp3Span;
    while (!StopRequested()) {
        if (!Reach(w, c, kHeaderLook) && !w.Contains(c, 4))
            break;
        // MPEG-2 frames without a checksum (FF F3) lock the walk as much as
        // MPEG-1 frames without one (FF FB) do.
        if (!locked
            && (w.Matches(c, "\xFF\xF2", 2) || w.Matches(c, "\xFF\xF3", 2) || w.Matches(c, "\xFF\xFA", 2)
                || w.Matches(c, "\xFF\xFB", 2))) {
            locked = true;
            expected = w.U8(c + 2) >> 4;
        }
        const auto headerAt = [&](uint64_t at, const char* bytes) {
            return w.Matches(at, bytes, 2) && unsigned(w.U8(at + 2) >> 4) == expected;
        };
        uint64_t at = UINT64_MAX;
        if (headerAt(c, "\xFF\xFB"))
            at = c;
        else if (headerAt(c + 1, "\xFF\xFB") || headerAt(c + 1, "\xFF\xFA"))
            at = c + 1;
        else if (headerAt(c, "\xFF\xFA") || headerAt(c, "\xFF\xF3") || headerAt(c, "\xFF\xF2"))
            at = c;
        if (at == UINT64_MAX) {
            if (walked ? c > E + S + E % S : c >= searchLimit)
                break;
            // Behind the end of the source the window holds zeros, where no
            // frame starts: the byte-by-byte search ends there.
            if (w.Valid() < w.Size() && c >= w.Base() + w.Valid())
                break;
            ++c;
            continue;
        }
        if (!Reach(w, at, kHeaderLook) && !w.Contains(at, 4))
            break;
        const MpegAudioHeader h(w.At(at, 4));
        expected = h.BitrateIndex();
        if (!h.Valid() || h.Layer() != 3)
            break;
        // A frame met behind a gap once the stream has been walked counts
        // only when a frame of the same stream follows it directly: other
        // bytes behind a file's last frame may hold a header's look by chance.
        if (walked && at > E + 1) {
            const uint64_t next = at + h.FrameBytes();
            const bool confirmed = (Reach(w, next, kHeaderLook) || w.Contains(next, 4))
                                   && MpegAudioHeader(w.At(next, 4)).Valid()
                                   && MpegAudioHeader(w.At(next, 4)).SameStream(h);
            if (!confirmed)
                break;
        }
        if (frames == 0 || h.SameStream(previous))
            ++frames;
        // Only MPEG-1 streams carry the Xing header the walk trusts.
        const uint64_t xing = at + (h.Mono() ? 21 : 36);
        // Its byte count (flag 2, behind the frame count of flag 1) is the
        // stream's length from this frame on: the end is known exactly.
        const uint32_t xingFlags = w.U32(xing + 4, true);
        const uint64_t xingBytes = xing + ((xingFlags & 1) ? 12 : 8);
        if (h.Mpeg1() && w.Matches(xing, "Xing", 4) && (xingFlags & 2) && w.Contains(xingBytes, 4)
            && w.U32(xingBytes, true) > h.FrameBytes()) {
            P = at + w.U32(xingBytes, true);
            ++frames;
            TrailingTags(w, P);
            if (exact)
                *exact = true;
            break;
        }
        P = E = at + h.FrameBytes();
        walked = true;
        if (exact)
            *exact = true;
        bitsPerSecond = uint64_t(h.Bitrate()) * 1000;
        if (TrailingTags(w, P))
            break;
        previous = h;
        c = P;
    }
    if (frames == 0)
        return false;
    if (P <= kSmallestMp3) {
        if (exact)
            *exact = false;
        return false;
    }
    result.SetSize(P);
    QString& name = pApp.m_strCarvingName;
    if (bitsPerSecond) {
        const QString D = DisplayString(static_cast<int>(P * 8 / bitsPerSecond)).replace(QLatin1Char(':'), QLatin1Char('-'));
        if (!name.isEmpty() && !D.isEmpty())
            name += QLatin1Char('-');
        name += D;
        name += name.isEmpty() ? QString::number(startSector) : QLatin1Char('-') + QString::number(startSector);
    }
    return true;
}
