#include "videorepair/engine/DecodedFrames.h"

#include <QHash>
#include <QProcess>

#include <algorithm>

namespace {

// Pictures that came out of an H.264 decoder wrong, from its log: one it
// patched up (its error concealment names the picture it just decoded), and
// every picture after a reference picture was missing ("Frame num gap") up
// to the next instantaneous refresh, which they were predicted from. Each
// decoder the probe opened (one looks at the stream first) logs apart: the
// one that decoded the most pictures is the one that read the file.
int wrongPictures(const QByteArray& log)
{
    struct Decoder {
        QVector<bool> wrong; // one per picture, in decoding order
        bool afterGap = false;
    };
    QHash<QByteArray, Decoder> decoders;
    for (const QByteArray& line : log.split('\n')) {
        const int tag = line.indexOf("] [");
        if (tag < 0)
            continue;
        Decoder& decoder = decoders[line.left(tag)];
        if (line.contains("[debug] slice:") && line.contains(" mb:0 ")) {
            if (line.contains(" IDR "))
                decoder.afterGap = false;
            decoder.wrong.append(decoder.afterGap);
        } else if (line.contains("[debug] Frame num gap")) {
            decoder.afterGap = true;
        } else if (line.contains("[info] concealing ") && !decoder.wrong.isEmpty()) {
            decoder.wrong.last() = true;
        }
    }
    const Decoder* reader = nullptr;
    for (const Decoder& decoder : decoders)
        if (!reader || decoder.wrong.size() > reader->wrong.size())
            reader = &decoder;
    return reader ? int(reader->wrong.count(true)) : 0;
}

DecodedFrames decode(const QString& path, bool withSound, const std::function<bool()>& stopRequested)
{
    DecodedFrames result;
    QProcess probe;
    // Each message tagged with its level and none folded into a "repeated"
    // line, with every picture's first slice named: errors and the pictures
    // that came out wrong are counted apart. One decoding thread keeps the
    // log in decoding order. "file:" keeps a path with a colon from being
    // read as another protocol.
    QStringList args{"-hide_banner", "-v", "repeat+level+debug", "-threads", "1", "-debug", "pict"};
    if (withSound)
        // A sound frame's length is "duration_time" in newer versions of
        // ffprobe and "pkt_duration_time" in older ones: both are asked for.
        args << "-show_entries" << "stream=codec_type:frame=media_type,pkt_pos,pkt_duration_time,duration_time";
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
    // The length of the sound frame being read, by either name; one counts.
    double frameDuration = -1, framePacketDuration = -1;
    const auto endSoundFrame = [&] {
        soundSeconds += frameDuration >= 0 ? frameDuration : std::max(0.0, framePacketDuration);
        frameDuration = framePacketDuration = -1;
    };
    for (const QByteArray& line : out.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "codec_type") {
            result.soundStreams += value == "audio";
        } else if (key == "media_type") {
            endSoundFrame();
            video = value == "video";
            result.frames += video;
        } else if (key == "pkt_pos" && video) {
            bool number = false;
            result.displayOrder.append(value.toULongLong(&number));
            positions = positions && number;
        } else if (key == "pkt_duration_time" && !video) {
            framePacketDuration = value.toDouble();
        } else if (key == "duration_time" && !video) {
            frameDuration = value.toDouble();
        }
    }
    endSoundFrame();
    if (!positions || result.displayOrder.size() != result.frames)
        result.displayOrder.clear();
    result.soundMs = int(soundSeconds * 1000);
    result.errorFree = probe.exitCode() == 0;
    for (const QByteArray& line : err.split('\n')) {
        if (line.contains("[error]") || line.contains("[fatal]") || line.contains("[panic]"))
            result.errorFree = false;
    }
    result.patched = qMin(wrongPictures(err), result.frames);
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
