#pragma once
// Asks a decoder how many video frames of a written file it gets out of it:
// a repaired file counts as whole only when all its frames decode.
#include <QString>
#include <QVector>
#include <functional>

struct DecodedFrames {
    int frames = -1;         // frames decoded from the first video stream; -1 when no decoder ran
    bool errorFree = false;  // the decoder reported nothing
    QVector<quint64> displayOrder; // file position of each decoded frame's sample, in the order shown
};

// Runs ffprobe over the file; stopRequested is polled while it runs and ends it early.
DecodedFrames decodeVideoFrames(const QString& path, const std::function<bool()>& stopRequested);
