// The photo-repair window as a person uses it, offscreen, on photos made by
// cjpeg, exiftool and heif-enc and a camera RAW file from the test-side writer.

#include "tests/photorepair/engine/RepairFixture.h"
#include "tests/photorepair/workflow/WindowFixture.h"

#include "photorepair/results/MessageBox.h"
#include "photorepair/workflow/DrgDrp.h"
#include "photorepair/workflow/RepairDialogs.h"
#include "platform/desktop/TextFit.h"
#include "platform/tools/ToolRunner.h"
#include "tests/support/QuitKey.h"
#include "tests/support/RawFixtureBuilder.h"

#include <QCheckBox>
#include <QDir>
#include <QTreeWidgetItemIterator>
#include <QDirIterator>
#include <QFileInfo>
#include <QGraphicsView>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString MakeHeic(TestTree& tree)
{
    const QString png = tree.Path("source.png");
    const ToolOutput made = ToolRunner::Run("convert", {"-seed", "5", "-size", "128x96", "plasma:", png});
    EXPECT_EQ(made.exitCode, 0);
    const QString heic = tree.Path("photos/photo.heic");
    QDir().mkpath(tree.Path("photos"));
    const ToolOutput encoded = ToolRunner::Run("heif-enc", {"-q", "60", png, "-o", heic});
    EXPECT_EQ(encoded.exitCode, 0) << encoded.text.constData();
    return heic;
}

QStringList FilesIn(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

int CountStatus(WindowFixture& f, int status)
{
    int n = 0;
    for (QTreeWidgetItem* row : f.InputRows())
        n += row->text(4).toInt() == status ? 1 : 0;
    return n;
}

QStringList Copies(WindowFixture& f, const QString& fixture, int count)
{
    QStringList paths;
    const QByteArray bytes = DamageTables(ReadFile(JpegFixture(fixture)));
    for (int i = 0; i < count; ++i)
        paths << f.tree.Write(QStringLiteral("batch/IMG_%1.jpg").arg(i, 3, 10, QLatin1Char('0')), bytes);
    return paths;
}

// The colour a person sees the button's text in: "blue" or "grey" by its
// drawn pixels, "other" else.
QString TextColour(QPushButton* button)
{
    const QImage drawn = button->grab().toImage();
    bool blue = false;
    bool grey = false;
    bool dark = false;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            blue = blue || (c.blue() > 150 && c.red() < 100 && c.green() < 100);
            dark = dark || (c.red() < 60 && c.green() < 60 && c.blue() < 60);
            grey = grey || (c.red() > 100 && c.red() < 180 && qAbs(c.red() - c.blue()) < 12 &&
                            qAbs(c.red() - c.green()) < 12);
        }
    }
    if (blue && !dark)
        return "blue";
    if (grey && !blue && !dark)
        return "grey";
    return "other";
}

} // namespace

TEST(RepairWindow, AddRepairPreviewAndSave)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    const QString damaged = f.tree.Write("photos/damaged.jpg", DamageTables(ReadFile(JpegFixture("q75t.jpg"))));
    const QString intact = f.tree.Write("photos/intact.jpg", ReadFile(JpegFixture("q90.jpg")));
    const QByteArray large = ReadFile(JpegFixture("q90.jpg"));
    const QByteArray small = ReadFile(JpegFixture("thumb.jpg"));
    const QString raw = f.tree.Write("photos/camera.CR2", RawFixtureBuilder::Cr2({large, small}).bytes);
    const QString heic = MakeHeic(f.tree);
    const QString text = f.tree.Write("photos/notes.txt", "not a photo");
    const QString dropped = f.tree.Write("photos/dropped.jpg", ReadFile(JpegFixture("q75.jpg")));
    const QString droppedRaw = f.tree.Write("photos/dropped.cr2", RawFixtureBuilder::Cr2({large, small}).bytes);
    const QStringList inputs = {damaged, intact, raw, heic, dropped};
    const QStringList before = Fingerprints(inputs);

    f.Shot(f.window.get(), "home-empty");
    f.AddByDialog({damaged, intact, raw, heic, text});
    f.Drop({dropped, droppedRaw, f.tree.Path("photos")});
    ASSERT_EQ(f.window->m_treeFileList->topLevelItemCount(), 5) << f.window->m_treeFileList->topLevelItem(3)->text(0).toStdString();
    EXPECT_EQ(f.window->m_treeFileList->topLevelItem(4)->text(0), "dropped.jpg");
    EXPECT_EQ(f.window->m_treeFileList->topLevelItem(0)->text(2),
              QString::number((QFileInfo(damaged).size() + 512) / 1024));
    // Adding a photo a second time is refused with the notice.
    f.AddByDialog({intact});
    EXPECT_EQ(f.window->m_treeFileList->topLevelItemCount(), 5);
    EXPECT_EQ(f.messages.value(0), "intact.jpg\nFile name already added to list.");
    EXPECT_FALSE(f.window->m_MessageBox->label_5->pixmap(Qt::ReturnByValue).isNull());
    f.Shot(f.window.get(), "home-files");

    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    f.Shot(f.window.get(), "results");
    // The summary's caption stays in sight above its message.
    CompletionMsg* summary = f.window->CompletionMsgObj;
    EXPECT_EQ(summary->childAt(summary->label_3->width() / 2, summary->label_3->height() - 4), summary->label_3);

    EXPECT_EQ(f.Children(f.InputRow("damaged.jpg")),
              QStringList({"damaged.jpg | Repaired", "damaged_[T1].jpg | Thumbnail"}));
    EXPECT_EQ(f.InputRow("damaged.jpg")->text(4), "5");
    // heif-enc's photo is sound: it is kept as it is, said so, and offered
    // no repair with a sample.
    QTreeWidgetItem* heicRow = f.InputRow("photo.heic");
    EXPECT_EQ(heicRow->text(4), "5");
    EXPECT_EQ(f.Children(heicRow), QStringList({"photo.heic | No damage found"}));
    EXPECT_EQ(f.window->m_treeRepairList->itemWidget(heicRow, 1), nullptr);
    EXPECT_EQ(FilesIn(f.app.m_TempFolderPath + "HEIC_Repaired"), QStringList({"photo.heic"}));
    EXPECT_EQ(ReadFile(f.app.m_TempFolderPath + "HEIC_Repaired/photo.heic"), ReadFile(heic));
    EXPECT_EQ(f.InputRow("camera.CR2")->text(4), "5");
    EXPECT_GE(f.InputRow("camera.CR2")->childCount(), 1);
    EXPECT_TRUE(f.window->SaveRepairBtn_2->isEnabled());

    // A click on a repaired row shows its picture.
    QTreeWidgetItem* repaired = f.InputRow("damaged.jpg")->child(0);
    f.window->OnItemClicked(repaired, 0);
    EXPECT_TRUE(f.window->graphicsView->isVisible());
    EXPECT_FALSE(f.window->Preview_Label->isVisible());
    EXPECT_TRUE(QFileInfo::exists(f.window->OutputPathOf(repaired)));
    f.Shot(f.window.get(), "preview");

    f.chosenFolder = f.tree.MakeDir("saved");
    f.window->SaveRepairBtn_2->click();
    const QString out = f.chosenFolder + "/RepairedFiles/";
    EXPECT_TRUE(f.shown.contains("SavingFinishDlg"));
    EXPECT_TRUE(DecodesCleanly(out + "damaged.jpg"));
    EXPECT_EQ(DifferingPixels(out + "damaged.jpg", JpegFixture("q75t.jpg")), 0);
    EXPECT_TRUE(DecodesCleanly(out + "Thumbnail Repaired/damaged_[T1].jpg"));
    // The CR2 layout's located preview is the embedded thumbnail, byte for byte.
    EXPECT_EQ(ReadFile(out + "camera_1.jpg"), small) << FilesIn(out).join(", ").toStdString();
    EXPECT_FALSE(f.window->SaveRepairBtn_2->isEnabled());

    // Saving again into the same folder, answered Rename.
    f.window->checkBox1_2->click();
    f.answers.insert("Dialog", "RenameBtn");
    f.window->SaveRepairBtn_2->click();
    EXPECT_TRUE(QFileInfo::exists(f.chosenFolder + "/Copy(1)_RepairedFiles/damaged.jpg"));

    EXPECT_EQ(Fingerprints(inputs), before);
}

TEST(RepairWindow, EveryPictureOfARawFilePreviews)
{
    // The second picture of a RAW file is listed as its thumbnail, but lies
    // beside the first, not with the thumbnails of repaired photos.
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    const QString raw = f.tree.Write(
        "photos/camera.ARW",
        RawFixtureBuilder::Arw({ReadFile(JpegFixture("q90.jpg")), ReadFile(JpegFixture("thumb.jpg"))}).bytes);
    f.AddByDialog({raw});
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    QTreeWidgetItem* row = f.InputRow("camera.ARW");
    ASSERT_NE(row, nullptr);
    const QStringList pictures = f.Children(row);
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_TRUE(pictures.at(1).endsWith("| Thumbnail")) << pictures.join(", ").toStdString();
    for (int i = 0; i < row->childCount(); ++i) {
        SCOPED_TRACE(pictures.at(i).toStdString());
        f.window->OnItemClicked(row->child(i), 0);
        EXPECT_TRUE(f.window->graphicsView->isVisible());
        EXPECT_TRUE(QFileInfo::exists(f.window->OutputPathOf(row->child(i))));
    }
}

// Each row of a camera file tells of its own picture, whatever the order
// the file holds them in: the widest is the extracted image, every picture
// is ticked, and with the thumbnails hidden Save still writes the widest.
TEST(RepairWindow, CameraPicturesAreListedEachByItsOwnFile)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    // The 40x30 preview comes first, the 160x120 one second.
    const QString raw = f.tree.Write(
        "photos/camera.ARW",
        RawFixtureBuilder::Arw({ReadFile(JpegFixture("thumb.jpg")), ReadFile(JpegFixture("q90.jpg"))}).bytes);
    f.AddByDialog({raw});
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    QTreeWidgetItem* row = f.InputRow("camera.ARW");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->childCount(), 2) << f.Children(row).join(", ").toStdString();
    QString widest;
    for (int i = 0; i < row->childCount(); ++i) {
        QTreeWidgetItem* picture = row->child(i);
        SCOPED_TRACE(picture->text(0).toStdString());
        const QSize size = QImageReader(f.window->OutputPathOf(picture)).size();
        EXPECT_EQ(picture->text(3), QString("%1x%2").arg(size.width()).arg(size.height()));
        EXPECT_EQ(picture->text(1), size.width() == 160 ? "Extracted" : "Thumbnail");
        EXPECT_EQ(picture->text(4), "4");
        EXPECT_EQ(picture->checkState(0), Qt::Checked);
        if (size.width() == 160)
            widest = picture->text(0);
    }
    ASSERT_FALSE(widest.isEmpty());
    f.window->checkBox3->click();
    ASSERT_FALSE(f.window->checkBox3->isChecked());
    f.chosenFolder = f.tree.MakeDir("saved");
    f.window->SaveRepairBtn_2->click();
    EXPECT_EQ(QImageReader(f.chosenFolder + "/RepairedFiles/" + widest).size(), QSize(160, 120));
}

// A photo whose own name carries a thumbnail's mark is listed as the photo
// it is: its repaired picture where the run wrote it, then its thumbnail;
// Save writes each where it belongs, beside a photo whose thumbnail has the
// same name.
TEST(RepairWindow, PhotoNamedLikeAThumbnailIsListedAsRepaired)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    const QByteArray damaged = DamageTables(ReadFile(JpegFixture("q75t.jpg")));
    const QStringList stems = {"holiday_[T1]", "party_[T4]"};
    QStringList photos = {f.tree.Write("photos/holiday.jpg", damaged)};
    for (const QString& stem : stems)
        photos << f.tree.Write("photos/" + stem + ".jpg", damaged);
    f.AddByDialog(photos);
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    for (const QString& stem : stems) {
        SCOPED_TRACE(stem.toStdString());
        QTreeWidgetItem* row = f.InputRow(stem + ".jpg");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(4), "5");
        EXPECT_EQ(f.Children(row).join(", "), stem + ".jpg | Repaired, " + stem + "_[T1].jpg | Thumbnail");
        ASSERT_GE(row->childCount(), 1);
        const QString repaired = f.window->OutputPathOf(row->child(0));
        EXPECT_EQ(QImageReader(repaired).size(), QSize(160, 120)) << repaired.toStdString();
        EXPECT_EQ(row->child(0)->text(3), "160x120");
    }
    f.chosenFolder = f.tree.MakeDir("saved");
    f.window->SaveRepairBtn_2->click();
    const QString out = f.chosenFolder + "/RepairedFiles/";
    EXPECT_EQ(DifferingPixels(out + "holiday_[T1].jpg", JpegFixture("q75t.jpg")), 0);
    EXPECT_EQ(QImageReader(out + "Thumbnail Repaired/holiday_[T1].jpg").size(), QSize(40, 30));
    EXPECT_EQ(DifferingPixels(out + "party_[T4].jpg", JpegFixture("q75t.jpg")), 0);
}

// A photo named like the thumbnail of an earlier save, repaired and saved
// into that save's folder, which holds both that photo and the thumbnail of
// the same name: every answer to the clash acts on the photo's own place and
// on nothing else, and a second save asks again.
TEST(RepairWindow, AClashOfAPhotoNamedLikeAThumbnailReplacesNothingElse)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    f.AddByDialog({f.tree.Write("photos/holiday_[T1].jpg", DamageTables(ReadFile(JpegFixture("q75t.jpg"))))});
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    // Several outputs: the answers "for all" are offered.
    ASSERT_NE(f.app.m_OutputFileCount, 1);
    f.chosenFolder = f.tree.MakeDir("saved");
    const QString out = f.chosenFolder + "/RepairedFiles/";
    const QString photo = "holiday_[T1].jpg";
    const QString otherThumb = "Thumbnail Repaired/holiday_[T1].jpg";
    const QString ownThumb = "Thumbnail Repaired/holiday_[T1]_[T1].jpg";
    enum Outcome { Replaced, Renamed, Kept };
    struct Case
    {
        const char* answer; // "Escape": the Escape key; "": closed by the window manager
        Outcome outcome;
    } cases[] = {
        {"OverwriteBtn", Replaced}, {"OverwriteAllBtn", Replaced}, {"RenameBtn", Renamed},
        {"RenameAllBtn", Renamed},  {"SkipBtn", Kept},             {"SkipAllBtn", Kept},
        {"Escape", Kept},           {"", Kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.answer ? c.answer : "window manager's close");
        ASSERT_TRUE(QDir(out).removeRecursively() || !QFileInfo::exists(out));
        f.tree.Write("saved/RepairedFiles/" + photo, "photo of an earlier save");
        f.tree.Write("saved/RepairedFiles/" + otherThumb, "thumbnail of holiday.jpg");
        // Every output of the run ticked again, as for a second save.
        if (f.window->m_treeRepairList->topLevelItem(0)->child(0)->checkState(0) != Qt::Checked)
            f.window->checkBox1_2->click();
        f.answers.insert("Dialog", "OverwriteBtn");
        f.answers.insert("AlreadyExistFileDlg", c.answer);
        const int asked = f.shown.count("AlreadyExistFileDlg");
        f.window->SaveRepairBtn_2->click();
        EXPECT_EQ(f.shown.count("AlreadyExistFileDlg"), asked + 1);

        const QStringList files = FilesIn(out);
        QString renamed;
        for (const QString& file : files) {
            if (file.startsWith("Copy(") && file.endsWith(")_" + photo))
                renamed = file;
        }
        QStringList expected = {photo, otherThumb, ownThumb};
        if (c.outcome == Renamed)
            expected << renamed;
        expected.sort();
        EXPECT_EQ(files.join(", ").toStdString(), expected.join(", ").toStdString());
        EXPECT_EQ(c.outcome == Renamed, !renamed.isEmpty());
        EXPECT_EQ(ReadFile(out + otherThumb), "thumbnail of holiday.jpg");
        if (c.outcome == Replaced)
            EXPECT_EQ(DifferingPixels(out + photo, JpegFixture("q75t.jpg")), 0);
        else
            EXPECT_EQ(ReadFile(out + photo), "photo of an earlier save");
        if (c.outcome == Renamed)
            EXPECT_EQ(DifferingPixels(out + renamed, JpegFixture("q75t.jpg")), 0);
        EXPECT_EQ(QImageReader(out + ownThumb).size(), QSize(40, 30));
    }
}

namespace {

// Where a word-wrapped message is all in sight: no piece wider than its
// label, no line below it, the label inside its dialog above `button`.
void ExpectMessageInSight(QDialog* dialog, QLabel* text, QWidget* button)
{
    EXPECT_LE(text->minimumSizeHint().width(), text->width());
    EXPECT_LE(text->heightForWidth(text->width()), text->height());
    EXPECT_TRUE(dialog->rect().contains(text->geometry()));
    EXPECT_LT(text->geometry().bottom(), button->geometry().top());
    EXPECT_TRUE(dialog->rect().contains(button->geometry()));
}

} // namespace

// The notice of a photo added twice names it whole, however long its name
// and whether or not it has places to break: every line within the message's
// place, the box grown downwards to hold them above its button. The run's
// summary names the photos whole too.
TEST(RepairWindow, NoticesShowALongFileNameWhole)
{
    WindowFixture f;
    const QStringList names = {
        "IMG_20231224_183015_holiday_at_grandmothers_house_christmas_eve_HDR_edited_final_v3.jpg",
        "DSC00000000000000000000000000000000000000000000000000000000000000000000000000001.jpg",
        "photo.jpg",
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = f.tree.Write("photos/" + name, ReadFile(JpegFixture("q90.jpg")));
        f.AddByDialog({path});
        const int before = f.messages.size();
        f.AddByDialog({path});
        ASSERT_EQ(f.messages.size(), before + 1);
        EXPECT_EQ(f.messages.last().remove(QChar(0x200B)), name + "\nFile name already added to list.");
        MessageBox* box = f.window->m_MessageBox;
        f.Shot(box, "already-added-" + QString::number(name.size()));
        ExpectMessageInSight(box, box->label_2, box->YesBtn);
    }
    f.answers.insert("CompletionMsg", "OkBtn_2");
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    CompletionMsg* summary = f.window->CompletionMsgObj;
    const QString said = summary->label_2->text().remove(QChar(0x200B));
    for (const QString& name : names)
        EXPECT_TRUE(said.contains(name)) << said.toStdString();
    f.Shot(summary, "summary-long-names");
    ExpectMessageInSight(summary, summary->label_2, summary->OkBtn_2);
}

// A repaired photo that does not fit where the run writes its outputs (a
// 4 KiB tmpfs of the test's own) is no repair: the cut copy goes and the
// row says why.
TEST(RepairWindow, OutputThatDoesNotFitIsReportedNotRepaired)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    const QString photo = f.tree.Write("photos/damaged.jpg", DamageTables(ReadFile(JpegFixture("q90.jpg"))));
    ASSERT_GT(QFileInfo(photo).size(), 4096);
    const QString output = f.app.RunFolder() + "/RepairedFiles";
    ASSERT_TRUE(QDir().mkpath(output));
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=4k", "tmpfs", output}) != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    struct Unmount
    {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{output};
    f.AddByDialog({photo});
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    QTreeWidgetItem* row = f.InputRow("damaged.jpg");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(4), "3");
    EXPECT_EQ(row->text(1), "Not repaired");
    ASSERT_EQ(row->childCount(), 1) << f.Children(row).join(", ").toStdString();
    EXPECT_EQ(row->child(0)->text(0),
              "A repaired file could not be written: the disk is full or cannot be written.");
    EXPECT_TRUE(row->child(0)->text(4).isEmpty());
    EXPECT_FALSE(f.window->SaveRepairBtn_2->isEnabled());
    QDirIterator left(output, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
}

TEST(RepairWindow, StopMarksOnlyUnfinishedRowsAborted)
{
    WindowFixture f;
    f.answers.insert("StopDialog", "OkBtn_2");
    f.AddByDialog(Copies(f, "q75t.jpg", 40));
    bool stopped = false;
    QObject::connect(&f.window->RepairThread(), &QRepairThread::ResultRow, f.window.get(), [&] {
        if (!stopped) {
            stopped = true;
            f.Shot(f.window.get(), "repairing");
            f.window->StopRepairProcessBtn_2->click();
        }
    });
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    EXPECT_TRUE(f.shown.contains("StopDialog"));
    const int done = CountStatus(f, 5);
    const int aborted = CountStatus(f, 1);
    EXPECT_GE(done, 1);
    EXPECT_GT(aborted, 0);
    EXPECT_EQ(done + aborted, 40);
    for (QTreeWidgetItem* row : f.InputRows()) {
        const bool finished = row->text(4) == "5";
        EXPECT_EQ(row->childCount() > 0, finished) << row->text(0).toStdString();
        auto* button = qobject_cast<QPushButton*>(f.window->m_treeRepairList->itemWidget(row, 1));
        if (!finished) {
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), "Aborted");
            EXPECT_FALSE(button->isEnabled());
        }
    }
    // The finished results stay saveable.
    EXPECT_TRUE(f.window->SaveRepairBtn_2->isEnabled());
    f.chosenFolder = f.tree.MakeDir("saved");
    f.window->SaveRepairBtn_2->click();
    EXPECT_TRUE(QFileInfo::exists(f.chosenFolder + "/RepairedFiles/IMG_000.jpg"));
}

TEST(RepairWindow, StopAnsweredNoLetsTheRunFinish)
{
    WindowFixture f;
    f.answers.insert("StopDialog", "OkBtn");
    f.AddByDialog(Copies(f, "q75t.jpg", 3));
    f.window->StartRepairFilesBtn->click();
    f.window->StopRepairProcessBtn_2->click();
    ASSERT_TRUE(f.WaitForCompletion());
    EXPECT_EQ(CountStatus(f, 5), 3);
}

// The stop question asked near the end of a run may still be open when the
// run ends. A Yes to it then stops nothing: the finished rows stay finished
// and the next run can still be stopped.
TEST(RepairWindow, AStopAnsweredAfterTheRunEndedLeavesTheNextRunAlone)
{
    WindowFixture f;
    f.AddByDialog(Copies(f, "q75t.jpg", 3));
    const auto scripted = f.window->m_runModal;
    bool late = true;
    f.window->m_runModal = [&](QDialog* dialog) {
        if (dialog->objectName() != QLatin1String("StopDialog") || !late) {
            scripted(dialog);
            return;
        }
        f.shown << dialog->objectName();
        // The person reads the question while the run ends behind it.
        EXPECT_TRUE(f.WaitForCompletion());
        dialog->findChild<QPushButton*>("OkBtn_2")->click();
    };
    f.window->StartRepairFilesBtn->click();
    f.window->StopRepairProcessBtn_2->click();
    ASSERT_EQ(f.shown.count("CompletionMsg"), 1);
    EXPECT_EQ(CountStatus(f, 5), 3);
    EXPECT_EQ(CountStatus(f, 1), 0);

    late = false;
    f.answers.insert("BackDlg", "YesBtn");
    f.answers.insert("StopDialog", "OkBtn_2");
    f.window->BackBtn_2->click();
    ASSERT_TRUE(f.window->frame->isVisible());
    f.window->StartRepairFilesBtn->click();
    EXPECT_TRUE(f.window->StopRepairProcessBtn_2->isVisible());
    EXPECT_TRUE(f.window->StopRepairProcessBtn_2->isEnabled());
    ASSERT_TRUE(f.WaitForCompletion(2));
    EXPECT_EQ(CountStatus(f, 5), 3);
    f.window->m_runModal = scripted;
}

// A photo whose start is gone is mended by the fallback that cuts it from its
// tables. A stop while that fallback works on another photo must leave the
// next run repairing it exactly as a first run does.
TEST(RepairWindow, ARunAfterAStopInTheFallbackRepairsAsAFirstRun)
{
    QByteArray startless = ReadFile(JpegFixture("q75t.jpg"));
    startless.replace(0, 4, QByteArray(4, '\0'));
    QByteArray firstRun;
    {
        WindowFixture fresh;
        fresh.AddByDialog({fresh.tree.Write("photos/IMG_0003.jpg", startless)});
        fresh.window->StartRepairFilesBtn->click();
        ASSERT_TRUE(fresh.WaitForCompletion());
        QTreeWidgetItem* row = fresh.InputRow("IMG_0003.jpg");
        ASSERT_EQ(row->text(4), "5");
        firstRun = ReadFile(fresh.window->OutputPathOf(row->child(0)));
        ASSERT_FALSE(firstRun.isEmpty());
    }

    WindowFixture f;
    // A large photo without its start: the fallback reads it byte by byte
    // for a while, and the stop meets it there.
    const QString made = f.tree.Path("large.jpg");
    ASSERT_EQ(ToolRunner::Run("convert", {"-seed", "9", "-size", "2000x1500", "plasma:", "-attenuate", "0.5",
                                          "+noise", "Gaussian", "-quality", "95", made})
                  .exitCode,
              0);
    QByteArray large = ReadFile(made);
    large.replace(0, 20, QByteArray(20, '\0'));
    const QString stopped = f.tree.Write("first/IMG_0001.jpg", large);
    f.answers.insert("StopDialog", "OkBtn_2");
    f.AddByDialog({stopped});
    f.window->StartRepairFilesBtn->click();
    // The engine counts the photo invalid before its fallback starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.app.m_InvalidFileCount == 1; }, 60000));
    f.window->StopRepairProcessBtn_2->click();
    ASSERT_TRUE(f.WaitForCompletion());
    EXPECT_EQ(f.InputRow("IMG_0001.jpg")->text(4), "1");

    f.answers.insert("BackDlg", "YesBtn");
    f.window->BackBtn_2->click();
    ClickTick(f.window->m_treeFileList, f.window->m_treeFileList->topLevelItem(0));
    ASSERT_EQ(f.window->m_treeFileList->topLevelItem(0)->checkState(0), Qt::Unchecked);
    f.AddByDialog({f.tree.Write("second/IMG_0003.jpg", startless)});
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion(2));
    ASSERT_EQ(f.InputRows().size(), 1);
    QTreeWidgetItem* row = f.InputRow("IMG_0003.jpg");
    ASSERT_EQ(row->text(4), "5") << f.Children(row).join(", ").toStdString();
    EXPECT_EQ(ReadFile(f.window->OutputPathOf(row->child(0))), firstRun);
}

// A save in which a photo could not be written has not saved the results:
// Back still asks before it clears them, and No keeps the unsaved output.
TEST(RepairWindow, APartlyFailedSaveStillAsksBeforeBackClearsTheResults)
{
    WindowFixture f;
    f.AddByDialog(Copies(f, "q75t.jpg", 2));
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    ASSERT_EQ(CountStatus(f, 5), 2);
    const QString unsaved = f.window->OutputPathOf(f.InputRow("IMG_001.jpg")->child(0));
    ASSERT_TRUE(QFileInfo::exists(unsaved));

    // A folder of the photo's name stands where it would go; the person
    // answers Overwrite to both questions, and all but that photo is written.
    f.chosenFolder = f.tree.MakeDir("saved");
    f.tree.MakeDir("saved/RepairedFiles/IMG_001.jpg");
    f.answers.insert("Dialog", "OverwriteBtn");
    f.answers.insert("AlreadyExistFileDlg", "OverwriteBtn");
    MessageBox::Runner() = [&f](MessageBox* box) { f.messages << box->label_2->text(); };
    f.window->SaveRepairBtn_2->click();
    MessageBox::Runner() = [](MessageBox* box) { box->exec(); };
    EXPECT_TRUE(DecodesCleanly(f.chosenFolder + "/RepairedFiles/IMG_000.jpg"));
    ASSERT_FALSE(f.messages.isEmpty());
    EXPECT_EQ(f.messages.last(), "3 of 4 image(s) saved.\nThese files could not be saved:\nIMG_001.jpg");
    EXPECT_FALSE(f.shown.contains("SavingFinishDlg"));
    // The photo not written keeps its tick; the others lost theirs.
    QStringList ticked;
    for (QTreeWidgetItemIterator it(f.window->m_treeRepairList); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked)
            ticked << (*it)->text(0);
    EXPECT_EQ(ticked, QStringList{"IMG_001.jpg"});
    EXPECT_TRUE(f.window->SaveRepairBtn_2->isEnabled());

    f.answers.insert("BackDlg", "NoBtn");
    f.window->BackBtn_2->click();
    EXPECT_EQ(f.shown.count("BackDlg"), 1);
    EXPECT_TRUE(f.window->frame2->isVisible());
    EXPECT_TRUE(QFileInfo::exists(unsaved));

    // Once the folder in its way is gone, Save writes it.
    ASSERT_TRUE(QDir(f.chosenFolder + "/RepairedFiles/IMG_001.jpg").removeRecursively());
    f.window->SaveRepairBtn_2->click();
    EXPECT_TRUE(DecodesCleanly(f.chosenFolder + "/RepairedFiles/IMG_001.jpg"));
    EXPECT_TRUE(f.shown.contains("SavingFinishDlg"));
}

// A list scrolled sideways to read a long name is shown from its start again
// when the person comes back from the repair screen.
TEST(RepairWindow, BackShowsTheFileListFromItsStart)
{
    WindowFixture f;
    const QByteArray bytes = DamageTables(ReadFile(JpegFixture("q75t.jpg")));
    f.AddByDialog({f.tree.Write(QStringLiteral("batch/%1.jpg").arg(QString(160, QLatin1Char('n'))), bytes)});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    QScrollBar* sideways = f.window->m_treeFileList->horizontalScrollBar();
    f.answers.insert("BackDlg", "YesBtn");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The person widens the name column to read the long name (how far the
        // dates reach past the edge by themselves depends on the day's text)
        // and scrolls to its end.
        QTreeWidget* list = f.window->m_treeFileList;
        list->header()->resizeSection(0, list->viewport()->width() * 2);
        ASSERT_TRUE(QTest::qWaitFor([sideways] { return sideways->maximum() > 0; }, 5000)) << "nothing to scroll";
        sideways->setValue(sideways->maximum());
        f.window->StartRepairFilesBtn->click();
        ASSERT_TRUE(f.WaitForCompletion(run + 1));
        f.window->BackBtn_2->click();
        QCoreApplication::processEvents();
        f.Shot(f.window.get(), QStringLiteral("back-to-the-file-list"));
        EXPECT_EQ(sideways->value(), 0);
    }
}

TEST(RepairWindow, BackAndCloseDuringARunEndTheWorkerAndWipeTheRunFolder)
{
    for (const char* leave : {"back", "close"}) {
        SCOPED_TRACE(leave);
        WindowFixture f;
        f.AddByDialog(Copies(f, "q75t.jpg", 40));
        f.window->StartRepairFilesBtn->click();
        QTest::qWait(50);
        if (QLatin1String(leave) == QLatin1String("back")) {
            f.answers.insert("BackDlg", "YesBtn");
            f.window->BackBtn_2->setEnabled(true);
            f.window->BackBtn_2->click();
            EXPECT_EQ(f.titles.value(QStringLiteral("BackDlg")), QStringLiteral("Zuderaz Repair for Photo"));
            EXPECT_TRUE(f.window->frame->isVisible());
            EXPECT_EQ(f.window->m_treeRepairList->topLevelItemCount(), 0);
        } else {
            f.answers.insert("CloseDlg", "YesBtn");
            EXPECT_TRUE(f.window->close());
        }
        EXPECT_FALSE(f.window->RepairThread().isRunning());
        EXPECT_TRUE(FilesIn(f.app.m_TempFolderPath).isEmpty()) << FilesIn(f.app.m_TempFolderPath).join(", ").toStdString();
        // The photos themselves stay.
        EXPECT_TRUE(QFileInfo::exists(f.tree.Path("batch/IMG_000.jpg")));
        QTest::qWait(20);
    }
}

TEST(RepairWindow, ExitQuestionNoAndEscapeKeepTheWindow)
{
    for (const char* answer : {"NoBtn", "Escape"}) {
        WindowFixture f;
        f.app.m_CloseButtonName = QStringLiteral("YesBtn"); // an earlier answer must not count
        f.answers.insert("CloseDlg", answer);
        EXPECT_FALSE(f.window->close()) << answer;
        EXPECT_TRUE(f.window->isVisible());
    }
}

TEST(RepairWindow, QuitKeyAsksTheExitQuestion)
{
    for (const char* answer : {"NoBtn", "YesBtn"}) {
        SCOPED_TRACE(answer);
        WindowFixture f;
        f.answers.insert("CloseDlg", answer);
        PressQuitKey(f.window.get());
        QApplication::processEvents();
        EXPECT_EQ(f.shown, QStringList{"CloseDlg"});
        EXPECT_EQ(f.window->isVisible(), QLatin1String(answer) == QLatin1String("NoBtn"));
    }
}

TEST(RepairWindow, RepairWithASampleRebuildsAWipedHeader)
{
    WindowFixture f;
    QByteArray bytes = ReadFile(JpegFixture("q75t.jpg"));
    const int sos = HeaderSegments(bytes).back().offset;
    bytes.replace(0, sos, QByteArray(sos, '\0'));
    const QString wiped = f.tree.Write("photos/wiped.jpg", bytes);
    const QString sample = JpegFixture("q75ref.jpg");
    const QStringList before = Fingerprints({wiped, sample});
    f.AddByDialog({wiped});
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    QTreeWidgetItem* row = f.InputRow("wiped.jpg");
    const int rowId = row->text(5).toInt();
    // Its outputs so far, under the line that says it was not repaired.
    ASSERT_GE(row->childCount(), 1);
    EXPECT_EQ(row->child(0)->text(0), "Not repaired");
    const int firstRows = row->childCount() - 1;

    // Cancelling the sample choice changes nothing.
    f.answers.insert("AdvancedRepair", "NextBtn");
    f.answers.insert("ReferenceFileDlg", "RefBrowse_Btn,RefRepairBtn");
    f.window->m_chooseSample = [](QWidget*, const QString&) { return QString(); };
    f.window->OnClickAddReference(rowId);
    EXPECT_FALSE(f.window->RepairThread().isRunning());
    EXPECT_EQ(row->childCount(), firstRows + 1);

    QString offered;
    f.window->m_chooseSample = [&](QWidget*, const QString& damaged) {
        offered = damaged;
        return sample;
    };
    f.window->OnClickAddReference(rowId);
    ASSERT_TRUE(f.WaitForCompletion(2));
    f.Shot(f.window.get(), "sample-repaired");
    EXPECT_EQ(offered, wiped);
    EXPECT_EQ(row->text(4), "5");
    // Repaired now: the line is gone, the new output joins the earlier ones
    // and its row names the file it wrote.
    ASSERT_EQ(row->childCount(), firstRows + 1);
    QTreeWidgetItem* rebuilt = row->child(firstRows);
    EXPECT_EQ(rebuilt->text(1), "Repaired");
    EXPECT_TRUE(QFileInfo::exists(f.window->OutputPathOf(rebuilt)));
    EXPECT_GE(Psnr(f.window->OutputPathOf(rebuilt), JpegFixture("q75t.jpg")), 40.0);

    f.chosenFolder = f.tree.MakeDir("saved");
    f.window->SaveRepairBtn_2->click();
    const QString saved = f.chosenFolder + "/RepairedFiles/" + rebuilt->text(0);
    EXPECT_TRUE(DecodesCleanly(saved));
    EXPECT_GE(Psnr(saved, JpegFixture("q75t.jpg")), 40.0);
    EXPECT_EQ(Fingerprints({wiped, sample}), before);
}

TEST(RepairWindow, SelectAllBoxesFollowTheTicks)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    const QStringList photos = Copies(f, "q75t.jpg", 3);
    f.AddByDialog(photos);
    QTreeWidget* list = f.window->m_treeFileList;
    QCheckBox* all = f.window->checkBox1;
    QPushButton* repair = f.window->StartRepairFilesBtn;
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(all->checkState(), Qt::Checked);

    struct Step
    {
        const char* what;
        std::function<void()> act;
        Qt::CheckState box;
        bool repairEnabled;
        int ticked;
    } steps[] = {
        {"untick the second row", [&] { ClickTick(list, list->topLevelItem(1)); }, Qt::PartiallyChecked, true, 2},
        {"untick the others", [&] { ClickTick(list, list->topLevelItem(0)); ClickTick(list, list->topLevelItem(2)); },
         Qt::Unchecked, false, 0},
        {"Select All on", [&] { all->click(); }, Qt::Checked, true, 3},
        {"Select All off", [&] { all->click(); }, Qt::Unchecked, false, 0},
        {"Select All on again", [&] { all->click(); }, Qt::Checked, true, 3},
        {"untick one, then add a photo",
         [&] {
             ClickTick(list, list->topLevelItem(0));
             f.AddByDialog({f.tree.Write("more/extra.jpg", ReadFile(JpegFixture("q90.jpg")))});
         },
         Qt::PartiallyChecked, true, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        int ticked = 0;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            ticked += list->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
        EXPECT_EQ(ticked, step.ticked);
        EXPECT_EQ(all->checkState(), step.box);
        EXPECT_EQ(repair->isEnabled(), step.repairEnabled);
    }
    f.Shot(f.window.get(), "select-all-partly");

    // The results' Select All: off and on again ticks every output and offers Save.
    repair->click();
    ASSERT_TRUE(f.WaitForCompletion());
    // Its caption, the thumbnail box's and the heading are read whole, side by side.
    BrowseRepair* w = f.window.get();
    for (QWidget* caption : {static_cast<QWidget*>(w->SelectAll_labl), static_cast<QWidget*>(w->ShowLabl),
                             static_cast<QWidget*>(w->label_3)})
        EXPECT_GE(caption->width(), TextFitWidth(caption)) << caption->objectName().toStdString();
    EXPECT_LT(w->SelectAll_labl->geometry().right(), w->checkBox3->x());
    EXPECT_LT(w->checkBox3->geometry().right(), w->ShowLabl->x());
    f.Shot(w, "results-captions");
    // Until a row is chosen the preview area shows the language's picture.
    EXPECT_TRUE(w->Preview_Label->isVisible());
    EXPECT_EQ(w->Preview_Label->pixmap(Qt::ReturnByValue).toImage(),
              QPixmap(":/res/preview1en.png").toImage());
    EXPECT_FALSE(QPixmap(":/res/preview1en.png").isNull());
    QCheckBox* results = f.window->checkBox1_2;
    QTreeWidgetItem* output = f.InputRows().value(1)->child(0);
    ASSERT_NE(output, nullptr);
    results->click();
    EXPECT_FALSE(f.window->SaveRepairBtn_2->isEnabled());
    ClickTick(f.window->m_treeRepairList, output);
    EXPECT_EQ(output->checkState(0), Qt::Checked);
    EXPECT_EQ(results->checkState(), Qt::PartiallyChecked);
    results->click();
    results->click();
    results->click();
    EXPECT_EQ(results->checkState(), Qt::Checked);
    EXPECT_EQ(output->checkState(0), Qt::Checked);
    EXPECT_TRUE(f.window->SaveRepairBtn_2->isEnabled());

    // The space bar changes no tick: only a click on a box does.
    QTreeWidget* results_list = f.window->m_treeRepairList;
    QTest::mouseClick(results_list->viewport(), Qt::LeftButton, {}, results_list->visualItemRect(output).center());
    results_list->setCurrentItem(output);
    QTest::keyClick(results_list, Qt::Key_Space);
    EXPECT_EQ(output->checkState(0), Qt::Checked);
}

TEST(RepairWindow, SelectAllOffersNoSaveWithoutOutputs)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919) >> 3);
    // A HEIC whose header is gone and whose tiles fit no layout the
    // rebuild knows: its row says so, and it offers no sample repair.
    QByteArray wiped = ReadFile(MakeHeic(f.tree));
    wiped.replace(0, 64, QByteArray(64, '\0'));
    const QString heic = f.tree.Write("photos/photo.heic", wiped);
    f.AddByDialog({f.tree.Write("photos/noise.jpg", noise), heic});
    // The JPEG's offer of a sample is grey while the run is being summed up,
    // blue once the summary is closed.
    QString offerDuringSummary;
    const auto answer = f.window->m_runModal;
    f.window->m_runModal = [&](QDialog* dialog) {
        if (dialog->objectName() == "CompletionMsg") {
            if (auto* button = qobject_cast<QPushButton*>(
                    f.window->m_treeRepairList->itemWidget(f.InputRow("noise.jpg"), 1)))
                offerDuringSummary = button->text() + " " + TextColour(button);
        }
        answer(dialog);
    };
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());
    EXPECT_EQ(f.window->m_treeRepairList->itemWidget(f.InputRow("photo.heic"), 1), nullptr);
    EXPECT_EQ(f.Children(f.InputRow("photo.heic")),
              QStringList({"Not repaired: only tiled HEIC photos can be rebuilt | "}));
    auto* offer = qobject_cast<QPushButton*>(f.window->m_treeRepairList->itemWidget(f.InputRow("noise.jpg"), 1));
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offerDuringSummary, "Advanced repair grey");
    EXPECT_EQ(offer->text() + " " + TextColour(offer), "Advanced Repair blue");
    EXPECT_TRUE(offer->isEnabled());
    f.window->m_runModal = answer;
    ASSERT_EQ(f.InputRows().value(0)->childCount(), 1);
    EXPECT_EQ(f.InputRows().value(0)->child(0)->text(0), "Not repaired");
    EXPECT_FALSE(f.window->SaveRepairBtn_2->isEnabled());
    f.window->checkBox1_2->click();
    EXPECT_FALSE(f.window->SaveRepairBtn_2->isEnabled());
}

// The Size (KB) column gives a photo's size to the nearest kibibyte.
TEST(RepairWindow, FileListSizesAreRoundedToTheNearestKilobyte)
{
    WindowFixture f;
    const QByteArray photo = ReadFile(JpegFixture("q75.jpg"));
    const std::pair<qint64, const char*> sizes[] = {
        {203697, "199"}, {203263, "198"}, {204288, "200"}};
    QStringList paths;
    int n = 0;
    for (const auto& size : sizes) {
        // The photo with bytes after its end, as cameras leave them.
        const qint64 bytes = size.first;
        paths << f.tree.Write(QStringLiteral("photos/size%1.jpg").arg(n++),
                              photo + QByteArray(int(bytes - photo.size()), '\0'));
    }
    f.AddByDialog(paths);
    ASSERT_EQ(f.window->m_treeFileList->topLevelItemCount(), int(std::size(sizes)));
    for (int i = 0; i < int(std::size(sizes)); ++i) {
        const qint64 bytes = QFileInfo(paths[i]).size();
        ASSERT_EQ(bytes, sizes[i].first);
        EXPECT_EQ(f.window->m_treeFileList->topLevelItem(i)->text(2), QLatin1String(sizes[i].second)) << bytes;
    }
}
