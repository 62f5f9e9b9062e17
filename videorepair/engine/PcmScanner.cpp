// Cutting delimiter-framed H.264 with uncompressed PCM sound: access units
// from one delimiter to the next, sound chunks between them no smaller than
// the sample's (90,000 bytes at most).
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/NalUnits.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <cstring>

namespace {

constexpr quint64 PrescanStart = 4;
constexpr quint64 PrescanEnd = 0x1FFFFF;
constexpr quint64 MarkerSkip = 1024;

bool isDelimiter(const unsigned char* b)
{
    return b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 2 && b[4] == 9;
}

bool isSkipMarker(const unsigned char* b)
{
    static const unsigned char a[] = {0x00, 0x1C, 0x01, 0x00, 0x00};
    static const unsigned char c[] = {0x00, 0x08, 0x01, 0x00};
    static const unsigned char d[] = {0x00, 0x00, 0x00, 0xB8, 0x6B, 0x6B, 0x61, 0x64};
    return std::memcmp(b, a, sizeof a) == 0 || std::memcmp(b, c, sizeof c) == 0 || std::memcmp(b, d, sizeof d) == 0;
}

bool isPcmUnit(const unsigned char* b)
{
    if (b[0] != 0)
        return false;
    if (b[4] == 0x01)
        return b[1] == 0 || b[1] == 1;
    return b[4] != 0x01 && isAvcNalHeader(b[4]);
}

bool isPassedBox(const unsigned char* b)
{
    static const char* const boxes[] = {"free", "wide", "pict", "meta", "meco", "uuid", "pdin", "ftyp", "mdat"};
    for (const char* box : boxes) {
        if (std::memcmp(b, box, 4) == 0)
            return true;
    }
    return false;
}

quint32 be32Of(const unsigned char* b)
{
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
}

} // namespace

quint64 ThreadVideoRepair::SmallestSoundChunk() const
{
    // Cameras write their sound in chunks of 90,000 bytes or more, but
    // others in chunks as small as one sound packet (2,048 bytes): the
    // sample recorded the same way tells. Its last chunk, where the
    // recording stopped, may be shorter than the rest.
    constexpr quint64 CameraChunk = 90000;
    if (m_tables.soundTrack < 0)
        return CameraChunk;
    const TrackTables& sound = m_tables.tracks[m_tables.soundTrack];
    const quint64 frame = UncompressedBytesPerFrame();
    if (frame == 0 || sound.chunkSamples.size() < 2)
        return CameraChunk;
    quint64 smallest = CameraChunk;
    for (int i = 0; i + 1 < sound.chunkSamples.size(); ++i) {
        if (sound.chunkSamples[i] > 0)
            smallest = qMin<quint64>(smallest, quint64(sound.chunkSamples[i]) * frame);
    }
    return smallest;
}

void ThreadVideoRepair::ScanTwosCodecFile()
{
    bAudFramed = false;
    dwSampleStart = 0;
    m_nDelimiterFrom = 1;
    m_nDelimiterAt = 0;
    bAudFramed = DelimitedUnitsFrom(PrescanStart, PrescanEnd);
    if (bStopFlag)
        return;
    if (!bAudFramed) {
        ScanOtherCodec();
        return;
    }

    ScanLogWriter log(fpScanLog, m_nScanLogKey);
    emit SetProgressBarRange(quint32(dwScanEnd));
    const quint64 smallestChunk = SmallestSoundChunk();
    unsigned char b[8];
    quint32 pending = 0;
    quint32 progress = 0;
    bool videoLogged = false;
    bool cut = false; // the open access unit runs past the end of the data
    auto flushUnit = [&] {
        if (dwSampleStart != 0 && pending != 0 && !cut) {
            progress += pending;
            emit setProgressvalue(progress);
            log.writeVideo(dwSampleStart, pending);
            videoLogged = true;
        }
        dwSampleStart = 0;
        pending = 0;
    };

    dwOffset = 0;
    while (dwOffset < dwScanEnd && !bStopFlag) {
        const quint64 o = dwOffset;
        quint64 d = 0;
        m_damaged.read(o, reinterpret_cast<char*>(b), 8);
        if (isPassedBox(b)) {
            const quint32 size = o >= 4 ? m_damaged.be32(o - 4) : 0;
            if (std::memcmp(b, "mdat", 4) == 0)
                d = size == 1 ? 12 : 4;
            else
                d = size;
        } else if (isSkipMarker(b)) {
            d = MarkerSkip;
        } else if (isDelimiter(b)) {
            flushUnit();
            dwSampleStart = o;
            pending = 6;
            quint64 c = o + 6;
            while (c < dwScanEnd && !bStopFlag && !cut) {
                m_damaged.read(c, reinterpret_cast<char*>(b), 8);
                if (isDelimiter(b)) {
                    flushUnit();
                    dwSampleStart = c;
                    pending = 6;
                    c += 6;
                } else if (isPcmUnit(b)) {
                    const quint64 length = be32Of(b);
                    if (length == 0 || c + 4 + length > dwScanEnd) {
                        // A unit cut off by the end of the data: the access unit is not whole.
                        cut = true;
                        c = dwScanEnd;
                    } else {
                        pending += quint32(length) + 4;
                        c += length + 4;
                    }
                } else {
                    break;
                }
            }
            dwOffset = c;
            continue;
        } else if (!videoLogged && pending == 0) {
            // Before the first picture: on to the next delimiter.
            const quint64 next = NextDelimiter(o);
            dwOffset = next > o ? next : o + 1;
            continue;
        } else {
            // Sound: the access unit before it is complete.
            flushUnit();
            const quint64 a = o;
            quint64 c = a + smallestChunk;
            bool closed = false;
            for (; c < dwScanEnd && !bStopFlag; ++c) {
                m_damaged.read(c, reinterpret_cast<char*>(b), 8);
                if (isSkipMarker(b)) {
                    log.writeAudio(a, c - a);
                    d = MarkerSkip;
                } else if (isDelimiter(b)) {
                    log.writeAudio(a, c - a);
                } else if (std::memcmp(b, "moov", 4) == 0 && c - a > 4) {
                    log.writeAudio(a, c - a - 4);
                    d = m_damaged.be32(c - 4);
                } else {
                    continue;
                }
                closed = true;
                progress += quint32(c - a);
                emit setProgressvalue(progress);
                break;
            }
            if (!closed)
                break; // a chunk cut off by the end of the data
            dwOffset = c;
        }
        dwOffset += d > 0 ? d : (dwOffset == o ? 1 : 0);
    }
    if (!bStopFlag)
        flushUnit();
}
