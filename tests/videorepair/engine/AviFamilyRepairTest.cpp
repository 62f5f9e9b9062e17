// MPEG program and elementary streams, Matroska/WebM and AVI files damaged
// in controlled ways, repaired and read back by ffmpeg and mkvtoolnix.
#include "VideoFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    bool repaired = false;
    QString output;
};

quint32 le32(const QByteArray& data, int at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

quint64 be(const QByteArray& data, qint64 at, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | quint8(data[int(at + i)]);
    return value;
}

// An EBML variable-length number at `at`: its value (marker bit removed)
// and its length; length 0 when it is not one.
QPair<quint64, int> vint(const QByteArray& data, qint64 at)
{
    if (at >= data.size())
        return {0, 0};
    const quint8 first = quint8(data[int(at)]);
    int length = 1;
    while (length <= 8 && !(first & (0x80 >> (length - 1))))
        ++length;
    if (length > 8 || at + length > data.size())
        return {0, 0};
    return {be(data, at, length) & ((quint64(1) << (7 * length)) - 1), length};
}

// Where the sizes an AVI or Matroska output announces differ from the bytes
// it holds: the RIFF and its chunks down to the end; the EBML header and the
// segment running to the end.
QString containerFaults(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "cannot open";
    const QByteArray data = file.readAll();
    if (data.startsWith("RIFF")) {
        if (le32(data, 4) != quint32(data.size() - 8))
            return QString("RIFF says %1, holds %2").arg(le32(data, 4)).arg(data.size() - 8);
        for (qint64 at = 12; at < data.size();) {
            if (data.size() - at < 8)
                return QString("stray bytes at %1").arg(at);
            const quint64 size = le32(data, int(at) + 4);
            const QString id = QString::fromLatin1(data.mid(int(at), 4));
            if (quint64(data.size() - at - 8) < size)
                return QString("%1 at %2 says %3").arg(id).arg(at).arg(size);
            at += 8 + qint64(size) + qint64(size & 1);
        }
        return {};
    }
    if (be(data, 0, 4) == 0x1A45DFA3) {
        const auto head = vint(data, 4);
        const qint64 segment = 4 + head.second + qint64(head.first);
        if (head.second == 0 || segment + 4 > data.size() || be(data, segment, 4) != 0x18538067)
            return "no segment behind the EBML header";
        const auto size = vint(data, segment + 4);
        const qint64 start = segment + 4 + size.second;
        if (size.second == 0 || quint64(data.size() - start) != size.first)
            return QString("segment says %1, holds %2").arg(size.first).arg(data.size() - start);
        return {};
    }
    return {};
}

// Repairs one damaged copy and checks what every repair must keep: the
// sources unchanged, one status, nothing written beside the "Repaired"
// folder and nothing left in it but the output and the scan log.
Outcome repair(const QString& damaged, const QString& reference = QString())
{
    const QByteArray damagedHash = sha1Of(damaged);
    const QByteArray referenceHash = reference.isEmpty() ? QByteArray() : sha1Of(reference);
    const BatchRecord batch = runBatch({damaged}, reference);
    Outcome outcome;
    EXPECT_EQ(batch.statuses.size(), 1);
    if (batch.statuses.size() != 1)
        return outcome;
    outcome.repaired = batch.statuses[0].repaired;
    EXPECT_EQ(batch.events.last(), "RepairFinish");
    EXPECT_EQ(sha1Of(damaged), damagedHash);
    if (!reference.isEmpty()) {
        EXPECT_EQ(sha1Of(reference), referenceHash);
    }
    const QFileInfo info(damaged);
    const QDir folder = info.dir();
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{info.fileName()});
    QStringList expected{"logFile.txt"};
    if (outcome.repaired)
        expected.prepend(info.fileName());
    expected.sort();
    EXPECT_EQ(QDir(folder.filePath("Repaired")).entryList(QDir::Files, QDir::Name), expected);
    outcome.output = folder.filePath("Repaired/" + info.fileName());
    if (outcome.repaired) {
        // Every size as the bytes written say, by exiftool and by a walk.
        EXPECT_EQ(exiftoolValidation(outcome.output).toStdString(), "OK");
        EXPECT_EQ(containerFaults(outcome.output).toStdString(), "");
    }
    return outcome;
}

// The repaired file decodes cleanly into the last pictures of the original.
void expectOriginalTail(const QString& output, const QString& original, int mostLost)
{
    const DecodedVideo got = decodeVideo(output);
    const DecodedVideo all = decodeVideo(original);
    EXPECT_EQ(got.errors.toStdString(), "");
    EXPECT_GE(got.frameHashes.size(), all.frameHashes.size() - mostLost);
    EXPECT_TRUE(got.frameHashes == all.frameHashes.mid(all.frameHashes.size() - got.frameHashes.size()));
}

QString noiseFile(const QString& path, int size)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes(size, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 2654435761u) >> 13);
    file.write(bytes);
    return path;
}

} // namespace

TEST(MpegRepair, ProgramStreamWithDamagedHeadersFromReference)
{
    // The system header and the first sequence header wiped out.
    const QString original = videoFixtureDir() + "/program.mpg";
    QTemporaryDir dir;
    const QString damaged = editedCopy(original, dir.filePath("card"), [](QByteArray& data) {
        const int system = data.indexOf(QByteArray("\x00\x00\x01\xBB", 4));
        const int sequence = data.indexOf(QByteArray("\x00\x00\x01\xB3", 4));
        ASSERT_EQ(system, 12);
        data.replace(system, 18, QByteArray(18, '\0'));
        data.replace(sequence, 12, QByteArray(12, '\0'));
    });
    const Outcome outcome = repair(damaged, videoFixtureDir() + "/ref_program.mpg");
    ASSERT_TRUE(outcome.repaired);
    expectOriginalTail(outcome.output, original, 0);
}

TEST(MpegRepair, ElementaryStreamFromItsFirstIntactGop)
{
    const QString original = videoFixtureDir() + "/elementary.mpg";
    QTemporaryDir dir;
    const QString damaged = editedCopy(original, dir.filePath("card"), [](QByteArray& data) {
        data.replace(12, 4096, QByteArray(4096, '\0'));
    });
    const Outcome outcome = repair(damaged);
    ASSERT_TRUE(outcome.repaired);
    expectOriginalTail(outcome.output, original, 12);
    QFile out(outcome.output);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray head = out.read(100);
    EXPECT_EQ(head.left(4), QByteArray("\x00\x00\x01\xB3", 4));
    EXPECT_EQ(head.mid(12, 4), QByteArray("\x00\x00\x01\xB2", 4));
}

TEST(MpegRepair, NothingRecoverableFails)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("card"));
    // Noise, and a sequence header with no GOP anywhere after it.
    const QString noise = noiseFile(dir.filePath("card/noise.mpg"), 300000);
    EXPECT_FALSE(repair(noise).repaired);
    const QString headerOnly = editedCopy(noise, dir.filePath("card2"), [](QByteArray& data) {
        data.replace(0, 12, QByteArray("\x00\x00\x01\xB3\x0A\x00\x78\x13\xFF\xFF\xE0\x18", 12));
    });
    EXPECT_FALSE(repair(headerOnly).repaired);
}

TEST(MatroskaRepair, DamagedTracksFromReference)
{
    const QString original = videoFixtureDir() + "/clip.mkv";
    QTemporaryDir dir;
    const QString damaged = editedCopy(original, dir.filePath("card"), [](QByteArray& data) {
        const int tracks = data.indexOf(QByteArray("\x16\x54\xAE\x6B", 4), 100);
        ASSERT_GT(tracks, 0);
        data.replace(tracks, 64, QByteArray(64, '\0'));
    });
    const Outcome outcome = repair(damaged, videoFixtureDir() + "/ref_clip.mkv");
    ASSERT_TRUE(outcome.repaired);
    expectOriginalTail(outcome.output, original, 0);
    QString errors;
    const QJsonObject info = QJsonDocument::fromJson(runTool("mkvmerge", {"-J", outcome.output}, &errors).toUtf8()).object();
    EXPECT_TRUE(info.value("container").toObject().value("recognized").toBool());
    EXPECT_EQ(info.value("container").toObject().value("type").toString(), "Matroska");
    EXPECT_EQ(info.value("tracks").toArray().size(), 2);
    runTool("mkvinfo", {outcome.output}, &errors);
    EXPECT_EQ(errors.toStdString(), "");
}

namespace {

// Cuts a Matroska fixture 100 bytes into its last cluster and repairs it:
// the output decodes into the pictures of the clusters before. Returns the
// output's path.
QString expectWholeClustersBack(const QString& name, const QTemporaryDir& dir)
{
    const QString original = videoFixtureDir() + "/" + name;
    QFile in(original);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray data = in.readAll();
    const int lastCluster = data.lastIndexOf(QByteArray("\x1F\x43\xB6\x75", 4));
    EXPECT_GT(lastCluster, 0);
    int intact = 0;
    for (const auto& packet : videoPackets(original))
        intact += packet.first < quint64(lastCluster) ? 1 : 0;
    EXPECT_GT(intact, 10);

    const QString damaged = editedCopy(original, dir.filePath("card"), [lastCluster](QByteArray& bytes) {
        bytes.truncate(lastCluster + 100);
    });
    const Outcome outcome = repair(damaged);
    EXPECT_TRUE(outcome.repaired);
    const DecodedVideo got = decodeVideo(outcome.output);
    EXPECT_EQ(got.errors.toStdString(), "");
    EXPECT_EQ(got.frameHashes, decodeVideo(original).frameHashes.mid(0, intact));
    return outcome.output;
}

} // namespace

TEST(MatroskaRepair, TruncatedWebmKeepsItsWholeClusters)
{
    QTemporaryDir dir;
    QFile out(expectWholeClustersBack("clip.webm", dir));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.read(64).contains("webm"));
}

TEST(MatroskaRepair, ChecksummedClustersAreKept)
{
    // As ffmpeg writes Matroska by default: every cluster, and the segment
    // information, open with a CRC-32 element.
    QFile in(videoFixtureDir() + "/crc.mkv");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray data = in.readAll();
    const int lastCluster = data.lastIndexOf(QByteArray("\x1F\x43\xB6\x75", 4));
    ASSERT_TRUE(data.mid(lastCluster + 4, 10).contains(QByteArray("\xBF\x84", 2)));

    QTemporaryDir dir;
    const QString output = expectWholeClustersBack("crc.mkv", dir);
    QString errors;
    runTool("mkvinfo", {output}, &errors);
    EXPECT_EQ(errors.toStdString(), "");
}

// A clip of one cluster cut inside it: the cluster's whole blocks come back,
// sound and pictures, and nothing of the block the cut broke.
TEST(MatroskaRepair, ACutClusterKeepsItsWholeBlocks)
{
    const QString original = videoFixtureDir() + "/one_cluster.mkv";
    QFile in(original);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray data = in.readAll();
    ASSERT_EQ(data.count(QByteArray("\x1F\x43\xB6\x75", 4)), 1);
    const quint64 kept = quint64(data.size()) * 6 / 10;
    QTemporaryDir dir;
    const QString damaged = editedCopy(original, dir.filePath("card"), [kept](QByteArray& bytes) {
        bytes.truncate(int(kept));
    });
    const Outcome outcome = repair(damaged);
    ASSERT_TRUE(outcome.repaired);
    const int whole = wholeVideoPackets(original, kept).size();
    int sound = 0;
    for (const auto& [pos, size] : streamPackets(original, "a:0"))
        sound += pos + size <= kept;
    ASSERT_GT(whole, 20);
    const DecodedVideo got = decodeVideo(outcome.output);
    EXPECT_EQ(got.errors.toStdString(), "");
    EXPECT_EQ(got.frameHashes, decodeVideo(original).frameHashes.mid(0, whole));
    EXPECT_EQ(packetHashes(outcome.output, "a:0"), packetHashes(original, "a:0").mid(0, sound));
}

TEST(MatroskaRepair, SmallOrHeaderlessFilesFail)
{
    QTemporaryDir dir;
    for (const char* folder : {"a", "b"})
        QDir().mkpath(dir.filePath(folder));
    EXPECT_FALSE(repair(noiseFile(dir.filePath("a/noise.mkv"), 50000)).repaired);
    EXPECT_FALSE(repair(noiseFile(dir.filePath("b/big.webm"), 300000)).repaired);
}

TEST(AviRepair, LostIndexIsRebuiltWithKeyFrames)
{
    const QString original = videoFixtureDir() + "/clip.avi";
    QTemporaryDir dir;
    const QString damaged = editedCopy(original, dir.filePath("card"), [](QByteArray& data) {
        data.truncate(data.lastIndexOf("idx1"));
    });
    const Outcome outcome = repair(damaged);
    ASSERT_TRUE(outcome.repaired);
    expectOriginalTail(outcome.output, original, 0);
    EXPECT_EQ(decodeVideo(outcome.output).frameHashes.size(), 1100);

    QFile out(outcome.output);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    EXPECT_EQ(le32(bytes, 4), quint32(bytes.size() - 8));
    const int index = bytes.lastIndexOf("idx1");
    ASSERT_GT(index, 0);
    EXPECT_EQ(le32(bytes, index + 4), quint32(bytes.size() - index - 8));
    const int movi = bytes.indexOf("movi");
    QList<quint32> videoFlags;
    for (int at = index + 8; at + 16 <= bytes.size(); at += 16) {
        const QByteArray id = bytes.mid(at, 4);
        // Every entry points at its own chunk, counted from the movi identifier.
        EXPECT_EQ(bytes.mid(movi + int(le32(bytes, at + 8)), 4), id);
        if (id == "00dc")
            videoFlags.append(le32(bytes, at + 4));
        else {
            EXPECT_EQ(le32(bytes, at + 4), 0x10u);
        }
    }
    // As many video chunks as the original's index lists.
    QFile in(original);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray source = in.readAll();
    const int sourceIndex = source.lastIndexOf("idx1");
    int chunks = 0;
    for (int at = sourceIndex + 8; at + 16 <= source.size(); at += 16)
        chunks += source.mid(at, 4) == "00dc" ? 1 : 0;
    ASSERT_EQ(videoFlags.size(), chunks);
    for (int frame = 1; frame <= chunks; ++frame)
        EXPECT_EQ(videoFlags[frame - 1], frame == 1 || frame == 1025 ? 0x10u : 0u) << frame;
}

TEST(AviRepair, DamagedHeaderFromReference)
{
    const QString original = videoFixtureDir() + "/clip.avi";
    QTemporaryDir dir;
    const QString damaged = editedCopy(original, dir.filePath("card"), [](QByteArray& data) {
        const int hdrl = data.indexOf("hdrl");
        data.replace(hdrl, 200, QByteArray(200, '\0'));
    });
    const Outcome outcome = repair(damaged, videoFixtureDir() + "/ref_clip.avi");
    ASSERT_TRUE(outcome.repaired);
    expectOriginalTail(outcome.output, original, 0);
}

TEST(AviRepair, NothingRecoverableFails)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("card"));
    EXPECT_FALSE(repair(noiseFile(dir.filePath("card/noise.avi"), 300000)).repaired);
}

TEST(AviRepair, CutFileKeepsItsPlayingTime)
{
    // Compressed sound (a sample size of 0: one sample per chunk), also as
    // stream 0, and PCM (2-byte samples): the sound lasts as long as the
    // pictures kept.
    for (const char* name : {"clip.avi", "sound_first.avi", "pcm.avi"}) {
        SCOPED_TRACE(name);
        const QString original = videoFixtureDir() + "/" + name;
        QTemporaryDir dir;
        const QString damaged = editedCopy(original, dir.filePath("card"), [](QByteArray& data) {
            data.truncate(data.size() * 6 / 10);
        });
        const Outcome outcome = repair(damaged);
        ASSERT_TRUE(outcome.repaired);
        const double video = runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                 "stream=duration", "-of", "csv=p=0", outcome.output})
                                 .trimmed()
                                 .toDouble();
        EXPECT_GT(video, 0.5);
        // The sound's length and rate in its stream header (readers take
        // no other playing time from a PCM stream).
        QFile out(outcome.output);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray bytes = out.readAll();
        const int auds = bytes.indexOf("auds");
        ASSERT_GT(auds, 0);
        const double scale = le32(bytes, auds + 20);
        const double rate = le32(bytes, auds + 24);
        ASSERT_GT(rate, 0);
        EXPECT_NEAR(le32(bytes, auds + 32) * scale / rate, video, 0.3);
    }
}

TEST(AviFamilyRepair, SampleThatCannotBeReadIsPassedOver)
{
    // A sample that has gone (a card taken out, a file moved) leaves the
    // damaged file to be repaired from its own headers, as without one.
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
        int mostLost; // pictures the start may lose; -1: the end is lost instead
    };
    const QList<Case> cases{
        {"clip.avi", [](QByteArray& data) { data.truncate(data.lastIndexOf("idx1")); }, 0},
        {"elementary.mpg", [](QByteArray& data) { data.replace(12, 4096, QByteArray(4096, '\0')); }, 12},
        {"clip.mkv",
         [](QByteArray& data) { data.truncate(data.lastIndexOf(QByteArray("\x1F\x43\xB6\x75", 4)) + 100); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString original = videoFixtureDir() + "/" + c.name;
        QTemporaryDir dir;
        const QString damaged = editedCopy(original, dir.filePath("card"), c.damage);
        const Outcome outcome = repair(damaged, dir.filePath("gone/ref_") + c.name);
        ASSERT_TRUE(outcome.repaired);
        const DecodedVideo got = decodeVideo(outcome.output);
        EXPECT_EQ(got.errors.toStdString(), "");
        EXPECT_GE(got.frameHashes.size(), 10);
        if (c.mostLost >= 0)
            expectOriginalTail(outcome.output, original, c.mostLost);
        else
            EXPECT_TRUE(got.frameHashes == decodeVideo(original).frameHashes.mid(0, got.frameHashes.size()));
    }
}
