// The fallback scan of length-prefixed H.264 without delimiters whose sound
// is uncompressed PCM, as cameras store it: one access unit per video
// sample, and the sound between the pictures in pieces no smaller than the
// sample's chunks (90,000 bytes at most).
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/AccessUnits.h"
#include "videorepair/engine/MovieBoxes.h"
#include "videorepair/engine/NalUnits.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr quint64 FillerSkip = 1024;

bool isFiller(const unsigned char* b)
{
    static const unsigned char a[] = {0x00, 0x1C, 0x01, 0x00};
    static const unsigned char c[] = {0x00, 0x08, 0x01, 0x00};
    static const unsigned char d[] = {0x00, 0x00, 0x00, 0xB8, 0x6B, 0x6B, 0x61, 0x64};
    return std::memcmp(b, a, sizeof a) == 0 || std::memcmp(b, c, sizeof c) == 0 || std::memcmp(b, d, sizeof d) == 0;
}

bool isSteppedBox(const unsigned char* w)
{
    static const char* const boxes[] = {"free", "wide", "pict", "meta", "meco", "uuid",
                                        "pdin", "mdat", "ftyp", "udta", "moov"};
    return std::any_of(std::begin(boxes), std::end(boxes),
                       [w](const char* box) { return std::memcmp(w, box, 4) == 0; });
}

// A length field (a 4-byte one of a unit below 16 MiB starts with a zero
// byte) before a unit of a known kind; non-reference slices marked 0x61 too.
bool hasUnitShape(const unsigned char* b, int lengthSize)
{
    return (lengthSize < 4 || b[0] == 0) && (isAvcNalHeader(b[lengthSize]) || b[lengthSize] == 0x61);
}

} // namespace

bool ThreadVideoRepair::PcmModeUnitAt(quint64 at, int lengthSize, quint64* next)
{
    // A unit of a known kind whose length stays inside the data.
    unsigned char b[8];
    m_damaged.read(at, reinterpret_cast<char*>(b), 8);
    if (!hasUnitShape(b, lengthSize))
        return false;
    quint32 length = 0;
    for (int i = 0; i < lengthSize; ++i)
        length = (length << 8) | b[i];
    if (length == 0 || at + quint64(lengthSize) + length > dwScanEnd)
        return false;
    *next = at + quint64(lengthSize) + length;
    return true;
}

bool ThreadVideoRepair::PcmModeFollower(quint64 at, int lengthSize)
{
    // What may follow a unit: another unit, the movie box, or the end of the
    // data (zeros where a header was wiped).
    quint64 next = 0;
    if (at == dwScanEnd || PcmModeUnitAt(at, lengthSize, &next) || m_damaged.isType(at, "moov"))
        return true;
    unsigned char b[8];
    m_damaged.read(at, reinterpret_cast<char*>(b), 8);
    return std::all_of(b, b + 8, [](unsigned char x) { return x == 0; });
}

quint64 ThreadVideoRepair::PcmSoundPieceEnd(quint64 start, int lengthSize)
{
    // A piece runs to a filler, the movie box or the next confirmed unit;
    // 0 when it reaches the end of the data first.
    for (quint64 c = start + SmallestSoundChunk(); c < dwScanEnd && !bStopFlag; ++c) {
        unsigned char b[8];
        m_damaged.read(c, reinterpret_cast<char*>(b), 8);
        quint64 next = 0;
        if (isFiller(b) || std::memcmp(b, "moov", 4) == 0 ||
            (PcmModeUnitAt(c, lengthSize, &next) && PcmModeFollower(next, lengthSize)))
            return c;
    }
    return 0;
}

void ThreadVideoRepair::ScanOtherCodecPcm()
{
    ScanLogWriter log(fpScanLog, m_nScanLogKey);
    const quint64 end = dwScanEnd;
    const int lengthSize = nalLengthSize(pVideoStsd);
    emit SetProgressBarRange(quint32(end));
    quint32 progress = 0;
    quint32 open = 0;          // bytes of the open video sample (one access unit)
    bool openPicture = false;  // the open sample holds a picture
    quint64 sampleStart = 0;
    quint64 takenEnd = 0;
    bool videoLogged = false;

    auto closeSample = [&] {
        if (open != 0 && openPicture) {
            progress += open;
            emit setProgressvalue(progress);
            log.writeVideo(sampleStart, open);
            videoLogged = true;
        }
        open = 0;
        openPicture = false;
    };

    quint64 p = 4;
    unsigned char w[8];
    while (p < end && !bStopFlag) {
        m_damaged.read(p, reinterpret_cast<char*>(w), 8);
        const quint32 boxSize = p >= 4 ? m_damaged.be32(p - 4) : 0;
        if (isSteppedBox(w)) {
            if (std::memcmp(w, "mdat", 4) == 0)
                p += boxSize == 1 ? 12 : 4;
            else
                p += std::max<quint64>(boxSize, 1);
            continue;
        }
        if (isMovieBoxChild(w) && boxSize >= 8) {
            p += boxSize;
            continue;
        }
        if (isFiller(w)) {
            p += FillerSkip;
            continue;
        }
        if (hasUnitShape(w, lengthSize)) {
            quint64 next = 0;
            if (!PcmModeUnitAt(p, lengthSize, &next)) {
                // A length of 0, or one that runs past the end of the data.
                ++p;
                continue;
            }
            // The last unit before the sound is as whole as one followed by
            // a unit: the sound piece after it closes at the next picture.
            const bool confirmed = PcmModeFollower(next, lengthSize) || PcmSoundPieceEnd(next, lengthSize) != 0;
            const unsigned char* header = w + lengthSize;
            if (confirmed) {
                if (open != 0 && openPicture && opensAccessUnit(NalCodec::Avc, header))
                    closeSample();
                if (open == 0)
                    sampleStart = p;
                open += quint32(next - p);
                openPicture = openPicture || carriesPicture(NalCodec::Avc, header);
                takenEnd = next;
                p = next;
            } else {
                closeSample();
                p += std::max<quint64>(next - p - quint64(lengthSize), 1);
            }
            continue;
        }

        // Sound: the access unit before it is complete.
        closeSample();
        const quint64 pieceEnd = PcmSoundPieceEnd(p, lengthSize);
        if (pieceEnd == 0)
            break; // a piece cut off by the end of the data
        unsigned char b[8];
        m_damaged.read(pieceEnd, reinterpret_cast<char*>(b), 8);
        const bool movieBox = std::memcmp(b, "moov", 4) == 0;
        const quint64 size = pieceEnd - p - (movieBox ? 4 : 0);
        progress += quint32(size);
        emit setProgressvalue(progress);
        if (videoLogged)
            log.writeAudio(p, size);
        if (isFiller(b))
            p = pieceEnd + FillerSkip;
        else if (movieBox)
            p = pieceEnd + std::max<quint64>(m_damaged.be32(pieceEnd - 4), 1);
        else
            p = pieceEnd;
    }
    // The last picture is kept when nothing of it is missing.
    if (!bStopFlag && open != 0 && openPicture && WholeAccessUnitBefore(takenEnd, NalCodec::Avc, lengthSize))
        closeSample();
}
