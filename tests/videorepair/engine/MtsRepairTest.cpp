#include "VideoFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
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

QByteArray readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QString writeStream(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
    return path;
}

// Whether a 192-byte packet is one of the program the repair keeps: the
// tables, the clock and the video and audio streams of a camcorder, the
// audio with or without transport priority.
bool ofTheProgram(const QByteArray& packet)
{
    const auto b = reinterpret_cast<const unsigned char*>(packet.constData()) + 4;
    const auto is = [b](int x, int y) { return b[1] == x && b[2] == y; };
    return b[0] == 0x47 && (is(0x40, 0x00) || is(0x41, 0x00) || is(0x40, 0x1F) || (is(0x10, 0x01) && b[3] == 0x20) ||
                            is(0x50, 0x11) || is(0x10, 0x11) || is(0x70, 0x11) || is(0x30, 0x11) ||
                            is(0x71, 0x00) || is(0x31, 0x00) || is(0x51, 0x00) || is(0x11, 0x00));
}

QList<QByteArray> packetsOf(const QByteArray& stream)
{
    QList<QByteArray> packets;
    for (int at = 0; at + 192 <= stream.size(); at += 192)
        packets << stream.mid(at, 192);
    return packets;
}

void setTimeCode(QByteArray& packet, quint32 code)
{
    for (int i = 0; i < 4; ++i)
        packet[i] = char(code >> (24 - 8 * i));
}

// ffmpeg's stream as a camcorder starts it: its own PAT and PMT, then a SIT
// and a packet of the clock's own PID, then all of ffmpeg's packets.
QList<QByteArray> camcorderPackets()
{
    const QList<QByteArray> made = packetsOf(readAll(videoFixtureDir() + "/camera.MTS"));
    const auto firstWith = [&made](char x, char y) {
        for (const QByteArray& p : made)
            if (p[5] == x && p[6] == y)
                return p;
        return QByteArray();
    };
    QByteArray sit(192, char(0xFF));
    QByteArray pcr(192, char(0xFF));
    sit.replace(4, 4, QByteArray("\x47\x40\x1F\x10", 4));
    pcr.replace(4, 12, QByteArray("\x47\x10\x01\x20\xB7\x10\0\0\0\0\0\0", 12));
    QList<QByteArray> packets{firstWith(0x40, 0x00), firstWith(0x41, 0x00), sit, pcr};
    for (QByteArray& p : packets)
        p.replace(0, 4, made[0].left(4));
    return packets + made;
}

// Time codes of a 27 MHz arrival clock at a camcorder's 24 Mbit/s (1687
// ticks a packet) that passes, at packet 100, through a value whose low bytes
// read as the head of a video packet (47 10 11), the packets around it
// sharing its high bytes; two more time codes read as a video and an audio
// unit start.
void clockThroughPacketHeads(QList<QByteArray>& packets)
{
    for (int i = 0; i < packets.size(); ++i)
        setTimeCode(packets[i], quint32(0x00471011 + (i - 100) * 1687));
    setTimeCode(packets[300], 0x00475011);
    setTimeCode(packets[400], 0x00477100);
}

} // namespace

// An intact camcorder start (PAT first, the clock's packet fourth) is
// copied: exactly the packets of the program, in their order, with their
// time codes, whatever the time codes hold and whatever lies between the
// packets; every frame decodes as the input's. A damaged start is rebuilt
// with the same time codes.
TEST(MtsRepair, CopiedAndRebuiltStreamsKeepEveryPacketOfTheProgram)
{
    struct Case {
        const char* what;
        bool clock;
        std::function<QByteArray(const QList<QByteArray>&)> lay; // the damaged file from the packets
        bool rebuilt;
    };
    const auto joined = [](const QList<QByteArray>& packets) {
        QByteArray data;
        for (const QByteArray& p : packets)
            data += p;
        return data;
    };
    const auto withGarbage = [](const QList<QByteArray>& packets) {
        QByteArray data;
        for (int i = 0; i < packets.size(); ++i) {
            if (i == 100)
                data += QByteArray(700, char(0x47));
            if (i == 300)
                data += QByteArray(333, char(0x10));
            data += packets[i];
        }
        return data;
    };
    const QList<Case> cases{
        {"copy, ffmpeg's time codes", false, joined, false},
        {"copy, time codes that read as packet heads", true, joined, false},
        {"copy, garbage before packets whose time codes read as packet heads", true, withGarbage, false},
        {"damaged start, time codes that read as packet heads", true,
         [joined](const QList<QByteArray>& packets) {
             QByteArray data = joined(packets);
             data.replace(0, 576, QByteArray(576, char(0xA5)));
             return data;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QByteArray> packets = camcorderPackets();
        if (c.clock)
            clockThroughPacketHeads(packets);
        QTemporaryDir dir;
        const QString damaged = writeStream(dir, "camera.MTS", c.lay(packets));
        const BatchRecord batch = runBatch({damaged});
        ASSERT_EQ(batch.statuses.size(), 1);
        EXPECT_TRUE(batch.statuses[0].repaired);
        const QString repaired = dir.filePath("Repaired/camera.MTS");
        const QByteArray output = readAll(repaired);
        if (!c.rebuilt) {
            QByteArray expected;
            for (const QByteArray& p : packets)
                expected += ofTheProgram(p) ? p : QByteArray();
            EXPECT_EQ(output.size(), expected.size());
            int first = 0;
            while (first < qMin(output.size(), expected.size()) && output[first] == expected[first])
                ++first;
            EXPECT_EQ(first, expected.size()) << "first byte that differs, in packet " << first / 192;
        }
        // The frames of the undamaged stream, decoded once for each set of time codes.
        static QHash<bool, DecodedVideo> undamaged;
        if (!undamaged.contains(c.clock))
            undamaged.insert(c.clock, decodeVideo(writeStream(dir, "input.MTS", joined(packets))));
        const DecodedVideo& want = undamaged[c.clock];
        const DecodedVideo got = decodeVideo(repaired);
        EXPECT_EQ(got.errors.toStdString(), "");
        int same = 0;
        for (int i = 0; i < qMin(got.frameHashes.size(), want.frameHashes.size()); ++i)
            same += got.frameHashes[i] == want.frameHashes[i] ? 1 : 0;
        std::printf("[ figure ] %s: %d of %d frames as the input's\n", c.what, same, int(want.frameHashes.size()));
        EXPECT_EQ(want.frameHashes.size(), 50);
        EXPECT_TRUE(got.frameHashes == want.frameHashes);
    }
}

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
        // The name the same packets take on discs.
        {"damaged start, disc name", [](QByteArray& d) { d.replace(0, 576, QByteArray(576, char(0xA5))); },
         "camera.M2TS"},
    };
    const DecodedVideo expected = decodeVideo(videoFixtureDir() + "/camera.MTS");
    const QStringList expectedSound = packetHashes(videoFixtureDir() + "/camera.MTS", "a:0");
    ASSERT_GT(expectedSound.size(), 50);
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
        // The sound too, packet for packet.
        EXPECT_EQ(packetHashes(repaired, "a:0"), expectedSound);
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
