// Placing the samples of both tracks by the sample tables of a movie box: the
// clip's own, when it survived, or those of a sample clip recorded the same
// way. The tables say where every picture and every sound frame lies, which
// no scan of the media data can tell for sound frames that carry no marks.
// When the sample is another recording, the media data is walked instead:
// pictures by their units, sound frames by their syntax or their size.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/AacFrames.h"
#include "videorepair/engine/AccessUnits.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <QMap>
#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 LargestMovieBox = 256u << 20;
constexpr quint32 AacSamplesPerFrame = 1024;
constexpr double LongestSilence = 2.0; // seconds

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
        if (size < head || size > file.size() - at)
            break;
        at += size;
    }
    // A box that does not add up (a movie box before the media data, wiped
    // or overwritten): the media data box is the first one past it, no
    // further than the largest movie box reaches.
    const quint64 last = qMin<quint64>(file.size(), at + LargestMovieBox);
    for (quint64 pos = at; pos + 8 <= last && !bStopFlag; ++pos) {
        if (file.isType(pos + 4, "mdat"))
            return pos + (file.be32(pos) == 1 ? 16 : 8);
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

QByteArray ThreadVideoRepair::SilentSoundSample(quint32 pcmFrame) const
{
    // Integer and float PCM are silent at zero.
    if (pcmFrame)
        return QByteArray(int(pcmFrame), '\0');
    if (const quint32 frame = UncompressedBytesPerFrame())
        return QByteArray(int(frame), '\0');
    return silentAacFrame(aacConfigOf(pSoundStsd));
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

    QVector<PlacedSample> placed;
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
    LogPlaced(placed, videoSamples, soundSamples, whole, pcmFrame);
    m_nTableVideoSamples = video.sampleCount;
    m_nTableSoundSamples = pcmFrame ? 0 : sound.sampleCount;
    m_bRebuiltWhole = whole;
    m_nSoundMediaStart = pcmFrame ? 0 : sound.mediaStart;
    return true;
}

void ThreadVideoRepair::LogPlaced(QVector<PlacedSample>& placed, quint32 videoSamples, quint32 soundSamples,
                                  bool whole, quint32 pcmFrame)
{
    const TrackTables& video = m_tables.tracks[m_tables.videoTrack];
    const TrackTables& sound = m_tables.tracks[m_tables.soundTrack];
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
            quint32 silent = 0;
            double longer = 0;
            auto soundTime = [&] { return (double(soundSamples + silent) * soundDelta - delay) / soundScale; };
            auto videoTime = [&] { return double(videoSamples) * frame + longer; };
            // Sound frames that last longer than a picture (speech, low
            // rates) end up to one of them past the last picture: that
            // picture is shown until the sound ends, rather than a sound
            // frame given up. Pictures shown out of their stored order are
            // left as they are.
            const double soundFrame = double(soundDelta) / soundScale;
            const double over = soundTime() - videoTime();
            if (!pcmFrame && !UncompressedBytesPerFrame() && !bCttsPattern && soundFrame > frame && over > frame &&
                over < frame + soundFrame) {
                longer = over;
                m_dLastPictureLonger = over;
            }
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
            // Pictures past the end of the sound. A camera writes the sound
            // of a moment after the pictures decoded by then, and those are
            // shown a few pictures later: data cut there holds the last
            // pictures without their sound. The sound then ends in silence
            // as long as they last; pictures are given up only where no
            // silence can be made, or where more sound is missing than a
            // cut leaves out.
            const QByteArray silence = SilentSoundSample(pcmFrame);
            const bool silenceLasts = pcmFrame || UncompressedBytesPerFrame() || soundDelta == AacSamplesPerFrame;
            const double shortfall = videoTime() - soundTime();
            if (shortfall > frame && shortfall <= LongestSilence && soundSamples > 0 && !silence.isEmpty() &&
                silenceLasts) {
                silent = quint32(std::lround(shortfall * soundScale / soundDelta));
                m_silentSample = silence;
                m_nSilentSamples = silent;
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
}

quint64 ThreadVideoRepair::AccessUnitAt(quint64 at, quint64 end, NalCodec codec, int lengthSize, quint64 largestUnit)
{
    // The bytes of the coded picture whose units start at `at`, 0 when no
    // whole picture does: units of known kinds, each wholly inside the data,
    // up to the unit that opens the next picture or to bytes that are no unit.
    unsigned char b[8];
    quint64 p = at;
    bool picture = false;
    for (int units = 0; units < 4096 && p + quint64(lengthSize) + 3 <= end; ++units) {
        m_damaged.read(p, reinterpret_cast<char*>(b), lengthSize + 3);
        quint64 length = 0;
        for (int i = 0; i < lengthSize; ++i)
            length = (length << 8) | b[i];
        const unsigned char* header = b + lengthSize;
        if (length < 2 || length > largestUnit || length > end - p - quint64(lengthSize) ||
            !isNalUnitHeader(codec, header))
            break;
        if (picture && opensAccessUnit(codec, header))
            break;
        picture = picture || carriesPicture(codec, header);
        p += quint64(lengthSize) + length;
    }
    return picture ? p - at : 0;
}

bool ThreadVideoRepair::StartCodedPictureAt(quint64 at, bool mpeg4)
{
    unsigned char b[4];
    m_damaged.read(at, reinterpret_cast<char*>(b), 4);
    if (b[0] != 0 || b[1] != 0)
        return false;
    if (!mpeg4)
        return (b[2] & 0xFC) == 0x80; // picture start code, group number 0
    return b[2] == 1 && (b[3] == 0xB0 || b[3] == 0xB3 || b[3] == 0xB6);
}

quint64 ThreadVideoRepair::NextStartCodedPicture(quint64 from, quint64 end, bool mpeg4)
{
    // The picture at `from` runs to the next picture start code; an MPEG-4
    // picture holds its stream headers before its plane, and the plane's
    // code opens the next picture only once one plane was met.
    constexpr int Block = 1 << 16;
    QByteArray block(Block + 3, '\0');
    bool plane = mpeg4 && m_damaged.byteAt(from + 3) == 0xB6;
    for (quint64 pos = from + 3; pos < end && !bStopFlag; pos += Block) {
        const int bytes = int(qMin<quint64>(end - pos, Block + 3));
        m_damaged.read(pos, block.data(), bytes);
        const auto* b = reinterpret_cast<const unsigned char*>(block.constData());
        for (int i = 0; i + 3 < bytes && i < Block; ++i) {
            if (b[i] != 0 || b[i + 1] != 0)
                continue;
            if (!mpeg4) {
                if ((b[i + 2] & 0xFC) == 0x80)
                    return pos + quint64(i);
                continue;
            }
            if (b[i + 2] != 1)
                continue;
            if (b[i + 3] == 0xB6) {
                if (plane)
                    return pos + quint64(i);
                plane = true;
            } else if ((b[i + 3] == 0xB0 || b[i + 3] == 0xB3) && plane) {
                return pos + quint64(i);
            }
        }
    }
    return end;
}

bool ThreadVideoRepair::ScanByChunkWalk()
{
    // A sample recorded the same way, not this very clip: its tables cannot
    // say where this clip's samples lie, but its chunks show how the camera
    // writes them, runs of pictures and runs of sound frames taking turns.
    // The pictures are walked by their units; each run of sound fills the
    // bytes up to the next picture, its raw AAC frames cut one by one by
    // their syntax, its PCM frames all of one size.
    const MovieTables& tables = m_tables;
    if (!m_bTablesOfReference || !tables.usable() || tables.soundTrack < 0 || bStopFlag)
        return false;
    const bool hevc = bHevcCodec || pVideoStsd.contains("hvcC");
    const bool nal = hevc || pVideoStsd.contains("avcC");
    // H.263 and MPEG-4 Part 2 pictures carry no length, only their start codes.
    const bool h263 = !nal && (pVideoStsd.contains("s263") || pVideoStsd.contains("h263"));
    const bool mpeg4 = !nal && !h263 && pVideoStsd.contains("mp4v");
    if (!nal && !h263 && !mpeg4)
        return false;
    const NalCodec codec = hevc ? NalCodec::Hevc : NalCodec::Avc;
    const int lengthSize = nalLengthSize(pVideoStsd);
    const AacConfig aac = aacConfigOf(pSoundStsd);
    const quint32 pcmFrame = UncompressedBytesPerFrame();
    if (!pcmFrame && !aac.usable())
        return false;
    const TrackTables& video = tables.tracks[tables.videoTrack];
    const TrackTables& sound = tables.tracks[tables.soundTrack];

    const quint64 start = MediaDataStart(m_damaged);
    if (start == 0 || start >= dwScanEnd)
        return false;
    quint64 end = dwScanEnd;
    bool cutShort = true; // the data ends where the file was cut, not where its box does
    {
        // A media data box that ends before the file does ends the walk.
        const quint64 head = m_damaged.isType(start - 4, "mdat") ? 8 : 16;
        const quint64 size = head == 8 ? m_damaged.be32(start - 8) : m_damaged.be64(start - 8);
        if (size >= head && start - head + size <= end) {
            end = start - head + size;
            cutShort = false;
        }
    }

    // No unit of this camera's pictures is far larger than the sample's
    // largest picture; a sound frame read as a unit length is.
    quint64 largestPicture = video.constantSize;
    for (quint32 size : video.sizes)
        largestPicture = qMax<quint64>(largestPicture, size);
    const quint64 largestUnit = qMax<quint64>(largestPicture * 4, 1u << 16);
    // The sound chunks of the sample, in frames, most frequent first: where
    // a run of PCM frames is first looked for its end.
    QVector<quint32> runs;
    quint64 largestRun = 0;
    if (pcmFrame) {
        QMap<quint32, int> seen;
        for (quint32 frames : sound.chunkSamples) {
            ++seen[frames];
            largestRun = qMax<quint64>(largestRun, frames);
        }
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            runs.append(it.key());
        std::stable_sort(runs.begin(), runs.end(), [&seen](quint32 a, quint32 b) { return seen[a] > seen[b]; });
        largestRun *= 4;
    }
    const int largestFrame = 768 * aac.channels + 8;
    QByteArray frame(largestFrame, '\0');
    auto soundFrameAt = [&](quint64 at, bool* endsFirst = nullptr) -> quint64 {
        if (endsFirst)
            *endsFirst = false;
        if (!aac.usable() || at >= end)
            return 0;
        const int bytes = int(qMin<quint64>(end - at, quint64(largestFrame)));
        m_damaged.read(at, frame.data(), bytes);
        return quint64(
            aacFrameLength(aac, reinterpret_cast<const unsigned char*>(frame.constData()), bytes, endsFirst));
    };
    auto pictureAt = [&](quint64 at) { return AccessUnitAt(at, end, codec, lengthSize, largestUnit); };

    QVector<PlacedSample> placed;
    quint32 videoSamples = 0, soundSamples = 0;
    emit SetProgressBarRange(quint32(qMin<quint64>(end - start, 0xFFFFFFFFu)));
    quint64 p = start;
    if (!nal) {
        if (!aac.usable())
            return false;
        quint32 longestRun = 0;
        for (quint32 frames : sound.chunkSamples)
            longestRun = qMax(longestRun, frames);
        // Sound before the first picture.
        while (p < end && !StartCodedPictureAt(p, mpeg4) && !bStopFlag) {
            const quint64 bytes = soundFrameAt(p);
            if (bytes == 0)
                return false;
            placed.append({false, p, bytes});
            ++soundSamples;
            p += bytes;
        }
        while (p < end && !bStopFlag) {
            emit setProgressvalue(quint32(qMin<quint64>(p - start, 0xFFFFFFFFu)));
            const quint64 next = NextStartCodedPicture(p, end, mpeg4);
            // A picture, then the sound frames up to the next one: where they
            // start is the first place from which whole frames, no more than
            // the sample's longest run of them, reach the next picture.
            const quint64 span = next - p;
            quint64 soundFrom = 0;
            if (span <= (1u << 24)) {
                QVector<quint32> runTo(int(span) + 1, 0);
                QVector<bool> reaches(int(span) + 1, false);
                reaches[int(span)] = true;
                for (quint64 at = next; at-- > p + 8 && !bStopFlag;) {
                    const quint64 bytes = soundFrameAt(at);
                    const quint64 to = at + bytes - p;
                    if (bytes == 0 || to > span || !reaches[int(to)])
                        continue;
                    const quint32 frames = runTo[int(to)] + 1;
                    if (longestRun && frames > longestRun)
                        continue;
                    reaches[int(at - p)] = true;
                    runTo[int(at - p)] = frames;
                    soundFrom = at;
                }
            }
            if (next == end && cutShort && soundFrom == 0) {
                // The last picture, cut off in it or in the sound after it:
                // it is whole when whole sound frames follow it, up to one
                // the cut ends.
                for (quint64 at = p + 8; at < end && soundFrom == 0 && !bStopFlag; ++at) {
                    quint64 q = at;
                    quint32 frames = 0;
                    bool endsFirst = false;
                    while (quint64 bytes = soundFrameAt(q, &endsFirst)) {
                        q += bytes;
                        ++frames;
                    }
                    if (frames >= 1 && (endsFirst || q == end))
                        soundFrom = at;
                }
                if (soundFrom == 0)
                    break;
                quint64 q = soundFrom;
                placed.append({true, p, soundFrom - p});
                ++videoSamples;
                while (quint64 bytes = soundFrameAt(q)) {
                    placed.append({false, q, bytes});
                    ++soundSamples;
                    q += bytes;
                }
                break;
            }
            const quint64 pictureEnd = soundFrom ? soundFrom : next;
            placed.append({true, p, pictureEnd - p});
            ++videoSamples;
            for (quint64 at = pictureEnd; at < next;) {
                const quint64 bytes = soundFrameAt(at);
                placed.append({false, at, bytes});
                ++soundSamples;
                at += bytes;
            }
            p = next;
        }
    }
    while (nal && p < end && !bStopFlag) {
        emit setProgressvalue(quint32(qMin<quint64>(p - start, 0xFFFFFFFFu)));
        quint64 picture = pictureAt(p);
        quint64 soundFrame = soundFrameAt(p);
        if (picture && soundFrame) {
            // Bytes that read both ways: the reading after which the data
            // goes on as pictures or sound is the right one.
            auto goesOn = [&](quint64 next) { return next == end || pictureAt(next) || soundFrameAt(next); };
            if (goesOn(p + soundFrame) && !goesOn(p + picture))
                picture = 0;
            else
                soundFrame = 0;
        }
        if (picture) {
            placed.append({true, p, picture});
            ++videoSamples;
            p += picture;
            continue;
        }
        if (soundFrame) {
            placed.append({false, p, soundFrame});
            ++soundSamples;
            p += soundFrame;
            continue;
        }
        // Bytes that are neither (damage inside the data): the walk goes on
        // at the next picture that a picture or a sound frame follows.
        auto resume = [&](quint64 from) {
            m_bDataCut = true;
            for (quint64 at = from; at < end && !bStopFlag; ++at) {
                const quint64 bytes = pictureAt(at);
                if (bytes && at + bytes < end && (pictureAt(at + bytes) || soundFrameAt(at + bytes)))
                    return at;
            }
            return end;
        };
        if (!pcmFrame || videoSamples == 0) {
            p = resume(p + 1);
            continue;
        }
        // A run of PCM frames: up to the next picture, or the end of the data.
        quint64 frames = 0;
        for (quint32 candidate : runs) {
            const quint64 next = p + quint64(candidate) * pcmFrame;
            if (candidate > 0 && next <= end && (next == end || pictureAt(next))) {
                frames = candidate;
                break;
            }
        }
        for (quint64 k = 1; frames == 0 && k <= largestRun && p + k * pcmFrame <= end && !bStopFlag; ++k) {
            const quint64 next = p + k * pcmFrame;
            if (next + pcmFrame > end || pictureAt(next))
                frames = k;
        }
        if (frames == 0 || frames * pcmFrame > 0xFFFFFFFFu) {
            p = resume(p + 1);
            continue;
        }
        placed.append({false, p, frames * pcmFrame});
        soundSamples += quint32(frames);
        p += frames * pcmFrame;
    }
    if (bStopFlag || videoSamples == 0)
        return false;
    LogPlaced(placed, videoSamples, soundSamples, false, pcmFrame);
    m_nTableVideoSamples = m_nTableSoundSamples = 0;
    m_bRebuiltWhole = false;
    m_nSoundMediaStart = pcmFrame ? 0 : sound.mediaStart;
    m_nPcmChunkFrame = bTwosCodec ? 0 : pcmFrame;
    m_bDataCut = m_bDataCut || cutShort;
    return true;
}
