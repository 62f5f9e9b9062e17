#pragma once
// Asks a decoder how many video frames of a written file it gets out of it:
// a repaired file counts as whole only when all its frames decode.
#include <QString>
#include <QtGlobal>
#include <QVector>
#include <functional>

struct DecodedFrames {
    int frames = -1;         // frames decoded from the first video stream; -1 when no decoder ran
    int patched = 0;         // of those, frames the decoder patched up or predicted from a missing picture
    bool errorFree = false;  // the decoder reported no error
    QVector<quint64> displayOrder; // file position of each decoded frame's sample, in the order shown
    int soundStreams = 0;    // sound streams the file declares (when its sound was decoded)
    int soundMs = 0;         // sound decoded, in milliseconds
    // Frames that came out whole: a frame patched up, or predicted from a
    // picture that is not there, is not the recording's.
    int wholeFrames() const { return frames < 0 ? frames : qMax(0, frames - patched); }
};

// Runs ffprobe over the file's first video stream; stopRequested is polled
// while it runs and ends it early.
DecodedFrames decodeVideoFrames(const QString& path, const std::function<bool()>& stopRequested);
// The same over every stream, its sound included.
DecodedFrames decodeAllFrames(const QString& path, const std::function<bool()>& stopRequested);
