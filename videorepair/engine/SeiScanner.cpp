// Cutting H.264 whose every frame opens with one fixed SEI unit (as some
// cameras write it) into samples from marker to marker, with the AAC frames
// between them.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/AudioFrameStarts.h"
#include "videorepair/engine/NalUnits.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <cstring>

namespace {

constexpr quint64 MarkerWindowEnd = 0x1FFFFF;
constexpr quint32 SoundLineMinimum = 101;
const unsigned char kSeiMarker[25] = {0x00, 0x00, 0x00, 0x15, 0x06, 0x05, 0x11, 0x03, 0x87, 0xF4, 0x4E, 0xCD, 0x0A,
                                      0x4B, 0xDC, 0xA1, 0x94, 0x3A, 0xC3, 0xD4, 0x9B, 0x17, 0x1F, 0x00, 0x80};

bool isFrameMarker(const unsigned char* b)
{
    return std::memcmp(b, kSeiMarker, 8) == 0;
}

bool isSoundStart(const unsigned char* b)
{
    if (isAvcAacFrameStart(b) || (b[0] == 0x21 && b[1] == 0x0C && b[2] == 0x53))
        return true;
    if (b[0] == 0x27 && b[1] == 0x4E)
        return true;
    if (b[0] == 0x01)
        return b[2] == 0x15 || b[2] == 0x16 || b[2] == 0x34 || b[2] == 0x38 || b[2] == 0x55 || b[2] == 0xD5;
    return b[0] == 0x20 && (b[2] == 0x0B || b[2] == 0x0C);
}

quint32 be32Of(const unsigned char* b)
{
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
}

} // namespace

bool ThreadVideoRepair::FindSeiMarker()
{
    // One read of the whole window; the marker must begin inside it.
    QByteArray window(int(MarkerWindowEnd + sizeof kSeiMarker), '\0');
    m_damaged.read(0, window.data(), window.size());
    const int at = window.indexOf(QByteArray(reinterpret_cast<const char*>(kSeiMarker), sizeof kSeiMarker));
    if (at < 0 || quint64(at) >= dwScanEnd)
        return false;
    dwOffset = quint64(at);
    return true;
}

void ThreadVideoRepair::ScanAnotherStrings()
{
    ScanLogWriter log(fpScanLog, m_nScanLogKey);
    const quint64 end = dwScanEnd;
    quint32 progress = 0;
    quint64 sampleStart = dwOffset;
    quint32 open = sizeof kSeiMarker;
    quint64 p = dwOffset + sizeof kSeiMarker;
    unsigned char w[8];

    auto logSample = [&] {
        if (sampleStart != 0 && open != 0)
            log.writeVideo(sampleStart, open);
        emit setProgressvalue(progress);
        sampleStart = 0;
        open = 0;
    };

    while (p < end && !bStopFlag) {
        m_damaged.read(p, reinterpret_cast<char*>(w), 8);
        if (isFrameMarker(w)) {
            logSample();
            sampleStart = p;
        }
        if (w[0] == 0 && isAvcNalHeader(w[4])) {
            const quint64 length = be32Of(w);
            if (length == 0 || p + 4 + length > end) {
                sampleStart = 0; // a unit cut off by the end: the open sample is not whole
                break;
            }
            open += quint32(length) + 4;
            p += length + 4;
            continue;
        }
        if (isSoundStart(w)) {
            if (sampleStart != 0 && sampleStart < p)
                logSample();
            quint64 pieceStart = p;
            quint32 piece = 1;
            ++p;
            while (p < end && !bStopFlag) {
                m_damaged.read(p, reinterpret_cast<char*>(w), 8);
                const bool movieBox = std::memcmp(w, "moov", 4) == 0;
                if (isFrameMarker(w) || movieBox) {
                    const quint32 size = movieBox ? (piece > 4 ? piece - 4 : 0) : piece;
                    if (size != 0)
                        log.writeAudio(pieceStart, size);
                    progress += size;
                    emit setProgressvalue(progress);
                    break;
                }
                if (isSoundStart(w)) {
                    if (piece >= SoundLineMinimum)
                        log.writeAudio(pieceStart, piece);
                    progress += piece;
                    emit setProgressvalue(progress);
                    pieceStart = p;
                    piece = 0;
                }
                ++p;
                ++piece;
            }
            continue;
        }

        // Nothing known here: on to the next marker, or past a movie box
        // that closes the data. The open sample keeps the units counted.
        ++p;
        while (p < end && !bStopFlag) {
            m_damaged.read(p, reinterpret_cast<char*>(w), 8);
            if (isFrameMarker(w))
                break;
            if (std::memcmp(w, "moov", 4) == 0 && m_damaged.isType(p + 8, "mvhd")) {
                const quint32 size = MovieBoxMet(p);
                if (p - 4 + size >= end) {
                    p = end;
                    break;
                }
            }
            ++p;
        }
    }
    // The last sample: every unit counted in it lies inside the data.
    if (!bStopFlag && sampleStart != 0 && open != 0)
        log.writeVideo(sampleStart, open);
}
