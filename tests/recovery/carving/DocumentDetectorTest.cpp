#include "DocumentTestSupport.h"

#include "recovery/core/GlobalApp.h"

#include "platform/tools/ToolRunner.h"

#include <map>

namespace {

using DocumentDetectorTest = PlacedFileTest;

// The documents of the fixture image that name themselves, by file.
const std::map<QString, QString>& Titles()
{
    static const std::map<QString, QString> titles = {
        {QStringLiteral("company.qbb"), QStringLiteral("Acme Ltd")},
        {QStringLiteral("message.emlx"), QStringLiteral("Holiday plans")},
        {QStringLiteral("page.html"), QStringLiteral("Holiday plans")},
        {QStringLiteral("company.qbw"), QStringLiteral("Acme Ltd")},
    };
    return titles;
}

TEST_F(DocumentDetectorTest, EveryPlacedDocumentMeasuresItsSizeAndName)
{
    static const QStringList keys = {"SCPT", "CWK", "SWF", "QBB", "FLV", "NBP", "EMLX", "FP5", "FP7", "HTML", "QBW", "FLA"};
    int documents = 0;
    for (const PlacedDocument& p : ReadDocumentManifest()) {
        if (!keys.contains(p.detector))
            continue;
        ++documents;
        const DocumentDetectorCall detect = DocumentDetector(p.detector, 0);
        ASSERT_TRUE(detect) << p.detector.toStdString();
        for (const unsigned int multiplier : {1u, 8u}) {
            SCOPED_TRACE(p.name.toStdString() + " x" + std::to_string(multiplier));
            m_fs.SetPhysicalSectorSize(multiplier, false);
            CandidateRecord c;
            bool exact = false;
            pApp.m_strCarvingName.clear();
            const long long sector = p.offset / (512 * multiplier);
            ASSERT_TRUE(detect(m_fs, c, DocumentImage(), sector, &exact));
            // FileMaker files say how long they are in units of their blocks.
            EXPECT_EQ(c.entry.llFileSize, p.measured);
            EXPECT_FALSE(exact);
            const auto title = Titles().find(p.name);
            EXPECT_EQ(pApp.m_strCarvingName,
                      title == Titles().end() ? QString() : title->second + QLatin1Char('-') + QString::number(sector));
        }
    }
    EXPECT_EQ(documents, 12);
}

TEST_F(DocumentDetectorTest, FfprobeReadsAllTenFramesOfTheFlashMovieAndVideo)
{
    for (const QString& name : {QStringLiteral("movie.swf"), QStringLiteral("video.flv")}) {
        const ToolOutput out = ToolRunner::Run(
            QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"), QStringLiteral("-select_streams"),
             QStringLiteral("v"), QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
             QStringLiteral("-of"), QStringLiteral("csv=p=0"), FixtureFile(QStringLiteral("documents/files/") + name)});
        EXPECT_EQ(out.exitCode, 0) << name.toStdString();
        EXPECT_EQ(out.text.trimmed(), QByteArray("10")) << name.toStdString();
    }
}

TEST_F(DocumentDetectorTest, RejectionsAndLimits)
{
    // A Flash movie claiming 2 GiB is no movie; its record is cleared.
    QByteArray swf = DocumentFile(QStringLiteral("movie.swf"));
    ASSERT_FALSE(swf.isEmpty());
    swf.replace(4, 4, QByteArray("\x00\x00\x00\x80", 4));
    CandidateRecord big;
    big.entry.llFileSize = 99;
    big.extent.dwPreviewLength = 99;
    EXPECT_FALSE(m_fs.SWF(&big.entry, Place(swf), 8));
    EXPECT_EQ(big.entry.llFileSize, 0);
    EXPECT_EQ(big.extent.dwPreviewLength, 0u);

    // A compiled script whose end mark lies beyond its 5 MiB window.
    QByteArray script = DocumentFile(QStringLiteral("script.scpt"));
    script.insert(script.size() - 4, QByteArray(5 * 1024 * 1024, '\x01'));
    CandidateRecord far;
    EXPECT_FALSE(m_fs.SCPT(&far.entry, Place(script), 8));

    // A FileMaker Pro 7 file is not a Pro 3 file.
    CandidateRecord fp;
    EXPECT_FALSE(m_fs.GetFileMakerSize(&fp.entry, Place(DocumentFile(QStringLiteral("base.fp7"))), 8, 0));

    // A page without its end tag in the first 2 MiB is that long, less the last test's width.
    CandidateRecord open;
    EXPECT_TRUE(m_fs.HTML(&open.entry, Place(QByteArray("<html><body>") + QByteArray(3 * 1024 * 1024, 'x')), 8));
    EXPECT_EQ(open.entry.llFileSize, 2097145);

    // A video tag of 200,000 bytes is stepped over by its 24-bit size.
    QByteArray flv = DocumentFile(QStringLiteral("video.flv"));
    const int firstTag = 13;
    const char type = flv.at(firstTag);
    ASSERT_TRUE(type == 8 || type == 9 || type == 18);
    QByteArray large = flv.left(9) + QByteArray(4, '\0') + QByteArray("\x09\x03\x0D\x40", 4) + QByteArray(7, '\0')
                       + QByteArray(200000, '\x17') + QByteArray("\x00\x03\x0D\x4B", 4) + flv.mid(firstTag);
    CandidateRecord video;
    ASSERT_TRUE(m_fs.FLV(&video.entry, Place(large), 8));
    EXPECT_EQ(video.entry.llFileSize, flv.size() + 11 + 200000 + 4);

    // Without its marker the backup is no hit, but it has named itself.
    QByteArray backup = DocumentFile(QStringLiteral("company.qbb"));
    backup.replace(QByteArray("\x00\x45\x86\x04\x00\x04\x00\x01", 8), QByteArray(8, '\x20'));
    CandidateRecord qbb;
    pApp.m_strCarvingName.clear();
    EXPECT_FALSE(m_fs.QBB(&qbb.entry, Place(backup), 8));

    // A stop request on entry ends the detectors that check it.
    pApp.m_bStopProcess = 1;
    CandidateRecord stopped;
    const QString path = Place(DocumentFile(QStringLiteral("message.emlx")));
    EXPECT_FALSE(m_fs.GetEMLXFileSize(&stopped.entry, path, 8));
    EXPECT_FALSE(m_fs.SCPT(&stopped.entry, path, 8));
}

} // namespace
