/*
 * Damages copies of a WMV fixture in set ways, runs the repair on them and compares the decoded
 * pictures with those of the intact file. Each case works in its own temporary folder, where the
 * result is expected under Repaired with the same file name. The fixture itself is only read.
 */
#include "VideoFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The copy is complete when the path is returned, because the output file closes as the function
// ends.
QString damagedAsf(const QTemporaryDir& dir, const std::function<void(QByteArray&)>& damage)
{
    QFile in(videoFixtureDir() + "/asf.wmv");
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray data = in.readAll();
    damage(data);
    const QString path = dir.filePath("asf.wmv");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
    return path;
}

// Position of the first data packet (the data object's 50-byte head before it).
int firstPacket(const QByteArray& data)
{
    const QByteArray dataObject = QByteArray::fromHex("3626b2758e66cf11a6d900aa0062ce6c");
    return data.indexOf(dataObject) + 50;
}

// The play time a reader takes from the file's header, in seconds.
double formatDuration(const QString& path)
{
    // Text that is not a number turns into 0, which the check on the full duration below would
    // catch for the fixture.
    return runTool("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path})
        .trimmed()
        .toDouble();
}

} // namespace

TEST(AsfRepair, DamagedFilesKeepTheirFrames)
{
    struct Case {
        const char* damage;
        std::function<void(QByteArray&)> apply;
        bool reference;
        bool allFrames;
    };
    // Only the zeroed header needs a reference, as the other two keep their own. The garbage goes
    // in 128000 bytes behind the first packet, after 40 packets of 3200 bytes.
    const QList<Case> cases{
        {"zeroed header", [](QByteArray& d) { d.replace(0, firstPacket(d), QByteArray(firstPacket(d), '\0')); },
         true, true},
        {"garbage between packets",
         [](QByteArray& d) { d.insert(firstPacket(d) + 3200 * 40, QByteArray(1234, char(0x82))); }, false, true},
        {"truncated tail", [](QByteArray& d) { d.truncate(d.size() * 6 / 10); }, false, false},
    };
    const DecodedVideo expected = decodeVideo(videoFixtureDir() + "/asf.wmv");
    const double fullDuration = formatDuration(videoFixtureDir() + "/asf.wmv");
    ASSERT_GT(fullDuration, 1.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        QTemporaryDir dir;
        const QString damaged = damagedAsf(dir, c.apply);
        const QByteArray before = sha1Of(damaged);
        const BatchRecord batch =
            runBatch({damaged}, c.reference ? videoFixtureDir() + "/ref_asf.wmv" : QString());
        ASSERT_EQ(batch.statuses.size(), 1);
        EXPECT_TRUE(batch.statuses[0].repaired);
        EXPECT_EQ(sha1Of(damaged), before);
        const DecodedVideo got = decodeVideo(dir.filePath("Repaired/asf.wmv"));
        EXPECT_EQ(got.errors.toStdString(), "");
        if (c.allFrames) {
            EXPECT_TRUE(got.frameHashes == expected.frameHashes);
        } else {
            // The cut keeps 60 percent of the bytes, but pictures differ in size, so half of them
            // is the least accepted. Those must be the first ones, in order and without a gap.
            EXPECT_GE(got.frameHashes.size(), expected.frameHashes.size() / 2);
            EXPECT_TRUE(got.frameHashes == expected.frameHashes.mid(0, got.frameHashes.size()));
        }
        // The header's play time is that of the packets kept (25 pictures a second).
        const double duration = formatDuration(dir.filePath("Repaired/asf.wmv"));
        // If 30 of 50 pictures came back from a 2-second file, about 1.2 seconds would be
        // expected.
        EXPECT_NEAR(duration, fullDuration * got.frameHashes.size() / expected.frameHashes.size(), 0.25);
    }
}

TEST(AsfRepair, LostHeaderWithoutReferenceFails)
{
    QTemporaryDir dir;
    // Zeroes the start of the file, as the first case above does, but offers no reference. The
    // batch must still report one status and leave no output behind.
    const QString damaged = damagedAsf(dir, [](QByteArray& d) { d.replace(0, 700, QByteArray(700, '\0')); });
    const BatchRecord batch = runBatch({damaged});
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_FALSE(batch.statuses[0].repaired);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Repaired/asf.wmv")));
}
