// Cutting length-prefixed H.264 without access-unit delimiters into samples,
// with the AAC frames between them.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/AccessUnits.h"
#include "videorepair/engine/AudioFrameStarts.h"
#include "videorepair/engine/MovieBoxes.h"
#include "videorepair/engine/NalUnits.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <algorithm>
#include <cstring>

namespace {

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
    bool at(const unsigned char* b) const
    {
        // A 4-byte field of a unit below 16 MiB starts with a zero byte.
        return (lengthSize < 4 || b[0] == 0) && isAvcNalHeader(b[lengthSize]);
    }
};

} // namespace

bool ThreadVideoRepair::WholeAccessUnitBefore(quint64 next, NalCodec codec, int lengthSize)
{
    // What follows the last unit of an access unit: the end of the data,
    // zeros (a wiped header), the movie box, a sound frame, or the first
    // unit of the next access unit, even one cut off by the end of the data.
    if (next >= dwScanEnd)
        return next == dwScanEnd;
    unsigned char b[8];
    m_damaged.read(next, reinterpret_cast<char*>(b), 8);
    if (std::all_of(b, b + 8, [](unsigned char x) { return x == 0; }) || m_damaged.isType(next + 4, "moov"))
        return true;
    const bool sound = codec == NalCodec::Avc ? isAacFrameStart(b) : isHevcAacFrameStart(b);
    if (sound || isRawAacFrameStart(b))
        return true;
    return (lengthSize < 4 || b[0] == 0) && isNalUnitHeader(codec, b + lengthSize) &&
           opensAccessUnit(codec, b + lengthSize);
}

void ThreadVideoRepair::ScanOtherCodec()
{
    if (FindSeiMarker()) {
        ScanAnotherStrings();
        return;
    }
    if (bTwosCodec) {
        ScanOtherCodecPcm();
        return;
    }
    ScanLogWriter log(fpScanLog, m_nScanLogKey);
    const quint64 end = dwScanEnd;
    emit SetProgressBarRange(quint32(end));
    quint32 progress = 0;
    quint32 open = 0;          // bytes of the open video sample (one access unit)
    bool openPicture = false;  // the open sample holds a picture
    quint64 sampleStart = 0;
    quint64 takenEnd = 0;      // end of the last unit taken
    const UnitField unit{nalLengthSize(pVideoStsd)};
    auto isUnit = [&unit](const unsigned char* b) { return unit.at(b); };
    bool videoLogged = false;
    bool finished = false;
    dwOffset = 0;

    auto logVideo = [&](quint64 start, quint32 size) {
        progress += size;
        emit setProgressvalue(progress);
        log.writeVideo(start, size);
        open = 0;
        openPicture = false;
        videoLogged = true;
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

        if (std::memcmp(w, "mvhd", 4) != 0 && isMovieBoxChild(w) && m_damaged.be32(p - 4) >= 8) {
            // Straight to the type of the box after it, which may be one too.
            dwOffset = p + m_damaged.be32(p - 4);
            continue;
        }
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
                }
                // A movie box holds no media: the walk passes over it, and
                // one that reaches the end of the data ends the walk.
                const quint64 boxEnd = p - 4 + m_damaged.be32(p - 4);
                if (boxEnd >= end)
                    break;
                dwOffset = boxEnd > p ? boxEnd : p;
            } else {
                const quint32 size = m_damaged.be32(p - 4);
                if (size >= 8)
                    dwOffset = p + size - 4;
            }
        } else if (w[0] == 0x47 && w[1] == 0x50) {
            dwOffset = p + 16;
            continue;
        } else if (isUnit(w)) {
            const quint32 length = unit.length(w);
            if (length != 0) {
                unitLength = length;
                const quint64 next = p + length + quint64(unit.lengthSize);
                m_damaged.read(next, reinterpret_cast<char*>(n), 6);
                // The last unit of the data is followed by the end, by zeros
                // or by the movie box; it is as sound as one followed by a unit.
                const bool atEnd = next == end || std::all_of(n, n + 6, [](unsigned char b) { return b == 0; }) ||
                                   m_damaged.isType(next + 4, "moov");
                if (next <= end && (isUnit(n) || isAacFrameStart(n) || isRawAacFrameStart(n) || atEnd)) {
                    taken = true;
                    // One sample is one access unit: it ends where the next
                    // picture's first unit, or the units before it, begin.
                    const unsigned char* header = w + unit.lengthSize;
                    if (open != 0 && openPicture && opensAccessUnit(NalCodec::Avc, header))
                        logVideo(sampleStart, open);
                    if (open == 0)
                        sampleStart = p;
                    open += length + quint32(unit.lengthSize);
                    openPicture = openPicture || carriesPicture(NalCodec::Avc, header);
                    takenEnd = next;
                }
            }
        } else if (isAacFrameStart(w)) {
            if (open >= 1)
                logVideo(sampleStart, open);
            const quint64 frameStart = p;
            quint32 frameSize = 1;
            dwOffset = p + 1;
            bool closed = false;
            while (!closed && dwOffset < end && !bStopFlag) {
                unsigned char a[6];
                m_damaged.read(dwOffset, reinterpret_cast<char*>(a), 6);
                if (isUnit(a)) {
                    const quint64 next = dwOffset + unit.length(a) + quint64(unit.lengthSize);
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
            dwOffset = p + unitLength + quint64(unit.lengthSize);
        else if (dwOffset <= p)
            dwOffset = p + 1;
        else
            ++dwOffset;
    }
    // The last picture is kept when nothing of it is missing.
    if (!bStopFlag && open != 0 && openPicture && WholeAccessUnitBefore(takenEnd, NalCodec::Avc, unit.lengthSize))
        logVideo(sampleStart, open);
}
