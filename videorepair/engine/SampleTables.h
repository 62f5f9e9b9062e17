#pragma once
// The sample tables of a movie box: for every video and sound track, where
// its chunks lie, how many samples each holds and how large each sample is.
// They tell where the samples of a clip (or of one recorded the same way)
// lie in its media data, the sound between the pictures included.
#include <QByteArray>
#include <QVector>
#include <QtGlobal>

struct TrackTables {
    bool video = false;               // handler "vide"
    bool sound = false;               // handler "soun"
    quint32 constantSize = 0;         // the stsz sample size when all samples share it
    QVector<quint32> sizes;           // one per sample when they do not
    quint32 sampleCount = 0;
    QVector<quint64> chunkOffsets;    // stco / co64
    QVector<quint32> chunkSamples;    // samples of each chunk, from the stsc runs
    quint32 timeScale = 0;            // mdhd
    quint32 sampleDelta = 0;          // the first stts entry's duration
    quint64 mediaStart = 0;           // where the edit list starts showing the media (encoder delay)
};

// One chunk of one track, with the sizes of its samples.
struct TableChunk {
    int track = 0;
    quint64 offset = 0;
    quint64 bytes = 0;
    quint32 firstSample = 0;
    quint32 samples = 0;
};

struct MovieTables {
    QVector<TrackTables> tracks;
    int videoTrack = -1;   // the first video track, -1 when none
    int soundTrack = -1;   // the first sound track, -1 when none

    bool usable() const { return videoTrack >= 0; }
    quint32 sampleSize(int track, quint32 sample) const;
    // Every chunk of the first video and the first sound track, by offset.
    QVector<TableChunk> chunksInFileOrder() const;
};

// Reads the tables out of a whole movie box (size and type included). Tables
// that do not add up (more samples in the chunks than stsz lists, counts past
// the box) leave the track out.
MovieTables readMovieTables(const QByteArray& moov);
