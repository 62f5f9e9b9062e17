#include "videorepair/engine/DecodedFrames.h"

#include <QProcess>

namespace {

DecodedFrames decode(const QString& path, bool withSound, const std::function<bool()>& stopRequested)
{
    DecodedFrames result;
    QProcess probe;
    // Each message tagged with its level and none folded into a "repeated"
    // line: errors and the frames the decoder patched up are counted apart.
    // "file:" keeps a path with a colon from being read as another protocol.
    QStringList args{"-hide_banner", "-v", "repeat+level+info"};
    if (withSound)
        args << "-show_entries" << "stream=codec_type:frame=media_type,pkt_pos,pkt_duration_time";
    else
        args << "-select_streams" << "v:0" << "-show_entries" << "frame=media_type,pkt_pos";
    args << "-of" << "default=noprint_wrappers=1" << "file:" + path;
    probe.start(QStringLiteral("ffprobe"), args);
    if (!probe.waitForStarted())
        return result;
    // What it prints is read as it comes: a long clip fills the pipes.
    QByteArray out, err;
    while (!probe.waitForFinished(100)) {
        out += probe.readAllStandardOutput();
        err += probe.readAllStandardError();
        if (probe.state() == QProcess::NotRunning)
            break;
        if (stopRequested()) {
            probe.kill();
            probe.waitForFinished();
            return result;
        }
    }
    out += probe.readAllStandardOutput();
    err += probe.readAllStandardError();
    if (probe.exitStatus() != QProcess::NormalExit)
        return result;
    // One frame's fields after another, each opening with its media type, the
    // first video stream's frames in the order they are shown.
    result.frames = 0;
    bool positions = true;
    bool video = false;
    double soundSeconds = 0;
    for (const QByteArray& line : out.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "codec_type") {
            result.soundStreams += value == "audio";
        } else if (key == "media_type") {
            video = value == "video";
            result.frames += video;
        } else if (key == "pkt_pos" && video) {
            bool number = false;
            result.displayOrder.append(value.toULongLong(&number));
            positions = positions && number;
        } else if (key == "pkt_duration_time" && !video) {
            soundSeconds += value.toDouble();
        }
    }
    if (!positions || result.displayOrder.size() != result.frames)
        result.displayOrder.clear();
    result.soundMs = int(soundSeconds * 1000);
    result.errorFree = probe.exitCode() == 0;
    for (const QByteArray& line : err.split('\n')) {
        if (line.contains("[error]") || line.contains("[fatal]") || line.contains("[panic]"))
            result.errorFree = false;
        // The decoders' error concealment names every frame it patched.
        if (line.contains("[info] concealing "))
            ++result.patched;
    }
    return result;
}

} // namespace

DecodedFrames decodeVideoFrames(const QString& path, const std::function<bool()>& stopRequested)
{
    return decode(path, false, stopRequested);
}

DecodedFrames decodeAllFrames(const QString& path, const std::function<bool()>& stopRequested)
{
    return decode(path, true, stopRequested);
}
