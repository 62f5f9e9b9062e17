// Cutting the media data of a 3GP/3G2 file into MPEG-4 Part 2 or H.263
// pictures at their start codes, with the AMR speech frames that follow each
// picture split off its end.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/MovieBoxes.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <cstring>

namespace {

// An MPEG-4 Part 2 key picture opens with the headers before its plane
// (visual object sequence, group of planes): they start the picture, and the
// plane that follows them belongs to it.
bool isPictureHeader(const unsigned char* b)
{
    return b[0] == 0 && b[1] == 0 && b[2] == 0x01 && (b[3] == 0xB0 || b[3] == 0xB3);
}

bool isPlaneStart(const unsigned char* b)
{
    return b[0] == 0 && b[1] == 0 && b[2] == 0x01 && b[3] == 0xB6;
}

bool isPictureStart(const unsigned char* b)
{
    if (b[0] != 0 || b[1] != 0)
        return false;
    if (isPlaneStart(b) || isPictureHeader(b))
        return true;
    return b[2] >= 0x80 && b[2] <= 0x83 && b[3] != 0; // H.263 picture
}

bool isSkippedBox(const unsigned char* b)
{
    static const char* const boxes[] = {"free", "wide", "pict", "meta", "meco", "uuid", "pdin", "ftyp"};
    for (const char* box : boxes) {
        if (std::memcmp(b, box, 4) == 0)
            return true;
    }
    return false;
}

// AMR frame length (header byte included) of a frame at b, 0 when none.
quint32 amrFrameLength(const unsigned char* b)
{
    if (b[0] == 0x3C)
        return 32;
    if (b[0] == 0x1C)
        return 18;
    if (b[0] == 0x0C)
        return 14;
    if (b[3] == 0x24)
        return 41;
    return 0;
}

// The bits that fill the last byte of a speech frame of that length up to a
// whole byte are zero: 244 bits of 12.2 kbit/s speech leave 4, 134 bits of
// 6.7 kbit/s leave 2, 103 bits of 5.15 kbit/s leave 1.
bool amrPaddingClear(quint32 length, quint8 lastByte)
{
    switch (length) {
    case 32: return (lastByte & 0x0F) == 0;
    case 18: return (lastByte & 0x03) == 0;
    case 14: return (lastByte & 0x01) == 0;
    default: return true;
    }
}

// Length (header included) of the speech frames of a narrow-band AMR mode.
quint32 amrModeLength(int mode)
{
    static const quint32 lengths[] = {13, 14, 16, 18, 20, 21, 27, 32};
    return mode >= 0 && mode < 8 ? lengths[mode] : 0;
}

} // namespace

quint64 ThreadVideoRepair::SampleSpeechFrameLength() const
{
    // A sample recorded the same way speaks in one mode: its sound samples,
    // one speech frame each, all have that mode's length.
    if (m_tables.soundTrack >= 0) {
        const TrackTables& sound = m_tables.tracks[m_tables.soundTrack];
        quint32 size = sound.constantSize;
        if (size == 0 && !sound.sizes.isEmpty()) {
            size = sound.sizes.first();
            for (quint32 other : sound.sizes) {
                if (other != size)
                    size = 0;
            }
        }
        if (size == 14 || size == 18 || size == 32)
            return size; // the modes whose frame headers the scan knows
    }
    // Else the modes its decoder setup names, when it names one alone.
    const int damr = pSoundStsd.indexOf("damr");
    if (damr >= 0 && damr + 11 <= pSoundStsd.size()) {
        const quint16 modes = quint16((quint8(pSoundStsd[damr + 9]) << 8) | quint8(pSoundStsd[damr + 10]));
        for (int mode = 0; mode < 8; ++mode) {
            if (modes == (1u << mode)) {
                const quint32 length = amrModeLength(mode);
                if (length == 14 || length == 18 || length == 32)
                    return length;
            }
        }
    }
    return 0;
}

quint64 ThreadVideoRepair::FrameEndAt(quint64 from)
{
    // The last picture of the data ends at the movie box after it, or where
    // the bytes that follow it are all zero (a header wiped out).
    quint64 end = dwScanEnd;
    for (quint64 p = from; p + 4 <= dwScanEnd && !bStopFlag; ++p) {
        unsigned char type[4];
        m_damaged.read(p, reinterpret_cast<char*>(type), 4);
        if (std::memcmp(type, "moov", 4) == 0 || isMovieBoxChild(type)) {
            end = p >= 4 ? p - 4 : p;
            break;
        }
    }
    while (end > from && m_damaged.byteAt(end - 1) == 0)
        --end;
    return end;
}

void ThreadVideoRepair::Scan3GPFiles()
{
    ScanLogWriter log(fpScanLog, m_nScanLogKey);
    dwSampleStart = 0;
    dwOffset = 0;
    emit SetProgressBarRange(quint32(dwScanEnd));
    quint32 progress = 0;
    unsigned char b[4];
    // The sound description names the sound codec of its first entry.
    const bool amrSound = pSoundStsd.mid(20, 4) == "samr";
    // The speech mode of the sample, when it tells it: payload bytes that
    // look like the header of a frame of another mode are then never taken
    // for one.
    const quint64 sampleMode = amrSound ? SampleSpeechFrameLength() : 0;

    // Writes the picture at f, up to the next picture start p, and the
    // speech frames at its end. Only a file with AMR sound has them, and
    // without it the tests would cut bytes off pictures.
    auto writePictureAndSpeech = [&](quint64 f, quint64 p) {
        // Speech frames found backwards from p, so that their own lengths
        // chain up to p. A step back is taken only when a whole frame of that
        // length starts there (its header, and the zero bits that fill its
        // last byte), and only over frames of the length of the one nearest
        // p: a track keeps its speech mode, and picture bytes that merely look
        // like a frame of another mode would otherwise be cut off the picture.
        quint64 c = p;
        quint64 mode = sampleMode;
        while (amrSound && c > f) {
            quint64 back = 0;
            for (quint64 length : {14, 32, 41, 18}) {
                // The picture keeps at least its start code.
                if ((mode != 0 && length != mode) || c < f + 4 + length)
                    continue;
                unsigned char h[4];
                m_damaged.read(c - length, reinterpret_cast<char*>(h), 4);
                if (amrFrameLength(h) == length && amrPaddingClear(quint32(length), m_damaged.byteAt(c - 1))) {
                    back = length;
                    break;
                }
            }
            if (back == 0)
                break;
            mode = back;
            c -= back;
        }
        progress += quint32(c - f);
        emit setProgressvalue(progress);
        log.writeVideo(f, c - f);
        dwSampleStart = 0;

        // The speech frames, each wholly before the next picture start.
        quint64 w = c;
        while (w < p) {
            unsigned char h[4];
            m_damaged.read(w, reinterpret_cast<char*>(h), 4);
            const quint32 length = amrFrameLength(h);
            if (length == 0 || (sampleMode && length != sampleMode)) {
                ++w;
            } else if (w + length <= p) {
                log.writeAudio(w, length);
                w += length;
            } else {
                break;
            }
        }
    };

    while (dwOffset < dwScanEnd && !bStopFlag) {
        const quint64 o = dwOffset;
        m_damaged.read(o, reinterpret_cast<char*>(b), 4);
        if (isSkippedBox(b) || isMovieBoxChild(b) || std::memcmp(b, "mdat", 4) == 0 ||
            std::memcmp(b, "moov", 4) == 0) {
            const quint32 size = o >= 4 ? m_damaged.be32(o - 4) : 0;
            if (std::memcmp(b, "mdat", 4) == 0)
                dwOffset = o + (size == 1 ? 12 : 4);
            else if (std::memcmp(b, "moov", 4) == 0)
                dwOffset = size >= 8 ? o + size + 1 : o + 1;
            else
                dwOffset = size >= 8 ? o + size : o + 1;
            continue;
        }
        if (!isPictureStart(b)) {
            ++dwOffset;
            continue;
        }

        // A picture runs to the next picture start.
        const quint64 f = o;
        dwSampleStart = f;
        quint64 p = f + 1;
        bool movieBox = false;
        bool plane = !isPictureHeader(b);
        for (; p < dwScanEnd && !bStopFlag; ++p) {
            m_damaged.read(p, reinterpret_cast<char*>(b), 4);
            if (std::memcmp(b, "moov", 4) == 0 || isMovieBoxChild(b)) {
                movieBox = true;
                break;
            }
            if (!plane && (isPictureHeader(b) || isPlaneStart(b))) {
                plane = isPlaneStart(b);
                continue;
            }
            if (isPictureStart(b))
                break;
        }
        if (bStopFlag)
            break;
        if (movieBox || p >= dwScanEnd) {
            // The last picture before the movie box or the end of the data,
            // with its speech frames split off like any other's.
            const quint64 end = FrameEndAt(f + 1);
            if (end > f)
                writePictureAndSpeech(f, end);
            dwSampleStart = 0;
            if (!movieBox)
                break;
            dwOffset = p;
            continue;
        }
        writePictureAndSpeech(f, p);
        dwOffset = p;
    }
}
