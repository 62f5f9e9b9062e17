// Clips with sound as phones and cameras write them (the movie box after the
// media data, sound interleaved with the pictures), whole and cut short: the
// repaired copy keeps both tracks, decodes without an error and ends sound
// and picture together. A cut clip is repaired with a sample: the whole clip
// itself, or another recording made the same way (other pictures, another
// tone, another length), as a camera's next clip is once the movie box of
// this one is lost.
#include "VideoFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <gtest/gtest.h>

namespace {

int countFrames(const QString& path, const QString& stream)
{
    return runTool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", stream, "-show_entries",
                               "stream=nb_read_frames", "-of", "csv=p=0", path})
        .trimmed()
        .toInt();
}

// The durations of the first video and the first sound track, in seconds.
std::pair<double, double> trackSeconds(const QString& path)
{
    double video = 0, sound = 0;
    const QString text = runTool("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,duration", "-of",
                                             "csv=p=0", path});
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("video,") && video == 0)
            video = line.section(',', 1).toDouble();
        else if (line.startsWith("audio,") && sound == 0)
            sound = line.section(',', 1).toDouble();
    }
    return {video, sound};
}

struct Decoded {
    QString errors;  // what the decoder reports over every track
    int pictures = 0; // frames decoded of the first video track
    double heard = 0; // seconds of the first sound track up to its last sample that is not zero
};

// Decodes every track once. Silence put after the sound left in the input
// is never counted as sound recovered.
Decoded decodeTracks(const QString& path, int rate, const QString& scratch)
{
    Decoded decoded;
    const QString pictures = scratch + "/pictures.crc";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-nostdin", "-y", "-i", path, "-map", "0", "-f", "null", "-", "-map",
                            "0:v:0", "-fps_mode", "passthrough", "-f", "framecrc", pictures, "-map", "0:a:0", "-ac",
                            "1", "-f", "s16le", "-"});
    ffmpeg.waitForFinished(-1);
    decoded.errors = QString::fromUtf8(ffmpeg.readAllStandardError());
    const QByteArray samples = ffmpeg.readAllStandardOutput();
    const auto* s = reinterpret_cast<const qint16*>(samples.constData());
    qint64 heard = samples.size() / 2;
    while (heard > 0 && s[heard - 1] == 0)
        --heard;
    decoded.heard = double(heard) / rate;
    QFile crc(pictures);
    if (crc.open(QIODevice::ReadOnly))
        for (const QByteArray& line : crc.readAll().split('\n'))
            decoded.pictures += !line.isEmpty() && !line.startsWith('#');
    return decoded;
}

// Packets of the original lying wholly in its first `bytes` bytes.
int wholePackets(const QList<QPair<quint64, quint64>>& packets, quint64 bytes)
{
    int count = 0;
    for (const auto& packet : packets)
        count += packet.first + packet.second <= bytes;
    return count;
}

int wholePackets(const QString& original, const QString& stream, quint64 bytes)
{
    return wholePackets(streamPackets(original, stream), bytes);
}

} // namespace

// One clip a case: the cases run as processes of their own, side by side
// (tests/videorepair/engine/CMakeLists.txt).
class SoundClipRepair : public ::testing::TestWithParam<int>
{
};

TEST_P(SoundClipRepair, BothTracksComeBackFromWholeAndCutClips)
{
    const SoundClip& clip = soundClips()[GetParam()];
    const QString original = soundClip(clip);
    ASSERT_TRUE(QFileInfo::exists(original)) << clip.name;
    const int allVideo = countFrames(original, "v:0");
    const int allSound = countFrames(original, "a:0");
    const auto videoPackets = streamPackets(original, "v:0");
    const auto soundPackets = streamPackets(original, "a:0");
    enum Sample { None, Itself, Another };
    const QString another = soundClip(clip, true);
    const std::pair<int, Sample> rows[] = {{100, None},   {100, Itself}, {70, Itself},  {45, Itself},
                                           {90, Another}, {70, Another}, {50, Another}, {30, Another}};
    for (const auto& [percent, sample] : rows) {
        const char* sampleName = sample == Itself ? "sample" : sample == Another ? "another" : "";
        SCOPED_TRACE(QString("%1 kept to %2 %, sample: %3").arg(clip.name).arg(percent)
                         .arg(sampleName).toStdString());
        QTemporaryDir dir;
        const quint64 kept = quint64(QFileInfo(original).size()) * quint64(percent) / 100;
        const QString damaged =
            editedCopy(original, dir.filePath("card"), [kept](QByteArray& data) { data.truncate(int(kept)); });
        const int wholeVideo = wholePackets(videoPackets, kept);
        const int wholeSound = wholePackets(soundPackets, kept);
        ASSERT_GT(wholeVideo, 10);
        ASSERT_GE(wholeSound, 10);

        const BatchRecord batch =
            runBatch({damaged}, sample == Itself ? original : sample == Another ? another : QString());
        ASSERT_EQ(batch.statuses.size(), 1);
        EXPECT_TRUE(batch.statuses[0].repaired);
        const QString output = dir.filePath("card/Repaired/") + QFileInfo(damaged).fileName();
        ASSERT_TRUE(QFileInfo::exists(output));

        const int rate = QString(clip.sound).toInt();
        const Decoded decoded = decodeTracks(output, rate, dir.path());
        const int video = decoded.pictures;
        const QString& errors = decoded.errors;
        const double heard = decoded.heard;
        if (percent == 100) {
            // A whole clip is never rebuilt shorter.
            EXPECT_EQ(video, allVideo);
            EXPECT_EQ(countFrames(output, "a:0"), allSound);
        }
        // Every whole picture left comes back: where the data was cut
        // before the sound of the last pictures, silence goes with them.
        EXPECT_GE(video * 100, wholeVideo * 95) << video << " of " << wholeVideo;
        // The sound left in the input, in frames of 1024 samples (PCM as
        // this muxer packs it, AAC as it codes it); the first AAC frame
        // only primes the decoder and is never heard. Where a sound frame
        // lasts longer than a picture, the last picture is shown until
        // the sound ends.
        const bool aac = !QString(clip.name).contains("pcm");
        const double frame = 1.0 / 25;
        const double soundFrame = 1024.0 / rate;
        const auto [videoSeconds, soundSeconds] = trackSeconds(output);
        const double soundLeft = (aac ? wholeSound - 1 : wholeSound) * soundFrame;
        EXPECT_GE(heard, soundLeft * 0.9) << heard << " s heard of " << soundLeft << " s left";
        EXPECT_EQ(errors.toStdString(), "");
        EXPECT_LE(std::fabs(videoSeconds - soundSeconds), frame + 1e-6);
        const int heardFrames = int(std::lround(heard / soundFrame));
        const int leftFrames = int(std::lround(soundLeft / soundFrame));
        ::testing::Test::RecordProperty(
            QString("%1_%2_%3").arg(clip.name).arg(percent).arg(sampleName).toStdString(),
            QString("video %1 of %2, sound %3 of %4 heard, errors %5")
                .arg(video).arg(wholeVideo).arg(heardFrames).arg(leftFrames).arg(errors.count('\n'))
                .toStdString());
        std::printf("%-21s %3d%% %-7s video %3d of %3d  sound heard %3d of %3d  ends %+.3f s  decode errors %d\n",
                    clip.name, percent, sampleName, video, wholeVideo, heardFrames, leftFrames,
                    soundSeconds - videoSeconds, int(errors.count('\n')));
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, SoundClipRepair, ::testing::Range(0, int(soundClips().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = soundClips()[info.param].name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Damage inside the data of a clip cut short, repaired with another
// recording: what follows the damaged bytes comes back with its sound.
TEST_F(SoundClipRepair, WhatFollowsDamageInsideTheDataComesBack)
{
    for (const SoundClip& clip : {soundClips()[1], soundClips()[2]}) {
        SCOPED_TRACE(clip.name);
        const QString original = soundClip(clip);
        const QString another = soundClip(clip, true);
        QTemporaryDir dir;
        const quint64 size = quint64(QFileInfo(original).size());
        const quint64 kept = size * 80 / 100;
        const QString damaged = editedCopy(original, dir.filePath("card"), [&](QByteArray& data) {
            data.truncate(int(kept));
            std::fill(data.begin() + int(size * 40 / 100), data.begin() + int(size * 40 / 100) + 3000, '\0');
        });
        const BatchRecord batch = runBatch({damaged}, another);
        ASSERT_EQ(batch.statuses.size(), 1);
        EXPECT_TRUE(batch.statuses[0].repaired);
        const QString output = dir.filePath("card/Repaired/") + QFileInfo(damaged).fileName();
        const int video = countFrames(output, "v:0");
        const int sound = countFrames(output, "a:0");
        const int wholeVideo = wholePackets(original, "v:0", kept);
        const int wholeSound = wholePackets(original, "a:0", kept);
        EXPECT_GE(video * 100, wholeVideo * 85) << video << " of " << wholeVideo;
        EXPECT_GE(sound * 100, wholeSound * 80) << sound << " of " << wholeSound;
        std::printf("%-21s damaged inside: video %3d of %3d  sound %3d of %3d\n", clip.name, video, wholeVideo, sound,
                    wholeSound);
    }
}
