// Cutting length-prefixed H.264 without access-unit delimiters into samples,
// with the AAC frames between them.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/AudioFrameStarts.h"
#include "videorepair/engine/NalUnits.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr quint32 SampleCloseSize = 501;

quint32 be32(const unsigned char* b)
{
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
}

bool isSteppedBox(const unsigned char* w)
{
    static const char* const boxes[] = {"free", "wide", "pict", "meta", "meco",
                                        "uuid", "pdin", "mdat", "ftyp", "udta"};
    for (const char* box : boxes) {
        if (std::memcmp(w, box, 4) == 0)
            return true;
    }
    return false;
}

bool isUnit(const unsigned char* b)
{
    return b[0] == 0 && isAvcNalHeader(b[4]);
}

} // namespace

void ThreadVideoRepair::ScanOtherCodec()
{
    if (FindSeiMarker()) {
        ScanAnotherStrings();
        return;
    }
    ScanLogWriter log(fpScanLog, m_nScanLogKey);
    const quint64 end = dwScanEnd;
    emit SetProgressBarRange(quint32(end));
    quint32 progress = 0;
    quint32 open = 0;          // bytes of the open video sample
    quint64 sampleStart = 0;
    bool videoLogged = false;
    bool finished = false;
    dwOffset = 0;

    auto logVideo = [&](quint64 start, quint32 size) {
        progress += size;
        emit setProgressvalue(progress);
        log.writeVideo(start, size);
    };
    auto closeFrame = [&](quint64 start, quint32 size) {
        progress += size;
        emit setProgressvalue(progress);
        if (videoLogged)
            log.writeAudio(start, size);
    };

    unsigned char w[8];
    unsigned char n[6];
    while (!finished && !bStopFlag && dwOffset < end) {
        const quint64 p = dwOffset;
        bool taken = false;
        quint64 unitLength = 0;
        m_damaged.read(p, reinterpret_cast<char*>(w), 8);

        if (isSteppedBox(w)) {
            const quint32 size = m_damaged.be32(p - 4);
            if (std::memcmp(w, "ftyp", 4) == 0) {
                if (size > p)
                    dwOffset = size;
            } else if (std::memcmp(w, "mdat", 4) != 0 && size >= 8) {
                dwOffset = p + size;
            }
        } else if (std::memcmp(w, "moov", 4) == 0 || std::memcmp(w, "mvhd", 4) == 0) {
            if (m_damaged.isType(p + 8, "mvhd")) {
                if (!bHeaderFound) {
                    dwMoovSize = m_damaged.be32(p - 4);
                    dwOffset = p + 8;
                    ScanHeader();
                    dwOffset = qMax(dwOffset, p);
                }
                const quint32 moovSize = m_damaged.be32(dwOffset - 4);
                if (dwOffset + moovSize == end)
                    break;
            } else {
                const quint32 size = m_damaged.be32(p - 4);
                if (size >= 8)
                    dwOffset = p + size - 4;
            }
        } else if (w[0] == 0x47 && w[1] == 0x50) {
            dwOffset = p + 16;
            continue;
        } else if (isUnit(w)) {
            const quint32 length = be32(w);
            if (length != 0) {
                unitLength = length;
                const quint64 next = p + length + 4;
                m_damaged.read(next, reinterpret_cast<char*>(n), 6);
                // The last unit of the data is followed by the end, by zeros
                // or by the movie box; it is as sound as one followed by a unit.
                const bool atEnd = next == end || std::all_of(n, n + 6, [](unsigned char b) { return b == 0; }) ||
                                   m_damaged.isType(next + 4, "moov");
                if (next <= end && (isUnit(n) || isAacFrameStart(n) || atEnd)) {
                    taken = true;
                    if (open == 0)
                        sampleStart = p;
                    const quint32 total = open + length + 4;
                    // A sample ends with a picture, never with a parameter set or SEI alone.
                    if (total < SampleCloseSize || !isAvcSlice(w[4])) {
                        open = total;
                    } else {
                        logVideo(sampleStart, total);
                        open = 0;
                        videoLogged = true;
                    }
                }
            }
        } else if (isAacFrameStart(w)) {
            if (open >= 1) {
                logVideo(sampleStart, open);
                open = 0;
                videoLogged = true;
            }
            const quint64 frameStart = p;
            quint32 frameSize = 1;
            dwOffset = p + 1;
            bool closed = false;
            while (!closed && dwOffset < end && !bStopFlag) {
                unsigned char a[6];
                m_damaged.read(dwOffset, reinterpret_cast<char*>(a), 6);
                if (isUnit(a)) {
                    const quint64 next = dwOffset + be32(a) + 4;
                    if (next < end) {
                        unsigned char m[6];
                        m_damaged.read(next, reinterpret_cast<char*>(m), 6);
                        if (isUnit(m) || isAacFrameStart(m) || (m[0] == 0x01 && m[2] == 0x38)) {
                            closeFrame(frameStart, frameSize);
                            closed = true;
                            break;
                        }
                        if (std::memcmp(m, "moov", 4) == 0) {
                            closeFrame(frameStart, frameSize);
                            closed = finished = true;
                            break;
                        }
                    }
                } else if (isAacFrameStart(a, true)) {
                    closeFrame(frameStart, frameSize);
                    closed = true;
                    break;
                } else if (std::memcmp(a, "moov", 4) == 0) {
                    closeFrame(frameStart, frameSize);
                    closed = finished = true;
                    break;
                }
                ++dwOffset;
                ++frameSize;
            }
            // A closed frame leaves the cursor on what follows it.
            continue;
        }

        // Every step moves on: past a taken unit, else one byte (also after a box jump).
        if (taken)
            dwOffset = p + unitLength + 4;
        else if (dwOffset <= p)
            dwOffset = p + 1;
        else
            ++dwOffset;
    }
}
