// Raw AAC frames as an encoder writes them into a movie's media data, of one
// and two channels at the common sampling rates, of a tone and of noise (the
// escape codebook and short windows): every frame's end is found where the
// movie's own tables say it is, and a frame cut short is never taken whole.
#include "VideoFixture.h"

#include "videorepair/engine/AacFrames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(AacFrames, EveryFrameEndsWhereTheTablesSay)
{
    struct Stream {
        const char* source;
        int rate;
        int channels;
        const char* profile = "aac_low";
    };
    const Stream streams[] = {
        {"sine=frequency=440", 44100, 1}, {"sine=frequency=440", 48000, 2}, {"anoisesrc=a=0.5", 44100, 2},
        {"anoisesrc=a=0.9:c=pink", 48000, 1}, {"sine=frequency=1000", 32000, 2}, {"anoisesrc=a=0.3", 22050, 1},
        {"sine=frequency=300", 16000, 1}, {"anoisesrc=a=0.4", 8000, 2}, {"sine=frequency=440", 96000, 2},
        {"anoisesrc=a=0.5", 88200, 1}, {"sine=frequency=700", 64000, 1},
        // The main profile, its prediction on.
        {"sine=frequency=440", 48000, 2, "aac_main"}, {"anoisesrc=a=0.5", 44100, 1, "aac_main"},
    };
    const QString dir = QString(SUITE_FIXTURE_DIR) + "/videos/aac";
    QDir().mkpath(dir);
    for (const Stream& stream : streams) {
        const QString path =
            QString("%1/%2_%3_%4_%5.mp4").arg(dir).arg(QString(stream.source).section('=', 0, 0)).arg(stream.rate)
                .arg(stream.channels).arg(stream.profile);
        SCOPED_TRACE(path.toStdString());
        if (!QFileInfo::exists(path)) {
            runTool("ffmpeg", {"-v", "error", "-y", "-nostdin", "-f", "lavfi", "-i",
                               QString("%1:sample_rate=%2").arg(stream.source).arg(stream.rate), "-t", "2", "-ac",
                               QString::number(stream.channels), "-c:a", "aac", "-profile:a", stream.profile,
                               "-aac_pred", QString(stream.profile) == "aac_main" ? "1" : "0", "-f", "mp4",
                               path + ".part"});
            QFile::rename(path + ".part", path);
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        const AacConfig config = aacConfigOf(data);
        ASSERT_TRUE(config.usable());
        EXPECT_EQ(config.channels, stream.channels);
        const auto packets = streamPackets(path, "a:0");
        ASSERT_GT(packets.size(), 10);
        int whole = 0, cut = 0;
        for (const auto& [pos, size] : packets) {
            const auto* at = reinterpret_cast<const unsigned char*>(data.constData()) + pos;
            const int available = int(data.size() - qint64(pos));
            whole += aacFrameLength(config, at, available) == int(size);
            cut += aacFrameLength(config, at, int(size) - 1) != 0;
        }
        EXPECT_EQ(whole, packets.size());
        EXPECT_EQ(cut, 0);
    }
}
