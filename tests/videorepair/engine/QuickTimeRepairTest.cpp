#include "VideoFixture.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#include <unistd.h>

namespace {

struct RepairCase {
    const char* name;
    Damage damage;
    bool exactLog;  // the scan log lists exactly the original's video packets
    bool exactSound = false; // the repaired sound packets equal the original's
    const char* cardName = nullptr; // the damaged copy's name, when not the original's
};

const char* damageName(Damage damage)
{
    switch (damage) {
    case Damage::ZeroMoov: return "zeroed moov";
    case Damage::ZeroMdatHeader: return "zeroed mdat header";
    case Damage::CutAtMdatEnd: return "interrupted before moov";
    case Damage::ZeroMoovHeader: return "zeroed moov header";
    }
    return "";
}

void expectRepairedWithReference(const RepairCase& c)
{
    const QString fixtures = videoFixtureDir();
    const QString original = fixtures + "/" + c.name;
    const QString reference = fixtures + "/ref_" + c.name;
    QTemporaryDir dir;
    QString damaged = damagedCopy(original, dir.filePath("card"), c.damage);
    const QString cardName = c.cardName ? QString(c.cardName) : QString(c.name);
    if (c.cardName) {
        const QString renamed = dir.filePath("card/") + cardName;
        EXPECT_TRUE(QFile::rename(damaged, renamed));
        damaged = renamed;
    }
    const QByteArray damagedHash = sha1Of(damaged);
    const QByteArray referenceHash = sha1Of(reference);

    const BatchRecord batch = runBatch({damaged}, reference);
    SCOPED_TRACE(std::string(c.name) + ", " + damageName(c.damage));
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_TRUE(batch.statuses[0].repaired);
    EXPECT_EQ(batch.events.last(), "RepairFinish");

    const QString repaired = dir.filePath("card/Repaired/") + cardName;
    ASSERT_TRUE(QFileInfo::exists(repaired));
    const DecodedVideo got = decodeVideo(repaired);
    const DecodedVideo expected = decodeVideo(original);
    EXPECT_EQ(got.errors.toStdString(), "");
    // Every atom as long as its size says, by exiftool and by a walk of the tree.
    EXPECT_EQ(exiftoolValidation(repaired).toStdString(), "OK");
    EXPECT_EQ(atomFaults(repaired).join("; ").toStdString(), "");
    EXPECT_EQ(got.frameHashes.size(), expected.frameHashes.size());
    EXPECT_TRUE(got.frameHashes == expected.frameHashes);
    if (c.exactSound) {
        const QStringList sound = packetHashes(original, "a:0");
        EXPECT_FALSE(sound.isEmpty());
        EXPECT_TRUE(packetHashes(repaired, "a:0") == sound);
        auto soundDuration = [](const QString& path) {
            return runTool("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=duration",
                                       "-of", "csv=p=0", path})
                .trimmed()
                .toDouble();
        };
        EXPECT_GT(soundDuration(original), 1.0);
        EXPECT_NEAR(soundDuration(repaired), soundDuration(original), 0.05);
    }
    if (c.exactLog) {
        // Each logged sample ends where the original packet ends; the first
        // may begin later, at its delimiter, when the encoder put a SEI first.
        const auto logged = loggedVideo(dir.filePath("card/Repaired/logFile.txt"));
        const auto packets = videoPackets(original);
        ASSERT_EQ(logged.size(), packets.size());
        for (int i = 0; i < logged.size(); ++i) {
            EXPECT_EQ(logged[i].first + logged[i].second, packets[i].first + packets[i].second) << i;
            EXPECT_GE(logged[i].first, packets[i].first) << i;
            if (i > 0) {
                EXPECT_EQ(logged[i].first, packets[i].first) << i;
            }
        }
    }

    // The sources are read only.
    EXPECT_EQ(sha1Of(damaged), damagedHash);
    EXPECT_EQ(sha1Of(reference), referenceHash);
    EXPECT_EQ(QDir(dir.filePath("card")).entryList(QDir::Files), QStringList{cardName});
}

} // namespace

TEST(QuickTimeRepair, DelimitedH264WithReference)
{
    for (Damage damage : {Damage::ZeroMoov, Damage::ZeroMdatHeader, Damage::CutAtMdatEnd})
        expectRepairedWithReference({"aud_aac.mp4", damage, true});
    expectRepairedWithReference({"aud_aac.mov", Damage::ZeroMoov, true});
    expectRepairedWithReference({"aud_aac.m4v", Damage::CutAtMdatEnd, true});
}

TEST(QuickTimeRepair, UndelimitedH264WithReference)
{
    for (Damage damage : {Damage::ZeroMoov, Damage::ZeroMdatHeader, Damage::CutAtMdatEnd, Damage::ZeroMoovHeader})
        expectRepairedWithReference({"plain_video.mp4", damage, false});
}

TEST(QuickTimeRepair, OneChannelSoundBetweenPictures)
{
    // Sound frames that open with no pattern of the scanners' tables: each
    // picture before them still ends where its last unit ends.
    for (const char* name : {"mono_aac.mp4", "hevc_aac.mp4"}) {
        for (Damage damage : {Damage::ZeroMoov, Damage::CutAtMdatEnd, Damage::ZeroMoovHeader})
            expectRepairedWithReference({name, damage, true});
    }
}

TEST(QuickTimeRepair, TwoChannelSoundOutsideTheTablesBetweenPictures)
{
    // Every sound frame of the clip opened as a channel pair would be, with
    // bytes no scanner table holds.
    const QString original = videoFixtureDir() + "/mono_aac.mp4";
    QTemporaryDir dir;
    const QString paired = editedCopy(original, dir.filePath("made"), [&original](QByteArray& data) {
        for (const auto& frame : streamPackets(original, "a:0"))
            data.replace(int(frame.first), 3, QByteArray("\x21\x1A\x0B", 3));
    });
    const QString damaged = damagedCopy(paired, dir.filePath("card"), Damage::ZeroMoov);
    const BatchRecord batch = runBatch({damaged}, videoFixtureDir() + "/ref_mono_aac.mp4");
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_TRUE(batch.statuses[0].repaired);
    const DecodedVideo got = decodeVideo(dir.filePath("card/Repaired/mono_aac.mp4"));
    EXPECT_EQ(got.errors.toStdString(), "");
    EXPECT_TRUE(got.frameHashes == decodeVideo(original).frameHashes);
}

TEST(QuickTimeRepair, SelfDelimitedFramesWithReference)
{
    expectRepairedWithReference({"mjpeg.mov", Damage::ZeroMoov, true});
    expectRepairedWithReference({"prores.mov", Damage::CutAtMdatEnd, true});
}

TEST(QuickTimeRepair, HevcWithReference)
{
    for (Damage damage : {Damage::ZeroMoov, Damage::ZeroMdatHeader, Damage::CutAtMdatEnd, Damage::ZeroMoovHeader})
        expectRepairedWithReference({"hevc.mp4", damage, true});
}

TEST(QuickTimeRepair, H264WithPcmSoundWithReference)
{
    for (Damage damage : {Damage::ZeroMoov, Damage::ZeroMdatHeader, Damage::CutAtMdatEnd})
        expectRepairedWithReference({"pcm_be.mov", damage, true});
    expectRepairedWithReference({"pcm_le.mov", Damage::ZeroMoov, true});
    // Sound chunks of a single 2,048-byte packet between the pictures.
    for (Damage damage : {Damage::ZeroMoov, Damage::ZeroMdatHeader})
        expectRepairedWithReference({"pcm_packets.mov", damage, true});
}

TEST(QuickTimeRepair, UndelimitedH264WithPcmSoundWithReference)
{
    // Each second of sound lies between the pictures in one piece; the
    // picture before it ends where its last unit ends.
    for (Damage damage : {Damage::ZeroMoov, Damage::CutAtMdatEnd, Damage::ZeroMoovHeader})
        expectRepairedWithReference({"pcm_plain.mov", damage, true});
}

TEST(QuickTimeRepair, ThreeGpWithReference)
{
    for (Damage damage : {Damage::ZeroMoov, Damage::ZeroMdatHeader, Damage::CutAtMdatEnd}) {
        expectRepairedWithReference({"h263.3gp", damage, true});
        // Each key picture starts at the group header before its plane.
        expectRepairedWithReference({"mpeg4.3gp", damage, true});
        expectRepairedWithReference({"mpeg4.mp4", damage, true});
        // The speech frames after each picture are cut off it by their
        // headers and come back as the sound track; payload bytes that read
        // as the header of a frame of another mode stay in their frame.
        expectRepairedWithReference({"h263_amr.3gp", damage, true, true});
        expectRepairedWithReference({"amr_lookalike.3gp", damage, true, true});
    }
    // The movie box's tables hold bytes that read as picture start codes.
    expectRepairedWithReference({"h263_amr.3gp", Damage::ZeroMoovHeader, true, true});
    // A card's short name, in upper case.
    expectRepairedWithReference({"h263_amr.3gp", Damage::ZeroMoov, true, true, "H263AMR.3GP"});
}

TEST(QuickTimeRepair, SpeechLookalikeBytesStayWithTheirPicture)
{
    // Pictures whose last bytes look like a 12.2 kbit/s speech frame header
    // right before the real speech frames: such a frame would end with bits
    // that are not zero, so the speech split off each picture starts where
    // the real frames, chained by their own sizes, begin.
    const QString original = videoFixtureDir() + "/h263_amr.3gp";
    const auto sound = streamPackets(original, "a:0");
    QTemporaryDir dir;
    int edited = 0;
    const QString lookalike = editedCopy(original, dir.filePath("made"), [&](QByteArray& data) {
        for (const auto& picture : videoPackets(original)) {
            const quint64 end = picture.first + picture.second;
            const bool speechFollows = std::any_of(sound.begin(), sound.end(), [end](const auto& frame) {
                return frame.first == end;
            });
            if (!speechFollows || picture.second < 64)
                continue;
            data[int(end - 32)] = char(0x3C);
            data[int(end - 1)] = char(data[int(end - 1)] | 0x01);
            ++edited;
        }
    });
    ASSERT_GT(edited, 10);
    const QString damaged = damagedCopy(lookalike, dir.filePath("card"), Damage::ZeroMoov);
    const BatchRecord batch = runBatch({damaged}, videoFixtureDir() + "/ref_h263_amr.3gp");
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_TRUE(batch.statuses[0].repaired);
    EXPECT_EQ(loggedVideo(dir.filePath("card/Repaired/logFile.txt")), videoPackets(lookalike));
    const QString repaired = dir.filePath("card/Repaired/h263_amr.3gp");
    EXPECT_TRUE(packetHashes(repaired, "v:0") == packetHashes(lookalike, "v:0"));
    EXPECT_TRUE(packetHashes(repaired, "a:0") == packetHashes(lookalike, "a:0"));
}

TEST(QuickTimeRepair, SeiMarkedFramesWithReference)
{
    // Every picture of the undelimited fixture opened by the fixed SEI unit
    // some cameras write, in a file whose movie box is gone.
    static const char marker[] = "\x00\x00\x00\x15\x06\x05\x11\x03\x87\xF4\x4E\xCD\x0A"
                                 "\x4B\xDC\xA1\x94\x3A\xC3\xD4\x9B\x17\x1F\x00\x80";
    const QString original = videoFixtureDir() + "/plain_video.mp4";
    QFile in(original);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray source = in.readAll();
    QByteArray media;
    QList<QPair<quint64, quint64>> expected;
    const QByteArray ftyp = source.left(32);
    ASSERT_EQ(ftyp.mid(4, 4), QByteArray("ftyp"));
    for (const auto& packet : videoPackets(original)) {
        expected.append({quint64(ftyp.size() + 8 + media.size()), packet.second + 25});
        media += QByteArray(marker, 25) + source.mid(int(packet.first), int(packet.second));
    }
    QByteArray file = ftyp;
    const quint32 mdatSize = quint32(media.size() + 8);
    for (int shift : {24, 16, 8, 0})
        file.append(char(mdatSize >> shift));
    file += "mdat" + media;
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("card"));
    const QString damaged = dir.filePath("card/sei.mp4");
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    const BatchRecord batch = runBatch({damaged}, videoFixtureDir() + "/ref_plain_video.mp4");
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_TRUE(batch.statuses[0].repaired);
    EXPECT_EQ(loggedVideo(dir.filePath("card/Repaired/logFile.txt")), expected);
    const DecodedVideo got = decodeVideo(dir.filePath("card/Repaired/sei.mp4"));
    EXPECT_EQ(got.errors.toStdString(), "");
    EXPECT_TRUE(got.frameHashes == decodeVideo(original).frameHashes);
}

TEST(QuickTimeRepair, SoundFramesFormTheirOwnTrack)
{
    // The AAC frames of the fixture open with bytes from the recognised
    // frame-start table, as those of camera encoders do.
    const QString original = videoFixtureDir() + "/aud_aac.mp4";
    QTemporaryDir dir;
    QFile in(original);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray data = in.readAll();
    for (const auto& packet : streamPackets(original, "a:0"))
        data.replace(int(packet.first), 3, QByteArray("\x21\x1A\x14", 3));
    const QString marked = dir.filePath("marked.mp4");
    QFile out(marked);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
    out.close();
    const QString damaged = damagedCopy(marked, dir.filePath("card"), Damage::ZeroMoov);

    const BatchRecord batch = runBatch({damaged}, videoFixtureDir() + "/ref_aud_aac.mp4");
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_TRUE(batch.statuses[0].repaired);
    const QString repaired = dir.filePath("card/Repaired/marked.mp4");
    EXPECT_TRUE(decodeVideo(repaired).frameHashes == decodeVideo(original).frameHashes);
    // Every sound sample of the new track is one of the file's frames, in
    // order; the scan leaves out frames of 100 bytes or less and those
    // before the first logged picture.
    const QStringList expected = packetHashes(marked, "a:0");
    const QStringList got = packetHashes(repaired, "a:0");
    EXPECT_GE(got.size(), expected.size() / 2);
    int at = 0;
    for (const QString& hash : got) {
        while (at < expected.size() && expected[at] != hash)
            ++at;
        ASSERT_LT(at, expected.size()) << hash.toStdString();
        ++at;
    }
}

TEST(QuickTimeRepair, OwnHeaderWithoutReference)
{
    const QString original = videoFixtureDir() + "/aud_aac.mp4";
    QTemporaryDir dir;
    const QString damaged = damagedCopy(original, dir.path(), Damage::ZeroMdatHeader);
    const BatchRecord batch = runBatch({damaged});
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_TRUE(batch.statuses[0].repaired);
    const QString repaired = dir.filePath("Repaired/aud_aac.mp4");
    const DecodedVideo got = decodeVideo(repaired);
    EXPECT_EQ(got.errors.toStdString(), "");
    EXPECT_TRUE(got.frameHashes == decodeVideo(original).frameHashes);
}

TEST(QuickTimeRepair, LostHeaderWithoutReferenceFails)
{
    const QString original = videoFixtureDir() + "/aud_aac.mp4";
    QTemporaryDir dir;
    const QString damaged = damagedCopy(original, dir.path(), Damage::ZeroMoov);
    const BatchRecord batch = runBatch({damaged});
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_FALSE(batch.statuses[0].repaired);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Repaired/aud_aac.mp4")));
}

TEST(QuickTimeRepair, NothingRecoverableFails)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("noise.mov");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes(200000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 2654435761u) >> 13);
    file.write(bytes);
    file.close();
    const BatchRecord batch = runBatch({path}, videoFixtureDir() + "/ref_aud_aac.mp4");
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_FALSE(batch.statuses[0].repaired);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Repaired/noise.mov")));
}

// The same source reached by another path where its repaired copy would go:
// a hard link, and (where mounts can be made) a bind mount of its folder.
TEST(QuickTimeRepair, OutputOverTheSourceUnderAnotherPathTakesAnotherName)
{
    const QString original = videoFixtureDir() + "/aud_aac.mp4";
    for (const bool bind : {false, true}) {
        SCOPED_TRACE(bind ? "bind mount" : "hard link");
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("source/Repaired"));
        QDir().mkpath(dir.filePath("alias"));
        QString damaged;
        QString destination;
        if (bind) {
            damaged = damagedCopy(original, dir.filePath("source/Repaired"), Damage::ZeroMdatHeader);
            if (QProcess::execute("mount", {"--bind", dir.filePath("source"), dir.filePath("alias")}) != 0) {
                std::cout << "[ skipped  ] no bind mount can be made here\n";
                continue;
            }
            destination = dir.filePath("alias");
        } else {
            damaged = damagedCopy(original, dir.filePath("source"), Damage::ZeroMdatHeader);
            QDir().mkpath(dir.filePath("alias/Repaired"));
            ASSERT_EQ(::link(QFile::encodeName(damaged).constData(),
                             QFile::encodeName(dir.filePath("alias/Repaired/") + QFileInfo(damaged).fileName()).constData()),
                      0);
            destination = dir.filePath("alias");
        }
        const QByteArray before = sha1Of(damaged);
        const BatchRecord batch = runBatch({damaged}, QString(), destination);
        if (bind)
            QProcess::execute("umount", {dir.filePath("alias")});
        ASSERT_EQ(batch.statuses.size(), 1);
        EXPECT_TRUE(batch.statuses[0].repaired);
        EXPECT_EQ(sha1Of(damaged), before);
        const QString stem = QFileInfo(damaged).completeBaseName();
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString(bind ? "source" : "alias") + "/Repaired/" + stem + " (2).mp4")));
    }
}

// A media data size that would carry the walk of the top-level atoms past
// the end and round to before where it stands: the repair still ends.
TEST(QuickTimeRepair, AnAtomSizeThatWrapsEndsTheWalk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wrapped.mp4");
    ASSERT_TRUE(QFile::copy(videoFixtureDir() + "/aud_aac.mp4", path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(32));
    file.write(QByteArray::fromHex("000000016d646174ffffffffffffffe0"));
    file.close();
    const BatchRecord batch = runBatch({path});
    ASSERT_EQ(batch.statuses.size(), 1);
}

TEST(QuickTimeRepair, OutputOverSourceTakesAnotherName)
{
    // A source that already lies where its repaired copy would go.
    const QString original = videoFixtureDir() + "/aud_aac.mp4";
    QTemporaryDir dir;
    const QString damaged = damagedCopy(original, dir.filePath("Repaired"), Damage::ZeroMdatHeader);
    const QByteArray before = sha1Of(damaged);
    const BatchRecord batch = runBatch({damaged}, QString(), dir.path());
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_TRUE(batch.statuses[0].repaired);
    EXPECT_EQ(sha1Of(damaged), before);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Repaired/" + QFileInfo(damaged).completeBaseName() + " (2).mp4")));
}
