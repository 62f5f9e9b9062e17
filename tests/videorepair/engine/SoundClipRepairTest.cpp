// Clips with sound as phones and cameras write them (the movie box after the
// media data, sound interleaved with the pictures), whole and cut short: the
// repaired copy keeps both tracks, decodes without an error and ends sound
// and picture together. A cut clip is repaired with a sample: the whole clip
// itself, or another recording made the same way (other pictures, another
// tone, another length), as a camera's next clip is once the movie box of
// this one is lost.
#include "VideoFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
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

double streamSeconds(const QString& path, const QString& stream)
{
    return runTool("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries", "stream=duration", "-of",
                               "csv=p=0", path})
        .trimmed()
        .toDouble();
}

// Packets of the original lying wholly in its first `bytes` bytes.
int wholePackets(const QString& original, const QString& stream, quint64 bytes)
{
    int count = 0;
    for (const auto& packet : streamPackets(original, stream))
        count += packet.first + packet.second <= bytes;
    return count;
}

} // namespace

TEST(SoundClipRepair, BothTracksComeBackFromWholeAndCutClips)
{
    for (const SoundClip& clip : soundClips()) {
        const QString original = soundClip(clip);
        ASSERT_TRUE(QFileInfo::exists(original)) << clip.name;
        const int allVideo = countFrames(original, "v:0");
        const int allSound = countFrames(original, "a:0");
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
            const int wholeVideo = wholePackets(original, "v:0", kept);
            const int wholeSound = wholePackets(original, "a:0", kept);
            ASSERT_GT(wholeVideo, 10);
            ASSERT_GE(wholeSound, 10);

            const BatchRecord batch =
                runBatch({damaged}, sample == Itself ? original : sample == Another ? another : QString());
            ASSERT_EQ(batch.statuses.size(), 1);
            EXPECT_TRUE(batch.statuses[0].repaired);
            const QString output = dir.filePath("card/Repaired/") + QFileInfo(damaged).fileName();
            ASSERT_TRUE(QFileInfo::exists(output));

            const int video = countFrames(output, "v:0");
            const int sound = countFrames(output, "a:0");
            QString errors;
            runTool("ffmpeg", {"-v", "error", "-nostdin", "-i", output, "-f", "null", "-"}, &errors);
            if (percent == 100) {
                // A whole clip is never rebuilt shorter.
                EXPECT_EQ(video, allVideo);
                EXPECT_EQ(sound, allSound);
            }
            // Pictures past the end of the sound left are given up to keep
            // the two in step, never more.
            const double frame = 1.0 / 25;
            const double soundSeconds = streamSeconds(output, "a:0");
            const int inStep = qMin(wholeVideo, int(std::floor((soundSeconds + frame) / frame + 1e-6)));
            EXPECT_GE(video * 100, inStep * 95) << video << " of " << wholeVideo;
            // The first AAC frame only primes the decoder: the edit list
            // leaves it out, and the decoder counts one frame fewer than the
            // packets. Sound past the end of the pictures left is given up
            // as pictures are.
            const bool aac = !QString(clip.name).contains("pcm");
            const int soundLeft = aac ? wholeSound - 1 : wholeSound;
            const double videoSeconds = streamSeconds(output, "v:0");
            const int soundInStep =
                aac ? qMin(soundLeft, int(std::floor((videoSeconds + frame) * QString(clip.sound).toInt() / 1024 + 1e-6)))
                    : soundLeft;
            EXPECT_GE(sound * 100, soundInStep * 90) << sound << " of " << wholeSound;
            EXPECT_EQ(errors.toStdString(), "");
            EXPECT_LE(std::fabs(streamSeconds(output, "v:0") - soundSeconds), frame + 1e-6);
            ::testing::Test::RecordProperty(
                QString("%1_%2_%3").arg(clip.name).arg(percent).arg(sampleName).toStdString(),
                QString("video %1 of %2, sound %3 of %4, errors %5")
                    .arg(video).arg(wholeVideo).arg(sound).arg(wholeSound).arg(errors.count('\n'))
                    .toStdString());
            std::printf("%-21s %3d%% %-7s video %3d of %3d  sound %3d of %3d  decode errors %d\n", clip.name, percent,
                        sampleName, video, wholeVideo, sound, wholeSound, int(errors.count('\n')));
        }
    }
}

// Damage inside the data of a clip cut short, repaired with another
// recording: what follows the damaged bytes comes back with its sound.
TEST(SoundClipRepair, WhatFollowsDamageInsideTheDataComesBack)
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
