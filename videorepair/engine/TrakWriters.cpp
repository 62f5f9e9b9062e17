// The video and sound tracks of a repaired QuickTime/MP4 file, built from
// the samples of the scan log in the order they lie in the new media data.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/AtomBytes.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <cmath>

#include <climits>

namespace {

constexpr quint32 VideoStsdLimit = 1 << 20; // as the header parse keeps it
// A sound description longer than this many bytes is left out by WriteSoundTrak, which then writes
// its sample table without one.
constexpr quint32 SoundStsdLimit = 599;
// Used when the header gave no duration for a sound sample, that is when samplePerDurationSound is
// 0.
constexpr quint32 AacFrameDuration = 1024;
// The packed language code holds three letters of 5 bits, each counted from 'a' as 1: 5, 14 and 7
// give "eng".
constexpr quint16 LanguageEnglish = 0x15C7;

// Builds a 92-byte "tkhd" whose duration stays 0, 28 bytes in, until the track writer patches it.
// Width and height are 16.16 fixed point, hence the shift: 640 is stored as 0x02800000. The sound
// track passes 0 for both.
QByteArray trackHeader(quint32 trackId, quint16 volume, quint32 width, quint32 height)
{
    return AtomBytes().u32(92).type("tkhd").u32(0x0000000F).u32(0).u32(0).u32(trackId).u32(0)
        .u32(0).zeros(8).u16(0).u16(0).u16(volume).u16(0).unityMatrix()
        .u32(width << 16).u32(height << 16).data();
}

// Time scale and duration are left 0 here, at bytes 20 and 24 of the box. The track writers patch
// them there, so the field order must not change.
QByteArray mediaHeader()
{
    return AtomBytes().u32(32).type("mdhd").u32(0).u32(0).u32(0).u32(0).u32(0)
        .u16(LanguageEnglish).u16(0).data();
}

// Serves both handler kinds of a QuickTime track: "mhlr" names the media type, "dhlr" the data
// handler. The final two zero bytes are an empty name, and the fixed size of 34 counts them.
QByteArray handler(const char* type, const char* subtype)
{
    return AtomBytes().u32(34).type("hdlr").u32(0).type(type).type(subtype).zeros(12).u16(0).data();
}

// The sizes nest: 12 for "alis", 28 for the "dref" around it, 36 for the "dinf". Flag 1 on the
// "alis" entry says the media data lies in this same file.
QByteArray dataInformation()
{
    return AtomBytes().u32(36).type("dinf").u32(28).type("dref").u32(0).u32(1)
        .u32(12).type("alis").u32(1).data();
}

// stsc entries, one run per chunk; neighbours with the same count share an entry.
QByteArray sampleToChunk(const QList<quint64>& perChunk)
{
    AtomBytes entries;
    quint32 count = 0;
    // No real count equals this value, so the first chunk always opens an entry.
    quint64 previous = ~quint64(0);
    for (int k = 0; k < perChunk.size(); ++k) {
        if (perChunk[k] == previous)
            continue;
        previous = perChunk[k];
        // An entry holds the first chunk it applies to, counted from 1, the samples per chunk and
        // description 1. Counts 3, 3, 5 give (1, 3, 1) and (3, 5, 1); the second chunk is covered
        // by the first entry.
        entries.u32(quint32(k + 1)).u32(quint32(perChunk[k])).u32(1);
        ++count;
    }
    return AtomBytes().u32(quint32(16 + entries.size())).type("stsc").u32(0).u32(count)
        .bytes(entries.data()).data();
}

// The 64-bit "co64" form is used whatever the offsets are, so chunks beyond 4 GB can be addressed.
// The box takes 16 bytes plus 8 for each chunk.
QByteArray chunkOffsets(const QVector<quint64>& offsets)
{
    AtomBytes atom;
    atom.u32(quint32(16 + 8 * offsets.size())).type("co64").u32(0).u32(quint32(offsets.size()));
    for (quint64 offset : offsets)
        atom.u64(offset);
    return atom.data();
}

} // namespace

// Rebuilds the chunk lists both track writers use. Offsets are summed from record sizes, so the
// copied samples must lie back to back from m_nMediaDataStart. With a start of 48 and records
// video 100, video 50, sound 32, video 80, the video chunks start at 48 (two samples) and 230
// (one), and the sound chunk at 198.
void ThreadVideoRepair::CountChunks()
{
    // Chunks are the runs of samples of one kind, in media-data order; every
    // run is a chunk, the first and the last included.
    m_nVideoFrameCount = m_nAudioFrameCount = 0;
    m_listVideoChunkSamples.clear();
    m_listAudioChunkSamples.clear();
    m_videoChunkOffsets.clear();
    m_audioChunkOffsets.clear();
    m_audioChunkBytes.clear();
    quint64 position = m_nMediaDataStart;
    // The kind of the previous record: -1 before the first, 1 for video, 0 for sound. A change of
    // kind opens a chunk.
    int last = -1;
    for (const ScanLogRecord& record : qAsConst(m_copiedRecords)) {
        if (record.video) {
            if (last != 1) {
                m_videoChunkOffsets.append(position);
                m_listVideoChunkSamples.append(0);
            }
            ++m_listVideoChunkSamples.last();
            ++m_nVideoFrameCount;
            last = 1;
        } else {
            if (last != 0) {
                m_audioChunkOffsets.append(position);
                m_listAudioChunkSamples.append(0);
                m_audioChunkBytes.append(0);
            }
            ++m_listAudioChunkSamples.last();
            // PCM sound needs the bytes of a chunk, because its samples are counted by dividing
            // them by the frame size, not by counting records.
            m_audioChunkBytes.last() += record.size;
            ++m_nAudioFrameCount;
            last = 0;
        }
        position += record.size;
    }
    // The silence lies directly behind the last copied record. It extends the last sound chunk
    // when that record was sound; otherwise it gets a chunk of its own at the end position.
    if (m_bSilenceWritten) {
        if (last != 0) {
            m_audioChunkOffsets.append(position);
            m_listAudioChunkSamples.append(0);
            m_audioChunkBytes.append(0);
        }
        m_listAudioChunkSamples.last() += int(m_nSilentSamples);
        m_audioChunkBytes.last() += quint64(m_silentSample.size()) * m_nSilentSamples;
        m_nAudioFrameCount += m_nSilentSamples;
    }
    m_nVideoChunkCount = quint32(m_videoChunkOffsets.size());
    m_nRunVideoFrames = m_listVideoChunkSamples.isEmpty() ? 0 : quint32(m_listVideoChunkSamples.last());
}

// Writes the video "trak" at dwOffset with zero sizes and durations, then patches them once the
// contents are known. It also sets the media data start and runs CountChunks, whose lists
// WriteSoundTrak reads, so it has to run before the sound track is written.
void ThreadVideoRepair::WriteVideoTrak()
{
    if (dwFtypSize == 0)
        dwFtypSize = 32;
    // Every chunk offset of both tracks is counted from here, so this must match where the first
    // sample is written: a "ftyp" size of 32 puts it at 48.
    m_nMediaDataStart = quint64(dwFtypSize) + 16;
    CountChunks();
    const quint32 frames = m_nVideoFrameCount;

    const quint64 trak = dwOffset;
    PutBytes(AtomBytes().u32(0).type("trak").data());
    const quint64 tkhdDuration = dwOffset + 28;
    PutBytes(trackHeader(1, 0x0100, VFrameWidth, VFrameHeight));
    // The duration follows 8 bytes of "edts" header, 8 of "elst" header, 4 of version and flags
    // and 4 of entry count. The media time comes right after it and is kept in a member to be set
    // later.
    const quint64 elstDuration = dwOffset + 24;
    m_nElstMediaTimePos = elstDuration + 4;
    PutBytes(AtomBytes().u32(36).type("edts").u32(28).type("elst").u32(0).u32(1).u32(0).u32(0)
                 .u32(0x00010000).data());
    const quint64 mdia = dwOffset;
    PutBytes(AtomBytes().u32(0).type("mdia").data());
    const quint64 mdhdTimeScale = dwOffset + 20;
    PutBytes(mediaHeader());
    PutBytes(handler("mhlr", "vide"));
    const quint64 minf = dwOffset;
    PutBytes(AtomBytes().u32(0).type("minf").data());
    PutBytes(AtomBytes().u32(20).type("vmhd").u32(1).u16(0x0040).u16(0x8000).u16(0x8000).u16(0x8000).data());
    PutBytes(handler("dhlr", "alis"));
    PutBytes(dataInformation());
    const quint64 stbl = dwOffset;
    PutBytes(AtomBytes().u32(0).type("stbl").data());

    // Only a description read for this very file is written.
    if (!pVideoStsd.isEmpty() && quint32(pVideoStsd.size()) == dwVideoStsdSize &&
        dwVideoStsdSize <= VideoStsdLimit)
        PutBytes(pVideoStsd);
    // Once cleared, the description cannot end up in the track of another file.
    pVideoStsd.clear();

    // The last picture may be shown longer, until the sound ends.
    const quint32 longer =
        frames > 0 && m_dLastPictureLonger > 0 ? quint32(std::lround(m_dLastPictureLonger * TimeScaleVideo)) : 0;
    // Only the last picture gets the extra time. For 100 frames of 1000 units and 500 extra, the
    // entries are 99 of 1000 and 1 of 1500. A single frame takes the other branch, with the sum in
    // one entry.
    if (longer > 0 && frames > 1)
        PutBytes(AtomBytes().u32(32).type("stts").u32(0).u32(2).u32(frames - 1).u32(samplePerDuration).u32(1)
                     .u32(samplePerDuration + longer).data());
    else
        PutBytes(AtomBytes().u32(24).type("stts").u32(0).u32(1).u32(frames).u32(samplePerDuration + longer).data());

    if (bCttsPattern) {
        // The pattern of the header repeats over the track, never past its last sample.
        QList<quint64> pattern;
        // A first offset of 0 means that the first sample stands outside the repetition: it gets 0
        // below, and only the other two values repeat. Offsets 200 and 100 over four frames then
        // give 0, 200, 100, 200.
        if (dwCttsOffset1 != 0)
            pattern = {dwCttsOffset1, dwCttsOffset2, dwCttsOffset3};
        else
            pattern = {dwCttsOffset2, dwCttsOffset3};
        AtomBytes entries;
        quint32 count = 0;
        m_cttsPattern.clear();
        if (dwCttsOffset1 == 0 && frames > 0)
            m_cttsPattern.append(0);
        for (int i = 0; quint32(m_cttsPattern.size()) < frames; ++i)
            m_cttsPattern.append(quint32(pattern[i % pattern.size()]));
        // One entry per sample, all 0 until the decoder has shown the order
        // in which the pictures are presented (SetCompositionOffsets).
        for (count = 0; count < frames; ++count)
            entries.u32(1).u32(0);
        // The entries start after size, type, version and count, 4 bytes each. An entry is 8
        // bytes, a count of 1 and then the offset, so each sample's offset can be overwritten in
        // place.
        m_nCttsEntriesPos = dwOffset + 16;
        PutBytes(AtomBytes().u32(quint32(16 + entries.size())).type("ctts").u32(0).u32(count)
                     .bytes(entries.data()).data());
    }

    QList<quint64> perChunk;
    for (int samples : m_listVideoChunkSamples)
        perChunk.append(quint64(samples));
    PutBytes(sampleToChunk(perChunk));

    AtomBytes sizes;
    // A common size of 0 announces a table with one size per sample. It must hold exactly as many
    // values as CountChunks found video records.
    sizes.u32(20 + 4 * frames).type("stsz").u32(0).u32(0).u32(frames);
    PutBytes(sizes.data());
    {
        AtomBytes batch;
        for (const ScanLogRecord& record : qAsConst(m_copiedRecords)) {
            if (!record.video)
                continue;
            batch.u32(record.size);
            // Sizes go out in blocks of 64 KB, 16384 samples, so a long clip neither needs its
            // whole table in memory nor a write per sample.
            if (batch.size() >= 65536) {
                PutBytes(batch.data());
                batch = AtomBytes();
            }
        }
        PutBytes(batch.data());
    }
    PutBytes(chunkOffsets(m_videoChunkOffsets));

    // Each of these boxes is the last child of the one around it, so all end at the current
    // dwOffset and differ only in where they began.
    PatchBE32(stbl, quint32(dwOffset - stbl));
    PatchBE32(minf, quint32(dwOffset - minf));
    PatchBE32(mdia, quint32(dwOffset - mdia));
    m_nVideoTrakSize = quint32(dwOffset - trak);
    PatchBE32(trak, m_nVideoTrakSize);
    // The movie box is complete at this point even if no sound track follows; WriteSoundTrak
    // measures and patches it again after its own track.
    m_nMoovSize = quint32(dwOffset - dwMoovOffset);
    PatchBE32(dwMoovOffset, m_nMoovSize);

    // This equals the sum of the "stts" entries. Movie and video media share TimeScaleVideo, so
    // the one number fits the movie, track, edit and media durations alike.
    const quint32 duration = frames * samplePerDuration + longer;
    PatchBE32(mdhdTimeScale + 4, duration);
    PatchBE32(dwMvhdDurationPos, duration);
    PatchBE32(elstDuration, duration);
    PatchBE32(tkhdDuration, duration);
    PatchBE32(dwMvhdTimeScalePos, TimeScaleVideo);
    PatchBE32(mdhdTimeScale, TimeScaleVideo);
}

quint32 ThreadVideoRepair::UncompressedBytesPerFrame() const
{
    // Integer and float PCM of the QuickTime kinds; version 1 of the sound
    // description states the bytes of a frame, version 0 only the channels.
    if (bTwosCodec)
        return PcmBytesPerFrame();
    // Bytes up to 43 are read below: the format code at 20, the version at 32 and the channel
    // count at 40.
    if (pSoundStsd.size() < 44)
        return 0;
    const QByteArray kind = pSoundStsd.mid(20, 4);
    const quint32 width = kind == "in24" ? 3 : kind == "in32" || kind == "fl32" ? 4 : kind == "fl64" ? 8 : 0;
    if (width == 0)
        return 0;
    // The cast to quint8 keeps bytes of 0x80 and above from turning negative before they are
    // shifted together.
    const auto at = [this](int i) { return quint8(pSoundStsd[i]); };
    const quint32 version = (quint32(at(32)) << 8) | at(33);
    if (version == 1 && pSoundStsd.size() >= 64) {
        // The stated frame size is taken only if it is a whole number of samples for at most 64
        // channels. Otherwise the channel count decides: two channels of "in24" give 6 bytes.
        const quint32 frame = (quint32(at(60)) << 24) | (quint32(at(61)) << 16) | (quint32(at(62)) << 8) | at(63);
        if (frame > 0 && frame % width == 0 && frame <= 64 * width)
            return frame;
    }
    const quint32 channels = (quint32(at(40)) << 8) | at(41);
    return channels > 0 && channels <= 64 ? channels * width : 0;
}

quint32 ThreadVideoRepair::PcmBytesPerFrame() const
{
    // Sound description version 0/1: channels and bits per sample of the first entry.
    if (pSoundStsd.size() >= 44) {
        const auto at = [this](int i) { return quint8(pSoundStsd[i]); };
        const quint32 channels = (quint32(at(40)) << 8) | at(41);
        const quint32 bits = (quint32(at(42)) << 8) | at(43);
        // Two channels of 16 bits give 4 bytes. Sample sizes that are no whole number of bytes
        // fall through to the default.
        if (channels > 0 && bits >= 8 && bits % 8 == 0)
            return channels * bits / 8;
    }
    // The result is never 0, which WriteSoundTrak relies on when it divides by it.
    return 4;
}

void ThreadVideoRepair::WriteSoundTrak()
{
    // Uncompressed sound logged as whole chunks of one frame size.
    const bool pcm = bTwosCodec || m_nPcmChunkFrame > 0;
    // This has to be read before pSoundStsd is cleared further down, since PcmBytesPerFrame would
    // then only return its default.
    const quint32 bytesPerFrame = m_nPcmChunkFrame ? m_nPcmChunkFrame : PcmBytesPerFrame();
    const quint64 trak = dwOffset;
    PutBytes(AtomBytes().u32(0).type("trak").data());
    const quint64 tkhdDuration = dwOffset + 28;
    PutBytes(trackHeader(2, 0x0100, 0, 0));
    // The encoder's delay, as the clip's tables gave it: the first sound
    // frames only prime the decoder and are not played.
    quint64 elst = 0;
    // The edit's media time is a signed 32-bit field, so a larger delay would read as negative; no
    // edit list is written then.
    if (m_nSoundMediaStart > 0 && m_nSoundMediaStart <= 0x7FFFFFFF) {
        // Points at the version field of "elst", 8 bytes before its duration. Left at 0, it also
        // tells the code below that there is no edit list.
        elst = dwOffset + 16;
        PutBytes(AtomBytes().u32(36).type("edts").u32(28).type("elst").u32(0).u32(1).u32(0)
                     .u32(quint32(m_nSoundMediaStart)).u32(0x00010000).data());
    }
    const quint64 mdia = dwOffset;
    PutBytes(AtomBytes().u32(0).type("mdia").data());
    const quint64 mdhdTimeScale = dwOffset + 20;
    PutBytes(mediaHeader());
    PutBytes(handler("mhlr", "soun"));
    const quint64 minf = dwOffset;
    PutBytes(AtomBytes().u32(0).type("minf").data());
    PutBytes(AtomBytes().u32(16).type("smhd").u32(0).u16(0).u16(0).data());
    PutBytes(handler("dhlr", "alis"));
    PutBytes(dataInformation());
    const quint64 stbl = dwOffset;
    PutBytes(AtomBytes().u32(0).type("stbl").data());

    if (!pSoundStsd.isEmpty() && quint32(pSoundStsd.size()) == dwSoundStsdSize &&
        dwSoundStsdSize <= SoundStsdLimit)
        PutBytes(pSoundStsd);
    pSoundStsd.clear();

    QList<quint64> perChunk;
    quint64 samples = 0;
    if (pcm) {
        // One PCM sample is one frame over all channels: a chunk of 4096 bytes at 4 bytes per
        // frame counts as 1024 samples.
        for (quint64 bytes : m_audioChunkBytes) {
            perChunk.append(bytes / bytesPerFrame);
            samples += bytes / bytesPerFrame;
        }
    } else {
        for (int frames : m_listAudioChunkSamples)
            perChunk.append(quint64(frames));
        samples = m_nAudioFrameCount;
    }
    // Compressed sound frames last as long as the header's first sound
    // sample says (160 for speech, 1024 for AAC).
    const quint32 sampleDuration = pcm ? 1 : samplePerDurationSound ? samplePerDurationSound : AacFrameDuration;
    PutBytes(AtomBytes().u32(24).type("stts").u32(0).u32(1).u32(quint32(samples)).u32(sampleDuration).data());
    PutBytes(sampleToChunk(perChunk));

    if (pcm) {
        // All PCM samples have the same size, so it is stated once and no table follows.
        PutBytes(AtomBytes().u32(20).type("stsz").u32(0).u32(bytesPerFrame).u32(quint32(samples)).data());
    } else {
        PutBytes(AtomBytes().u32(20 + 4 * m_nAudioFrameCount).type("stsz").u32(0).u32(0)
                     .u32(m_nAudioFrameCount).data());
        AtomBytes batch;
        for (const ScanLogRecord& record : qAsConst(m_copiedRecords)) {
            if (record.video)
                continue;
            batch.u32(record.size);
            if (batch.size() >= 65536) {
                PutBytes(batch.data());
                batch = AtomBytes();
            }
        }
        // The silent samples are already in m_nAudioFrameCount, so their sizes must follow those
        // of the records or the table would be shorter than its count.
        for (quint32 i = 0; m_bSilenceWritten && i < m_nSilentSamples; ++i)
            batch.u32(quint32(m_silentSample.size()));
        PutBytes(batch.data());
    }
    PutBytes(chunkOffsets(m_audioChunkOffsets));

    PatchBE32(stbl, quint32(dwOffset - stbl));
    PatchBE32(minf, quint32(dwOffset - minf));
    PatchBE32(mdia, quint32(dwOffset - mdia));
    PatchBE32(trak, quint32(dwOffset - trak));
    m_nMoovSize = quint32(dwOffset - dwMoovOffset);
    PatchBE32(dwMoovOffset, m_nMoovSize);

    const quint64 duration = samples * sampleDuration;
    PatchBE32(mdhdTimeScale, TimeScaleSound);
    PatchBE32(mdhdTimeScale + 4, quint32(duration));
    // The track header counts in the movie's time scale, the video one.
    const quint64 shown = elst && duration > m_nSoundMediaStart ? duration - m_nSoundMediaStart : duration;
    // Multiplying before dividing keeps the precision. With a sound scale of 48000 and a video
    // scale of 600, 482048 units less a delay of 2048 leave 480000, which is 6000 in movie units.
    const quint64 movieDuration = TimeScaleSound ? shown * TimeScaleVideo / TimeScaleSound : 0;
    PatchBE32(tkhdDuration, quint32(movieDuration));
    if (elst)
        PatchBE32(elst + 8, quint32(movieDuration));
    // The silence at the end is no sound recovered.
    const quint64 silence = m_bSilenceWritten ? quint64(m_nSilentSamples) * sampleDuration : 0;
    const quint64 heard = shown > silence ? shown - silence : 0;
    // Continuing at 48000, 24 silent samples of 1024 units take 24576 off the 480000, leaving
    // 455424 or 9488 ms. Without a sound time scale the result is -1, the value for no sound.
    m_nSoundMs = TimeScaleSound ? int(qMin<quint64>(heard * 1000 / TimeScaleSound, INT_MAX)) : -1;
}
