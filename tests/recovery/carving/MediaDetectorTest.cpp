#include "DocumentTestSupport.h"

#include "recovery/core/GlobalApp.h"

#include "platform/ToolRunner.h"

#include <QFile>
#include <QRegularExpression>

#include <map>

namespace {

constexpr unsigned long kMaxKiB = 65536;

QString MediaImage()
{
    return FixtureFile(QStringLiteral("media/media.img"));
}

QByteArray MediaFile(const QString& name)
{
    QFile file(FixtureFile(QStringLiteral("media/files/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using MediaCall = std::function<bool(RawFileSys&, CandidateRecord&, const QString&, long long, bool*)>;

MediaCall MediaDetector(const QString& key)
{
    using E = bool (RawFileSys::*)(void*, QString, long long, bool*);
    using P = bool (RawFileSys::*)(void*, QString, long long);
    static const std::map<QString, E> exact = {
        {QStringLiteral("AIFF"), &RawFileSys::GetAIFFFileSize}, {QStringLiteral("MIDI"), &RawFileSys::GetMIDIFileSize},
        {QStringLiteral("AVI"), &RawFileSys::GetAVIFileSize},   {QStringLiteral("MOV"), &RawFileSys::GetMOVFileSize},
        {QStringLiteral("OGG"), &RawFileSys::GetOGGFileSize},   {QStringLiteral("MXF"), &RawFileSys::MXF},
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
        {QStringLiteral("tune.mid"), QStringLiteral("Strings-#")},
        {QStringLiteral("movie.avi"), QStringLiteral("120x160-#")},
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
    ASSERT_EQ(placed.size(), 24u);
    QFile image(MediaImage());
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
            EXPECT_TRUE(detect(m_fs, c, MediaImage(), sector, &exact));
            const long long expected = p.measured < 0 ? static_cast<long long>(kMaxKiB) * 1024 : p.measured;
            EXPECT_EQ(c.entry.llFileSize, expected);
            EXPECT_EQ(exact, p.exact);
            const auto name = Names().find(p.name);
            const QString pattern = name == Names().end() ? QString() : name->second;
            EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(
                                               QString(pattern).replace(QLatin1Char('#'), QString::number(sector))))
                            .match(pApp.m_strCarvingName)
                            .hasMatch())
                << pApp.m_strCarvingName.toStdString();
            // What was measured is the placed file, byte for byte.
            if (p.measured >= 0) {
                image.seek(p.offset);
                EXPECT_EQ(image.read(p.measured), MediaFile(p.name).left(static_cast<int>(p.measured)));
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

} // namespace
