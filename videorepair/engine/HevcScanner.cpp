// Cutting length-prefixed HEVC ("hvc1") media data into video samples, with
// the AAC frames between them. A unit counts only when what follows it is
// again a plausible unit or a sound frame.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/AudioFrameStarts.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr quint32 SampleCloseSize = 501;
constexpr quint32 FlushLimit = 499;

quint32 be32Of(const unsigned char* b)
{
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
}

// b[4] is the first NAL header byte (type times two), b[5] the second.
bool isTemporalSubLayer(const unsigned char* b)
{
    return b[4] == 0x04 && (b[5] == 2 || b[5] == 3);
}

bool startRule(const unsigned char* b, bool inRun)
{
    if (b[0] != 0)
        return false;
    if (b[5] == 1 && b[6] == 0xAF)
        return true;
    static const quint8 outside[] = {0x02, 0x26, 0x28, 0x2E, 0x40, 0x42, 0x44, 0x4E};
    static const quint8 inside[] = {0x02, 0x26, 0x28, 0x2E, 0x4E};
    const bool known = inRun ? std::find(std::begin(inside), std::end(inside), b[4]) != std::end(inside)
                             : std::find(std::begin(outside), std::end(outside), b[4]) != std::end(outside);
    return (known && b[5] == 1) || isTemporalSubLayer(b);
}

bool followRule(const unsigned char* b, bool inRun)
{
    if (isHevcAacFrameStart(b))
        return true;
    if (b[0] != 0)
        return false;
    static const quint8 outside[] = {0x02, 0x26, 0x28, 0x2E, 0x42, 0x44};
    static const quint8 inside[] = {0x02, 0x26, 0x28, 0x2E};
    const bool known = inRun ? std::find(std::begin(inside), std::end(inside), b[4]) != std::end(inside)
                             : std::find(std::begin(outside), std::end(outside), b[4]) != std::end(outside);
    return (known && b[5] == 1) || isTemporalSubLayer(b);
}

// Units 0 to 31 carry a coded picture; a sample never ends before one.
bool isPicture(const unsigned char* b)
{
    return (b[4] >> 1) < 32;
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
    quint32 pending = 0;
    quint32 progress = 0;
    bool videoLogged = false;
    emit SetProgressBarRange(quint32(dwScanEnd));
    unsigned char w[8];
    unsigned char n[8];

    while (!bStopFlag && dwOffset < dwScanEnd) {
        const quint64 o = dwOffset;
        bStepAudio = bStepNal = false;
        quint64 step = 0;
        m_damaged.read(o, reinterpret_cast<char*>(w), 8);

        if (isSteppedBox(w)) {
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

        const quint32 length = (quint32(w[1]) << 16) | (quint32(w[2]) << 8) | w[3];
        if (startRule(w, false) && length != 0) {
            const quint64 next = o + 4 + length;
            bool accepted = false;
            if (next <= dwScanEnd) {
                m_damaged.read(next, reinterpret_cast<char*>(n), 8);
                accepted = followRule(n, false) || EndsTheData(next);
            }
            if (accepted) {
                bStepNal = true;
                if (pending == 0)
                    dwSampleStart = o;
                pending += length + 4;
                step = length;
                if (pending >= SampleCloseSize && isPicture(w)) {
                    progress += pending;
                    emit setProgressvalue(progress);
                    log.writeVideo(dwSampleStart, pending);
                    videoLogged = true;
                    dwSampleStart = 0;
                    pending = 0;
                }
            }
        } else if (isHevcAacFrameStart(w)) {
            if (pending >= 1 && pending <= FlushLimit) {
                emit setProgressvalue(progress + pending);
                log.writeVideo(dwSampleStart, pending);
                videoLogged = true;
                pending = 0;
            }
            bStepAudio = true;
            dwAudioStart = o;
            dwAudioLength = 1;
            quint64 p = o + 1;
            bool closed = false;
            while (p < dwScanEnd && !bStopFlag) {
                m_damaged.read(p, reinterpret_cast<char*>(n), 8);
                const quint32 l = be32Of(n);
                if (startRule(n, true) && p + l + 4 < dwScanEnd) {
                    unsigned char f[8];
                    m_damaged.read(p + l + 4, reinterpret_cast<char*>(f), 8);
                    if (followRule(f, true)) {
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

        dwOffset = bStepNal ? o + step + 4 : o + 1;
    }
}
