// Clips made with the encoders' defaults (B-frames, pictures of a few dozen
// bytes) and cut short, as an interrupted recording or copy leaves them:
// every whole frame left comes back as one sample, in order, and decodes to
// the original's picture.
#include "VideoFixture.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CutCase {
    const char* clip;
    int percent;         // of the file kept
    bool movieBoxFirst;  // the clip's own header survives the cut
    bool movieBoxHeaderWiped = false; // only the box's size and type are gone
};

void expectWholeFramesBack(const CutCase& c)
{
    const QString fixtures = videoFixtureDir();
    const QString original = fixtures + "/" + c.clip;
    const QString codec = QString(c.clip).left(4);
    QTemporaryDir dir;
    const quint64 kept = quint64(QFileInfo(original).size()) * quint64(c.percent) / 100;
    const QString damaged = editedCopy(original, dir.filePath("card"), [kept, &c](QByteArray& data) {
        data.truncate(int(kept));
        if (c.movieBoxHeaderWiped) {
            const int type = data.indexOf("moov");
            ASSERT_GE(type, 4);
            data.replace(type - 4, 8, QByteArray(8, '\0'));
        }
    });
    const auto whole = wholeVideoPackets(original, kept);
    SCOPED_TRACE(QString("%1 cut to %2 %").arg(c.clip).arg(c.percent).toStdString());
    ASSERT_GT(whole.size(), 1);

    // The decoded pictures of exactly those packets.
    const DecodedVideo want = decodeFirstPackets(original, whole.size(), dir.path());
    ASSERT_EQ(want.frameHashes.size(), whole.size());

    // Without its header the cut clip needs a sample made the same way.
    const QString sample =
        c.movieBoxFirst && !c.movieBoxHeaderWiped ? QString() : fixtures + "/ref_" + codec + ".mp4";
    const BatchRecord batch = runBatch({damaged}, sample);
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_TRUE(batch.statuses[0].repaired);
    ASSERT_EQ(batch.decodes.size(), 1);
    EXPECT_EQ(batch.decodes[0].decoded, whole.size());
    EXPECT_EQ(batch.decodes[0].samples, unsigned(whole.size()));
    EXPECT_TRUE(batch.decodes[0].errorFree);

    // One sample per packet, at the packet's place and of its size.
    EXPECT_EQ(loggedVideo(dir.filePath("card/Repaired/logFile.txt")), whole);
    const DecodedVideo got = decodeVideo(dir.filePath("card/Repaired/") + QFileInfo(damaged).fileName());
    EXPECT_EQ(got.errors.toStdString(), "");
    EXPECT_TRUE(got.frameHashes == want.frameHashes);
    ::testing::Test::RecordProperty(QString("%1_%2").arg(c.clip).arg(c.percent).toStdString(),
                   QString("%1 of %2").arg(batch.decodes[0].decoded).arg(whole.size()).toStdString());
}

} // namespace

TEST(CutClipRepair, H264WithMovieBoxAtTheEnd)
{
    for (int percent : {30, 70, 95})
        expectWholeFramesBack({"x264.mp4", percent, false});
}

TEST(CutClipRepair, H264WithMovieBoxFirst)
{
    for (int percent : {50, 90})
        expectWholeFramesBack({"x264_faststart.mp4", percent, true});
}

TEST(CutClipRepair, HevcWithMovieBoxAtTheEnd)
{
    for (int percent : {30, 70, 95})
        expectWholeFramesBack({"x265.mp4", percent, false});
}

TEST(CutClipRepair, HevcWithMovieBoxFirst)
{
    for (int percent : {50, 90})
        expectWholeFramesBack({"x265_faststart.mp4", percent, true});
}

TEST(CutClipRepair, MovieBoxFirstWithoutItsOwnHeader)
{
    // The box's tables lie before the media data, where the scan starts.
    for (const char* clip : {"x264_faststart.mp4", "x265_faststart.mp4"})
        expectWholeFramesBack({clip, 70, true, true});
}

TEST(CutClipRepair, UnitLengthsOfTheDescriptionsSize)
{
    // The same H.264 clip stored with 2-byte unit lengths, as its avcC then
    // says, and cut in the middle of its media data.
    const QString original = videoFixtureDir() + "/x264_faststart.mp4";
    const auto packets = videoPackets(original);
    QTemporaryDir dir;
    int whole = 0; // packets left whole by the cut
    const QString damaged = editedCopy(original, dir.filePath("card"), [&](QByteArray& data) {
        const int avcC = data.indexOf("avcC");
        ASSERT_GT(avcC, 0);
        data[avcC + 8] = char((quint8(data[avcC + 8]) & 0xFC) | 1);
        const int mdat = int(packets.first().first) - 8;
        ASSERT_EQ(data.mid(mdat + 4, 4), QByteArray("mdat"));
        QByteArray media;
        QList<int> packetEnds;
        for (const auto& packet : packets) {
            for (int at = int(packet.first); at < int(packet.first + packet.second);) {
                const auto* b = reinterpret_cast<const unsigned char*>(data.constData() + at);
                const int length = (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
                ASSERT_LT(length, 65536);
                media += char(length >> 8);
                media += char(length);
                media += data.mid(at + 4, length);
                at += 4 + length;
            }
            packetEnds.append(media.size());
        }
        const int cut = media.size() / 2;
        whole = int(std::count_if(packetEnds.begin(), packetEnds.end(), [cut](int end) { return end <= cut; }));
        QByteArray box;
        for (int shift : {24, 16, 8, 0})
            box += char(quint32(media.size() + 8) >> shift);
        data = data.left(mdat) + box + "mdat" + media.left(cut);
    });
    ASSERT_GT(whole, 10);

    const BatchRecord batch = runBatch({damaged});
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_TRUE(batch.statuses[0].repaired);
    ASSERT_EQ(batch.decodes.size(), 1);
    EXPECT_EQ(batch.decodes[0].decoded, whole);
    EXPECT_EQ(batch.decodes[0].samples, unsigned(whole));
    EXPECT_TRUE(batch.decodes[0].errorFree);
    const DecodedVideo got = decodeVideo(dir.filePath("card/Repaired/x264_faststart.mp4"));
    EXPECT_EQ(got.errors.toStdString(), "");
    EXPECT_TRUE(got.frameHashes == decodeFirstPackets(original, whole, dir.path()).frameHashes);
}

TEST(CutClipRepair, ClipWhoseOnlyKeyPictureIsDamagedIsNotRepaired)
{
    // A cut clip whose one key picture lost 2 KiB from the start of its slice
    // header on: the samples are all found, but no picture decodes without
    // it, so the file is not reported repaired and no output stays.
    const QString original = videoFixtureDir() + "/x264_faststart.mp4";
    const auto first = videoPackets(original).first();
    ASSERT_GT(first.second, quint64(4096));
    QTemporaryDir dir;
    const quint64 kept = quint64(QFileInfo(original).size()) * 90 / 100;
    const QString damaged = editedCopy(original, dir.filePath("card"), [&](QByteArray& data) {
        int at = int(first.first);
        while (at < int(first.first + first.second) && (data[at + 4] & 0x1F) != 5) {
            const auto* b = reinterpret_cast<const unsigned char*>(data.constData() + at);
            at += 4 + ((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]);
        }
        data.replace(at + 5, 2048, QByteArray(2048, '\0'));
        data.truncate(int(kept));
    });
    const BatchRecord batch = runBatch({damaged});
    ASSERT_EQ(batch.statuses.size(), 1);
    ASSERT_EQ(batch.decodes.size(), 1);
    EXPECT_EQ(batch.decodes[0].samples, unsigned(wholeVideoPackets(original, kept).size()));
    EXPECT_EQ(batch.decodes[0].decoded, 0);
    EXPECT_FALSE(batch.decodes[0].errorFree);
    EXPECT_FALSE(batch.statuses[0].repaired);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("card/Repaired/x264_faststart.mp4")));
}
