// Placing the samples of both tracks by the sample tables of a movie box: the
// clip's own, when it survived, or those of a sample clip recorded the same
// way. The tables say where every picture and every sound frame lies, which
// no scan of the media data can tell for sound frames that carry no marks.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/AccessUnits.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <cmath>

namespace {

constexpr quint32 LargestMovieBox = 256u << 20;

struct Placed {
    bool video;
    quint64 offset;
    quint64 size;
};

} // namespace

quint64 ThreadVideoRepair::MediaDataStart(SourceWindow& file)
{
    // The top-level boxes up to the media data; 0 when they do not lead there.
    quint64 at = 0;
    while (at + 8 <= file.size()) {
        quint64 size = file.be32(at);
        quint64 head = 8;
        if (size == 1) {
            size = file.be64(at + 8);
            head = 16;
        }
        if (file.isType(at + 4, "mdat"))
            return at + head;
        if (size < head)
            return 0;
        at += size;
    }
    return 0;
}

void ThreadVideoRepair::KeepSampleTables(SourceWindow& file, bool reference)
{
    m_tables = MovieTables();
    m_bTablesOfReference = reference;
    m_nTablesDataStart = 0;
    if (dwMoovOffset < 4 || dwMoovSize < 8 || dwMoovSize > LargestMovieBox ||
        dwMoovOffset - 4 + dwMoovSize > file.size())
        return;
    QByteArray moov(int(dwMoovSize), '\0');
    file.read(dwMoovOffset - 4, moov.data(), moov.size());
    m_tables = readMovieTables(moov);
    m_nTablesDataStart = MediaDataStart(file);
}

int ThreadVideoRepair::VideoSampleFits(quint64 offset, quint64 size)
{
    // 1: the bytes are a picture of the track's kind; 0: they are not;
    // -1: the kind cannot be told from its bytes.
    unsigned char b[8];
    if (bJpegCodec) {
        m_damaged.read(offset, reinterpret_cast<char*>(b), 2);
        return b[0] == 0xFF && b[1] == 0xD8;
    }
    if (bProResCodec)
        return m_damaged.isType(offset + 4, "icpf") && m_damaged.be32(offset) == size;
    const bool avc = pVideoStsd.contains("avcC");
    const bool hevc = bHevcCodec || pVideoStsd.contains("hvcC");
    if (!avc && !hevc) {
        // H.263 pictures open with their start code, MPEG-4 Part 2 ones
        // with a start code of the stream's headers or of the plane.
        m_damaged.read(offset, reinterpret_cast<char*>(b), 4);
        if (pVideoStsd.contains("s263") || pVideoStsd.contains("h263"))
            return b[0] == 0 && b[1] == 0 && (b[2] & 0xFC) == 0x80;
        if (pVideoStsd.contains("mp4v"))
            return b[0] == 0 && b[1] == 0 && b[2] == 1 && (b[3] == 0xB0 || b[3] == 0xB3 || b[3] == 0xB6 || b[3] < 0x30);
        return -1;
    }
    const NalCodec codec = hevc ? NalCodec::Hevc : NalCodec::Avc;
    const int lengthSize = nalLengthSize(pVideoStsd);
    const quint64 end = offset + size;
    quint64 p = offset;
    int units = 0;
    while (p + quint64(lengthSize) + 2 <= end) {
        m_damaged.read(p, reinterpret_cast<char*>(b), lengthSize + 3);
        quint64 length = 0;
        for (int i = 0; i < lengthSize; ++i)
            length = (length << 8) | b[i];
        if (length < 2 || !isNalUnitHeader(codec, b + lengthSize))
            return 0;
        p += quint64(lengthSize) + length;
        ++units;
    }
    return units > 0 && p == end;
}

bool ThreadVideoRepair::ScanByTables()
{
    m_nTableVideoSamples = m_nTableSoundSamples = 0;
    m_bRebuiltWhole = false;
    const MovieTables& tables = m_tables;
    if (!tables.usable() || tables.soundTrack < 0 || bStopFlag)
        return false;
    const TrackTables& video = tables.tracks[tables.videoTrack];
    const TrackTables& sound = tables.tracks[tables.soundTrack];
    // A clip's own tables place its samples where they are; a sample clip's
    // describe a file that starts its media data where this one does.
    qint64 shift = 0;
    if (m_bTablesOfReference) {
        const quint64 here = MediaDataStart(m_damaged);
        if (here != 0 && m_nTablesDataStart != 0)
            shift = qint64(here) - qint64(m_nTablesDataStart);
    }
    const quint32 pcmFrame = bTwosCodec ? PcmBytesPerFrame() : 0;

    QVector<Placed> placed;
    quint32 videoSamples = 0, soundSamples = 0;
    quint32 videoChecked = 0;
    bool cut = false;
    const QVector<TableChunk> chunks = tables.chunksInFileOrder();
    for (const TableChunk& chunk : chunks) {
        if (bStopFlag)
            return false;
        const bool isVideo = chunk.track == tables.videoTrack;
        // The chunk's place in this file; one past its end reads as cut off.
        const quint64 back = shift < 0 ? quint64(-shift) : 0;
        const quint64 ahead = shift > 0 ? quint64(shift) : 0;
        if (chunk.offset < back) {
            if (m_bTablesOfReference)
                return false;
            continue;
        }
        quint64 at = chunk.offset - back;
        at = at > dwScanEnd || ahead > dwScanEnd - at ? dwScanEnd + 1 : at + ahead;
        if (!isVideo && pcmFrame) {
            // Sound samples of one size: one record per chunk, as far as the data goes.
            quint64 bytes = chunk.bytes;
            if (at > dwScanEnd || bytes > dwScanEnd - at) {
                cut = true;
                bytes = at < dwScanEnd ? (dwScanEnd - at) / pcmFrame * pcmFrame : 0;
            }
            if (bytes > 0 && bytes <= 0xFFFFFFFFu) {
                placed.append({false, at, bytes});
                soundSamples += quint32(bytes / pcmFrame);
            }
            if (cut)
                break;
            continue;
        }
        for (quint32 s = 0; s < chunk.samples; ++s) {
            const quint64 size = tables.sampleSize(chunk.track, chunk.firstSample + s);
            if (at > dwScanEnd || size > dwScanEnd - at) {
                cut = true;
                break;
            }
            if (isVideo) {
                const int fits = VideoSampleFits(at, size);
                if (fits == 0 || (fits < 0 && m_bTablesOfReference)) {
                    // A sample clip's tables must describe this very data.
                    if (m_bTablesOfReference)
                        return false;
                    at += size;
                    continue;
                }
                ++videoChecked;
                ++videoSamples;
            } else {
                ++soundSamples;
            }
            if (size > 0)
                placed.append({isVideo, at, size});
            at += size;
        }
        if (cut)
            break;
    }
    if (videoChecked == 0)
        return false;

    const bool whole = !cut && videoSamples == video.sampleCount &&
                       (pcmFrame ? true : soundSamples == sound.sampleCount);
    if (!whole) {
        // Keep sound and picture ending together: what one track has past the
        // other's end has nothing to go with.
        const quint32 videoScale = video.timeScale ? video.timeScale : TimeScaleVideo;
        const quint32 videoDelta = video.sampleDelta ? video.sampleDelta : samplePerDuration;
        const quint32 soundScale = sound.timeScale ? sound.timeScale : TimeScaleSound;
        const quint32 soundDelta = pcmFrame ? 1 : (sound.sampleDelta ? sound.sampleDelta : 1024);
        if (videoScale && videoDelta && soundScale) {
            const double frame = double(videoDelta) / videoScale;
            const double delay = pcmFrame ? 0.0 : double(sound.mediaStart);
            auto soundTime = [&] { return (double(soundSamples) * soundDelta - delay) / soundScale; };
            auto videoTime = [&] { return double(videoSamples) * frame; };
            for (int i = placed.size() - 1; i >= 0 && soundTime() > videoTime() + frame; --i) {
                if (placed[i].video)
                    continue;
                const double excess = soundTime() - videoTime();
                if (pcmFrame) {
                    const quint64 frames = quint64(std::ceil(excess * soundScale));
                    const quint64 have = placed[i].size / pcmFrame;
                    const quint64 cutFrames = qMin(frames, have);
                    placed[i].size -= cutFrames * pcmFrame;
                    soundSamples -= quint32(cutFrames);
                    if (placed[i].size == 0)
                        placed.remove(i);
                } else {
                    placed.remove(i);
                    --soundSamples;
                }
            }
            for (int i = placed.size() - 1; i >= 0 && videoTime() > soundTime() + frame; --i) {
                if (!placed[i].video)
                    continue;
                placed.remove(i);
                --videoSamples;
            }
        }
    }

    ScanLogWriter log(fpScanLog, m_nScanLogKey);
    emit SetProgressBarRange(quint32(qMax<qint64>(placed.size(), 1)));
    for (int i = 0; i < placed.size(); ++i) {
        if (placed[i].video)
            log.writeVideo(placed[i].offset, placed[i].size);
        else
            log.writeAudio(placed[i].offset, placed[i].size);
        emit setProgressvalue(quint32(i + 1));
    }
    m_nTableVideoSamples = video.sampleCount;
    m_nTableSoundSamples = pcmFrame ? 0 : sound.sampleCount;
    m_bRebuiltWhole = whole;
    m_nSoundMediaStart = pcmFrame ? 0 : sound.mediaStart;
    return true;
}
