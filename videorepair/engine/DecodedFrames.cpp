#include "videorepair/engine/DecodedFrames.h"

#include <QProcess>

DecodedFrames decodeVideoFrames(const QString& path, const std::function<bool()>& stopRequested)
{
    DecodedFrames result;
    QProcess probe;
    // "file:" keeps a path with a colon from being read as another protocol.
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pkt_pos", "-of",
                 "default=noprint_wrappers=1:nokey=1", "file:" + path});
    if (!probe.waitForStarted())
        return result;
    while (!probe.waitForFinished(100)) {
        if (probe.state() == QProcess::NotRunning)
            break;
        if (stopRequested()) {
            probe.kill();
            probe.waitForFinished();
            return result;
        }
    }
    if (probe.exitStatus() != QProcess::NormalExit)
        return result;
    // One line per decoded frame, in the order the frames are shown.
    result.frames = 0;
    bool positions = true;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        const QByteArray field = line.trimmed();
        if (field.isEmpty())
            continue;
        ++result.frames;
        bool number = false;
        const quint64 pos = field.toULongLong(&number);
        positions = positions && number;
        result.displayOrder.append(pos);
    }
    if (!positions)
        result.displayOrder.clear();
    result.errorFree = probe.exitCode() == 0 && probe.readAllStandardError().trimmed().isEmpty();
    return result;
}
