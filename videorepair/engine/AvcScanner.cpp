// Finding H.264 access units (each opened by an access-unit delimiter) and
// AAC frames in the media data of a damaged QuickTime/MP4 file.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/AudioFrameStarts.h"
#include "videorepair/engine/NalUnits.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <cstring>

namespace {

constexpr quint64 PrescanEnd = 0x2FFFFF;
constexpr quint32 FlushLimit = 499;
// A frame ended by the next frame start is logged only when longer than this.
constexpr quint32 AudioLineMinimum = 100;

// A four-byte length of 2 followed by the header byte 9, an access-unit delimiter.
bool isDelimiter(const unsigned char* b)
{
    return b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 2 && b[4] == 9;
}

bool isGp(const unsigned char* b)
{
    return b[0] == 0x47 && b[1] == 0x50;
}

quint32 be32(const unsigned char* b)
{
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
}

} // namespace

// Widens the short table with further patterns. For first bytes 0x01 and 0x20 the third byte
// decides and the second may be anything; at least three bytes must be readable.
bool ThreadVideoRepair::AvcAudioStart(const unsigned char* b) const
{
    if (isAvcAacFrameStart(b))
        return true;
    if (b[0] == 0x21 && b[1] == 0x4E)
        return true;
    if (b[0] == 0x01 && (b[2] == 0x15 || b[2] == 0x16 || b[2] == 0x34 || b[2] == 0x38 ||
                         b[2] == 0x55 || b[2] == 0xD5))
        return true;
    return b[0] == 0x20 && (b[2] == 0x0B || b[2] == 0x0C);
}

// Gives the first delimiter at or after from, or dwScanEnd when there is none. The stored pair
// means that no delimiter starts between m_nDelimiterFrom and m_nDelimiterAt, so any position in
// that range has the same answer.
quint64 ThreadVideoRepair::NextDelimiter(quint64 from)
{
    // Positions only move forward during a scan, so the last answer usually holds.
    if (from >= m_nDelimiterFrom && from <= m_nDelimiterAt)
        return m_nDelimiterAt;
    static const QByteArray delimiter("\x00\x00\x00\x02\x09", 5);
    constexpr int Block = 1 << 20;
    // A window of its own, so that the scan's window is not moved back and forth.
    SourceWindow ahead(fpDamaged, dwScanEnd);
    // Four bytes more than the step, so that a five-byte delimiter starting on the last byte of a
    // block is still seen whole.
    QByteArray block(Block + 4, '\0');
    quint64 pos = from;
    m_nDelimiterFrom = from;
    m_nDelimiterAt = dwScanEnd;
    while (pos < dwScanEnd && !bStopFlag) {
        ahead.read(pos, block.data(), block.size());
        const int at = block.indexOf(delimiter);
        if (at >= 0 && pos + quint64(at) < dwScanEnd) {
            m_nDelimiterAt = pos + quint64(at);
            break;
        }
        pos += Block;
    }
    return m_nDelimiterAt;
}

bool ThreadVideoRepair::DelimitedUnitsFrom(quint64 from, quint64 last)
{
    // A delimiter followed by a unit of a known kind, starting in [from, last].
    unsigned char b[8];
    for (quint64 p = from; p <= last && p < dwScanEnd && !bStopFlag; ++p) {
        m_damaged.read(p, reinterpret_cast<char*>(b), 8);
        if (!isDelimiter(b))
            continue;
        // The delimiter takes 4 + 2 bytes, so the next unit's length starts at p + 6 and its
        // header byte is b[4]. A delimiter at 100 puts them at 106 and 110.
        m_damaged.read(p + 6, reinterpret_cast<char*>(b), 8);
        if (b[0] == 0 && isAvcNalHeader(b[4]))
            return true;
    }
    return false;
}

// Walks the data unit by unit and logs each access unit and sound frame as a start and a length.
// An access unit stays open, counted in pending, until the next delimiter or a sound frame closes
// it. Streams without delimiters go to ScanOtherCodec.
void ThreadVideoRepair::ScanAVCCodecFile()
{
    // An empty range, so that the first NextDelimiter call searches instead of using an answer
    // from an earlier scan.
    m_nDelimiterFrom = 1;
    m_nDelimiterAt = 0;
    bAudFramed = false;
    dwSampleStart = 0;
    dwAudioLength = 0;
    ScanLogWriter log(fpScanLog, m_nScanLogKey);
    unsigned char b[8];

    // Only streams whose access units open with a delimiter are cut here.
    bAudFramed = DelimitedUnitsFrom(0, PrescanEnd);
    if (bStopFlag)
        return;
    if (!bAudFramed) {
        ScanOtherCodec();
        return;
    }

    dwOffset = 0;
    emit SetProgressBarRange(quint32(dwScanEnd));
    // Bytes of the open access unit so far, length fields included.
    quint32 pending = 0;
    quint32 progress = 0;
    bool videoLogged = false;
    quint64 remaining = dwScanEnd;

    while (!bStopFlag && dwOffset < dwScanEnd) {
        bStepAudio = bStepNal = false;
        quint32 step = 0;
        const quint64 o = dwOffset;
        unsigned char w[4];
        m_damaged.read(o, reinterpret_cast<char*>(w), 4);
        emit setProgressvalue(quint32(o));

        // o is at the box type, so the size is four bytes before it, and the type of a first child
        // box is eight bytes after.
        if (std::memcmp(w, "moov", 4) == 0 && m_damaged.isType(o + 8, "mvhd")) {
            dwMoovSize = m_damaged.be32(o - 4);
            if (!bHeaderFound) {
                // ScanHeader works from dwOffset, which is therefore moved to the mvhd type and
                // put back afterwards.
                dwOffset = o + 8;
                ScanHeader();
                dwOffset = o;
            }
            if (o + dwMoovSize == dwScanEnd)
                break;
        }
        // The marker and what follows it, 16 bytes in all, are passed over. The flag keeps the
        // step below from resynchronising, which could run past a unit starting right after them.
        if (isGp(w)) {
            dwOffset += 16;
            bSkipped16 = true;
        }
        // A unit of length 2 is taken as a delimiter: it closes the open access unit and opens the
        // next with its own 4 + 2 = 6 bytes.
        if (be32(w) == 2) {
            if (pending != 0) {
                progress += pending;
                emit setProgressvalue(progress);
                log.writeVideo(dwSampleStart, pending);
                videoLogged = true;
            }
            bStepNal = true;
            dwSampleStart = dwOffset;
            step = 2;
            pending = 6;
        } else {
            unsigned char n[5];
            // Read again because dwOffset may have moved by 16 since w was read.
            m_damaged.read(dwOffset, reinterpret_cast<char*>(n), 5);
            // A unit must lie wholly inside the data and never span a
            // delimiter (its payload cannot hold one): sound bytes that look
            // like a unit header, or a cut-off unit, are not video.
            const quint64 length = be32(n);
            // A zero first byte limits a unit to less than 16 MiB. A length of 1000 adds 1004 to
            // pending, and dwOffset moves on by the same 1004.
            if (n[0] == 0 && isAvcNalHeader(n[4]) && length != 0 && dwOffset + 4 + length <= dwScanEnd &&
                dwOffset + 4 + length <= NextDelimiter(dwOffset + 4)) {
                step = quint32(length);
                bStepNal = true;
                pending += quint32(length) + 4;
            }
            if (AvcAudioStart(n)) {
                if (dwSampleStart != 0 && dwSampleStart < dwOffset) {
                    progress += pending;
                    emit setProgressvalue(progress);
                    log.writeVideo(dwSampleStart, pending);
                    // 0 means that no access unit is open; units met before the next delimiter
                    // have no known start.
                    dwSampleStart = 0;
                    pending = 0;
                        } else if (pending >= 1 && pending <= FlushLimit && dwSampleStart != 0) {
                    // Units counted without a recorded start are not logged:
                    // their position is unknown.
                    progress += pending;
                    emit setProgressvalue(progress);
                    log.writeVideo(dwSampleStart, pending);
                    pending = 0;
                }
                bStepAudio = true;
                dwAudioStart = dwOffset;
                // The first byte is counted here and the run begins at the second, otherwise it
                // would take the same start for the next frame.
                ++dwOffset;
                dwAudioLength = 1;
                if (remaining > 0)
                    AvcAudioRun(log, progress, videoLogged);
                // Cancels the 4 added below for a length field, so that scanning goes on exactly
                // where the run stopped.
                dwOffset -= 4;
                step = 0;
            }
        }

        if (bStepAudio || bStepNal) {
            dwOffset += quint64(step) + 4;
            remaining = remaining > step ? remaining - step : 0;
        } else if (bSkipped16) {
            bSkipped16 = false;
        } else if (remaining > 0 && !bStopFlag) {
            // Resynchronise on the next delimiter (or a movie header that ends the data).
            while (true) {
                ++dwOffset;
                remaining = remaining ? remaining - 1 : 0;
                if (dwOffset >= dwScanEnd || remaining == 0 || bStopFlag)
                    break;
                m_damaged.read(dwOffset, reinterpret_cast<char*>(b), 5);
                if (isDelimiter(b))
                    break;
                // The box type alone could occur in media data, so the mvhd child and an end that
                // fits the scan end are required too.
                if (std::memcmp(b, "moov", 4) == 0 && m_damaged.isType(dwOffset + 8, "mvhd") &&
                    dwOffset + m_damaged.be32(dwOffset - 4) == dwScanEnd) {
                    if (!bHeaderFound) {
                        const quint64 at = dwOffset;
                        dwMoovSize = m_damaged.be32(at - 4);
                        dwOffset = at + 8;
                        ScanHeader();
                        dwOffset = at;
                    }
                    bHeaderFound = true;
                    ++dwOffset;
                    break;
                }
            }
        } else {
            ++dwOffset;
        }
        // Each pass must move forward, or the loop would not end.
        if (dwOffset <= o && !bSkipped16)
            dwOffset = o + 1;
    }
    // The last access unit has no delimiter after it; its units all lie
    // whole inside the file, so it is kept.
    if (!bStopFlag && pending > 6 && dwSampleStart != 0 && dwSampleStart + pending <= dwScanEnd)
        log.writeVideo(dwSampleStart, pending);
}

// Cuts a run of sound into frames, each reaching to the next frame start, and leaves dwOffset
// where the run ended. The caller has set dwAudioStart and counted the first byte, with dwOffset
// on the second.
void ThreadVideoRepair::AvcAudioRun(ScanLogWriter& log, quint32& progress, bool videoLogged)
{
    unsigned char b[5];
    quint64 remaining = dwScanEnd > dwOffset ? dwScanEnd - dwOffset : 0;
    while (true) {
        m_damaged.read(dwOffset, reinterpret_cast<char*>(b), 5);
        const bool moov = std::memcmp(b, "moov", 4) == 0;
        if (isDelimiter(b) || moov) {
            // The box's size field came before its type and was counted as sound, so its four
            // bytes are taken off again.
            if (moov)
                dwAudioLength = dwAudioLength > 4 ? dwAudioLength - 4 : 0;
            progress += dwAudioLength;
            emit setProgressvalue(progress);
            if (dwAudioLength)
                log.writeAudio(dwAudioStart, dwAudioLength);
            return;
        }
        if (isGp(b)) {
            progress += dwAudioLength;
            emit setProgressvalue(progress);
            log.writeAudio(dwAudioStart, dwAudioLength);
            dwAudioStart = 0;
            dwAudioLength = 0;
            dwOffset += 16;
            bSkipped16 = true;
            return;
        }
        if (AvcAudioStart(b)) {
            progress += dwAudioLength;
            emit setProgressvalue(progress);
            // Short pieces are likely chance matches inside a frame; they are dropped, as are
            // frames before the first logged video.
            if (dwAudioLength > AudioLineMinimum && videoLogged)
                log.writeAudio(dwAudioStart, dwAudioLength);
            // The increment below counts the byte at the new start.
            dwAudioLength = 0;
            dwAudioStart = dwOffset;
        }
        if (dwOffset > dwScanEnd)
            return;
        ++dwOffset;
        ++dwAudioLength;
        // A count already 0 on entry wraps to a huge value, which the second test catches. A frame
        // still open at the end of the data is not logged.
        if (--remaining == 0 || remaining > dwScanEnd)
            return;
    }
}
