// Sample scanners for codecs whose frames mark their own bounds: Motion-JPEG
// images and ProRes frames.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <cstring>

namespace {

constexpr quint32 ProResHeader = 8;

bool isJpegStart(const unsigned char* b)
{
    return b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && (b[3] == 0xDB || b[3] == 0xE0 || b[3] == 0xE1);
}

} // namespace

QPair<quint64, quint64> ThreadVideoRepair::OwnMovieBox()
{
    // The damaged file's own movie box, by a walk of its top-level boxes.
    quint64 pos = 0;
    const quint64 size = m_damaged.size();
    while (pos + 8 <= size && !bStopFlag) {
        quint64 box = m_damaged.be32(pos);
        if (box == 1)
            box = m_damaged.be64(pos + 8);
        if (m_damaged.isType(pos + 4, "moov"))
            return {pos, pos + box};
        if (box < 8)
            break;
        pos += box;
    }
    return {0, 0};
}

void ThreadVideoRepair::JpegCodecScan()
{
    emit SetProgressBarRange(quint32(dwScanEnd));
    ScanLogWriter log(fpScanLog, m_nScanLogKey);
    const QPair<quint64, quint64> moov = OwnMovieBox();
    quint32 progress = 0;
    unsigned char b[4];
    dwOffset = 0;
    while (dwOffset < dwScanEnd && !bStopFlag) {
        m_damaged.read(dwOffset, reinterpret_cast<char*>(b), 4);
        if (!isJpegStart(b)) {
            ++dwOffset;
            continue;
        }
        const quint64 start = dwOffset;
        quint64 p = start + 2;
        bool ended = false;
        while (p + 2 <= dwScanEnd && !bStopFlag) {
            if (m_damaged.byteAt(p) == 0xFF && m_damaged.byteAt(p + 1) == 0xD9) {
                ended = true;
                break;
            }
            ++p;
        }
        if (!ended)
            break; // an image without its end marker is not whole
        // The sample is the whole image, its end marker included.
        dwSampleLength = quint32(p + 2 - start);
        progress += dwSampleLength;
        emit setProgressvalue(progress);
        // Images inside the file's own movie box are thumbnails, not frames.
        if (start < moov.first || start >= moov.second)
            log.writeVideo(start, dwSampleLength);
        dwOffset = p + 2;
    }
}

void ThreadVideoRepair::apc_CodecScan()
{
    ScanLogWriter log(fpScanLog, m_nScanLogKey);
    emit SetProgressBarRange(quint32(dwScanEnd));
    quint32 progress = 0;
    dwOffset = 0;
    while (dwOffset < dwScanEnd && !bStopFlag && bProResCodec) {
        if (m_damaged.isType(dwOffset, "icpf")) {
            const quint32 size = m_damaged.be32(dwOffset - 4);
            // A frame holds at least its own size and identifier.
            if (size >= ProResHeader && dwOffset >= 4) {
                progress += size;
                emit setProgressvalue(progress);
                log.writeVideo(dwOffset - 4, size);
                dwOffset += size - ProResHeader;
            }
        }
        ++dwOffset;
    }
}
