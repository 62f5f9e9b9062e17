#include "photorepair/workflow/RepairStatus.h"
#include "photorepair/workflow/ResultRows.h"
#include "tests/support/TestTree.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

void Picture(TestTree& tree, const QString& name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    tree.MakeDir(QFileInfo(name).path());
    ASSERT_TRUE(image.save(tree.Path(name), "JPG"));
}

QStringList Rows(const QList<RepairResult>& rows)
{
    QStringList text;
    for (const RepairResult& row : rows)
        text << row.name + '|' + row.kind + '|' + row.size + '|' + QString::number(row.status);
    return text;
}

} // namespace

TEST(ResultRows, KindsAndSizesByInput)
{
    TestTree tree;
    Picture(tree, "a.jpg", 160, 120);
    Picture(tree, "Thumbnail Repaired/a_[T1].jpg", 40, 30);
    Picture(tree, "big.jpg", 640, 480);
    Picture(tree, "small.jpg", 160, 120);
    Picture(tree, "mid.jpg", 320, 240);
    Picture(tree, "holiday_[T1].jpg", 160, 120);
    // A picture with detail, so that most of its file is scan data; cut at
    // two thirds it still loads, with its lower part missing.
    QImage detail(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < detail.height(); ++y) {
        for (int x = 0; x < detail.width(); ++x)
            detail.setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x * y) % 256));
    }
    ASSERT_TRUE(detail.save(tree.Path("whole.jpg"), "JPG"));
    const QByteArray whole = ReadFile(tree.Path("whole.jpg"));
    tree.Write("cut.jpg", whole.left(whole.size() * 2 / 3));
    const QString folder = tree.Path() + '/';
    struct Case
    {
        const char* what;
        QString input;
        QStringList outputs;
        QStringList rows;
    } cases[] = {
        {"jpeg", "damaged.jpeg", {"/a.jpg", "a_[T1].jpg", "a_[T4].jpg"},
         {"a.jpg|Repaired|160x120|4", "a_[T1].jpg|Thumbnail|40x30|4"}},
        {"jpeg listed from its thumbnail", "damaged.JPG", {"a_[T1].jpg", "/a.jpg"},
         {"a.jpg|Repaired|160x120|4", "a_[T1].jpg|Thumbnail|40x30|4"}},
        // A thumbnail is what the writer put into the thumbnail folder: the
        // photo's own name may carry a mark.
        {"jpeg named like a thumbnail", "holiday_[T1].jpg", {"/holiday_[T1].jpg"},
         {"holiday_[T1].jpg|Repaired|160x120|4"}},
        {"raw, large first", "camera.CR2", {"big.jpg", "small.jpg"},
         {"big.jpg|Extracted|640x480|4", "small.jpg|Thumbnail|160x120|4"}},
        // Each row tells of its own file (the rows once kept the kinds in
        // place and swapped the size texts, so that a row named the one
        // picture with the other's size).
        {"raw, small first", "camera.Raf", {"small.jpg", "big.jpg"},
         {"small.jpg|Thumbnail|160x120|4", "big.jpg|Extracted|640x480|4"}},
        // Every picture counts, whichever is the widest.
        {"raw, three, first not widest", "camera.NEF", {"mid.jpg", "small.jpg", "big.jpg"},
         {"mid.jpg|Thumbnail|320x240|4", "small.jpg|Thumbnail|160x120|4", "big.jpg|Extracted|640x480|4"}},
        {"jpeg whose scan data is cut", "damaged.jpg", {"/cut.jpg"},
         {"cut.jpg|Header repaired, picture data still damaged|160x120|4"}},
        // The writer's output is the photo as it came: nothing was rebuilt.
        {"cut jpeg with a sound header", folder + "cut.jpg", {"/cut.jpg"},
         {"cut.jpg|Not repaired: picture data damaged|160x120|4"}},
        {"sound jpeg", folder + "a.jpg", {"/a.jpg"}, {"a.jpg|No damage found|160x120|4"}},
        {"heic", "photo.heic", {"photo.heic"}, {"photo.heic|Repaired||4"}},
        {"nothing", "damaged.JPG", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool stopped = true;
        const QStringList thumbnails = {"a_[T1].jpg", "a_[T4].jpg"};
        EXPECT_EQ(Rows(MakeResultRows(c.input, c.outputs, thumbnails, folder, [] { return false; }, &stopped)),
                  c.rows);
        EXPECT_FALSE(stopped);
    }
}

TEST(ResultRows, StopEndsTheRowsWhereItIsSeen)
{
    TestTree tree;
    Picture(tree, "a.jpg", 16, 16);
    int polls = 0;
    bool stopped = false;
    const auto rows = MakeResultRows("damaged.jpg", {"/a.jpg", "a_[T1].jpg"}, {"a_[T1].jpg"}, tree.Path() + '/',
                                     [&] { return ++polls > 1; }, &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(rows.size(), 1);
}

// A rebuilt HEIC lies in its own folder, or in the run's folder where that
// folder could not be made, whatever a mark in its name says.
TEST(ResultRows, ARebuiltHeicIsListedWhereItsWriterPutIt)
{
    TestTree tree;
    const QString folder = tree.Path() + '/';
    tree.Write("HEIC_Repaired/holiday_[T1].heic", "rebuilt");
    tree.Write("beside.heic", "rebuilt where its folder could not be made");
    for (const QString& path : {QStringLiteral("HEIC_Repaired/holiday_[T1].heic"), QStringLiteral("beside.heic")}) {
        const QString name = QFileInfo(path).fileName();
        SCOPED_TRACE(name.toStdString());
        bool stopped = true;
        const auto rows = MakeResultRows(name, {name}, {}, folder, [] { return false; }, &stopped);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].path.toStdString(), (folder + path).toStdString());
    }
}
