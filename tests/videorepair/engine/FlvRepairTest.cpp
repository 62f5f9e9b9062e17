/*
 * Damages FLV clips in known ways, runs each through runBatch and compares the result with the
 * original's decoded pictures. Damage is applied to a copy in a temporary folder, and the output
 * is looked for under the same name in its Repaired subfolder. Clips with no key frame and files
 * of random data must instead fail and leave no output.
 */
#include "VideoFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using FlvDamage = std::function<void(QByteArray&)>;

// Keeps the source's file name, since the tests look for the output by that name. The damage
// function gets the whole file in memory and may change its length. The copy is closed on return,
// before the batch opens it.
QString damagedFlv(const QString& source, const QTemporaryDir& dir, const FlvDamage& damage)
{
    QFile in(source);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray data = in.readAll();
    damage(data);
    const QString path = dir.filePath(QFileInfo(source).fileName());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
    return path;
}

// Start of the first tag at or after pos (tags are found by their trailer).
int tagBoundaryAfter(const QByteArray& data, int pos)
{
    // The first tag follows the 9-byte file header and a 4-byte previous-tag size.
    int at = 13;
    while (at + 11 < data.size()) {
        const auto* b = reinterpret_cast<const unsigned char*>(data.constData() + at);
        // Bytes 1 to 3 hold the body length, big-endian; 15 adds the 11-byte tag header and the
        // 4-byte trailer. A body of 256 bytes thus steps 271 bytes on. The walk relies on these
        // lengths, so it must run before the data is damaged.
        const int size = ((b[1] << 16) | (b[2] << 8) | b[3]) + 15;
        if (at >= pos)
            return at;
        at += size;
    }
    return data.size();
}

} // namespace

TEST(FlvRepair, DamagedFilesKeepTheirFrames)
{
    struct Case {
        const char* name;
        const char* damage;
        FlvDamage apply;
        bool allFrames;
    };
    // The filler bytes 0x09 and 0x08 are also the FLV type codes for video and audio tags, so
    // every garbage byte looks like the start of a tag. Inserting at a tag boundary leaves the
    // real tags whole, which is why all frames are expected back.
    const QList<Case> cases{
        {"sorenson.flv", "garbage between tags",
         [](QByteArray& d) { d.insert(tagBoundaryAfter(d, d.size() / 2), QByteArray(3000, char(0x09))); }, true},
        {"avc.flv", "garbage between tags",
         [](QByteArray& d) { d.insert(tagBoundaryAfter(d, d.size() / 3), QByteArray(777, char(0x08))); }, true},
        {"avc.flv", "zeroed header and metadata",
         [](QByteArray& d) { d.replace(0, 100, QByteArray(100, '\0')); }, true},
        {"sorenson.flv", "truncated tail", [](QByteArray& d) { d.truncate(d.size() * 7 / 10); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + c.damage);
        const QString original = videoFixtureDir() + "/" + c.name;
        QTemporaryDir dir;
        const QString damaged = damagedFlv(original, dir, c.apply);
        // The hash taken before the batch shows that the repair leaves its input untouched.
        const QByteArray before = sha1Of(damaged);
        const BatchRecord batch = runBatch({damaged});
        ASSERT_EQ(batch.statuses.size(), 1);
        EXPECT_TRUE(batch.statuses[0].repaired);
        EXPECT_EQ(sha1Of(damaged), before);

        const DecodedVideo got = decodeVideo(dir.filePath("Repaired/") + c.name);
        const DecodedVideo expected = decodeVideo(original);
        EXPECT_EQ(got.errors.toStdString(), "");
        if (c.allFrames) {
            EXPECT_TRUE(got.frameHashes == expected.frameHashes);
        } else {
            // Frames differ in size, so 70 % of the bytes need not hold 70 % of the frames; half
            // is the floor. Those found must be the original's first ones, with no gap.
            EXPECT_GE(got.frameHashes.size(), expected.frameHashes.size() / 2);
            EXPECT_TRUE(got.frameHashes == expected.frameHashes.mid(0, got.frameHashes.size()));
        }
    }
}

TEST(FlvRepair, NoKeyFrameFails)
{
    QTemporaryDir dir;
    const QString original = videoFixtureDir() + "/sorenson.flv";
    // Every video tag turned into an inter frame.
    const QString damaged = damagedFlv(original, dir, [](QByteArray& d) {
        for (int at = 13; at + 11 < d.size();) {
            const auto* b = reinterpret_cast<const unsigned char*>(d.constData() + at);
            const int size = ((b[1] << 16) | (b[2] << 8) | b[3]) + 15;
            // The high four bits of a video tag's first body byte are the frame type and the low
            // four the codec, so 0x12 becomes 0x22: same codec, no longer a key frame.
            if (b[0] == 9)
                d[at + 11] = char((d[at + 11] & 0x0F) | 0x20);
            at += size;
        }
    });
    const BatchRecord batch = runBatch({damaged});
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_FALSE(batch.statuses[0].repaired);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Repaired/sorenson.flv")));
}

// An FLV of random data holds no tag: the search fails, the bar following it
// through the file, and nothing is written.
TEST(FlvRepair, RandomDataFailsWithTheBarMoving)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("random.flv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A fixed seed gives the same bytes on every run.
    QRandomGenerator random(94);
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < 6; ++i) {
        // fillRange counts 32-bit words, hence the division by 4.
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        file.write(block);
    }
    file.close();
    const BatchRecord batch = runBatch({path});
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_FALSE(batch.statuses[0].repaired);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Repaired/random.flv")));
    // One value a mebibyte, each further on than the last.
    ASSERT_GE(batch.progress.size(), 6);
    for (int i = 1; i < batch.progress.size(); ++i)
        EXPECT_GT(batch.progress[i], batch.progress[i - 1]);
    // The file is 6 MiB, so the last value must lie at 5 MiB (5,242,880) or beyond.
    EXPECT_GE(batch.progress.last(), 5u << 20);
}
