// Cutting length-prefixed HEVC ("hvc1") media data into video samples, one
// access unit each, with the AAC frames between them. A unit counts only when
// what follows it is again a plausible unit or a sound frame.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/AccessUnits.h"
#include "videorepair/engine/AudioFrameStarts.h"
#include "videorepair/engine/MovieBoxes.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <algorithm>
#include <cstring>

namespace {

// h[0] is the first NAL header byte (the NAL unit type times two), h[1] the
// second (temporal id plus one), h[2] the first payload byte.
bool isTemporalSubLayer(const unsigned char* h)
{
    return h[0] == 0x04 && (h[1] == 2 || h[1] == 3);
}

bool startRule(const unsigned char* h, bool inRun)
{
    if (h[1] == 1 && h[2] == 0xAF)
        return true;
    static const quint8 outside[] = {0x02, 0x26, 0x28, 0x2E, 0x40, 0x42, 0x44, 0x4E};
    static const quint8 inside[] = {0x02, 0x26, 0x28, 0x2E, 0x4E};
    const bool known = inRun ? std::find(std::begin(inside), std::end(inside), h[0]) != std::end(inside)
                             : std::find(std::begin(outside), std::end(outside), h[0]) != std::end(outside);
    // Any other unit kind an encoder writes into samples (x265's unreferenced
    // pictures, clean random access points) is just as good a start.
    return (known && h[1] == 1) || isTemporalSubLayer(h) || isNalUnitHeader(NalCodec::Hevc, h);
}

bool followRule(const unsigned char* h, bool inRun)
{
    static const quint8 outside[] = {0x02, 0x26, 0x28, 0x2E, 0x42, 0x44};
    static const quint8 inside[] = {0x02, 0x26, 0x28, 0x2E};
    const bool known = inRun ? std::find(std::begin(inside), std::end(inside), h[0]) != std::end(inside)
                             : std::find(std::begin(outside), std::end(outside), h[0]) != std::end(outside);
    return (known && h[1] == 1) || isTemporalSubLayer(h) || isNalUnitHeader(NalCodec::Hevc, h);
}

bool isSteppedBox(const unsigned char* t)
{
    static const char* const boxes[] = {"free", "wide", "pict", "meco", "uuid", "pdin", "mdat", "ftyp"};
    for (const char* box : boxes) {
        if (std::memcmp(t, box, 4) == 0)
            return true;
    }
    return false;
}

// A unit behind a length field of lengthSize bytes.
struct UnitField {
    int lengthSize;
    quint32 length(const unsigned char* b) const
    {
        quint32 value = 0;
        for (int i = 0; i < lengthSize; ++i)
            value = (value << 8) | b[i];
        return value;
    }
    const unsigned char* header(const unsigned char* b) const { return b + lengthSize; }
    // A 4-byte field of a unit below 16 MiB starts with a zero byte.
    bool plausible(const unsigned char* b) const { return lengthSize < 4 || b[0] == 0; }
    bool starts(const unsigned char* b, bool inRun) const { return plausible(b) && startRule(header(b), inRun); }
    bool follows(const unsigned char* b, bool inRun) const
    {
        return isHevcAacFrameStart(b) || isRawAacFrameStart(b) || (plausible(b) && followRule(header(b), inRun));
    }
};

} // namespace

bool ThreadVideoRepair::EndsTheData(quint64 next)
{
    // The last unit of the data is followed by the end, by zeros (a wiped
    // header) or by the movie box.
    if (next == dwScanEnd)
        return true;
    unsigned char b[8];
    m_damaged.read(next, reinterpret_cast<char*>(b), 8);
    return std::all_of(b, b + 8, [](unsigned char x) { return x == 0; }) || m_damaged.isType(next + 4, "moov");
}

quint32 ThreadVideoRepair::MovieBoxMet(quint64 at)
{
    const quint32 size = at >= 4 ? m_damaged.be32(at - 4) : 0;
    if (!bHeaderFound) {
        dwMoovSize = size;
        dwOffset = at + 8;
        ScanHeader();
        bHeaderFound = true;
    }
    dwOffset = at;
    return size;
}

void ThreadVideoRepair::HevcCodecScan()
{
    ScanLogWriter log(fpScanLog, m_nScanLogKey);
    dwOffset = 0;
    dwAudioLength = 0;
    quint32 pending = 0;       // bytes of the open sample (one access unit)
    bool pendingPicture = false;
    quint64 takenEnd = 0;      // end of the last unit taken
    quint32 progress = 0;
    bool videoLogged = false;
    const UnitField unit{nalLengthSize(pVideoStsd)};
    emit SetProgressBarRange(quint32(dwScanEnd));
    unsigned char w[8];
    unsigned char n[8];

    auto logPending = [&] {
        progress += pending;
        emit setProgressvalue(progress);
        log.writeVideo(dwSampleStart, pending);
        videoLogged = true;
        dwSampleStart = 0;
        pending = 0;
        pendingPicture = false;
    };

    while (!bStopFlag && dwOffset < dwScanEnd) {
        const quint64 o = dwOffset;
        bStepAudio = bStepNal = false;
        quint64 step = 0;
        m_damaged.read(o, reinterpret_cast<char*>(w), 8);

        if (isSteppedBox(w) || (std::memcmp(w, "mvhd", 4) != 0 && isMovieBoxChild(w))) {
            const quint32 size = o >= 4 ? m_damaged.be32(o - 4) : 0;
            quint64 next = o;
            if (std::memcmp(w, "ftyp", 4) == 0)
                next = size;
            else if (std::memcmp(w, "mdat", 4) != 0 && size >= 8)
                next = o + size - 4;
            dwOffset = next > o ? next : o + 1;
            continue;
        }
        if ((std::memcmp(w, "moov", 4) == 0 || std::memcmp(w, "mvhd", 4) == 0) && o >= 4) {
            const bool header = m_damaged.isType(o + 8, "mvhd");
            const quint32 size = header ? MovieBoxMet(o) : m_damaged.be32(o - 4);
            // A movie box that closes the data ends the walk.
            if (header && o - 4 + size >= dwScanEnd)
                break;
            dwOffset = size >= 8 ? o + size - 4 : o + 1;
            continue;
        }

        const quint32 length = unit.length(w);
        if (unit.starts(w, false) && length != 0) {
            const quint64 next = o + unit.lengthSize + length;
            bool accepted = false;
            if (next <= dwScanEnd) {
                m_damaged.read(next, reinterpret_cast<char*>(n), 8);
                accepted = unit.follows(n, false) || EndsTheData(next);
            }
            if (accepted) {
                bStepNal = true;
                // One sample is one access unit: it ends where the next
                // picture's first unit, or the units before it, begin.
                const unsigned char* h = unit.header(w);
                if (pending != 0 && pendingPicture && opensAccessUnit(NalCodec::Hevc, h))
                    logPending();
                if (pending == 0)
                    dwSampleStart = o;
                pending += length + quint32(unit.lengthSize);
                pendingPicture = pendingPicture || carriesPicture(NalCodec::Hevc, h);
                takenEnd = next;
                step = length;
            }
        } else if (isHevcAacFrameStart(w)) {
            if (pending != 0)
                logPending();
            bStepAudio = true;
            dwAudioStart = o;
            dwAudioLength = 1;
            quint64 p = o + 1;
            bool closed = false;
            while (p < dwScanEnd && !bStopFlag) {
                m_damaged.read(p, reinterpret_cast<char*>(n), 8);
                const quint32 l = unit.length(n);
                if (unit.starts(n, true) && p + l + unit.lengthSize < dwScanEnd) {
                    unsigned char f[8];
                    m_damaged.read(p + l + unit.lengthSize, reinterpret_cast<char*>(f), 8);
                    if (unit.follows(f, true)) {
                        closed = true;
                        break;
                    }
                }
                if (isHevcAacFrameStart(n)) {
                    closed = true;
                    break;
                }
                ++p;
                ++dwAudioLength;
            }
            if (closed) {
                progress += dwAudioLength;
                emit setProgressvalue(progress);
                if (videoLogged)
                    log.writeAudio(dwAudioStart, dwAudioLength);
            }
            dwAudioLength = 0;
            dwOffset = p;
            continue;
        }

        dwOffset = bStepNal ? o + step + unit.lengthSize : o + 1;
    }
    // The last picture is kept when nothing of it is missing.
    if (!bStopFlag && pending != 0 && pendingPicture &&
        WholeAccessUnitBefore(takenEnd, NalCodec::Hevc, unit.lengthSize))
        logPending();
}
