#include "DocumentTestSupport.h"

#include "recovery/core/GlobalApp.h"

#include "platform/tools/ToolRunner.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <map>

namespace {

constexpr unsigned long kMaxKiB = 65536;

using MediaCall = std::function<bool(RawFileSys&, CandidateRecord&, const QString&, long long, bool*)>;

MediaCall MediaDetector(const QString& key)
{
    using E = bool (RawFileSys::*)(void*, QString, long long, bool*);
    using P = bool (RawFileSys::*)(void*, QString, long long);
    static const std::map<QString, E> exact = {
        {QStringLiteral("AIFF"), &RawFileSys::GetAIFFFileSize}, {QStringLiteral("MIDI"), &RawFileSys::GetMIDIFileSize},
        {QStringLiteral("AVI"), &RawFileSys::GetAVIFileSize},   {QStringLiteral("MOV"), &RawFileSys::GetMOVFileSize},
        {QStringLiteral("OGG"), &RawFileSys::GetOGGFileSize},   {QStringLiteral("MXF"), &RawFileSys::MXF},
        {QStringLiteral("VOB"), &RawFileSys::GetVOBFileSize},   {QStringLiteral("MPEG"), &RawFileSys::MPEG},
    };
    static const std::map<QString, P> plain = {
        {QStringLiteral("WAV"), &RawFileSys::GetWAVFileSize},
        {QStringLiteral("DIVX"), &RawFileSys::DIVxFileSize},
        {QStringLiteral("OGM"), &RawFileSys::GetOGMFileSize},
    };
    static const std::map<QString, char> mp4 = {
        {QStringLiteral("MP4"), 0}, {QStringLiteral("M4A"), 1}, {QStringLiteral("3GP"), 3}};
    if (const auto e = exact.find(key); e != exact.end())
        return [d = e->second](RawFileSys& fs, CandidateRecord& c, const QString& path, long long s, bool* x) {
            return (fs.*d)(&c.entry, path, s, x);
        };
    if (const auto p = plain.find(key); p != plain.end())
        return [d = p->second](RawFileSys& fs, CandidateRecord& c, const QString& path, long long s, bool*) {
            return (fs.*d)(&c.entry, path, s);
        };
    if (const auto m = mp4.find(key); m != mp4.end())
        return [kind = m->second](RawFileSys& fs, CandidateRecord& c, const QString& path, long long s, bool*) {
            return fs.GetMP4FileSize(&c.entry, path, s, kind);
        };
    if (key == QLatin1String("WMA") || key == QLatin1String("WMV")) {
        const char kind = key == QLatin1String("WMA") ? 1 : 0;
        return [kind](RawFileSys& fs, CandidateRecord& c, const QString& path, long long s, bool*) {
            return fs.GetASF_WMV_WMAFileSize(&c.entry, path, s, kind);
        };
    }
    if (key == QLatin1String("MP3") || key == QLatin1String("MPA")) {
        const bool frames = key == QLatin1String("MPA");
        return [frames](RawFileSys& fs, CandidateRecord& c, const QString& path, long long s, bool* x) {
            return frames ? fs.GetMp3Size(&c.entry, path, s, x) : fs.MP3(&c.entry, path, s, x);
        };
    }
    if (key == QLatin1String("AU"))
        return [](RawFileSys& fs, CandidateRecord& c, const QString& path, long long s, bool*) {
            return fs.GetAUFileSize(&c.entry, path, s, kMaxKiB);
        };
    if (key == QLatin1String("MKV"))
        return [](RawFileSys& fs, CandidateRecord& c, const QString& path, long long s, bool*) {
            return fs.MKVFileSize(&c.entry, path, s, kMaxKiB);
        };
    return MediaCall();
}

// The name each file gives itself; "#" stands for the start sector.
const std::map<QString, QString>& Names()
{
    static const std::map<QString, QString> names = {
        {QStringLiteral("song.wav"), QStringLiteral("Morning00-00-03-#")},
        {QStringLiteral("plain.wav"), QStringLiteral("Lavf[0-9.]+00-00-02-#")},
        // ffmpeg states 16000 bytes a second for its 2-second ADPCM sound.
        {QStringLiteral("adpcm_ms.wav"), QStringLiteral("Lavf[0-9.]+00-00-01-#")},
        {QStringLiteral("pcm_f32le.wav"), QStringLiteral("Lavf[0-9.]+00-00-02-#")},
        {QStringLiteral("pcm_mulaw.wav"), QStringLiteral("Lavf[0-9.]+00-00-02-#")},
        {QStringLiteral("tune.mid"), QStringLiteral("Strings-#")},
        {QStringLiteral("movie.avi"), QStringLiteral("120x160-#")},
        {QStringLiteral("extended.avi"), QStringLiteral("120x160-#")},
        {QStringLiteral("movie.mov"), QStringLiteral("Holiday-2 sec-#")},
        {QStringLiteral("song.wma"), QStringLiteral("Song-#")},
        // The text before the Duration element: the tail of the writing
        // application's name, where the Info element is found.
        {QStringLiteral("merged.mkv"), QStringLiteral(".{0,20}")},
        {QStringLiteral("song.mp3"), QStringLiteral("Evening-00-00-36-#")},
        {QStringLiteral("low.mp3"), QStringLiteral("Night-00-01-10-#")},
    };
    return names;
}

using MediaDetectorTest = PlacedFileTest;

TEST_F(MediaDetectorTest, EveryPlacedFileMeasuresItsSizeAndName)
{
    const std::vector<PlacedDocument> placed = ReadPlacedManifest(QStringLiteral("media"));
    ASSERT_EQ(placed.size(), 37u);
    QFile image(PlacedImage(QStringLiteral("media")));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    for (const PlacedDocument& p : placed) {
        const MediaCall detect = MediaDetector(p.detector);
        ASSERT_TRUE(detect) << p.detector.toStdString();
        for (const unsigned int multiplier : {1u, 8u}) {
            SCOPED_TRACE(p.name.toStdString() + " x" + std::to_string(multiplier));
            m_fs.SetPhysicalSectorSize(multiplier, false);
            CandidateRecord c;
            bool exact = false;
            pApp.m_strCarvingName.clear();
            const long long sector = p.offset / (512 * multiplier);
            EXPECT_TRUE(detect(m_fs, c, PlacedImage(QStringLiteral("media")), sector, &exact));
            const long long expected = p.measured < 0 ? static_cast<long long>(kMaxKiB) * 1024 : p.measured;
            EXPECT_EQ(c.entry.llFileSize, expected);
            EXPECT_EQ(exact, p.exact);
            const auto name = Names().find(p.name);
            EXPECT_TRUE(NameMatches(name == Names().end() ? QString() : name->second, sector))
                << pApp.m_strCarvingName.toStdString();
            // What was measured is the placed file, byte for byte.
            if (p.measured >= 0) {
                image.seek(p.offset);
                EXPECT_EQ(image.read(p.measured), PlacedFile(QStringLiteral("media"), p.name).left(static_cast<int>(p.measured)));
            }
        }
    }
}

TEST_F(MediaDetectorTest, NamedDurationsAgreeWithFfprobe)
{
    for (const auto& [file, seconds] : {std::pair<QString, int>{QStringLiteral("song.wav"), 3},
                                        {QStringLiteral("plain.wav"), 2}, {QStringLiteral("movie.mov"), 2}}) {
        const ToolOutput out = ToolRunner::Run(
            QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("format=duration"), QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), FixtureFile(QStringLiteral("media/files/") + file)});
        ASSERT_EQ(out.exitCode, 0) << file.toStdString();
        EXPECT_NEAR(out.text.trimmed().toDouble(), seconds, 1.0) << file.toStdString();
    }
}

TEST_F(MediaDetectorTest, DisplayStringFormsHoursMinutesSeconds)
{
    const std::pair<int, const char*> cases[] = {
        {0, ""}, {59, "00:00:59"}, {3600, "01:00:00"}, {3725, "01:02:05"}, {36000, "10:00:00"}, {40000, "11:06:40"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(RawFileSys::DisplayString(seconds), QString::fromLatin1(text)) << seconds;
}

QByteArray Be32(uint32_t v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// A file of `size` bytes whose first bytes are `head`, placed behind 4096
// bytes of filler: sparse, so only the head takes room on disk.
QString Sparse(TestTree& tree, const QByteArray& head, qint64 size)
{
    const QString path = tree.Write(QStringLiteral("sparse.img"), QByteArray(4096, '\x5A') + head);
    QFile file(path);
    file.resize(4096 + size);
    return path;
}

TEST_F(MediaDetectorTest, SixtyFourBitSizesCarryMoviesPastFourGiB)
{
    const qint64 media = (5LL << 30) + 16;
    QByteArray mvhd = Be32(108) + "mvhd" + QByteArray(12, '\0') + Be32(600) + Be32(45000) + QByteArray(80, '\0');
    const QByteArray moov = Be32(8 + 108) + "moov" + mvhd;
    const QByteArray mdat = Be32(1) + "mdat" + Be32(static_cast<uint32_t>(media >> 32)) + Be32(static_cast<uint32_t>(media));

    // A QuickTime movie: the atom of size 1 takes its 64-bit size.
    const QByteArray qt = Be32(20) + "ftypqt  " + Be32(0x200) + "qt  " + moov + mdat;
    CandidateRecord mov;
    bool exact = true;
    pApp.m_strCarvingName.clear();
    ASSERT_TRUE(m_fs.GetMOVFileSize(&mov.entry, Sparse(m_tree, qt, 20 + moov.size() + media + 4096), 8, &exact));
    EXPECT_EQ(mov.entry.llFileSize, 20 + moov.size() + media);
    EXPECT_FALSE(exact);
    EXPECT_EQ(pApp.m_strCarvingName, QStringLiteral("75 sec-8"));

    // The same layout as an MPEG-4 file.
    const QByteArray iso = Be32(20) + "ftypisom" + Be32(0x200) + "isom" + moov + mdat;
    CandidateRecord mp4;
    ASSERT_TRUE(m_fs.GetMP4FileSize(&mp4.entry, Sparse(m_tree, iso, 20 + moov.size() + media + 4096), 8, 0));
    EXPECT_EQ(mp4.entry.llFileSize, 20 + moov.size() + media);

    // Matroska: the Segment's eight-byte size in full; an open size leaves
    // the record's limit.
    const QByteArray ebml = PlacedFile(QStringLiteral("media"), QStringLiteral("movie.mkv")).left(44);
    ASSERT_EQ(ebml.size(), 44);
    CandidateRecord mkv;
    ASSERT_TRUE(m_fs.MKVFileSize(&mkv.entry, Place(ebml + QByteArray("\x01\x00\x00\x01\x40\x00\x00\x00", 8)), 8, kMaxKiB));
    EXPECT_EQ(mkv.entry.llFileSize, 52 + (5LL << 30));
    CandidateRecord live;
    ASSERT_TRUE(m_fs.MKVFileSize(&live.entry, Place(ebml + QByteArray("\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8)), 8, kMaxKiB));
    EXPECT_EQ(live.entry.llFileSize, static_cast<long long>(kMaxKiB) * 1024);
}

TEST_F(MediaDetectorTest, BrandsDecideTheMpeg4Variant)
{
    struct Case
    {
        const char* major;
        const char* compatible;
        int acceptedKind; // -1: none of 0 to 3
    };
    const Case cases[] = {
        {"isom", "isom", 0}, {"mp42", "mp41", 0}, {"isom", "mp41", 2}, {"M4A ", "M4A ", 1}, {"M4V ", "M4V ", 2},
        {"3gp5", "3gp5", 3}, {"3gp5", "3g2a", 3}, {"3g2a", "3g2a", -1}, {"M4B ", "M4B ", -1}, {"qt  ", "qt  ", -1},
    };
    for (const Case& t : cases) {
        const QByteArray file = Be32(20) + "ftyp" + t.major + Be32(0) + t.compatible + Be32(16) + "free" + QByteArray(8, '\0');
        const QString path = Place(file);
        for (char kind = 0; kind <= 3; ++kind) {
            CandidateRecord c;
            EXPECT_EQ(m_fs.GetMP4FileSize(&c.entry, path, 8, kind), kind == t.acceptedKind) << t.major << t.compatible << int(kind);
            if (kind == t.acceptedKind) {
                EXPECT_EQ(c.entry.llFileSize, 36);
            }
        }
    }
}

TEST_F(MediaDetectorTest, TransportStreamClipsEndWhereTheTimeStampsDrop)
{
    // A 192-byte-packet stream by ffmpeg, with the registration an AVCHD
    // camera writes in its second packet.
    // Transport streams by ffmpeg, of 192-byte packets or plain ones of 188.
    const auto stream = [this](bool m2ts) {
        const QString made = m_tree.Write(m2ts ? QStringLiteral("clip.m2ts") : QStringLiteral("clip.ts"), QByteArray());
        const ToolOutput out = ToolRunner::Run(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=25:duration=1"),
             QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-f"), QStringLiteral("mpegts"),
             QStringLiteral("-mpegts_m2ts_mode"), m2ts ? QStringLiteral("1") : QStringLiteral("0"), made});
        EXPECT_EQ(out.exitCode, 0) << out.text.constData();
        QFile file(made);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray ts = stream(false);
    ASSERT_EQ(ts.size() % 188, 0);
    ASSERT_EQ(ts.left(2), QByteArray("\x47\x40", 2));
    bool plainExact = false;
    CandidateRecord plainTs;
    ASSERT_TRUE(m_fs.MTSFileSize(&plainTs.entry, Place(ts), 8, &plainExact));
    EXPECT_EQ(plainTs.entry.llFileSize, ts.size());
    EXPECT_TRUE(plainExact);

    QByteArray clip = stream(true);
    ASSERT_EQ(clip.size() % 192, 0);
    ASSERT_EQ(clip.mid(4, 2), QByteArray("\x47\x40", 2));
    clip.replace(215, 4, "HDMV");
    // A camera's arrival time stamps rise from packet to packet.
    for (int k = 0; k * 192 < clip.size(); ++k)
        clip.replace(k * 192, 4, Be32(static_cast<uint32_t>(1000 + 300 * k)));
    bool exact = false;
    CandidateRecord one;
    pApp.m_strCarvingName.clear();
    ASSERT_TRUE(m_fs.MTSFileSize(&one.entry, Place(clip), 8, &exact));
    EXPECT_EQ(one.entry.llFileSize, clip.size());
    EXPECT_TRUE(exact);
    // A camera's last packet of a program id of its own, stamped right
    // after the one before, is the clip's.
    QByteArray ownLast = clip;
    const int lastPacket = clip.size() - 192;
    ownLast[lastPacket + 5] = static_cast<char>((ownLast[lastPacket + 5] & 0xE0) | 0x1F);
    ownLast[lastPacket + 6] = '\x77';
    CandidateRecord whole;
    ASSERT_TRUE(m_fs.MTSFileSize(&whole.entry, Place(ownLast), 8, &exact));
    EXPECT_EQ(whole.entry.llFileSize, clip.size());
    // The same clip twice: the second recording's clock starts again.
    CandidateRecord two;
    ASSERT_TRUE(m_fs.MTSFileSize(&two.entry, Place(clip + clip), 8, &exact));
    EXPECT_EQ(two.entry.llFileSize, clip.size());
    // A clip longer than 39.8 seconds: the 30-bit stamps go round to 0 and
    // rise again, the copy bits above them unchanged.
    QByteArray wrapping = clip;
    for (int k = 0; k * 192 < wrapping.size(); ++k)
        wrapping.replace(k * 192, 4,
                         Be32(0xC0000000u | ((0x3FFFFFFFu - 300u * 20 + 300u * static_cast<uint32_t>(k)) & 0x3FFFFFFFu)));
    CandidateRecord wrapped;
    ASSERT_TRUE(m_fs.MTSFileSize(&wrapped.entry, Place(wrapping), 8, &exact));
    EXPECT_EQ(wrapped.entry.llFileSize, clip.size());
    CandidateRecord wrappedTwice;
    ASSERT_TRUE(m_fs.MTSFileSize(&wrappedTwice.entry, Place(wrapping + clip), 8, &exact));
    EXPECT_EQ(wrappedTwice.entry.llFileSize, clip.size());
    // Without the registration the packets' sync bytes show the stream.
    QByteArray plain = QByteArray(clip).replace(215, 4, "XXXX");
    CandidateRecord unregistered;
    ASSERT_TRUE(m_fs.MTSFileSize(&unregistered.entry, Place(plain), 8, &exact));
    EXPECT_EQ(unregistered.entry.llFileSize, clip.size());
    // Neither the registration nor a second packet: no clip.
    plain[192 + 4] = '\0';
    CandidateRecord broken;
    EXPECT_FALSE(m_fs.MTSFileSize(&broken.entry, Place(plain), 8, &exact));
    // Arrival time stamps in no order (as ffmpeg writes them) end nothing:
    // the clip runs to its last packet.
    QByteArray unordered = QByteArray(clip).replace(215, 4, "XXXX");
    for (int k = 0; k * 192 < unordered.size(); ++k)
        unordered.replace(k * 192, 4, Be32(static_cast<uint32_t>((k * 7919) % 1000)));
    CandidateRecord loose;
    ASSERT_TRUE(m_fs.MTSFileSize(&loose.entry, Place(unordered), 8, &exact));
    EXPECT_EQ(loose.entry.llFileSize, clip.size());
    // Noise behind the clip whose byte at a packet's sync place is the sync
    // byte by chance, of a program id the clip never carried, with no
    // synced packet behind it: no part of the clip.
    QByteArray noise(3 * 192, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 131 + 17) % 251);
    noise[4] = '\x47';
    noise[5] = '\x0A';
    noise[6] = '\xBC';
    noise[192 + 4] = '\x12';
    // Behind a camera's clip too: the stamp is not one of the clip's.
    for (const QByteArray& before : {unordered, clip}) {
        CandidateRecord chance;
        ASSERT_TRUE(m_fs.MTSFileSize(&chance.entry, Place(before + noise), 8, &exact));
        EXPECT_EQ(chance.entry.llFileSize, clip.size());
    }
}

TEST_F(MediaDetectorTest, AdtsFramesAreWalkedToTheEndOfTheLastFrame)
{
    // MPEG-2 ADTS frames of 300 bytes at 22050 Hz, mono.
    QByteArray frame("\xFF\xF9\x5C\x40\x25\x9F\xFC", 7);
    frame += QByteArray(293, '\x11');
    const QByteArray aac = frame.repeated(20);
    CandidateRecord c;
    bool exact = false;
    ASSERT_TRUE(m_fs.AAC(&c.entry, Place(aac + QByteArray(4096, '\0')), 8, &exact));
    EXPECT_EQ(c.entry.llFileSize, 20 * 300);
    EXPECT_TRUE(exact);
    // A frame of another sampling rate is another stream: it ends this one.
    QByteArray mixed = aac;
    mixed.replace(10 * 300, 4, QByteArray("\xFF\xF9\x50\x40", 4));
    CandidateRecord other;
    ASSERT_TRUE(m_fs.AAC(&other.entry, Place(mixed), 8, &exact));
    EXPECT_EQ(other.entry.llFileSize, 10 * 300);
    // Two frames are a chance match of the sync bits, not a stream.
    CandidateRecord chance;
    EXPECT_FALSE(m_fs.AAC(&chance.entry, Place(frame.repeated(2) + QByteArray(4096, '\0')), 8, &exact));
}

TEST_F(MediaDetectorTest, RealMediaEndsWithItsIndexAndCamcorderIndexFilesNameTheRecording)
{
    const auto chunk = [](const char* id, QByteArray body) { return QByteArray(id, 4) + Be32(8 + body.size()) + body; };
    QByteArray prop(42, '\0');
    prop.replace(22, 4, Be32(3725000)); // the duration, 30 bytes into the chunk
    const QByteArray head = chunk(".RMF", QByteArray(10, '\0')) + chunk("PROP", prop) + chunk("DATA", QByteArray(1000, '\x33'));
    QByteArray index = QByteArray("INDX", 4) + Be32(20 + 14 * 100) + QByteArray("\0\0", 2) + Be32(100) + QByteArray(2, '\0') + Be32(0);
    index += QByteArray(14 * 100, '\x01');
    CandidateRecord rm;
    pApp.m_strCarvingName.clear();
    ASSERT_TRUE(m_fs.RealMedia(&rm.entry, Place(head + index), 8));
    EXPECT_EQ(rm.entry.llFileSize, head.size() + 20 + 1400);
    EXPECT_EQ(pApp.m_strCarvingName, QStringLiteral("01-02-05"));
    // A metadata section behind the last index ends the file: by its own
    // size, or behind the footer that names the size of its property tree
    // and the ID3v1 tag behind that.
    const QByteArray tree = QByteArray("RJMD", 4) + Be32(0) + QByteArray(600, '\x44');
    const QByteArray metadata = chunk("RMMD", QByteArray(300, '\x45')) + tree;
    const QByteArray footer = QByteArray("RMJE", 4) + Be32(0) + Be32(tree.size());
    const QByteArray id3 = QByteArray("TAG", 3) + QByteArray(125, '\x20');
    const QByteArray section = chunk("RMMD", QByteArray(900, '\x45'));
    for (const QByteArray& tail : {section, metadata + footer, metadata + footer + id3}) {
        CandidateRecord tagged;
        ASSERT_TRUE(m_fs.RealMedia(&tagged.entry, Place(head + index + tail), 8));
        EXPECT_EQ(tagged.entry.llFileSize, head.size() + index.size() + tail.size());
    }
    // Cut before its index: no file.
    CandidateRecord cut;
    EXPECT_FALSE(m_fs.RealMedia(&cut.entry, Place(head), 8));

    // A camcorder index recorded on 3 May 2012 at 14:30:07: its size field
    // is the file's size; one smaller than the fields it holds is no index.
    QByteArray moi(512, '\0');
    moi.replace(0, 2, "V6");
    moi.replace(2, 4, Be32(512));
    moi.replace(6, 8, QByteArray("\x07\xDC\x05\x03\x0E\x1E\x1B\x58", 8));
    CandidateRecord index2;
    pApp.m_strCarvingName.clear();
    ASSERT_TRUE(m_fs.MOI(&index2.entry, Place(moi), 8));
    EXPECT_EQ(index2.entry.llFileSize, 512);
    EXPECT_EQ(pApp.m_strCarvingName, QStringLiteral("(2012-05-0314-30-7)(2012-05-0314-30-7)"));
    CandidateRecord small;
    moi.replace(2, 4, Be32(6));
    EXPECT_FALSE(m_fs.MOI(&small.entry, Place(moi), 8));
}

TEST_F(MediaDetectorTest, MpegProgramAndVideoStreamsEndAtTheirEndCodesOrLastWholePictures)
{
    const QByteArray pack = QByteArray("\x00\x00\x01\xBA", 4) + QByteArray(8, '\x21');
    const auto packet = [](char id, int length) {
        return QByteArray("\x00\x00\x01", 3) + id + char(length >> 8) + char(length & 0xFF) + QByteArray(length, '\x33');
    };
    const QByteArray system = QByteArray("\x00\x00\x01\xBB\x00\x06", 6) + QByteArray(6, '\x44');
    const QByteArray end("\x00\x00\x01\xB9", 4);
    const QByteArray sequence = QByteArray("\x00\x00\x01\xB3", 4) + QByteArray(8, '\x11');
    const QByteArray gop = QByteArray("\x00\x00\x01\xB8", 4) + QByteArray(24, '\x22');
    const QByteArray sequenceEnd("\x00\x00\x01\xB7", 4);
    const QByteArray slice = QByteArray("\x00\x00\x01\x01", 4) + QByteArray(36, '\x55');
    const QByteArray picture = QByteArray("\x00\x00\x01\x00", 4) + QByteArray(8, '\x66');
    const struct
    {
        const char* what;
        QByteArray file;
        bool found;
        long long size;
        bool exact;
    } cases[] = {
        // Without a system header only the program end code measures the stream.
        {"packs and packets to the end code", pack + packet('\xE0', 10) + pack + packet('\xC0', 4) + end, true, 54, true},
        {"no end code and no system header", pack + packet('\xE0', 10) + pack + packet('\xC0', 4), false, -1, false},
        // Zeros behind a packet end the stream behind it.
        {"a packet followed by zeros", pack + system + packet('\xE0', 10) + packet('\xE0', 10) + QByteArray(32, '\0'),
         true, 56, true},
        {"two video streams back to back",
         sequence + gop + sequenceEnd + sequence + gop + sequenceEnd, true, 88, true},
        // Without its end code the stream ends at its last whole picture:
        // the one the next picture's header follows.
        {"a video stream without its end",
         sequence + gop + picture + slice + slice + picture + slice + QByteArray(64, '\x11'), true,
         12 + 28 + 12 + 2 * 40, true},
        {"a video stream without a whole picture", sequence + gop + picture + slice + QByteArray(64, '\x11'), true, 0,
         false},
        {"a sequence header without a group or user data", sequence + QByteArray(80, '\x11'), false, -1, false},
        {"neither pack nor sequence header", packet('\xE0', 10) + end, false, -1, false},
    };
    for (const auto& c : cases) {
        CandidateRecord r;
        r.entry.llFileSize = -1;
        bool exact = false;
        EXPECT_EQ(m_fs.MPEG(&r.entry, Place(c.file), 8, &exact), c.found) << c.what;
        EXPECT_EQ(r.entry.llFileSize, c.size) << c.what;
        EXPECT_EQ(exact, c.exact) << c.what;
    }
    // A stop request: no program stream, a video stream of size 0.
    pApp.m_bStopProcess = 1;
    CandidateRecord program;
    bool exact = false;
    EXPECT_FALSE(m_fs.MPEG(&program.entry, Place(pack + packet('\xE0', 10) + end), 8, &exact));
    CandidateRecord video;
    video.entry.llFileSize = -1;
    EXPECT_TRUE(m_fs.MPEG(&video.entry, Place(sequence + gop + sequenceEnd), 8, &exact));
    EXPECT_EQ(video.entry.llFileSize, 0);
}

TEST_F(MediaDetectorTest, RejectionsAndWalksThatStop)
{
    // A sound file matched as video, and a video matched as sound.
    CandidateRecord wma;
    EXPECT_FALSE(m_fs.GetASF_WMV_WMAFileSize(&wma.entry, Place(PlacedFile(QStringLiteral("media"), QStringLiteral("song.wma"))), 8, 0));
    CandidateRecord wmv;
    EXPECT_FALSE(m_fs.GetASF_WMV_WMAFileSize(&wmv.entry, Place(PlacedFile(QStringLiteral("media"), QStringLiteral("movie.wmv"))), 8, 1));
    CandidateRecord silent;
    EXPECT_FALSE(m_fs.GetASF_WMV_WMAFileSize(&silent.entry, Place(PlacedFile(QStringLiteral("media"), QStringLiteral("silent.wmv"))), 8, 1));
    // An Ogg video whose sound stream comes first is not a sound file.
    CandidateRecord soundFirst;
    bool oggExact = false;
    EXPECT_FALSE(m_fs.GetOGGFileSize(&soundFirst.entry, Place(PlacedFile(QStringLiteral("media"), QStringLiteral("sound-first.ogv"))), 8, &oggExact));
    // A MIDI track of length 0 ends the walk behind it.
    const QByteArray midi = QByteArray("MThd\0\0\0\x06\0\x01\0\x02\0\x60", 14) + "MTrk" + Be32(0) + "MTrk" + Be32(4)
                            + QByteArray("\0\xFF\x2F\0", 4);
    CandidateRecord tune;
    bool exact = false;
    ASSERT_TRUE(m_fs.GetMIDIFileSize(&tune.entry, Place(midi), 8, &exact));
    EXPECT_EQ(tune.entry.llFileSize, 22);
    // A QuickTime atom of size 0 ends the walk where it stands.
    const QByteArray qt = PlacedFile(QStringLiteral("media"), QStringLiteral("movie.mov"));
    const int mdat = qt.indexOf("mdat") - 4;
    QByteArray open = qt;
    open.replace(mdat, 4, Be32(0));
    CandidateRecord movie;
    EXPECT_FALSE(m_fs.GetMOVFileSize(&movie.entry, Place(open), 8, &exact));
    // An MXF file that is only its header partition pack.
    const QByteArray mxf = PlacedFile(QStringLiteral("media"), QStringLiteral("movie.mxf")).left(512);
    CandidateRecord pack;
    EXPECT_FALSE(m_fs.MXF(&pack.entry, Place(mxf.left(0x68 + 20)), 8, &exact));
}

} // namespace
