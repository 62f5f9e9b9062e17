// The repair jobs end to end on photos made by cjpeg and exiftool.

#include "tests/photorepair/engine/RepairFixture.h"

#include "photorepair/engine/SaveFile.h"
#include "photorepair/engine/jpg_repair.h"
#include "platform/tools/ToolRunner.h"
#include "tests/support/TestTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

int FilesBelow(const QString& folder)
{
    int n = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

} // namespace

TEST(RepairJob, DamagedTablesAreReplacedAndThumbnailIsWritten)
{
    const QByteArray original = ReadFile(JpegFixture("q75t.jpg"));
    const QByteArray damagedBytes = DamageTables(original);
    ASSERT_NE(damagedBytes, original);
    TestTree tree;
    const QString damaged = tree.Write("photos/IMG_0001.jpg", damagedBytes);
    ASSERT_NE(DifferingPixels(damaged, JpegFixture("q75t.jpg")), 0);

    ZuderazTalwickApp app;
    PrepareRun(app);
    RunRepair(app, damaged);

    const QString repaired = app.m_TempFolderPath + "IMG_0001.jpg";
    const QString thumb = app.m_TempFolderPath + "Thumbnail Repaired/IMG_0001_[T1].jpg";
    ASSERT_TRUE(QFileInfo::exists(repaired));
    EXPECT_TRUE(DecodesCleanly(repaired));
    EXPECT_EQ(DifferingPixels(repaired, JpegFixture("q75t.jpg")), 0);
    ASSERT_TRUE(QFileInfo::exists(thumb));
    EXPECT_TRUE(DecodesCleanly(thumb));
    EXPECT_EQ(DifferingPixels(thumb, JpegFixture("thumb.jpg")), 0);
    EXPECT_EQ(app.m_RepairedPathList, QStringList({"IMG_0001.jpg", "IMG_0001_[T1].jpg"}));

    // Both rows are successes, the photo itself is untouched, the working
    // folder is wiped and the per-photo names are cleared.
    ASSERT_NE(app.m_RepairedFileListHead, nullptr);
    ASSERT_NE(app.m_RepairedFileListHead->pNext, nullptr);
    EXPECT_EQ(app.m_RepairedFileListHead->wStatus, 0);
    EXPECT_EQ(app.m_RepairedFileListHead->pNext->wStatus, 0);
    EXPECT_EQ(app.m_RepairedFileListHead->pNext->wThumbNumber, 2);
    EXPECT_EQ(ReadFile(damaged), damagedBytes);
    EXPECT_EQ(FilesBelow(app.RunFolder() + "/Zuderaz"), 0);
    EXPECT_TRUE(app.m_CurrentFilePath.isEmpty());
    EXPECT_EQ(app.m_MainListHead, nullptr);
    EXPECT_EQ(app.m_InvalidFileCount, 0);
}

// Quantisation tables of several qualities and modes (and Huffman tables
// where they are the standard ones) are repaired to the original pixels.
class DamagedTablesOf : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedTablesOf, RepairToTheOriginalPixels)
{
    const QString fixture = JpegFixture(GetParam());
    TestTree tree;
    ZuderazTalwickApp app;
    const QString repaired = RepairAs(app, tree, "photo.jpg", DamageTables(ReadFile(fixture)));
    EXPECT_TRUE(DecodesCleanly(repaired));
    EXPECT_EQ(DifferingPixels(repaired, fixture), 0);
}

INSTANTIATE_TEST_SUITE_P(Photos, DamagedTablesOf,
                         ::testing::Values("q50.jpg", "q90.jpg", "gray.jpg", "rst.jpg"));

// Sound photos of every encoding cjpeg offers go through the repair unharmed:
// the main image and its Exif thumbnail come out pixel for pixel.
struct IntactCase
{
    const char* photo;
    bool thumbnail;
};

class IntactPhotoOf : public ::testing::TestWithParam<IntactCase> {};

TEST_P(IntactPhotoOf, ComesOutPixelForPixelWithItsThumbnail)
{
    const IntactCase c = GetParam();
    const QString fixture = JpegFixture(c.photo);
    TestTree tree;
    ZuderazTalwickApp app;
    const QString repaired = RepairAs(app, tree, "photo.jpg", ReadFile(fixture));
    EXPECT_TRUE(DecodesCleanly(repaired));
    EXPECT_EQ(DifferingPixels(repaired, fixture), 0);
    EXPECT_EQ(app.m_InvalidFileCount, 0);
    const QString thumb = app.m_TempFolderPath + "Thumbnail Repaired/photo_[T1].jpg";
    EXPECT_EQ(QFileInfo::exists(thumb), c.thumbnail);
    if (c.thumbnail)
        EXPECT_EQ(DifferingPixels(thumb, JpegFixture("thumb.jpg")), 0);
}

INSTANTIATE_TEST_SUITE_P(Encodings, IntactPhotoOf,
                         ::testing::Values(IntactCase{"topt.jpg", true}, IntactCase{"ts444.jpg", true},
                                           IntactCase{"tprog.jpg", true}, IntactCase{"s422.jpg", false},
                                           IntactCase{"q100.jpg", false}, IntactCase{"im.jpg", false}));

TEST(RepairJob, UnstoredQualityKeepsEachTableOfItsOwnKind)
{
    // No stored pair holds cjpeg's quality-82 tables. The luminance table
    // agrees with the stored quality-80 luminance table on a short prefix
    // only, and the chrominance table with no stored chrominance table: both
    // are the photo's own and sound, and both stay as they are, so the
    // picture comes out as it went in, on a smooth and on a noisy scene.
    // (The luminance table once took the stored quality-80 one on that short
    // prefix; a pair of luminance tables left the colours near 37 and 36 dB.)
    for (const char* name : {"q82.jpg", "noisy82.jpg"}) {
        SCOPED_TRACE(name);
        const QString fixture = JpegFixture(name);
        TestTree tree;
        ZuderazTalwickApp app;
        const QString repaired = RepairAs(app, tree, "IMG_0082.jpg", ReadFile(fixture));
        EXPECT_TRUE(DecodesCleanly(repaired));
        const QByteArray bytes = ReadFile(repaired);
        const long long first = FindMarker(bytes, 0xFFDB);
        ASSERT_GE(first, 0);
        const long long second = FindMarker(bytes, 0xFFDB, first + 2);
        ASSERT_GE(second, 0);
        EXPECT_EQ(bytes[int(first) + 4], char(0));
        EXPECT_EQ(bytes[int(second) + 4], char(1));
        const QByteArray original = ReadFile(fixture);
        const long long originalFirst = FindMarker(original, 0xFFDB);
        const long long originalSecond = FindMarker(original, 0xFFDB, originalFirst + 2);
        EXPECT_EQ(bytes.mid(int(first) + 5, 64), original.mid(int(originalFirst) + 5, 64));
        EXPECT_EQ(bytes.mid(int(second) + 5, 64), original.mid(int(originalSecond) + 5, 64));
        EXPECT_EQ(DifferingPixels(repaired, fixture), 0);
    }
}

TEST(RepairJob, IntactPhotosOfEveryQualityComeOutAsTheyWentIn)
{
    // cjpeg's own tables at each quality 1..100, most of which the store
    // lacks: neighbouring qualities share most of their values, yet each
    // photo's tables are intact and stay its own. Below quality 25 a table
    // may be 16-bit, beside an 8-bit one at 20..23; such a photo is as
    // valid as any other. Every photo comes out as one output, named as it
    // went in, with the pixels it went in with.
    TestTree tree;
    const QString source = tree.Path("noisy.ppm");
    ASSERT_EQ(ToolRunner::Run("convert", {"-seed", "5", "-size", "48x32", "plasma:", "-attenuate", "0.6",
                                          "+noise", "Gaussian", source}).exitCode, 0);
    QStringList changed, invalid, rows;
    for (int quality = 1; quality <= 100; ++quality) {
        const QString name = QString("IMG_q%1.jpg").arg(quality);
        const QString photo = tree.Path(name);
        ASSERT_EQ(ToolRunner::Run("cjpeg", {"-quality", QString::number(quality), "-outfile", photo, source})
                      .exitCode, 0);
        ZuderazTalwickApp app;
        PrepareRun(app);
        RunRepair(app, photo);
        if (app.m_InvalidFileCount != 0)
            invalid << name;
        if (app.m_RepairedPathList != QStringList({name}))
            rows << name + ": " + app.m_RepairedPathList.join(", ");
        if (DifferingPixels(app.m_TempFolderPath + name, photo) != 0)
            changed << name;
    }
    EXPECT_TRUE(changed.isEmpty()) << changed.join(" ").toStdString();
    EXPECT_TRUE(invalid.isEmpty()) << invalid.join(" ").toStdString();
    EXPECT_TRUE(rows.isEmpty()) << rows.join(" | ").toStdString();
}

TEST(RepairJob, OneSegmentWithAllFourHuffmanTablesIsRecognised)
{
    // As many cameras write it: the four standard tables in one DHT segment,
    // here with damaged symbols in each table.
    const QByteArray photo = ReadFile(JpegFixture("q75.jpg"));
    QByteArray tables;
    int first = -1, end = 0;
    for (const Segment& s : HeaderSegments(photo)) {
        if (s.marker != 0xFFC4)
            continue;
        if (first < 0)
            first = s.offset;
        QByteArray body = photo.mid(s.offset + 4, s.length - 2);
        for (int i = 20; i < body.size(); i += 5)
            body[i] = char(uchar(body[i]) ^ 0x33);
        tables += body;
        end = s.offset + 2 + s.length;
    }
    ASSERT_EQ(tables.size(), 416);
    const QByteArray merged = photo.left(first) + QByteArray("\xFF\xC4\x01\xA2", 4) + tables + photo.mid(end);
    TestTree tree;
    const QString damaged = tree.Write("IMG_0015.jpg", merged);
    ASSERT_NE(DifferingPixels(damaged, JpegFixture("q75.jpg")), 0);
    ZuderazTalwickApp app;
    PrepareRun(app);
    RunRepair(app, damaged);
    const QString repaired = app.m_TempFolderPath + "IMG_0015.jpg";
    EXPECT_TRUE(DecodesCleanly(repaired));
    EXPECT_EQ(DifferingPixels(repaired, JpegFixture("q75.jpg")), 0);
}

TEST(RepairJob, ProgressivePhotoKeepsItsLaterScans)
{
    // Its Huffman tables are the encoder's own, so only the quantisation
    // tables are damaged; every scan after the first is copied as data.
    QByteArray bytes = ReadFile(JpegFixture("prog.jpg"));
    for (const Segment& s : HeaderSegments(bytes)) {
        if (s.marker == 0xFFDB) {
            for (int i = 12; i < 64; ++i)
                bytes[s.offset + 5 + i] = char(0x7F);
        }
    }
    TestTree tree;
    const QString damaged = tree.Write("prog.jpg", bytes);
    ASSERT_NE(DifferingPixels(damaged, JpegFixture("prog.jpg")), 0);
    ZuderazTalwickApp app;
    PrepareRun(app);
    RunRepair(app, damaged);
    const QString repaired = app.m_TempFolderPath + "prog.jpg";
    EXPECT_TRUE(DecodesCleanly(repaired));
    EXPECT_EQ(DifferingPixels(repaired, JpegFixture("prog.jpg")), 0);
}

TEST(RepairJob, RepairsOfTheSamePhotoNameGetDistinctOutputs)
{
    TestTree tree;
    const QString first = tree.Write("a/IMG_0002.JPEG", ReadFile(JpegFixture("q75t.jpg")));
    const QString second = tree.Write("b/IMG_0002.JPEG", ReadFile(JpegFixture("q90.jpg")));
    ZuderazTalwickApp app;
    PrepareRun(app);
    RunRepair(app, first);
    RunRepair(app, second);
    EXPECT_EQ(app.m_RepairedPathList,
              QStringList({"IMG_0002.JPEG", "IMG_0002_[T1].jpeg", "IMG_0002 (2).JPEG"}));
    EXPECT_EQ(DifferingPixels(app.m_TempFolderPath + "IMG_0002.JPEG", first), 0);
    EXPECT_EQ(DifferingPixels(app.m_TempFolderPath + "IMG_0002 (2).JPEG", second), 0);
}

TEST(RepairJob, PhotoWithoutStartIsInvalidAndTheFallbackCutsItFromItsTables)
{
    QByteArray bytes = ReadFile(JpegFixture("q75t.jpg"));
    bytes[0] = 0;
    bytes[1] = 0;
    bytes[2] = 0;
    bytes[3] = 0;
    TestTree tree;
    const QString damaged = tree.Write("IMG_0003.jpg", bytes);
    ZuderazTalwickApp app;
    PrepareRun(app);
    RunRepair(app, damaged);

    EXPECT_EQ(app.m_InvalidFileCount, 1);
    EXPECT_FALSE(QFileInfo::exists(app.m_TempFolderPath + "IMG_0003.jpg"));
    // The failure row is recorded although no file was written, but it
    // gives the window no result row.
    ASSERT_NE(app.m_RepairedFileListHead, nullptr);
    EXPECT_EQ(app.m_RepairedFileListHead->wStatus, 102);
    EXPECT_TRUE(app.m_RepairedPathList.isEmpty());

    ASSERT_TRUE(jpg_repair(app).reRepairing(damaged));
    const QByteArray cut = ReadFile(app.m_WorkFilePath);
    const long long dqt = FindMarker(bytes, 0xFFDB, 20 + 2 + 1062 + 2);
    EXPECT_EQ(cut, QByteArray("\xFF\xD8", 2) + bytes.mid(int(dqt)));
    EXPECT_EQ(app.m_RepairedPathList.last(), "IMG_0003.jpg");
    EXPECT_EQ(DifferingPixels(app.m_WorkFilePath, JpegFixture("q75t.jpg")), 0);
    EXPECT_EQ(app.m_JpegFile, nullptr);
}

TEST(RepairJob, InvalidMainImageStillGetsItsThumbnailWithItsOwnStatus)
{
    // The main image's frame header is gone; its Exif thumbnail is intact.
    QByteArray bytes = ReadFile(JpegFixture("q75t.jpg"));
    for (const Segment& s : HeaderSegments(bytes)) {
        if (s.marker == 0xFFC0)
            bytes[s.offset + 1] = char(0xCF);
    }
    TestTree tree;
    const QString damaged = tree.Write("IMG_0011.jpg", bytes);
    ZuderazTalwickApp app;
    PrepareRun(app);
    RunRepair(app, damaged);
    EXPECT_EQ(app.m_InvalidFileCount, 1);
    EXPECT_EQ(app.m_RepairedPathList, QStringList({"IMG_0011_[T1].jpg"}));
    ASSERT_NE(app.m_RepairedFileListHead, nullptr);
    ASSERT_NE(app.m_RepairedFileListHead->pNext, nullptr);
    EXPECT_EQ(app.m_RepairedFileListHead->wStatus, 102);
    EXPECT_EQ(app.m_RepairedFileListHead->pNext->wStatus, 0);
    EXPECT_EQ(DifferingPixels(app.m_TempFolderPath + "Thumbnail Repaired/IMG_0011_[T1].jpg",
                              JpegFixture("thumb.jpg")), 0);
}

TEST(RepairJob, StrayBytesOfTheMainImageLeaveTheThumbnailAlone)
{
    QByteArray bytes = ReadFile(JpegFixture("q75t.jpg"));
    const int sos = bytes.lastIndexOf(QByteArray("\xFF\xDA", 2));
    for (int at : {sos + 300, sos + 500, sos + 700}) {
        bytes[at - 1] = 0;
        bytes[at] = char(0xFF);
        bytes[at + 1] = char(0x02);
    }
    TestTree tree;
    const QString damaged = tree.Write("IMG_0012.jpg", bytes);
    ZuderazTalwickApp app;
    PrepareRun(app);
    RunRepair(app, damaged);
    const QString thumb = app.m_TempFolderPath + "Thumbnail Repaired/IMG_0012_[T1].jpg";
    EXPECT_EQ(DifferingPixels(thumb, JpegFixture("thumb.jpg")), 0);
    EXPECT_TRUE(DecodesCleanly(app.m_TempFolderPath + "IMG_0012.jpg"));
}

TEST(RepairJob, OneTableSegmentsKeepTheirOwnIdentifier)
{
    // A grayscale photo whose only table, and its component, use number 2.
    QByteArray bytes = ReadFile(JpegFixture("gray.jpg"));
    for (const Segment& s : HeaderSegments(bytes)) {
        if (s.marker == 0xFFDB)
            bytes[s.offset + 4] = 2;
        if (s.marker == 0xFFC0)
            bytes[s.offset + 12] = 2;
    }
    TestTree tree;
    const QString photo = tree.Write("IMG_0013.jpg", bytes);
    ASSERT_TRUE(DecodesCleanly(photo));
    ZuderazTalwickApp app;
    PrepareRun(app);
    RunRepair(app, photo);
    const QString repaired = app.m_TempFolderPath + "IMG_0013.jpg";
    EXPECT_TRUE(DecodesCleanly(repaired));
    EXPECT_EQ(DifferingPixels(repaired, JpegFixture("gray.jpg")), 0);
}

TEST(RepairJob, FallbackWithoutApplicationSegmentsStartsAtTheFirstOfTheLastTables)
{
    // cjpeg writes one table per DQT: both segments are kept.
    QByteArray bytes = ReadFile(JpegFixture("q75.jpg"));
    bytes.replace(0, 20, QByteArray(20, '\0'));
    TestTree tree;
    const QString damaged = tree.Write("IMG_0004.jpg", bytes);
    ZuderazTalwickApp app;
    PrepareRun(app);
    ASSERT_TRUE(jpg_repair(app).reRepairing(damaged));
    const long long firstDqt = bytes.indexOf(QByteArray("\xFF\xDB", 2));
    EXPECT_EQ(ReadFile(app.m_WorkFilePath), QByteArray("\xFF\xD8", 2) + bytes.mid(int(firstDqt)));
    EXPECT_EQ(DifferingPixels(app.m_WorkFilePath, JpegFixture("q75.jpg")), 0);

    // With the luminance table gone too the cut does not load: refused, and
    // nothing is left in the repaired-files folder.
    QByteArray worse = bytes;
    worse.replace(int(firstDqt), 2, QByteArray(2, '\0'));
    ZuderazTalwickApp second;
    PrepareRun(second);
    EXPECT_FALSE(jpg_repair(second).reRepairing(tree.Write("IMG_0005.jpg", worse)));
    EXPECT_TRUE(QDir(second.m_TempFolderPath).entryList(QDir::Files).isEmpty());
}

TEST(RepairJob, WipedHeaderIsRebuiltFromAReferencePhoto)
{
    QByteArray bytes = ReadFile(JpegFixture("q75t.jpg"));
    const std::vector<Segment> header = HeaderSegments(bytes);
    const int sos = header.back().offset;
    bytes.replace(0, sos, QByteArray(sos, '\0'));
    TestTree tree;
    const QString damaged = tree.Write("IMG_0005.jpg", bytes);
    const QString reference = JpegFixture("q75ref.jpg");
    const QByteArray referenceBytes = ReadFile(reference);

    ZuderazTalwickApp app;
    PrepareRun(app);
    ASSERT_TRUE(jpg_repair(app).ScanRefFile(reference, damaged));
    EXPECT_EQ(app.m_RepairedPathList, QStringList({"IMG_0005.jpg"}));
    EXPECT_TRUE(DecodesCleanly(app.m_WorkFilePath));
    EXPECT_GE(Psnr(app.m_WorkFilePath, JpegFixture("q75t.jpg")), 40.0);
    // The sample photo is only read.
    EXPECT_EQ(ReadFile(reference), referenceBytes);
}

TEST(RepairJob, ReferenceRepairKeepsTheRestartInterval)
{
    QByteArray bytes = ReadFile(JpegFixture("rst.jpg"));
    const int sos = HeaderSegments(bytes).back().offset;
    bytes.replace(0, sos, QByteArray(sos, '\0'));
    TestTree tree;
    const QString damaged = tree.Write("IMG_0008.jpg", bytes);
    ZuderazTalwickApp app;
    PrepareRun(app);
    ASSERT_TRUE(jpg_repair(app).ScanRefFile(JpegFixture("rstref.jpg"), damaged));
    EXPECT_TRUE(DecodesCleanly(app.m_WorkFilePath));
    EXPECT_EQ(DifferingPixels(app.m_WorkFilePath, JpegFixture("rst.jpg")), 0);
}

TEST(RepairJob, ReferenceRepairTakesTheScanAfterItsOwnHeaderLength)
{
    // One component: the scan header is 8 bytes long, not 12.
    QByteArray bytes = ReadFile(JpegFixture("gray.jpg"));
    const int sos = HeaderSegments(bytes).back().offset;
    bytes.replace(0, sos, QByteArray(sos, '\0'));
    TestTree tree;
    const QString damaged = tree.Write("IMG_0010.jpg", bytes);
    ZuderazTalwickApp app;
    PrepareRun(app);
    ASSERT_TRUE(jpg_repair(app).ScanRefFile(JpegFixture("grayref.jpg"), damaged));
    EXPECT_TRUE(DecodesCleanly(app.m_WorkFilePath));
    EXPECT_EQ(DifferingPixels(app.m_WorkFilePath, JpegFixture("gray.jpg")), 0);
}

TEST(RepairJob, ReferenceRepairWithoutScanInTheDamagedPhotoFails)
{
    TestTree tree;
    const QString damaged = tree.Write("IMG_0006.jpg", QByteArray(4000, '\x11'));
    ZuderazTalwickApp app;
    PrepareRun(app);
    EXPECT_FALSE(jpg_repair(app).ScanRefFile(JpegFixture("q75ref.jpg"), damaged));
    EXPECT_TRUE(app.m_RepairedPathList.isEmpty());
}

TEST(RepairJob, DispatchFollowsTheExtensionInAnyCase)
{
    TestTree tree;
    ZuderazTalwickApp app;
    PrepareRun(app);
    RunRepair(app, tree.Write("mixed.JpEg", ReadFile(JpegFixture("q90.jpg"))));
    EXPECT_EQ(app.m_RepairedPathList, QStringList({"mixed.JpEg"}));

    app.m_RepairedPathList.clear();
    RunRepair(app, tree.Write("notes.txt", ReadFile(JpegFixture("q90.jpg"))));
    EXPECT_TRUE(app.m_RepairedPathList.isEmpty());
    EXPECT_EQ(app.m_JpegFile, nullptr);

    // A camera-RAW container: its embedded JPEG preview (SOI, then DQT: the
    // cjpeg file without its APP0 segment) is extracted.
    const QByteArray q90 = ReadFile(JpegFixture("q90.jpg"));
    const QByteArray preview = q90.left(2) + q90.mid(20);
    RunRepair(app, tree.Write("shot.dng", QByteArray(100, '\x02') + preview + QByteArray(50, '\x03')));
    EXPECT_EQ(app.m_RepairedPathList, QStringList({"shot_1.jpg"}));
    EXPECT_EQ(DifferingPixels(app.m_TempFolderPath + "shot_1.jpg", JpegFixture("q90.jpg")), 0);
}

TEST(RepairJob, CancelledSaveWritesNothingAndWipesTheWorkingFolder)
{
    TestTree tree;
    ZuderazTalwickApp app;
    PrepareRun(app);
    const QString leftover = app.RunSubfolder("Zuderaz") + "temp.jpg";
    QFile::copy(JpegFixture("thumb.jpg"), leftover);
    app.bCancelFolder = 1;
    RunRepair(app, tree.Write("IMG_0009.jpg", ReadFile(JpegFixture("q75t.jpg"))));
    EXPECT_TRUE(app.m_RepairedPathList.isEmpty());
    EXPECT_EQ(FilesBelow(app.m_TempFolderPath), 0);
    EXPECT_FALSE(QFileInfo::exists(leftover));
}

TEST(RepairJob, WithoutANamedFolderOutputsStayInTheRunFolder)
{
    TestTree tree;
    ZuderazTalwickApp app;
    app.bRepairInProgress = 1;
    RunRepair(app, tree.Write("IMG_0014.jpg", ReadFile(JpegFixture("q90.jpg"))));
    EXPECT_EQ(app.m_TempFolderPath, app.RunFolder() + "/RepairedFiles/");
    EXPECT_TRUE(QFileInfo::exists(app.m_TempFolderPath + "IMG_0014.jpg"));
}

TEST(RepairJob, StopRequestWritesNothing)
{
    TestTree tree;
    ZuderazTalwickApp app;
    PrepareRun(app);
    app.bStopFlag = 1;
    RunRepair(app, tree.Write("IMG_0007.jpg", ReadFile(JpegFixture("q75t.jpg"))));
    EXPECT_TRUE(app.m_RepairedPathList.isEmpty());
    EXPECT_EQ(FilesBelow(app.m_TempFolderPath), 0);
}
