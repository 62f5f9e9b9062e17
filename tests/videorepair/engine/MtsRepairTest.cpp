#include "VideoFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString damagedStream(const QTemporaryDir& dir, const std::function<void(QByteArray&)>& damage,
                      const QString& name = "camera.MTS")
{
    QFile in(videoFixtureDir() + "/camera.MTS");
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray data = in.readAll();
    damage(data);
    const QString path = dir.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
    return path;
}

} // namespace

TEST(MtsRepair, DamagedStreamsKeepTheirFrames)
{
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        const char* name = "camera.MTS";
    };
    const QList<Case> cases{
        {"damaged start", [](QByteArray& d) { d.replace(0, 576, QByteArray(576, char(0xA5))); }},
        {"garbage between packets",
         [](QByteArray& d) { d.insert(192 * 300, QByteArray(1000, char(0x47))); }},
        // The extension in lower case, as some copies write it.
        {"damaged start, lower-case name", [](QByteArray& d) { d.replace(0, 576, QByteArray(576, char(0xA5))); },
         "camera.mts"},
    };
    const DecodedVideo expected = decodeVideo(videoFixtureDir() + "/camera.MTS");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString damaged = damagedStream(dir, c.damage, c.name);
        const QByteArray before = sha1Of(damaged);
        const BatchRecord batch = runBatch({damaged});
        ASSERT_EQ(batch.statuses.size(), 1);
        EXPECT_TRUE(batch.statuses[0].repaired);
        EXPECT_EQ(sha1Of(damaged), before);
        const QString repaired = dir.filePath("Repaired/") + c.name;
        // Whole 192-byte packets behind the four tables of a damaged start.
        EXPECT_EQ(QFileInfo(repaired).size() % 192, 0);
        const DecodedVideo got = decodeVideo(repaired);
        EXPECT_EQ(got.errors.toStdString(), "");
        EXPECT_TRUE(got.frameHashes == expected.frameHashes);
    }
}

TEST(MtsRepair, NoPacketsFails)
{
    QTemporaryDir dir;
    const QString damaged = damagedStream(dir, [](QByteArray& d) { d.fill('\0'); });
    const BatchRecord batch = runBatch({damaged});
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_FALSE(batch.statuses[0].repaired);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Repaired/camera.MTS")));
}
