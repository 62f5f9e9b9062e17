/*
 * Checks the picture detectors of RawFileSys by the size they write into a found entry and, where
 * it matters, by the name text left in pApp and the preview range in the extent block. A typical
 * test builds or loads a picture, writes it out through Source, runs one detector on sector 0 and
 * compares the result with the picture's real length, often with filler behind it so that the size
 * can't come from the source end. pApp is global, so loops that compare names clear the text
 * between measurements. Several tests need the convert, exiftool or gs programs.
 */
#include "CarvingTestSupport.h"

#include "platform/tools/ToolRunner.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/core/GlobalApp.h"
#include "tests/support/TestTree.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

// Runs the detector of a picture type on the raw image at a byte offset.
bool Detect(RawFileSys& fs, const QString& type, const QString& path, long long sector, CandidateRecord& c,
            bool* exact)
{
    // Only the JPEG detector takes the exact flag. For the other types the caller's value stays
    // untouched, so a caller that starts with false still sees false.
    if (type == QLatin1String("JPEG"))
        return fs.JPEG(&c.entry, path, sector, exact);
    if (type == QLatin1String("PNG"))
        return fs.PNG(&c.entry, path, sector);
    if (type == QLatin1String("GIF"))
        return fs.GIF(&c.entry, path, sector);
    if (type == QLatin1String("BMP"))
        return fs.BMP(&c.entry, path, sector);
    if (type == QLatin1String("TIFF"))
        return fs.Tiff(&c.entry, path, sector);
    return false;
}

// Gives each test a new directory and a new RawFileSys, because GoogleTest constructs the fixture
// afresh per test. pApp outlives the fixture, so SetUp puts back the stop flag and the name text
// that an earlier test may have changed.
class DetectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_bStopProcess = 0;
        pApp.m_strCarvingName.clear();
    }
    // A source made of the bytes given, starting at sector 0.
    QString Source(const QByteArray& bytes)
    {
        // The name is the same on each call, so a path from an earlier call refers to whatever was
        // written last. Tests that measure several inputs therefore call Source right before the
        // detector.
        const QString path = m_tree.Write(QStringLiteral("source.img"), bytes);
        pApp.m_strSourcePath = path;
        return path;
    }
    TestTree m_tree;
    RawFileSys m_fs;
};

TEST_F(DetectorTest, EveryPlacedPictureMeasuresToItsOwnSizeWithBothSectorSizes)
{
    const auto pictures = ReadManifest(QStringLiteral("raw.manifest"));
    // Pins the manifest, since an unreadable one gives an empty list and the loops below would
    // pass without checking anything.
    ASSERT_EQ(pictures.size(), 15u);
    const QString image = FixtureFile(QStringLiteral("raw.img"));
    for (const unsigned int multiplier : {1u, 8u}) {
        m_fs.SetPhysicalSectorSize(multiplier, false);
        for (const PlacedPicture& p : pictures) {
            SCOPED_TRACE(p.name.toStdString() + " x" + std::to_string(multiplier));
            CandidateRecord c;
            bool exact = false;
            pApp.m_strCarvingName.clear();
            // The division drops any remainder, so one sector number per picture works for both
            // sizes only when the offset is a multiple of 4096. An offset of 40960, for example,
            // is sector 80 at 512 bytes and sector 10 at 4096.
            const long long sector = p.offset / (512 * multiplier);
            ASSERT_TRUE(Detect(m_fs, p.type, image, sector, c, &exact));
            EXPECT_EQ(c.entry.llFileSize, p.size);
            EXPECT_EQ(exact, p.type == QLatin1String("JPEG"));
            // An offset of 0 means that the picture serves as its own preview, so the preview
            // length must equal the file size.
            if (c.extent.dwPreviewOffset == 0) {
                EXPECT_EQ(c.extent.dwPreviewLength, static_cast<uint32_t>(p.size));
            }
        }
    }
}

TEST_F(DetectorTest, JpegNameTextAndEmbeddedThumbnailComeFromTheExifSegment)
{
    const QByteArray jpeg = FixturePicture(QStringLiteral("exif.jpg"));
    ASSERT_FALSE(jpeg.isEmpty());
    const QString path = Source(jpeg);
    CandidateRecord c;
    bool exact = false;
    ASSERT_TRUE(m_fs.JPEG(&c.entry, path, 0, &exact));
    EXPECT_TRUE(exact);
    EXPECT_EQ(c.entry.llFileSize, jpeg.size());
    // The expected text is the date in brackets, then make and model, then the frame size. The
    // colons of an EXIF date appear as hyphens.
    EXPECT_EQ(pApp.m_strCarvingName, QStringLiteral("(2011-05-12 10-11-12)Zuder Test Cam 1 -400x300-0"));
    // The thumbnail that exiftool embedded is a JPEG of its own.
    ASSERT_NE(c.extent.dwPreviewOffset, 0u);
    // The preview offset counts from the start of the file, not from the EXIF segment, so it can
    // index the picture directly.
    const QByteArray thumb = jpeg.mid(int(c.extent.dwPreviewOffset), int(c.extent.dwPreviewLength));
    EXPECT_TRUE(thumb.startsWith("\xFF\xD8\xFF"));
    EXPECT_TRUE(thumb.endsWith("\xFF\xD9"));
    EXPECT_LT(c.extent.dwPreviewLength, static_cast<uint32_t>(jpeg.size()));
}

// The EXIF segment behind a JFIF segment of any length gives the same name
// text and thumbnail: a JFIF segment may hold a thumbnail of its own, and the
// EXIF offsets count from the EXIF segment's TIFF header wherever it stands.
TEST_F(DetectorTest, ExifNameTextAndThumbnailDoNotDependOnTheLengthOfTheSegmentBefore)
{
    const QByteArray made = FixturePicture(QStringLiteral("exif.jpg"));
    // The start marker takes bytes 0 and 1, the APP0 marker 2 and 3, and its length field 4 and 5.
    // The length counts itself but not the marker, so the next marker stands at 4 + length: a
    // length of 16 puts APP1 at 20.
    ASSERT_EQ(made.mid(2, 2), QByteArray("\xFF\xE0"));
    const int app0Length = qFromBigEndian<uint16_t>(made.constData() + 4);
    ASSERT_EQ(made.mid(4 + app0Length, 2), QByteArray("\xFF\xE1"));
    for (const int grown : {0, 300, 2000, 9000}) {
        for (const unsigned int multiplier : {1u, 8u}) {
            SCOPED_TRACE("JFIF segment grown by " + std::to_string(grown) + " x" + std::to_string(multiplier));
            QByteArray jpeg = made;
            // The zeros go to the end of the APP0 body and the length field grows by the same
            // amount, so a walk by lengths still lands on APP1. The largest step moves the EXIF
            // segment on by more than two 4096-byte sectors.
            jpeg.insert(4 + app0Length, QByteArray(grown, '\0'));
            qToBigEndian<uint16_t>(uint16_t(app0Length + grown), jpeg.data() + 4);
            m_fs.SetPhysicalSectorSize(multiplier, false);
            CandidateRecord c;
            bool exact = false;
            // Without this the text of the pass before would still be there and could hide a
            // detector that set no name.
            pApp.m_strCarvingName.clear();
            ASSERT_TRUE(m_fs.JPEG(&c.entry, Source(jpeg), 0, &exact));
            EXPECT_EQ(c.entry.llFileSize, jpeg.size());
            EXPECT_EQ(pApp.m_strCarvingName, QStringLiteral("(2011-05-12 10-11-12)Zuder Test Cam 1 -400x300-0"));
            const QByteArray thumb = jpeg.mid(int(c.extent.dwPreviewOffset), int(c.extent.dwPreviewLength));
            EXPECT_TRUE(thumb.startsWith("\xFF\xD8\xFF"));
            EXPECT_TRUE(thumb.endsWith("\xFF\xD9"));
            // Subtracting the growth maps the offset back into the unchanged file. Equal bytes
            // there show that the reported offset moved exactly as far as the EXIF segment did.
            EXPECT_EQ(thumb, made.mid(int(c.extent.dwPreviewOffset) - grown, int(c.extent.dwPreviewLength)));
        }
    }
}

// exiftool puts the thumbnail last in the EXIF segment; when the thumbnail,
// and with it the segment, ends on a sector boundary, its end marker is the
// last two bytes of the segment's sectors.
TEST_F(DetectorTest, ThumbnailEndingTheExifSegmentOnASectorBoundaryIsFoundWhole)
{
    // A thumbnail of an even byte count leaves exiftool no pad byte behind it.
    const QString thumb = m_tree.Path(QStringLiteral("thumb.jpg"));
    // The size of the encoded thumbnail changes with the quality, so the loop tries values until
    // the byte count is even. The assertion after it stops the test if none of the thirty gives
    // one.
    for (int quality = 60; quality < 90; ++quality) {
        ToolRunner::Run(QStringLiteral("convert"), {QStringLiteral("-seed"), QStringLiteral("4"), QStringLiteral("-size"),
                                                    QStringLiteral("160x120"), QStringLiteral("plasma:fractal"),
                                                    QStringLiteral("-quality"), QString::number(quality), thumb});
        if (ReadFile(thumb).size() % 2 == 0)
            break;
    }
    ASSERT_EQ(ReadFile(thumb).size() % 2, 0);
    const QString photo = m_tree.Path(QStringLiteral("photo.jpg"));
    ToolRunner::Run(QStringLiteral("convert"), {QStringLiteral("-seed"), QStringLiteral("3"), QStringLiteral("-size"),
                                                QStringLiteral("400x300"), QStringLiteral("plasma:fractal"), photo});
    // In exiftool, the form with <= takes the tag's value from the named file, so the thumbnail is
    // embedded byte for byte.
    ToolOutput r = ToolRunner::Run(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                                               QStringLiteral("-Make=Zuder"),
                                                               QStringLiteral("-ThumbnailImage<=") + thumb, photo});
    ASSERT_EQ(r.exitCode, 0) << r.text.toStdString();
    const QByteArray made = ReadFile(photo);
    ASSERT_EQ(made.mid(2, 2), QByteArray("\xFF\xE0"));
    const int app0Length = qFromBigEndian<uint16_t>(made.constData() + 4);
    const int app1 = 4 + app0Length;
    ASSERT_EQ(made.mid(app1, 2), QByteArray("\xFF\xE1"));
    // The APP1 length leaves out the two marker bytes, hence the added 2. The check below proves
    // that the thumbnail's end marker really closes the segment, without which the padding would
    // align the wrong place.
    const int app1End = app1 + 2 + qFromBigEndian<uint16_t>(made.constData() + app1 + 2);
    ASSERT_EQ(made.mid(app1End - 2, 2), QByteArray("\xFF\xD9"));
    for (const unsigned int multiplier : {1u, 8u}) {
        SCOPED_TRACE("x" + std::to_string(multiplier));
        // The JFIF segment grown so that the EXIF segment ends on a sector boundary.
        const int sectorBytes = int(512 * multiplier);
        // The outer remainder turns a full sector of padding into none when the end is already
        // aligned. With an end at 5000, 512-byte sectors need 120 bytes to reach 5120, and
        // 4096-byte sectors need 3192 to reach 8192.
        const int pad = (sectorBytes - app1End % sectorBytes) % sectorBytes;
        QByteArray jpeg = made;
        jpeg.insert(4 + app0Length, QByteArray(pad, '\0'));
        qToBigEndian<uint16_t>(uint16_t(app0Length + pad), jpeg.data() + 4);
        const QString padded = m_tree.Write(QStringLiteral("padded.jpg"), jpeg);
        r = ToolRunner::Run(QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), padded});
        ASSERT_EQ(r.exitCode, 0);
        const QByteArray expected = r.text;
        // exiftool reads the same thumbnail back from the padded file, so the grown APP0 segment
        // left the picture well formed and the expected bytes are confirmed by a second reader.
        ASSERT_EQ(expected, ReadFile(thumb));
        m_fs.SetPhysicalSectorSize(multiplier, false);
        CandidateRecord c;
        bool exact = false;
        ASSERT_TRUE(m_fs.JPEG(&c.entry, Source(jpeg), 0, &exact));
        EXPECT_EQ(c.entry.llFileSize, jpeg.size());
        EXPECT_EQ(jpeg.mid(int(c.extent.dwPreviewOffset), int(c.extent.dwPreviewLength)), expected);
    }
}

TEST_F(DetectorTest, JpegWithoutNameMaterialKeepsAnEmptyNameButGetsItsFrameSize)
{
    const QByteArray jpeg = FixturePicture(QStringLiteral("progressive.jpg"));
    const QString path = Source(jpeg);
    CandidateRecord c;
    bool exact = false;
    ASSERT_TRUE(m_fs.JPEG(&c.entry, path, 0, &exact));
    EXPECT_EQ(c.entry.llFileSize, jpeg.size());
    // With no date, make or model to use, the text is the frame size alone.
    EXPECT_EQ(pApp.m_strCarvingName, QStringLiteral("300x200-0"));
}

TEST_F(DetectorTest, JpegFramesOfEveryCodingProcessAreMeasuredWhole)
{
    // cjpeg's frames: baseline, progressive, extended sequential (SOF1),
    // arithmetic sequential (SOF9) and arithmetic progressive (SOF10).
    for (const char* name :
         {"cjpeg.jpg", "progressive.jpg", "extended.jpg", "arithmetic.jpg", "arithmetic-progressive.jpg"}) {
        SCOPED_TRACE(name);
        const QByteArray jpeg = FixturePicture(QString::fromLatin1(name));
        ASSERT_FALSE(jpeg.isEmpty());
        CandidateRecord c;
        bool exact = false;
        pApp.m_strCarvingName.clear();
        // The 8192 filler bytes hold no FF, so the measured size is right only if the detector
        // stops at the picture's own end marker and not at the source end.
        ASSERT_TRUE(m_fs.JPEG(&c.entry, Source(jpeg + QByteArray(8192, '\x22')), 0, &exact));
        EXPECT_TRUE(exact);
        EXPECT_EQ(c.entry.llFileSize, jpeg.size());
        EXPECT_EQ(pApp.m_strCarvingName, QStringLiteral("300x200-0"));
    }
}

TEST_F(DetectorTest, UnterminatedJpegIsMeasuredToTheSourceEndButNotReportedExact)
{
    QByteArray jpeg = FixturePicture(QStringLiteral("plain.jpg"));
    // Cuts at the last end marker, so the headers and the start of the scan stay intact and only
    // the ending is lost.
    const int end = jpeg.lastIndexOf("\xFF\xD9");
    ASSERT_GT(end, 0);
    jpeg.truncate(end);
    // Entropy-coded data that never ends: no FF D9 in what follows.
    jpeg.append(QByteArray(3 * 1024 * 1024, '\x11'));
    const QString path = Source(jpeg);
    CandidateRecord c;
    bool exact = false;
    ASSERT_TRUE(m_fs.JPEG(&c.entry, path, 0, &exact));
    EXPECT_FALSE(exact);
    // The detector still succeeds here and takes in the filler up to the source end. The exact
    // flag is what tells such a size from one fixed by an end marker.
    EXPECT_EQ(c.entry.llFileSize, jpeg.size());
}

TEST_F(DetectorTest, JpegEndMarkerAcrossTwoSearchWindowsIsFound)
{
    // APP0, then the scan header; the end marker's FF closes the first 1 MiB
    // search window and its D9 opens the second.
    QByteArray jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    jpeg.append(QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10));
    // The two headers take 30 bytes, so 1048545 filler bytes put FF at offset 1048575, the last of
    // the first MiB, and D9 at 1048576. The file therefore ends at 1048577.
    jpeg.append(QByteArray(1048575 - jpeg.size(), '\x11'));
    jpeg.append(QByteArray("\xFF\xD9", 2));
    CandidateRecord c;
    bool exact = false;
    ASSERT_TRUE(m_fs.JPEG(&c.entry, Source(jpeg + QByteArray(4096, '\x22')), 0, &exact));
    EXPECT_TRUE(exact);
    EXPECT_EQ(c.entry.llFileSize, 1048577);
}

// A JPEG may open with any segment behind its start-of-image marker: the
// tables (what stripping tools leave first), another application segment,
// the frame header. A marker that opens no segment starts no JPEG.
TEST_F(DetectorTest, JpegsOpeningWithAnySegmentAreMeasuredAndOthersRejected)
{
    // Builds a marker segment whose big-endian length covers its own two bytes and the body. A
    // body of 65 bytes gets the length 67 and takes 69 bytes with its marker.
    const auto segment = [](char marker, const QByteArray& body) {
        return QByteArray("\xFF", 1) + marker + char((body.size() + 2) >> 8) + char((body.size() + 2) & 0xFF) + body;
    };
    // The table bodies are filler and don't form decodable tables. What has to be right are the
    // markers and lengths, since these files test the walk over segments.
    const QByteArray dqt = segment('\xDB', QByteArray(65, '\x01'));
    const QByteArray frame = segment('\xC0', QByteArray("\x08\x00\x10\x00\x10\x01\x01\x11\x00", 9));
    const QByteArray dht = segment('\xC4', QByteArray(18, '\x02'));
    const QByteArray app3 = segment('\xE3', QByteArray("META", 4));
    // The entropy-coded data has no length of its own, so the end marker behind its 100 bytes is
    // what closes the file. DQT, frame, DHT and scan take 69, 13, 22 and 112 bytes, which with the
    // start marker makes 218.
    const QByteArray scan = segment('\xDA', QByteArray("\x01\x01\x00\x00\x3F\x00", 6)) + QByteArray(100, '\x12')
                            + QByteArray("\xFF\xD9", 2);
    const QByteArray soi("\xFF\xD8", 2);
    const struct
    {
        const char* label;
        QByteArray file;
    } opening[] = {
        {"DQT first", soi + dqt + frame + dht + scan},
        {"DHT first", soi + dht + dqt + frame + scan},
        {"APP3 first", soi + app3 + dqt + frame + dht + scan},
        {"frame header first", soi + frame + dqt + dht + scan},
    };
    for (const auto& c : opening) {
        CandidateRecord r;
        bool exact = false;
        ASSERT_TRUE(m_fs.JPEG(&r.entry, Source(c.file + QByteArray(4096, '\x22')), 0, &exact)) << c.label;
        EXPECT_EQ(r.entry.llFileSize, c.file.size()) << c.label;
        EXPECT_TRUE(exact) << c.label;
    }
    // End of image, a zero byte and start of scan, each directly behind the start marker, are
    // refused. A refusal must leave the size at 0 and the exact flag false.
    for (const QByteArray& start : {QByteArray("\xFF\xD8\xFF\xD9", 4), QByteArray("\xFF\xD8\xFF\x00", 4),
                                    QByteArray("\xFF\xD8\xFF\xDA", 4)}) {
        CandidateRecord r;
        bool exact = false;
        EXPECT_FALSE(m_fs.JPEG(&r.entry, Source(start + QByteArray(2000, '\0')), 0, &exact));
        EXPECT_EQ(r.entry.llFileSize, 0);
        EXPECT_FALSE(exact);
    }
}

TEST_F(DetectorTest, AbortDuringTheJpegWalkStillGivesTheHeaderSize)
{
    const QString path = Source(FixturePicture(QStringLiteral("plain.jpg")));
    // Set before the call, so the stop request is already pending when the walk starts. The call
    // must still succeed with a size above 0, but not claim an exact one. SetUp clears the flag
    // for the next test.
    pApp.m_bStopProcess = 1;
    CandidateRecord c;
    bool exact = false;
    EXPECT_TRUE(m_fs.JPEG(&c.entry, path, 0, &exact));
    EXPECT_FALSE(exact);
    EXPECT_GT(c.entry.llFileSize, 0);
}

// Builds one 512-byte sector that holds a little-endian BMP header and no pixels. Expected sizes
// such as 30054 lie far beyond those 512 bytes, so they can only come from the header fields. The
// setters write as many bytes as the argument type has, which is why the parameter types must
// match the field widths.
QByteArray BmpHeader(uint32_t fileField, uint32_t dataOffset, uint32_t header, int32_t width, int32_t height,
                     uint16_t bits, uint32_t image)
{
    QByteArray b(512, '\0');
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian(fileField, b.data() + 2);
    qToLittleEndian(dataOffset, b.data() + 10);
    qToLittleEndian(header, b.data() + 14);
    qToLittleEndian(width, b.data() + 18);
    qToLittleEndian(height, b.data() + 22);
    qToLittleEndian(bits, b.data() + 28);
    qToLittleEndian(image, b.data() + 34);
    return b;
}

TEST_F(DetectorTest, BmpSizesFollowTheHeaderFields)
{
    struct Case
    {
        QByteArray bytes;
        bool result;
        long long size;
        QString name;
    };
    QByteArray reserved = BmpHeader(30054, 54, 40, 100, 100, 24, 0);
    // Byte 6 belongs to the reserved fields of the file header, which are zero in a valid BMP. The
    // other fields are those of the first good case, so this byte alone causes the refusal.
    reserved[6] = 1;
    // The first two cases give 100 x 100 x 24 / 8 = 30000 bytes behind a data offset of 54, thus
    // 30054, whether the file size field holds that value or 0. In the third the file field of 10
    // is too small to be true, and the result is the data offset plus the image size field, 54 +
    // 500 = 554.
    const Case cases[] = {
        {BmpHeader(30054, 54, 40, 100, 100, 24, 0), true, 30054, QStringLiteral("100x100-0")},
        {BmpHeader(0, 54, 40, 100, 100, 24, 0), true, 30054, QStringLiteral("100x100-0")},
        {BmpHeader(10, 54, 40, 10, 10, 24, 500), true, 554, QStringLiteral("10x10-0")},
        // Core header: 16-bit width, height and bit count.
        {[] {
             // Pixel data starts at 14 + 12 = 26, and 20 x 10 pixels of 8 bits add 200 bytes,
             // which gives 226. The fields are written separately because the helper places 32-bit
             // sizes and a later bit count.
             QByteArray b = BmpHeader(0, 26, 12, 0, 0, 0, 0);
             qToLittleEndian<uint16_t>(20, b.data() + 18);
             qToLittleEndian<uint16_t>(10, b.data() + 20);
             qToLittleEndian<uint16_t>(8, b.data() + 24);
             return b;
         }(),
         true, 226, QStringLiteral("20x10-0")},
        // 60 MiB from the header: above the limit.
        {BmpHeader(0, 54, 40, 4096, 5120, 24, 62914560), false, 0, QString()},
        // Bottom-up picture: a negative height is a huge unsigned one.
        {BmpHeader(0, 54, 40, 100, -100, 24, 30000), true, 30054, QString()},
        // Damaged header: 2^31 x 2^31 pixels of 16 bits pass 64 bits and must not come back small.
        {BmpHeader(0, 54, 40, INT32_MIN, INT32_MIN, 16, 0), false, 0, QString()},
        {BmpHeader(0, 54, 40, -1, -1, 0xFFFF, 0), false, 0, QString()},
        {reserved, false, 0, QString()},
    };
    for (const Case& k : cases) {
        // Refused headers expect an empty name, so text from the case before must not remain.
        pApp.m_strCarvingName.clear();
        CandidateRecord c;
        EXPECT_EQ(m_fs.BMP(&c.entry, Source(k.bytes), 0), k.result);
        EXPECT_EQ(c.entry.llFileSize, k.size);
        EXPECT_EQ(pApp.m_strCarvingName, k.name);
    }
}

TEST_F(DetectorTest, PngNameTextTakesCreationTimeAndSource)
{
    // ImageMagick writes its text chunks behind the image data.
    const QString out = m_tree.Path(QStringLiteral("out.png"));
    const ToolOutput r = ToolRunner::Run(
        QStringLiteral("convert"),
        {QStringLiteral("-size"), QStringLiteral("40x30"), QStringLiteral("xc:blue"), QStringLiteral("-set"),
         QStringLiteral("CreationTime"), QStringLiteral("2012:01:02 03:04:05"), QStringLiteral("-set"),
         QStringLiteral("Source"), QStringLiteral("Scanner"), out});
    ASSERT_EQ(r.exitCode, 0) << r.text.toStdString();
    const QByteArray png = ReadFile(out);
    CandidateRecord c;
    ASSERT_TRUE(m_fs.PNG(&c.entry, Source(png), 0));
    // The text chunks follow the image data, so a full size and a complete name both need a walk
    // that goes on past it.
    EXPECT_EQ(c.entry.llFileSize, png.size());
    EXPECT_EQ(pApp.m_strCarvingName, QStringLiteral("(2012-01-02 03-04-05)Scanner-40x30-0"));
}

TEST_F(DetectorTest, PngWithoutImageDataWithinItsHeaderBudgetFails)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The signature and this filler put the IDAT type at offset 8 + 10485770 + 4 = 10485782, just
    // beyond 10 MiB (10485760). The end chunk is present as well, so the late image data is what
    // makes the detector fail.
    png.append(QByteArray(10485770, 'a'));
    png.append(QByteArray("\0\0\0\0IDAT\0\0\0\0\0\0\0\0IEND\xAE\x42\x60\x82", 24));
    CandidateRecord c;
    EXPECT_FALSE(m_fs.PNG(&c.entry, Source(png), 0));
    EXPECT_EQ(c.entry.llFileSize, 0);
}

TEST_F(DetectorTest, GifEndsAtItsTrailerWhateverFollows)
{
    const QByteArray gif = FixturePicture(QStringLiteral("animated.gif"));
    ASSERT_TRUE(gif.endsWith(';'));
    // Zeros look like sector padding and 7F like foreign data. Neither may be counted into the
    // picture.
    for (const char after : {'\0', '\x7F'}) {
        CandidateRecord c;
        ASSERT_TRUE(m_fs.GIF(&c.entry, Source(gif + QByteArray(600, after)), 0));
        EXPECT_EQ(c.entry.llFileSize, gif.size());
        EXPECT_EQ(pApp.m_strCarvingName, QStringLiteral("60x40-0"));
        pApp.m_strCarvingName.clear();
    }
}

TEST_F(DetectorTest, GifWithoutGlobalColourTableIsWalkedFromItsHeaderEnd)
{
    // Header, no colour table, one image of one sub-block, trailer.
    QByteArray gif("GIF89a\x02\x00\x02\x00\x07\x00\x00", 13);
    // Ten bytes of image descriptor, the code size, a sub-block of two data bytes with its length,
    // the zero that ends the sub-blocks and the trailer. With the header the file has 29 bytes.
    gif.append(QByteArray("\x2C\0\0\0\0\x02\0\x02\0\0\x02\x02\x44\x01\x00\x3B", 16));
    CandidateRecord c;
    ASSERT_TRUE(m_fs.GIF(&c.entry, Source(gif + QByteArray(100, '\x55')), 0));
    EXPECT_EQ(c.entry.llFileSize, gif.size());
}

// Changes the tag of the IFD0 entry `index` of a little-endian TIFF.
void RetagEntry(QByteArray& tiff, int index, uint16_t tag)
{
    // Bytes 4 to 7 of a TIFF hold the directory offset. The directory is a 2-byte entry count
    // followed by entries of 12 bytes that begin with the tag, so entry 11 starts 134 bytes into
    // it.
    const uint32_t ifd = qFromLittleEndian<uint32_t>(tiff.constData() + 4);
    qToLittleEndian(tag, tiff.data() + ifd + 2 + 12 * index);
}

TEST_F(DetectorTest, TiffWithSubDirectoriesIsLeftToTheCameraRawDetectors)
{
    QByteArray tiff = FixturePicture(QStringLiteral("intel.tif"));
    // The fixed indexes used below name the intended entries only while the fixture's directory
    // keeps its 15 entries.
    ASSERT_EQ(qFromLittleEndian<uint16_t>(tiff.constData() + qFromLittleEndian<uint32_t>(tiff.constData() + 4)), 15);
    RetagEntry(tiff, 11, 330);   // PlanarConfiguration becomes SubIFDs
    CandidateRecord c;
    EXPECT_FALSE(m_fs.Tiff(&c.entry, Source(tiff), 0));
    EXPECT_EQ(c.entry.llFileSize, 0);
    // Entry 12 comes after the SubIFDs entry, so a walk in directory order meets the mark first
    // and its clearing second. The entry type and value stay as they were.
    RetagEntry(tiff, 12, 33723); // a later IPTC entry clears the mark
    EXPECT_TRUE(m_fs.Tiff(&c.entry, Source(tiff), 0));
    EXPECT_EQ(c.entry.llFileSize, tiff.size());
}

// A TIFF cut short by the end of the source: what is there, never more.
// Ghostscript writes the directory ahead of the strips.
TEST_F(DetectorTest, TiffCutByTheSourceEndEndsWithTheSource)
{
    const QString page = m_tree.Write(QStringLiteral("page.ps"), "%!PS\n/Helvetica findfont 30 scalefont setfont "
                                                                  "20 20 moveto (Scan) show showpage\n");
    const QString scan = m_tree.Path(QStringLiteral("scan.tif"));
    const ToolOutput r = ToolRunner::Run(
        QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dNOPAUSE"),
                               QStringLiteral("-dBATCH"), QStringLiteral("-sDEVICE=tiffgray"), QStringLiteral("-r36"),
                               QStringLiteral("-sOutputFile=") + scan, page});
    ASSERT_EQ(r.exitCode, 0) << r.text.toStdString();
    const QByteArray tiff = ReadFile(scan);
    // The file must be longer than the cut, or shortening it would change nothing. The next check
    // makes sure that the directory stands at offset 8 and so survives the cut.
    ASSERT_GT(tiff.size(), 100001);
    ASSERT_EQ(qFromLittleEndian<uint32_t>(tiff.constData() + 4), 8u);
    for (const unsigned int multiplier : {1u, 8u}) {
        SCOPED_TRACE("x" + std::to_string(multiplier));
        m_fs.SetPhysicalSectorSize(multiplier, false);
        CandidateRecord c;
        ASSERT_TRUE(m_fs.Tiff(&c.entry, Source(tiff), 0));
        EXPECT_EQ(c.entry.llFileSize, tiff.size());
        CandidateRecord cut;
        // 100001 is a multiple of neither sector size, so a detector that rounded the source end
        // to whole sectors would give a different number.
        ASSERT_TRUE(m_fs.Tiff(&cut.entry, Source(tiff.left(100001)), 0));
        EXPECT_EQ(cut.entry.llFileSize, 100001);
    }
}

// exiftool writes a Photoshop thumbnail into the Photoshop resources, the
// data of IFD0's last entry; a thumbnail of an even byte count needs no pad
// byte, and its end marker is then the data's last two bytes.
TEST_F(DetectorTest, PhotoshopThumbnailOfATiffIsFoundWholeWhereverItEnds)
{
    const QString tiffPath = m_tree.Path(QStringLiteral("picture.tif"));
    ASSERT_EQ(ToolRunner::Run(QStringLiteral("convert"),
                              {QStringLiteral("-seed"), QStringLiteral("27"), QStringLiteral("-size"),
                               QStringLiteral("200x150"), QStringLiteral("plasma:fractal"), tiffPath})
                  .exitCode,
              0);
    const QByteArray plain = ReadFile(tiffPath);
    // The value is both the wanted remainder of the thumbnail size and the number of pad bytes
    // behind it: an even size needs none, an odd one needs one.
    for (const int padding : {0, 1}) {
        SCOPED_TRACE(padding ? "pad byte behind the thumbnail" : "thumbnail ending the resource data");
        const QString thumb = m_tree.Path(QStringLiteral("thumb.jpg"));
        for (int quality = 60; quality < 90; ++quality) {
            ToolRunner::Run(QStringLiteral("convert"),
                            {QStringLiteral("-seed"), QStringLiteral("23"), QStringLiteral("-size"),
                             QStringLiteral("80x60"), QStringLiteral("plasma:fractal"), QStringLiteral("-strip"),
                             QStringLiteral("-quality"), QString::number(quality), thumb});
            if (ReadFile(thumb).size() % 2 == padding)
                break;
        }
        ASSERT_EQ(ReadFile(thumb).size() % 2, padding);
        // exiftool changes the file in place, so each pass starts again from the plain picture and
        // not from one that already carries a thumbnail.
        const QString photo = m_tree.Write(QStringLiteral("photo.tif"), plain);
        ToolOutput r = ToolRunner::Run(QStringLiteral("exiftool"),
                                       {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                        QStringLiteral("-PhotoshopThumbnail<=") + thumb, photo});
        ASSERT_EQ(r.exitCode, 0) << r.text.toStdString();
        const QByteArray tiff = ReadFile(photo);
        // The Photoshop resources are IFD0's last entry, and the thumbnail
        // ends their data unless a pad byte follows it.
        const uint32_t ifd = qFromLittleEndian<uint32_t>(tiff.constData() + 4);
        const uint16_t count = qFromLittleEndian<uint16_t>(tiff.constData() + ifd);
        const char* last = tiff.constData() + ifd + 2 + 12 * (count - 1);
        ASSERT_EQ(qFromLittleEndian<uint16_t>(last), 34377);
        // In an entry the count stands at byte 4 and the data offset at byte 8. The resources are
        // stored as bytes, so their sum is the end of the data. The end marker must then lie 2
        // bytes before it, or 3 with a pad byte.
        const uint32_t dataEnd = qFromLittleEndian<uint32_t>(last + 8) + qFromLittleEndian<uint32_t>(last + 4);
        ASSERT_EQ(tiff.mid(int(dataEnd) - 2 - padding, 2), QByteArray("\xFF\xD9"));
        r = ToolRunner::Run(QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-PhotoshopThumbnail"), photo});
        ASSERT_EQ(r.exitCode, 0);
        const QByteArray expected = r.text;
        ASSERT_EQ(expected, ReadFile(thumb));
        for (const unsigned int multiplier : {1u, 8u}) {
            SCOPED_TRACE("x" + std::to_string(multiplier));
            m_fs.SetPhysicalSectorSize(multiplier, false);
            CandidateRecord c;
            ASSERT_TRUE(m_fs.Tiff(&c.entry, Source(tiff), 0));
            EXPECT_EQ(c.entry.llFileSize, tiff.size());
            EXPECT_EQ(tiff.mid(int(c.extent.dwPreviewOffset), int(c.extent.dwPreviewLength)), expected);
        }
    }
}

TEST_F(DetectorTest, TiledTiffHasNoStripsAndGivesNoSize)
{
    const QString tiled = m_tree.Path(QStringLiteral("tiled.tif"));
    const ToolOutput r = ToolRunner::Run(
        QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("128x128"), QStringLiteral("xc:green"),
                                    QStringLiteral("-define"), QStringLiteral("tiff:tile-geometry=64x64"), tiled});
    ASSERT_EQ(r.exitCode, 0) << r.text.toStdString();
    CandidateRecord c;
    // A value other than 0 shows that the refusal resets the size and doesn't merely leave it
    // alone.
    c.entry.llFileSize = 77;
    EXPECT_FALSE(m_fs.Tiff(&c.entry, Source(ReadFile(tiled)), 0));
    EXPECT_EQ(c.entry.llFileSize, 0);
}

TEST_F(DetectorTest, TiffNameTextTakesDocumentNameDateAndModel)
{
    const QString in = m_tree.Path(QStringLiteral("in.tif"));
    const QString out = m_tree.Path(QStringLiteral("out.tif"));
    ToolRunner::Run(QStringLiteral("convert"),
                    {QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("xc:red"), in});
    const ToolOutput r = ToolRunner::Run(
        QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-o"), out,
                                     QStringLiteral("-DocumentName=NEWPIC.tiff"),
                                     QStringLiteral("-ModifyDate=2013:07:08 09:10:11"), QStringLiteral("-Model=Scan 2"), in});
    ASSERT_EQ(r.exitCode, 0) << r.text.toStdString();
    const QByteArray tiff = ReadFile(out);
    CandidateRecord c;
    ASSERT_TRUE(m_fs.Tiff(&c.entry, Source(tiff), 0));
    EXPECT_EQ(c.entry.llFileSize, tiff.size());
    // The document name loses its extension and comes first, followed by the date, the model and
    // the frame size.
    EXPECT_EQ(pApp.m_strCarvingName, QStringLiteral("NEWPIC(2013-07-08 09-10-11)Scan 2-64x48-0"));
}

// A Minolta raw header: PRD block, then a TTW block with date, make and a
// maker note naming the preview.
QByteArray MinoltaHeader(bool withPreview)
{
    // The length field leaves out the 8 bytes of file header, so 4088 bytes of blocks make the
    // picture data start at offset 4096.
    QByteArray b(4096 - 8, '\0');
    QByteArray file("\0MRM", 4);
    file.append(QByteArray(4, '\0'));
    qToBigEndian<uint32_t>(static_cast<uint32_t>(b.size()), file.data() + 4);
    int at = 0;
    // Overwrites bytes in place and moves on, so the blocks follow one another while the buffer
    // keeps its 4088 bytes. Growing it would make the length already stored in the file header
    // wrong.
    auto put = [&](const QByteArray& bytes) {
        b.replace(at, bytes.size(), bytes);
        at += bytes.size();
    };
    put(QByteArray("\0PRD", 4));
    QByteArray prd(24 + 4, '\0');
    qToBigEndian<uint32_t>(24, prd.data());
    qToBigEndian<uint16_t>(3000, prd.data() + 12);  // height at block + 16
    qToBigEndian<uint16_t>(2000, prd.data() + 14);  // width at block + 18
    prd[20] = 12;                                   // bits at block + 24
    put(prd);
    const int ttw = at;
    put(QByteArray("\0TTW", 4));
    put(QByteArray(4, '\0'));
    const int tiff = at;
    // Positions inside this block count from its MM mark, as TIFF offsets do. The directory at 8
    // has entries at 10, 22 and 34 and leads to the text at 200 and 220 and to the EXIF directory
    // at 300, whose single entry leads to the maker note at 400.
    QByteArray t(600, '\0');
    t.replace(0, 8, QByteArray("MM\0\x2A\0\0\0\x08", 8));
    // The parameter types decide how many bytes are written: two each for tag and type, four each
    // for count and value, which make up the 12 bytes of an entry.
    auto entry = [&](int pos, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        qToBigEndian(tag, t.data() + pos);
        qToBigEndian(type, t.data() + pos + 2);
        qToBigEndian(count, t.data() + pos + 4);
        qToBigEndian(value, t.data() + pos + 8);
    };
    qToBigEndian<uint16_t>(3, t.data() + 8);
    entry(10, 271, 2, 8, 200);
    entry(22, 306, 2, 20, 220);
    entry(34, 34665, 4, 1, 300);
    t.replace(200, 8, QByteArray("MINOLTA\0", 8));
    t.replace(220, 20, QByteArray("2004:01:02 03:04:05\0", 20));
    qToBigEndian<uint16_t>(1, t.data() + 300);
    entry(302, 37500, 7, 100, 400);
    // Without this the maker note's entry count stays 0. Tags 136 and 137 otherwise give the
    // preview's start, counted from the MM mark, and its length.
    if (withPreview) {
        qToBigEndian<uint16_t>(2, t.data() + 400);
        entry(402, 136, 4, 1, 1000);
        entry(414, 137, 4, 1, 5000);
    }
    put(t);
    Q_UNUSED(ttw);
    Q_UNUSED(tiff);
    return file + b;
}

TEST_F(DetectorTest, MinoltaSizeComesFromThePictureBlock)
{
    for (const bool preview : {true, false}) {
        pApp.m_strCarvingName.clear();
        CandidateRecord c;
        ASSERT_TRUE(m_fs.Minolta(&c.entry, Source(MinoltaHeader(preview)), 0));
        // The raw data is 2000 x 3000 pixels of 12 bits, which is 9000000 bytes, added to the 4096
        // bytes in front of it. The source holds only those first 4096 bytes.
        EXPECT_EQ(c.entry.llFileSize, 4096 + 9000000);
        EXPECT_EQ(pApp.m_strCarvingName, QStringLiteral("(2004-01-02 03-04-05)MINOLTA-2000x3000-0"));
        if (preview) {
            // File header 8, PRD tag 4, PRD length and body 28, TTW tag and length 8: the MM mark
            // stands at 48, and the preview at 1048.
            EXPECT_EQ(c.extent.dwPreviewOffset, 8u + 4 + 28 + 8 + 1000);
            EXPECT_EQ(c.extent.dwPreviewLength, 5000u);
        } else {
            // With no preview named, the range falls back to the whole file.
            EXPECT_EQ(c.extent.dwPreviewOffset, 0u);
            EXPECT_EQ(c.extent.dwPreviewLength, 4096u + 9000000);
        }
    }
}

TEST_F(DetectorTest, MinoltaWithoutPictureBlockIsRejected)
{
    QByteArray header = MinoltaHeader(false);
    header[9] = 'X';   // PRD becomes XRD
    CandidateRecord c;
    // Date and make can still be found in the TTW block, but the size needs the dimensions from
    // PRD, so the header is refused.
    EXPECT_FALSE(m_fs.Minolta(&c.entry, Source(header), 0));
    EXPECT_EQ(c.entry.llFileSize, 0);
}

TEST_F(DetectorTest, LinksThatGoNowhereEndTheWalk)
{
    // A TIFF whose next directory is itself, after a StripByteCounts entry.
    QByteArray tiff("II\x2A\x00\x08\x00\x00\x00", 8);
    QByteArray ifd(2 + 12 + 4, '\0');
    qToLittleEndian<uint16_t>(1, ifd.data());
    qToLittleEndian<uint16_t>(279, ifd.data() + 2);
    qToLittleEndian<uint16_t>(4, ifd.data() + 4);
    qToLittleEndian<uint32_t>(1, ifd.data() + 6);
    qToLittleEndian<uint32_t>(100, ifd.data() + 10);
    // The link to the next directory follows the single entry and points back to offset 8, where
    // this directory starts. The call has to return at all, and it fails because byte counts
    // without strip offsets give no size.
    qToLittleEndian<uint32_t>(8, ifd.data() + 14);
    CandidateRecord c;
    EXPECT_FALSE(m_fs.Tiff(&c.entry, Source(tiff + ifd + QByteArray(1000, '\0')), 0));

    // Minolta blocks of length 0 and a picture block after them.
    QByteArray mrw("\0MRM\0\0\x01\xF8", 8);
    // Each block still takes 8 bytes for tag and length when its length is 0. A walk that moved on
    // by the length alone would never leave PAD, while one that also counts those 8 bytes reaches
    // PRD at offset 24.
    mrw.append(QByteArray("\0PAD\0\0\0\0\0WBG\0\0\0\0", 16));
    QByteArray prd("\0PRD", 4);
    prd.append(QByteArray(24, '\0'));
    qToBigEndian<uint16_t>(10, prd.data() + 16);
    qToBigEndian<uint16_t>(20, prd.data() + 18);
    prd[24] = 8;
    mrw.append(prd);
    mrw.append(QByteArray(512 - mrw.size(), '\0'));
    CandidateRecord d;
    ASSERT_TRUE(m_fs.Minolta(&d.entry, Source(mrw), 0));
    // The stored length 0x1F8 plus the 8-byte file header is 512, and 10 x 20 pixels of 8 bits add
    // 200, giving 712.
    EXPECT_EQ(d.entry.llFileSize, 0x1F8 + 8 + 200);
}

TEST_F(DetectorTest, DetectorsReadNothingBeyondTheSource)
{
    // Truncated headers of every picture type: the windows hold zeros past
    // the end and no detector reads outside them.
    const QByteArray cut[] = {QByteArray("\xFF\xD8\xFF\xE0\x00\x10", 6), QByteArray("BM", 2),
                              QByteArray("\x89PNG", 4), QByteArray("GIF89a", 6), QByteArray("II\x2A\x00\xF0\xFF\xFF\x7F", 8),
                              QByteArray("\0MRM\x7F\xFF\xFF\xFF", 8)};
    // Each input goes to all six detectors, so five of them also meet a foreign header. Their
    // return values are ignored, and the bound applies to the size that is left in the shared
    // record.
    for (const QByteArray& bytes : cut) {
        const QString path = Source(bytes);
        CandidateRecord c;
        bool exact = false;
        m_fs.JPEG(&c.entry, path, 0, &exact);
        m_fs.BMP(&c.entry, path, 0);
        m_fs.PNG(&c.entry, path, 0);
        m_fs.GIF(&c.entry, path, 0);
        m_fs.Tiff(&c.entry, path, 0);
        m_fs.Minolta(&c.entry, path, 0);
        // The last two inputs carry the numbers 0x7FFFFFF0 and 0x7FFFFFFF as directory offset and
        // block length. Taken at face value, either would push the size far above this bound.
        EXPECT_LE(c.entry.llFileSize, 64 * 1024) << bytes.toHex().toStdString();
    }
}

TEST_F(DetectorTest, ObjectBasics)
{
    // A multiplier of 0 is turned into 1, which keeps sector sizes from becoming zero.
    m_fs.SetPhysicalSectorSize(0, false);
    EXPECT_EQ(m_fs.SectorMultiplier(), 1u);
    CandidateRecord c;
    // The second argument counts units of 1024 bytes: 2048 x 1024 = 2097152. With no preview
    // known, the range covers the whole file.
    EXPECT_TRUE(m_fs.HeaderWithoutExactSize(&c.entry, 2048));
    EXPECT_EQ(c.entry.llFileSize, 2097152);
    EXPECT_EQ(c.extent.dwPreviewOffset, 0u);
    EXPECT_EQ(c.extent.dwPreviewLength, 2097152u);
    // Sizes stay 64-bit: 5 GiB is not cut to 1 GiB.
    EXPECT_TRUE(m_fs.HeaderWithoutExactSize(&c.entry, 5242880));
    // 5242880 x 1024 doesn't fit into 32 bits, where it would shrink to 1073741824.
    EXPECT_EQ(c.entry.llFileSize, 5368709120LL);

    pApp.m_strCarvingName = QStringLiteral("left over");
    pApp.m_bOfficeWord = 1;
    // Constructing a RawFileSys clears shared state in pApp. Creating a second one between a
    // detector call and the reading of its name text would therefore lose that text.
    RawFileSys another;
    EXPECT_TRUE(pApp.m_strCarvingName.isEmpty());
    EXPECT_EQ(pApp.m_bOfficeWord, 0);

    const unsigned char le[] = {0x78, 0x56, 0x34, 0x12};
    // The second argument chooses the byte order: 0 reads the lowest byte first, 1 the highest
    // byte first.
    EXPECT_EQ(GetDwordValue(le, 0), 0x12345678u);
    EXPECT_EQ(GetDwordValue(le, 1), 0x78563412u);
    EXPECT_EQ(GetWordValue(le, 1), 0x7856);
}

} // namespace
