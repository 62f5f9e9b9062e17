/*
 * Parses a movie box held in memory into sample tables per track, then turns those into a list of
 * chunks sorted by file offset. readMovieTables hands the trak boxes to readTrack, which descends
 * through the nested boxes with children and find, and keeps a track only when its chunk runs add
 * up to its sample count. Entry counts are held against the length of their box before the entries
 * are read. chunksInFileOrder relies on readTrack having given chunkOffsets and chunkSamples the
 * same length.
 */
#include "videorepair/engine/SampleTables.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

struct Box {
    int start = 0;   // of the payload
    int end = 0;     // past the payload
    char type[4] = {};
    // The type has no terminating zero, so exactly four bytes are compared and name must hold at
    // least four.
    bool is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
};

// Does no bounds check: the caller must know that four bytes lie at `at`. The casts come before
// the shifts because a byte promoted to int could overflow when shifted by 24.
quint32 be32(const QByteArray& d, int at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(d.constData() + at);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
}

quint64 be64(const QByteArray& d, int at)
{
    return (quint64(be32(d, at)) << 32) | be32(d, at + 4);
}

// The boxes lying in [from, to), in order; a box that passes `to` ends the list.
QVector<Box> children(const QByteArray& d, int from, int to)
{
    QVector<Box> boxes;
    qint64 at = from;
    while (at + 8 <= to) {
        quint64 size = be32(d, int(at));
        int head = 8;
        // Size 1 means the real size follows the type as 64 bits, making the header 16 bytes; size
        // 0 means the box runs to the end of its parent.
        if (size == 1) {
            if (at + 16 > to)
                break;
            size = be64(d, int(at) + 8);
            head = 16;
        } else if (size == 0) {
            size = quint64(to - at);
        }
        // A size smaller than its own header could keep the loop from advancing, and one past `to`
        // would let later reads leave the parent. The boxes gathered so far are still returned.
        if (size < quint64(head) || size > quint64(to - at))
            break;
        Box box;
        box.start = int(at) + head;
        box.end = int(at + qint64(size));
        std::memcpy(box.type, d.constData() + at + 4, 4);
        boxes.append(box);
        at += qint64(size);
    }
    return boxes;
}

std::optional<Box> find(const QVector<Box>& boxes, const char* type)
{
    for (const Box& box : boxes) {
        if (box.is(type))
            return box;
    }
    return std::nullopt;
}

// A full box's payload after version and flags, with at least `need` bytes.
bool fullBox(const std::optional<Box>& box, int need)
{
    return box && box->end - box->start >= 4 + need;
}

// Fills track step by step and may return false with it half filled, so the caller must drop it
// then.
bool readTrack(const QByteArray& d, const Box& trak, TrackTables& track)
{
    const QVector<Box> inTrack = children(d, trak.start, trak.end);
    const std::optional<Box> mdia = find(inTrack, "mdia");
    if (!mdia)
        return false;
    if (const std::optional<Box> edts = find(inTrack, "edts")) {
        // The first edit that shows media: an empty one only delays the track.
        const std::optional<Box> elst = find(children(d, edts->start, edts->end), "elst");
        if (fullBox(elst, 4)) {
            const bool v1 = quint8(d[elst->start]) == 1;
            const int entry = v1 ? 20 : 12;
            const quint32 count = be32(d, elst->start + 4);
            // An entry is 12 bytes in version 0 and 20 in version 1, with the media time after a
            // duration of 4 or 8 bytes. The second condition stops at the last entry that fits,
            // whatever count says.
            for (quint32 i = 0; i < count && elst->start + 8 + qint64(i + 1) * entry <= elst->end; ++i) {
                const int at = elst->start + 8 + int(i) * entry + (v1 ? 8 : 4);
                // The 32-bit time goes through qint32 to keep its sign: 0xFFFFFFFF becomes -1, an
                // empty edit, and not a huge start time.
                const qint64 time = v1 ? qint64(be64(d, at)) : qint64(qint32(be32(d, at)));
                if (time >= 0) {
                    track.mediaStart = quint64(time);
                    break;
                }
            }
        }
    }
    const QVector<Box> inMedia = children(d, mdia->start, mdia->end);
    const std::optional<Box> hdlr = find(inMedia, "hdlr");
    const std::optional<Box> minf = find(inMedia, "minf");
    if (!fullBox(hdlr, 8) || !minf)
        return false;
    const QByteArray handler = d.mid(hdlr->start + 8, 4);
    track.video = handler == "vide";
    track.sound = handler == "soun";
    if (!track.video && !track.sound)
        return false;
    if (const std::optional<Box> mdhd = find(inMedia, "mdhd")) {
        // The version is read ahead of fullBox because it decides how many bytes are needed, hence
        // the separate check that the payload is not empty.
        const bool v1 = mdhd->end > mdhd->start && quint8(d[mdhd->start]) == 1;
        if (fullBox(mdhd, v1 ? 20 : 12))
            track.timeScale = be32(d, mdhd->start + (v1 ? 20 : 12));
    }
    const std::optional<Box> stbl = find(children(d, minf->start, minf->end), "stbl");
    if (!stbl)
        return false;
    const QVector<Box> tables = children(d, stbl->start, stbl->end);

    if (const std::optional<Box> stts = find(tables, "stts"); fullBox(stts, 12) && be32(d, stts->start + 4) > 0)
        track.sampleDelta = be32(d, stts->start + 12);

    const std::optional<Box> stsz = find(tables, "stsz");
    if (!fullBox(stsz, 8))
        return false;
    track.constantSize = be32(d, stsz->start + 4);
    track.sampleCount = be32(d, stsz->start + 8);
    if (track.constantSize == 0) {
        // Multiplied in 64 bits so a huge count cannot wrap past the check; it also bounds the
        // resize below. The 12 bytes are version and flags, the common size and the count.
        if (quint64(track.sampleCount) * 4 > quint64(stsz->end - stsz->start - 12))
            return false;
        track.sizes.resize(int(track.sampleCount));
        for (quint32 i = 0; i < track.sampleCount; ++i)
            track.sizes[int(i)] = be32(d, stsz->start + 12 + int(i) * 4);
    }

    const std::optional<Box> stco = find(tables, "stco");
    const std::optional<Box> co64 = find(tables, "co64");
    const std::optional<Box> offsets = stco ? stco : co64;
    // The width must follow the same choice as offsets: stco holds 32-bit entries, co64 64-bit
    // ones.
    const int width = stco ? 4 : 8;
    if (!fullBox(offsets, 4))
        return false;
    const quint32 chunks = be32(d, offsets->start + 4);
    if (quint64(chunks) * quint64(width) > quint64(offsets->end - offsets->start - 8))
        return false;
    track.chunkOffsets.resize(int(chunks));
    for (quint32 i = 0; i < chunks; ++i) {
        const int at = offsets->start + 8 + int(i) * width;
        track.chunkOffsets[int(i)] = width == 4 ? be32(d, at) : be64(d, at);
    }

    const std::optional<Box> stsc = find(tables, "stsc");
    if (!fullBox(stsc, 4))
        return false;
    const quint32 runs = be32(d, stsc->start + 4);
    if (quint64(runs) * 12 > quint64(stsc->end - stsc->start - 8))
        return false;
    // One entry per chunk offset, zero until a run covers it.
    track.chunkSamples.fill(0, int(chunks));
    quint64 total = 0;
    for (quint32 r = 0; r < runs; ++r) {
        const int at = stsc->start + 8 + int(r) * 12;
        const quint32 first = be32(d, at);
        const quint32 perChunk = be32(d, at + 4);
        // A run lasts until the chunk where the next one starts, and the last run until the final
        // chunk. With 5 chunks and runs (1, 3 samples) and (4, 2 samples), chunks 1 to 3 get 3
        // each and chunks 4 and 5 get 2 each, 13 in total.
        const quint32 next = r + 1 < runs ? be32(d, at + 12) : chunks + 1;
        // Chunk numbers count from 1 and must rise strictly from run to run; a last run that
        // starts past the final chunk fails here too.
        if (first == 0 || next <= first)
            return false;
        for (quint32 c = first; c < next && c <= chunks; ++c) {
            track.chunkSamples[int(c - 1)] = perChunk;
            total += perChunk;
        }
    }
    // Chunks before the first run hold nothing: the tables are broken.
    if (runs == 0 || be32(d, stsc->start + 8) != 1)
        return chunks == 0 && track.sampleCount == 0;
    return total == track.sampleCount;
}

} // namespace

quint32 MovieTables::sampleSize(int track, quint32 sample) const
{
    const TrackTables& t = tracks[track];
    // value() gives 0 for a sample past the end of the list.
    return t.constantSize ? t.constantSize : t.sizes.value(int(sample));
}

QVector<TableChunk> MovieTables::chunksInFileOrder() const
{
    QVector<TableChunk> chunks;
    for (int track : {videoTrack, soundTrack}) {
        if (track < 0)
            continue;
        const TrackTables& t = tracks[track];
        // Sample numbers run on through the chunks in table order, so they must be assigned before
        // the sort below.
        quint32 sample = 0;
        for (int c = 0; c < t.chunkOffsets.size(); ++c) {
            TableChunk chunk;
            chunk.track = track;
            chunk.offset = t.chunkOffsets[c];
            chunk.firstSample = sample;
            chunk.samples = t.chunkSamples[c];
            if (t.constantSize) {
                chunk.bytes = quint64(chunk.samples) * t.constantSize;
            } else {
                for (quint32 s = 0; s < chunk.samples; ++s)
                    chunk.bytes += sampleSize(track, sample + s);
            }
            sample += chunk.samples;
            chunks.append(chunk);
        }
    }
    // Stable, so chunks with equal offsets keep the order they were added in, video before sound.
    std::stable_sort(chunks.begin(), chunks.end(),
                     [](const TableChunk& a, const TableChunk& b) { return a.offset < b.offset; });
    return chunks;
}

MovieTables readMovieTables(const QByteArray& moov)
{
    MovieTables movie;
    const QVector<Box> top = children(moov, 0, moov.size());
    if (top.isEmpty() || !top.first().is("moov"))
        return movie;
    for (const Box& box : children(moov, top.first().start, top.first().end)) {
        if (!box.is("trak"))
            continue;
        // Fresh for each trak, so nothing from a rejected track leaks into the next.
        TrackTables track;
        if (!readTrack(moov, box, track))
            continue;
        movie.tracks.append(track);
        // Indexes count accepted tracks, not trak boxes, and the first of each kind wins.
        const int index = movie.tracks.size() - 1;
        if (track.video && movie.videoTrack < 0)
            movie.videoTrack = index;
        if (track.sound && movie.soundTrack < 0)
            movie.soundTrack = index;
    }
    return movie;
}
