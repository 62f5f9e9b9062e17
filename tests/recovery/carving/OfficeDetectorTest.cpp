#include "DocumentTestSupport.h"

#include "recovery/core/GlobalApp.h"

#include "platform/tools/ToolRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

namespace {

bool Detect(RawFileSys& fs, const QString& key, CandidateRecord& c, const QString& path, long long sector, bool* exact)
{
    if (key == QLatin1String("PDF"))
        return fs.PDF(&c.entry, path, sector);
    if (key == QLatin1String("AI9"))
        return fs.AIVersion9PDF(&c.entry, path, sector);
    if (key == QLatin1String("EPS"))
        return fs.EPS_AI(&c.entry, path, sector);
    if (key == QLatin1String("PS2"))
        return fs.PostScript2(&c.entry, path, sector);
    if (key == QLatin1String("PSD"))
        return fs.PSD(&c.entry, path, sector, exact);
    if (key == QLatin1String("OLE"))
        return fs.MSOffice2004(&c.entry, path, sector);
    return fs.MSOffice2008(&c.entry, path, sector, exact);
}

// The extension the carving core gives an Office hit from the part flags.
QString OfficeExtension()
{
    QString base;
    if (pApp.m_bOfficeWord)
        base = QStringLiteral("DOC");
    if (pApp.m_bOfficeExcel)
        base = QStringLiteral("XLS");
    if (pApp.m_bOfficePowerPoint)
        base = QStringLiteral("PPT");
    if (pApp.m_bOfficeBinary)
        return base;
    return pApp.m_bOfficeOpenXml ? base + QLatin1Char('X') : QString();
}

// The name each document gives itself; "#" stands for the start sector.
const std::map<QString, QString>& Names()
{
    static const std::map<QString, QString> names = {
        {QStringLiteral("report.pdf"), QStringLiteral("Annual Report-#")},
        {QStringLiteral("linear.pdf"), QStringLiteral("Annual Report-#")},
        {QStringLiteral("logo.eps"), QStringLiteral("D:20[0-9]{12}.*-#")},
        {QStringLiteral("logo20.eps"), QStringLiteral("D:20[0-9]{12}.*-#")},
        {QStringLiteral("logo12.eps"), QStringLiteral("D:20[0-9]{12}.*-#")},
        {QStringLiteral("dated.pdf"), QStringLiteral("[01][0-9]-[0-3][0-9]-20[0-9]{2} [0-2][0-9]-[0-5][0-9]-[0-5][0-9]-#")},
    };
    return names;
}

using OfficeDetectorTest = PlacedFileTest;

TEST_F(OfficeDetectorTest, EveryPlacedDocumentMeasuresItsSizeExtensionAndName)
{
    const std::vector<PlacedDocument> placed = ReadPlacedManifest(QStringLiteral("office"));
    ASSERT_EQ(placed.size(), 18u);
    QFile image(PlacedImage(QStringLiteral("office")));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    for (const PlacedDocument& p : placed) {
        for (const unsigned int multiplier : {1u, 8u}) {
            SCOPED_TRACE(p.name.toStdString() + " x" + std::to_string(multiplier));
            m_fs.SetPhysicalSectorSize(multiplier, false);
            CandidateRecord c;
            bool exact = false;
            pApp.m_strCarvingName.clear();
            pApp.m_bOfficeBinary = pApp.m_bOfficeOpenXml = 0;
            const long long sector = p.offset / (512 * multiplier);
            EXPECT_TRUE(Detect(m_fs, p.detector, c, PlacedImage(QStringLiteral("office")), sector, &exact));
            EXPECT_EQ(c.entry.llFileSize, p.measured);
            EXPECT_EQ(exact, p.exact);
            if (p.detector == QLatin1String("OLE") || p.detector == QLatin1String("OOXML")) {
                EXPECT_EQ(OfficeExtension(), p.extension);
            }
            const auto name = Names().find(p.name);
            EXPECT_TRUE(NameMatches(name == Names().end() ? QString() : name->second, sector))
                << pApp.m_strCarvingName.toStdString();
            image.seek(p.offset);
            const long long covered = std::min(p.measured, p.size);
            EXPECT_EQ(image.read(covered), PlacedFile(QStringLiteral("office"), p.name).left(static_cast<int>(covered)));
        }
    }
}

TEST_F(OfficeDetectorTest, OutsideReadersAgreeOnTheDocuments)
{
    const ToolOutput info = ToolRunner::Run(QStringLiteral("pdfinfo"), {FixtureFile(QStringLiteral("office/files/linear.pdf"))});
    EXPECT_TRUE(QString::fromLatin1(info.text).contains(QRegularExpression(QStringLiteral("Title: +Annual Report\n"))))
        << info.text.constData();
    EXPECT_TRUE(QString::fromLatin1(info.text).contains(QRegularExpression(QStringLiteral("Optimized: +yes\n"))))
        << info.text.constData();
    for (const auto& [file, stream] : {std::pair<const char*, const char*>{"letter.doc", "WordDocument"},
                                       {"slides.ppt", "PowerPoint Document"}, {"sheet.xls", "Workbook"}}) {
        const ToolOutput list = ToolRunner::Run(
            QStringLiteral("gsf"), {QStringLiteral("list"), FixtureFile(QStringLiteral("office/files/") + file)});
        EXPECT_TRUE(list.text.contains(stream)) << file << list.text.constData();
    }
}

// The linearization dictionary as other writers spell it: its numbers
// without a blank after the key, or on the next line. Each rewrite keeps the
// document's length, so the stated length still ends it.
TEST_F(OfficeDetectorTest, LinearizedLengthIsReadWhateverSeparatesKeyAndNumber)
{
    const QByteArray linear = PlacedFile(QStringLiteral("office"), QStringLiteral("linear.pdf"));
    const int dictionary = linear.indexOf("/Linearized");
    const int close = linear.indexOf(">>", dictionary);
    ASSERT_GT(dictionary, 0);
    ASSERT_GT(close, dictionary);
    const QRegularExpression key(QStringLiteral("/([LT]) ([0-9]+) "));
    const struct
    {
        const char* rewrite;
        const char* label;
    } cases[] = {
        {"/\\1\\2  ", "number against the key"},
        {"/\\1\n\\2 ", "number on the next line"},
        {"/\\1\t\\2 ", "number after a tab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QString text = QString::fromLatin1(linear.mid(dictionary, close - dictionary));
        text.replace(key, QString::fromLatin1(c.rewrite));
        ASSERT_NE(text.toLatin1(), linear.mid(dictionary, close - dictionary));
        const QByteArray file = linear.left(dictionary) + text.toLatin1() + linear.mid(close);
        ASSERT_EQ(file.size(), linear.size());
        CandidateRecord found;
        pApp.m_strCarvingName.clear();
        const QString path = Place(file);
        ASSERT_TRUE(m_fs.PDF(&found.entry, path, 8));
        EXPECT_EQ(found.entry.llFileSize, file.size());
        EXPECT_TRUE(NameMatches(QStringLiteral("Annual Report-#"), 8)) << pApp.m_strCarvingName.toStdString();
        QFile image(path);
        ASSERT_TRUE(image.open(QIODevice::ReadOnly));
        image.seek(4096);
        EXPECT_EQ(image.read(found.entry.llFileSize), file);
    }
}

TEST_F(OfficeDetectorTest, EachDocumentIsLeftToItsOwnDetector)
{
    // A PDF is no Illustrator document and the other way round.
    CandidateRecord pdf;
    EXPECT_FALSE(m_fs.AIVersion9PDF(&pdf.entry, Place(PlacedFile(QStringLiteral("office"), QStringLiteral("report.pdf"))), 8));
    CandidateRecord ai;
    EXPECT_FALSE(m_fs.PDF(&ai.entry, Place(PlacedFile(QStringLiteral("office"), QStringLiteral("drawing.ai"))), 8));
    // A plain archive is no Open XML document.
    QByteArray zip = PlacedFile(QStringLiteral("office"), QStringLiteral("slides.pptx"));
    zip.replace("ppt/", "doc/");
    CandidateRecord plain;
    bool exact = false;
    EXPECT_FALSE(m_fs.MSOffice2008(&plain.entry, Place(zip), 8, &exact));
    EXPECT_EQ(pApp.m_bPlainZip, 1);
    // Without its end record the document is measured but not exact.
    const QByteArray docx = PlacedFile(QStringLiteral("office"), QStringLiteral("letter.docx"));
    const int end = docx.lastIndexOf(QByteArray("PK\x05\x06", 4));
    CandidateRecord cut;
    exact = true;
    ASSERT_TRUE(m_fs.MSOffice2008(&cut.entry, Place(docx.left(end)), 8, &exact));
    EXPECT_EQ(cut.entry.llFileSize, end);
    EXPECT_FALSE(exact);
}

// A compound file whose DIFAT chain counts four billion sectors and whose
// first DIFAT sector names itself as the next: the walk ends at the sector
// it comes back to instead of reading it four billion times.
TEST_F(OfficeDetectorTest, ADifatChainThatComesBackEndsThere)
{
    QByteArray file(1024, '\0');
    file.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    file[26] = 3;
    file[30] = 9;
    file[72] = file[73] = file[74] = file[75] = '\xFF';
    CandidateRecord c;
    m_fs.MSOffice2004(&c.entry, Place(file), 8);
    EXPECT_LE(c.entry.llFileSize, 4096 + file.size() + 65536);
}

TEST_F(OfficeDetectorTest, PhotoshopImageDataOfDeepAndLargeDocuments)
{
    // 40000 x 40000 pixels, three channels of 16 bits, raw: the image data
    // alone is over 4 GiB and is counted in full from the header.
    QByteArray psd("8BPS\x00\x01", 6);
    psd += QByteArray(6, '\0');
    psd += QByteArray("\x00\x03\x00\x00\x9C\x40\x00\x00\x9C\x40\x00\x10\x00\x03", 14);
    psd += QByteArray(4, '\0');                                                  // colour-mode data
    psd += QByteArray("\x00\x00\x00\x0C" "8BIM\x03\xED\x00\x00\x00\x00\x00\x00", 16); // one resource
    psd += QByteArray(4, '\0');                                                  // layers
    psd += QByteArray(2, '\0');                                                  // raw data
    CandidateRecord c;
    bool exact = false;
    ASSERT_TRUE(m_fs.PSD(&c.entry, Place(psd), 8, &exact));
    EXPECT_EQ(c.entry.llFileSize, 52 + 40000LL * 3 * 40000 * 2);
    EXPECT_TRUE(exact);
    // ZIP-compressed image data is not measured.
    psd[psd.size() - 1] = 2;
    CandidateRecord zip;
    EXPECT_FALSE(m_fs.PSD(&zip.entry, Place(psd), 8, &exact));
}

} // namespace

namespace {

// A file without its "%%EOF" line at the end of what is left of a card: it is
// carved to the source's end, never past it, whatever version its header names.
TEST_F(OfficeDetectorTest, AnEpsWithoutItsEndRunsToTheEndOfTheSourceAtMost)
{
    QByteArray eps = PlacedFile(QStringLiteral("office"), QStringLiteral("logo.eps"));
    const int end = eps.lastIndexOf("%%EOF");
    ASSERT_GT(end, 0);
    eps.truncate(end);
    for (const char* version : {"EPSF-3.0", "EPSF-2.0", "EPSF-1.2"}) {
        SCOPED_TRACE(version);
        QByteArray file = eps;
        file.replace(15, 8, version);
        const QString path = Place(file);   // at byte 4096, other bytes behind it to the end
        CandidateRecord c;
        ASSERT_TRUE(m_fs.EPS_AI(&c.entry, path, 4096 / 512));
        EXPECT_EQ(c.entry.llFileSize, QFileInfo(path).size() - 4096);
    }
}

}  // namespace
