/*
 * Runs whole saves through SaveFixture and checks the files on disk, the returned counts and the
 * notices. A test adds rows, prepares the destination, scripts its answers in the order the
 * questions come (the existing folder first, then clashing files) and calls Save(). A save that
 * writes files without a failure ends in the finish notice; a missing output or a refused
 * destination ends in a message instead.
 */
#include "tests/photorepair/results/SaveFixture.h"

#include "photorepair/results/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Lists everything below `folder` as relative paths, calling itself for each subfolder. A folder
// gets an entry of its own ending in '/', so empty ones show up too. The final sort is
// case-sensitive, which puts "HEIC_Repaired/" before "a.jpg" in the expected lists.
QStringList FilesBelow(const QString& folder)
{
    QStringList names;
    QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                   QDir::Name)) {
        if (info.isDir()) {
            for (const QString& inner : FilesBelow(info.filePath()))
                names << info.fileName() + '/' + inner;
            names << info.fileName() + '/';
        } else {
            names << info.fileName();
        }
    }
    names.sort();
    return names;
}

} // namespace

TEST(RepairedSave, FreshSaveKeepsTheLayoutAndCountsWhatItWrote)
{
    SaveFixture f;
    f.FillRows();
    // Index 1 follows from the order in which FillRows adds its rows.
    f.results.topLevelItem(1)->setHidden(true); // b.jpg hidden: not copied
    const SaveOutcome outcome = f.Save();

    EXPECT_EQ(FilesBelow(f.Dest("RepairedFiles")),
              QStringList({"HEIC_Repaired/", "HEIC_Repaired/c.heic", "Thumbnail Repaired/",
                           "Thumbnail Repaired/a_[T1].jpg", "a.jpg", "r_1.jpg"}));
    EXPECT_EQ(ReadFile(f.Dest("RepairedFiles/a.jpg")), "photo a");
    // The four are a.jpg, a_[T1].jpg, c.heic and r_1.jpg. The checked row r.cr2 has no output of
    // its own; it is neither counted nor reported as failed.
    EXPECT_EQ(outcome.copied, 4);
    EXPECT_EQ(f.app.m_SavedFileCount, 4);
    EXPECT_TRUE(f.asked.isEmpty());
    EXPECT_TRUE(f.messages.isEmpty());
    EXPECT_EQ(f.finished, QStringList({f.chosen + "/RepairedFiles"}));
    // The iterator also visits hidden rows and children, so b.jpg has to be unchecked although it
    // was not copied.
    for (QTreeWidgetItemIterator it(&f.results); *it; ++it)
        EXPECT_EQ((*it)->checkState(0), Qt::Unchecked) << (*it)->text(0).toStdString();
    // The run's outputs stay where they are.
    EXPECT_EQ(ReadFile(f.Source("a.jpg")), "photo a");
}

TEST(RepairedSave, ExistingSaveFolderAnswers)
{
    struct Case
    {
        const char* answer;
        QString folder;   // where a.jpg is written, "" = nothing written
        int copied;
    } cases[] = {
        {"RenameBtn", "Copy(1)_RepairedFiles", 1},
        {"OverwriteBtn", "RepairedFiles", 1},
        {"CancelBtn", "", 0},
        {"Escape", "", 0},
    };
    for (const Case& c : cases) {
        SaveFixture f;
        f.AddRow("a.jpg");
        // An existing save folder is what brings up the folder question. Its file has another name
        // than the row, so no file question follows, not even after Overwrite.
        f.tree.Write("dest/RepairedFiles/old.jpg", "earlier save");
        f.answers = {c.answer};
        const SaveOutcome outcome = f.Save();
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(f.asked, QStringList({"Dialog"}));
        EXPECT_EQ(f.proposals, QStringList({"Copy(1)_RepairedFiles"}));
        EXPECT_EQ(outcome.copied, c.copied);
        // Overwrite writes into the existing folder and does not empty it: files of an earlier
        // save stay.
        EXPECT_EQ(ReadFile(f.Dest("RepairedFiles/old.jpg")), "earlier save");
        if (c.folder.isEmpty()) {
            EXPECT_EQ(FilesBelow(f.chosen), QStringList({"RepairedFiles/", "RepairedFiles/old.jpg"}));
            EXPECT_TRUE(f.finished.isEmpty());
        } else {
            EXPECT_EQ(ReadFile(f.Dest(c.folder + "/a.jpg")), "photo a");
            EXPECT_EQ(f.finished, QStringList({f.chosen + '/' + c.folder}));
        }
    }
}

TEST(RepairedSave, RenameTakesTheNextFreeFolderNumber)
{
    SaveFixture f;
    f.tree.MakeDir("dest/RepairedFiles");
    f.tree.MakeDir("dest/Copy(1)_RepairedFiles");
    f.tree.Write("dest/Copy(2)_RepairedFiles", "a file does not take the name of a folder");
    f.AddRow("a.jpg");
    f.answers = {"RenameBtn"};
    f.Save();
    // Copy(1) is taken by a folder. Copy(2) exists as a plain file, which the search does not
    // count as taken, so that name is proposed.
    EXPECT_EQ(f.proposals, QStringList({"Copy(2)_RepairedFiles"}));
    // The folder cannot be made over the file: reported, nothing counted.
    EXPECT_EQ(f.app.m_SavedFileCount, 0);
    EXPECT_EQ(f.messages.size(), 1);
    EXPECT_TRUE(f.messages.value(0).contains("could not"));
    EXPECT_TRUE(f.finished.isEmpty());
}

TEST(RepairedSave, NameClashAnswers)
{
    // a.jpg and b.jpg both clash in the existing folder; the folder answer is
    // Overwrite, then the listed clash answers follow.
    struct Case
    {
        const char* name;
        // Escape skips just the file it was asked about: in "escape skips" a.jpg is skipped, then
        // b.jpg is asked about and overwritten, giving one copied and one skipped.
        std::deque<QString> clashAnswers;
        // Counts the file questions alone. An answer for all is given once and covers the second
        // clash without asking.
        int questions;
        // After RenameAllBtn the number runs on from file to file, giving Copy(1)_a.jpg and
        // Copy(2)_b.jpg; with RenameBtn each file starts again at 1. The two subfolders are made
        // even when every file is skipped.
        QStringList files;   // content of dest/RepairedFiles afterwards
        QByteArray aContent; // of RepairedFiles/a.jpg
        int copied;
        int skipped;
    } cases[] = {
        {"overwrite each", {"OverwriteBtn", "OverwriteBtn"}, 2,
         {"HEIC_Repaired/", "Thumbnail Repaired/", "a.jpg", "b.jpg"}, "photo a", 2, 0},
        {"rename each", {"RenameBtn", "RenameBtn"}, 2,
         {"Copy(1)_a.jpg", "Copy(1)_b.jpg", "HEIC_Repaired/", "Thumbnail Repaired/", "a.jpg", "b.jpg"}, "old a", 2, 0},
        {"skip each", {"SkipBtn", "SkipBtn"}, 2,
         {"HEIC_Repaired/", "Thumbnail Repaired/", "a.jpg", "b.jpg"}, "old a", 0, 2},
        {"escape skips", {"Escape", "OverwriteBtn"}, 2,
         {"HEIC_Repaired/", "Thumbnail Repaired/", "a.jpg", "b.jpg"}, "old a", 1, 1},
        {"overwrite all", {"OverwriteAllBtn"}, 1,
         {"HEIC_Repaired/", "Thumbnail Repaired/", "a.jpg", "b.jpg"}, "photo a", 2, 0},
        {"rename all", {"RenameAllBtn"}, 1,
         {"Copy(1)_a.jpg", "Copy(2)_b.jpg", "HEIC_Repaired/", "Thumbnail Repaired/", "a.jpg", "b.jpg"}, "old a", 2, 0},
        {"skip all", {"SkipAllBtn"}, 1,
         {"HEIC_Repaired/", "Thumbnail Repaired/", "a.jpg", "b.jpg"}, "old a", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.AddRow("a.jpg");
        f.AddRow("b.jpg");
        f.tree.Write("dest/RepairedFiles/a.jpg", "old a");
        f.tree.Write("dest/RepairedFiles/b.jpg", "old b");
        // The folder question comes first, so its answer has to stand ahead of the clash answers.
        f.answers = {"OverwriteBtn"};
        f.answers.insert(f.answers.end(), c.clashAnswers.begin(), c.clashAnswers.end());
        const SaveOutcome outcome = f.Save();
        EXPECT_EQ(f.asked.size(), 1 + c.questions);
        EXPECT_EQ(FilesBelow(f.Dest("RepairedFiles")), c.files);
        EXPECT_EQ(ReadFile(f.Dest("RepairedFiles/a.jpg")), c.aContent);
        EXPECT_EQ(outcome.copied, c.copied);
        EXPECT_EQ(outcome.skipped, c.skipped);
        EXPECT_EQ(f.app.m_SavedFileCount, c.copied);
        // A save in which every file was skipped shows no finish notice.
        EXPECT_EQ(f.finished.size(), c.copied > 0 ? 1 : 0);
    }
}

TEST(RepairedSave, TwoRowsOfOneNameAskInAFreshFolder)
{
    SaveFixture f;
    f.AddRow("a.jpg");
    f.AddRow("a.jpg");
    // The destination is new, so no folder question comes. The clash arises within the save
    // itself: the first row writes a.jpg and the second finds it there.
    f.answers = {"RenameBtn"};
    const SaveOutcome outcome = f.Save();
    EXPECT_EQ(f.asked, QStringList({"AlreadyExistFileDlg"}));
    EXPECT_EQ(f.proposals, QStringList({"Copy(1)_a.jpg"}));
    EXPECT_EQ(outcome.copied, 2);
    EXPECT_EQ(ReadFile(f.Dest("RepairedFiles/Copy(1)_a.jpg")), "photo a");
}

TEST(RepairedSave, UnwritableDestinationIsRefusedWithTheMessage)
{
    SaveFixture f;
    f.FillRows();
    // On Linux no folder can be created in /proc, not even by root, so the refusal does not depend
    // on which user runs the tests.
    f.chosen = QStringLiteral("/proc");
    const SaveOutcome outcome = f.Save();
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_EQ(f.messages[0], "Selected destination path is read-only (restricted by the operating system).\n"
                             "Select a different location to proceed.");
    EXPECT_EQ(outcome.copied, 0);
    EXPECT_TRUE(f.finished.isEmpty());
    EXPECT_FALSE(QFileInfo::exists("/proc/RepairedFiles"));
}

TEST(RepairedSave, FailedCopiesAreReportedAndNotCounted)
{
    SaveFixture f;
    f.AddRow("a.jpg");
    f.AddRow("gone.jpg"); // its output is missing
    const SaveOutcome outcome = f.Save();
    EXPECT_EQ(outcome.copied, 1);
    EXPECT_EQ(outcome.failedFiles, QStringList({"gone.jpg"}));
    // The notice says what was written and what not; no "saved successfully".
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_EQ(f.messages[0], "1 of 2 image(s) saved.\nThese files could not be saved:\ngone.jpg");
    EXPECT_TRUE(f.finished.isEmpty());

    // With nothing copied at all there is still one message and no finish notice. Building this
    // second fixture points MessageBox::Runner at it, so the checks on f.messages have to come
    // before.
    SaveFixture none;
    none.AddRow("gone.jpg");
    none.Save();
    EXPECT_TRUE(none.finished.isEmpty());
    EXPECT_EQ(none.messages.size(), 1);
}

TEST(RepairedSave, ManyFailedCopiesAreNamedInABoxThatHoldsTheirLines)
{
    SaveFixture f;
    f.AddRow("a.jpg");
    for (int i = 1; i <= 12; ++i)
        f.AddRow(QStringLiteral("gone%1.jpg").arg(i));
    bool fits = false;
    // Takes the place of the fixture's runner, so it has to record the text itself. The layout is
    // measured here because the box exists only during Save().
    MessageBox::Runner() = [&](MessageBox* box) {
        f.messages << box->label_2->text();
        const QLabel* text = box->label_2;
        // The wrapped text must fit its label, and the button must lie below the label and inside
        // the box.
        fits = text->heightForWidth(text->width()) <= text->height()
               && box->YesBtn->y() > text->geometry().bottom() && box->YesBtn->geometry().bottom() < box->height();
    };
    const SaveOutcome outcome = f.Save();
    EXPECT_EQ(outcome.failedFiles.size(), 12);
    ASSERT_EQ(f.messages.size(), 1);
    // Thirteen rows, one copied: the first five failures are named and the other 12 - 5 = 7 are
    // given as a number.
    EXPECT_EQ(f.messages[0], "1 of 13 image(s) saved.\nThese files could not be saved:\n"
                             "gone1.jpg\ngone2.jpg\ngone3.jpg\ngone4.jpg\ngone5.jpg\nand 7 more");
    EXPECT_TRUE(fits);
}

TEST(RepairedSave, CancelledFolderChoiceDoesNothing)
{
    SaveFixture f;
    f.FillRows();
    // An empty path stands for a folder choice that was cancelled.
    f.chosen.clear();
    f.Save();
    EXPECT_TRUE(f.asked.isEmpty());
    EXPECT_TRUE(f.messages.isEmpty());
    // A completed save unchecks its rows; after a cancelled one they stay checked, so the user can
    // try again.
    EXPECT_EQ(f.results.topLevelItem(0)->checkState(0), Qt::Checked);
}
