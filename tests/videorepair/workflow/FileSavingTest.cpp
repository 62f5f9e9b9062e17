// The saving thread and the save step: what reaches the chosen folder.
#include "WorkflowHarness.h"

#include "videorepair/engine/VideoRepairGlobals.h"
#include "videorepair/workflow/NoticeBoxes.h"
#include "videorepair/workflow/SaveDlgClass.h"
#include "videorepair/workflow/ThreadFileSaving.h"
#include "videorepair/workflow/WorkflowGlobals.h"
#include "videorepair/workflow/WorkflowSeams.h"
#include "platform/desktop/WhenExposed.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
// Checks how repaired files reach the folder a person chooses: first the copying thread alone,
// then the save dialog, then the whole step from repair run to closing notice. Tests of the whole
// step add files, let onBatch write the outputs that an engine would produce, report the results,
// and save through saveInto. The copies run on another thread, so the tests wait for the
// "RefDialog" notice before they look at the disk. Globals carry state between the steps:
// strDeletedList the outputs, m_WorkDir the work folder, bDefaultLoc the chosen kind of location,
// and WorkflowSeams::askFolder the answer of the folder dialog.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // A file that cannot be opened reads as empty bytes. CopyCases relies on this to tell whether
    // a target was there before the copy.
    return file.readAll();
}

// Creates the folder first, since opening a file for writing does not. Returns the path so that a
// call can stand inside a list of sources; the file is closed by then, so its content is on disk.
QString writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

// Saves the checked rows into `folder` as a person does: the custom
// location, Browse, the folder, Save.
void saveInto(TestWindow& window, ModalScript& modals, const QString& folder)
{
    // The folder is captured by value because the function stays in the seam after saveInto has
    // returned.
    WorkflowSeams::askFolder = [folder](QWidget*, const QString&, const QString&) { return folder; };
    // The steps are queued before the save begins, because the dialog runs inside
    // OnClickedSaveButton. The cast is unchecked, so the next dialog to open has to be the save
    // dialog.
    modals.Then([](QDialog* dlg) {
        auto* save = static_cast<SaveDlgClass*>(dlg);
        // The custom location comes first: Browse is disabled until it is chosen, and a click on a
        // disabled button does nothing.
        save->customLoc->click();
        save->LocBrowse_Btn->click();
        save->Save->click();
    });
    // Returns when the dialog closes, while the copies may still be running. Callers wait for the
    // notice before they check files.
    window.OnClickedSaveButton();
}
} // namespace

TEST(FileSaving, CopyCases)
{
    // One row of the table: prepare sets up the disk and returns the sources, and the other fields
    // say what must be in the destination afterwards and how many copies must fail.
    struct Case {
        const char* title;
        std::function<QStringList(const QString& root, const QString& dest)> prepare;
        QList<QPair<QString, int>> copied; // file name in dest, index of the source it holds
        int failures;
    };
    const QList<Case> table{
        {"plain copies",
         [](const QString& r, const QString&) {
             return QStringList{writeFile(r + "/a/x.mov", "x"), writeFile(r + "/a/y.mov", "y")};
         },
         {{"x.mov", 0}, {"y.mov", 1}}, 0},
        {"an existing target stays unchanged, the copy takes a free name",
         [](const QString& r, const QString& d) {
             // Both x.mov and x (2).mov are taken, so the copy counts on to x (3).mov. The texts
             // differ, so an overwritten file would be noticed.
             writeFile(d + "/x.mov", "theirs");
             writeFile(d + "/x (2).mov", "theirs too");
             return QStringList{writeFile(r + "/a/x.mov", "ours")};
         },
         {{"x (3).mov", 0}}, 0},
        {"two outputs of one name: both are kept",
         [](const QString& r, const QString&) {
             // The clash arises during the run: the first copy creates x.mov, and the second then
             // finds it taken. A check made once before copying would miss this.
             return QStringList{writeFile(r + "/a/x.mov", "first"), writeFile(r + "/b/x.mov", "second")};
         },
         {{"x.mov", 0}, {"x (2).mov", 1}}, 0},
        {"a missing source is skipped, the rest copied",
         [](const QString& r, const QString&) {
             // The missing file comes first, which shows that a failure does not end the run. The
             // copied file is therefore source 1, not 0.
             return QStringList{r + "/gone.mov", writeFile(r + "/a/z.mov", "z")};
         },
         {{"z.mov", 1}}, 1},
        {"an empty list still finishes", [](const QString&, const QString&) { return QStringList(); }, {}, 0},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.title);
        QTemporaryDir root;
        const QString dest = root.path() + "/dest";
        QDir().mkpath(dest);
        // prepare has to run before the two reads below, which record what the destination held
        // before the copy.
        const QStringList files = c.prepare(root.path(), dest);
        const QByteArray before = contentOf(dest + "/x.mov");
        const QByteArray beforeSecond = contentOf(dest + "/x (2).mov");
        ThreadFileSaving thread;
        // The spies are connected before SetInitialSettings, which sets the thread going; signals
        // sent earlier than that would be lost.
        QSignalSpy progress(&thread, &ThreadFileSaving::ProgressValue);
        QSignalSpy failed(&thread, &ThreadFileSaving::CopyFailed);
        QSignalSpy finished(&thread, &ThreadFileSaving::ProgressFinish);
        thread.SetInitialSettings(files, dest);
        // The spies record on the saving thread: read them only once it has ended.
        ASSERT_TRUE(thread.wait(5000));
        ASSERT_EQ(finished.count(), 1);
        // One progress value per source, failed ones included, numbered from 0. For gone.mov and
        // z.mov that is 0 and 1, with one failure beside them.
        ASSERT_EQ(progress.count(), files.size());
        for (int i = 0; i < progress.count(); ++i)
            EXPECT_EQ(progress[i][0].toUInt(), unsigned(i));
        EXPECT_EQ(failed.count(), c.failures);
        for (const auto& copied : c.copied)
            EXPECT_EQ(contentOf(dest + "/" + copied.first), contentOf(files.at(copied.second)))
                << copied.first.toStdString();
        // Only the case that puts these files there has content to compare; elsewhere the read
        // before the copy came back empty.
        if (!beforeSecond.isEmpty()) {
            EXPECT_EQ(contentOf(dest + "/x (2).mov"), beforeSecond);
        }
        if (!before.isEmpty()) {
            EXPECT_EQ(contentOf(dest + "/x.mov"), before);
        }
    }
}

// A name as long as a folder entry may be: beside one already there, no
// other free name of the clash rule fits, so its copy fails.
const QString longName = QString(251, 'b') + ".mov";

TEST(FileSaving, CustomSaveCountsFailuresAndKeepsTheirOutputs)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    const QString d = dir.path();
    // The long name has 251 + 4 = 255 characters, the usual limit on Linux. The clash rule's "
    // (2)" would make it 259.
    AddFiles(window, {MakeFile(d + "/one/a.mov"), MakeFile(d + "/two/" + longName)});
    // Stands in for the engine's work: each source gets a 10 byte output in its repaired folder,
    // and the path is entered in strDeletedList, as the save step and the exit need it.
    window.onBatch = [&](const QStringList& files) {
        for (const QString& f : files) {
            const QString out = RepairedFolderOf(f) + "/" + QFileInfo(f).fileName();
            MakeFile(out, 10);
            strDeletedList << out;
        }
    };
    window.OnRepairMOVFiles();
    window.engine.BatchStart(2);
    window.engine.File("a.mov", true);
    window.engine.File(longName, true);
    emit window.engine.RepairFinish();

    const QString dest = d + "/chosen";
    // The file already there has 3 bytes and the outputs have 10, so the sizes below tell whether
    // it was overwritten.
    MakeFile(dest + "/" + longName, 3); // b's copy finds no free name
    saveInto(window, modals, dest);
    ASSERT_TRUE(WaitUntil([&] { return modals.shown.contains("RefDialog"); }));
    EXPECT_FALSE(bDefaultLoc);
    // a.mov was copied and the long name was not: one failure, told in the notice along with the
    // folder where that output still lies.
    EXPECT_EQ(window.m_nSaveFailures, 1);
    EXPECT_TRUE(modals.texts.last().contains("could not be saved")) << modals.texts.last().toStdString();
    // No tick of success beside it.
    EXPECT_FALSE(refeDlg->label_5->styleSheet().contains("Mark.png")) << refeDlg->label_5->styleSheet().toStdString();
    EXPECT_EQ(QFileInfo(dest + "/a.mov").size(), 10);
    EXPECT_EQ(QFileInfo(dest + "/" + longName).size(), 3);
    const QString outputA = RepairedFolderOf(d + "/one/a.mov") + "/a.mov";
    const QString outputB = RepairedFolderOf(d + "/two/" + longName) + "/" + longName;
    EXPECT_TRUE(modals.texts.last().contains(QFileInfo(outputB).absolutePath())) << modals.texts.last().toStdString();
    // Only the output that did not reach the chosen folder is marked as kept. This mark decides
    // what the exit below removes.
    EXPECT_TRUE(window.m_RunOutputs.IsKept(outputB));
    EXPECT_FALSE(window.m_RunOutputs.IsKept(outputA));
    // Both rows are unchecked, the failed one too, so Save goes off. The list itself is usable
    // again for another try.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(window.m_RepairTree->topLevelItem(i)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(window.ui.saveBtn->isEnabled());
    EXPECT_TRUE(window.m_RepairTree->isEnabled());

    // The exit removes the output that reached the chosen folder and keeps
    // the one whose copy failed.
    modals.Click("YesBtn");
    QCloseEvent exit;
    QCoreApplication::sendEvent(&window, &exit);
    EXPECT_TRUE(exit.isAccepted());
    EXPECT_FALSE(QFile::exists(outputA));
    EXPECT_EQ(QFileInfo(outputB).size(), 10);
    EXPECT_EQ(QFileInfo(dest + "/a.mov").size(), 10);
    EXPECT_FALSE(QFileInfo::exists(d + "/one/Repaired"));
    QDir(m_WorkDir).removeRecursively(); // kept by the window as the notice said
}

// A copy that fails keeps its output in the work folder, as the
// notice says; once the window is gone that folder holds nothing else, and
// nothing at all when the output was saved elsewhere afterwards.
TEST(FileSaving, WorkFolderKeepsOnlyOutputsNeverSaved)
{
    // Both rounds begin with the same failed copy. The second then saves that output into another
    // folder, after which nothing is left to keep.
    for (const bool savedAgain : {false, true}) {
        SCOPED_TRACE(savedAgain ? "saved again elsewhere" : "never saved again");
        QTemporaryDir dir;
        const QString d = dir.path();
        ModalScript modals;
        // Declared outside the inner block, because they are checked after the window has been
        // destroyed.
        QString workFolder, outputB;
        {
            TestWindow window;
            workFolder = m_WorkDir;
            ASSERT_FALSE(workFolder.isEmpty());
            AddFiles(window, {MakeFile(d + "/one/a.mov"), MakeFile(d + "/two/" + longName)});
            window.onBatch = [&](const QStringList& files) {
                for (const QString& f : files) {
                    const QString out = RepairedFolderOf(f) + "/" + QFileInfo(f).fileName();
                    MakeFile(out, 10);
                    // The log is not entered in strDeletedList, so removing the listed outputs
                    // alone would leave it behind. The final check expects it gone.
                    MakeFile(RepairedFolderOf(f) + "/logFile.txt", 5);
                    strDeletedList << out;
                }
            };
            window.OnRepairMOVFiles();
            window.engine.BatchStart(2);
            window.engine.File("a.mov", true);
            window.engine.File(longName, true);
            emit window.engine.RepairFinish();
            outputB = RepairedFolderOf(d + "/two/" + longName) + "/" + longName;
            ASSERT_TRUE(outputB.startsWith(workFolder));

            MakeFile(d + "/chosen/" + longName, 3); // b's copy finds no free name
            saveInto(window, modals, d + "/chosen");
            // The count is compared, not just the presence, since a second save adds another
            // notice of the same name.
            ASSERT_TRUE(WaitUntil([&] { return modals.shown.count("RefDialog") == 1; }));
            ASSERT_TRUE(window.m_RunOutputs.IsKept(outputB));
            if (savedAgain) {
                // The first save unchecked both rows, so the one whose copy failed is checked
                // again. The other folder holds no file of this name, so the copy keeps it.
                window.m_RepairTree->topLevelItem(1)->setCheckState(0, Qt::Checked);
                QDir().mkpath(d + "/other");
                saveInto(window, modals, d + "/other");
                ASSERT_TRUE(WaitUntil([&] { return modals.shown.count("RefDialog") == 2; }));
                EXPECT_EQ(QFileInfo(d + "/other/" + longName).size(), 10);
            }
            modals.Click("YesBtn");
            QCloseEvent exit;
            QCoreApplication::sendEvent(&window, &exit);
            ASSERT_TRUE(exit.isAccepted());
        }
        QStringList left;
        // Hidden entries and subfolders are included, so a stray file at any depth counts as left
        // over. Folders are skipped below, since the kept output needs the ones above it.
        QDirIterator it(workFolder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (!it.fileInfo().isDir())
                left << it.filePath();
        }
        if (savedAgain) {
            // Once the output is saved elsewhere, the folder itself must be gone, not just empty.
            // The message names any files still in it.
            EXPECT_FALSE(QFileInfo::exists(workFolder)) << left.join(' ').toStdString();
        } else {
            EXPECT_EQ(left, QStringList{outputB});
            EXPECT_EQ(QFileInfo(outputB).size(), 10);
        }
        // The kept output would otherwise stay on the disk after the test; in the other round
        // there is nothing to remove.
        QDir(workFolder).removeRecursively();
    }
}

TEST(FileSaving, RadioChoiceCountsOnlyWhenSaved)
{
    ModalScript modals;
    TestWindow window;
    bDefaultLoc = true;
    // Picks the other location and then cancels. The choice must stay in the dialog and leave
    // bDefaultLoc as it was.
    modals.Then([](QDialog* dlg) {
        auto* save = static_cast<SaveDlgClass*>(dlg);
        save->customLoc->click();
        save->cancle->click();
    });
    window.OnClickedSaveButton();
    EXPECT_TRUE(bDefaultLoc);

    // Starts from false and saves without touching the radio buttons. The true that follows shows
    // that the dialog opens on the default location, whatever was used last.
    bDefaultLoc = false;
    modals.Then([](QDialog* dlg) { static_cast<SaveDlgClass*>(dlg)->Save->click(); });
    window.OnClickedSaveButton();
    EXPECT_TRUE(bDefaultLoc);
    // The window has no files at all, yet the save still runs to its end and reports success.
    ASSERT_TRUE(WaitUntil([&] { return modals.shown.contains("RefDialog"); }));
    EXPECT_EQ(modals.texts.last(), "Repaired files saved successfully.");
}

TEST(FileSaving, UnwritableFolderIsRefused)
{
    QTemporaryDir dir;
    ModalScript modals;
    SaveDlgClass dialog(nullptr);
    // Nobody, root included, can create a file in /proc.
    const QString locked = "/proc";
    WorkflowSeams::askFolder = [locked](QWidget*, const QString&, const QString&) { return locked; };
    dialog.customLoc->click();
    // The slot is called directly and the dialog is not shown; only the folder's answer matters
    // here.
    dialog.OnBrowseBtn();
    EXPECT_FALSE(dialog.Save->isEnabled());
    EXPECT_EQ(modals.texts.value(0), "Selected destination path is read-only (restricted by the operating system).\n"
                                     "Select a different location to proceed.");
    // A good folder after a refused one has to bring Save back, or the person would be stuck after
    // one wrong choice.
    const QString open = dir.path();
    WorkflowSeams::askFolder = [open](QWidget*, const QString&, const QString&) { return open; };
    dialog.OnBrowseBtn();
    EXPECT_TRUE(dialog.Save->isEnabled());
    // Trying whether the folder can be written must leave nothing in it, hidden files included.
    EXPECT_EQ(QDir(open).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
}

TEST(FileSaving, ChosenFolderShowsAsOneLineWithItsEndInView)
{
    QTemporaryDir dir;
    // Long enough to overflow the box, with characters that mean markup.
    const QString chosen = dir.path() + "/a folder with a rather long name <b>and tags</b> & more/saved videos";
    QDir().mkpath(chosen);
    SaveDlgClass dialog(nullptr);
    dialog.show();
    WorkflowSeams::askFolder = [chosen](QWidget*, const QString&, const QString&) { return chosen; };
    dialog.customLoc->click();
    dialog.OnBrowseBtn();
    // Plain text equal to the path shows that the tags were inserted as characters. Read as
    // markup, "<b>" would have vanished from the text.
    EXPECT_EQ(dialog.RefPath_Edit->toPlainText(), chosen);
    EXPECT_EQ(dialog.RefPath_Edit->document()->lineCount(), 1);
    const QScrollBar* across = dialog.RefPath_Edit->horizontalScrollBar();
    // The path must really overflow. With a maximum of 0 the next check would hold for a path that
    // fits, and would prove nothing.
    EXPECT_GT(across->maximum(), 0);
    // Scrolled fully to the right, so the chosen folder's own name is in view rather than the
    // start of the path.
    EXPECT_EQ(across->value(), across->maximum());
}

// A second save into another folder: the person clicks Browse, types the
// folder into the folder dialog and saves; the files go there, not into a
// "Repaired" folder beside the source.
TEST(FileSaving, SecondSaveGoesToTheFolderTypedInTheFolderDialog)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    const QString d = dir.path();
    const QString source = MakeFile(d + "/card/clip.mov");
    AddFiles(window, {source});
    const QByteArray repaired("repaired bytes");
    // The outputs hold known bytes, so both destinations can be compared by content and not just
    // by size.
    window.onBatch = [&](const QStringList& files) {
        for (const QString& f : files)
            strDeletedList << writeFile(RepairedFolderOf(f) + "/" + QFileInfo(f).fileName(), repaired);
    };
    window.OnRepairMOVFiles();
    window.engine.BatchStart(1);
    window.engine.File("clip.mov", true);
    emit window.engine.RepairFinish();

    // The first save into one folder.
    const QString first = d + "/first";
    QDir().mkpath(first);
    saveInto(window, modals, first);
    ASSERT_TRUE(WaitUntil([&] { return modals.shown.count("RefDialog") == 1; }));
    EXPECT_EQ(contentOf(first + "/clip.mov"), repaired);

    // The second into another, typed into the real folder dialog.
    const QString second = d + "/second";
    QDir().mkpath(second);
    // Puts Qt's real folder dialog behind the seam. The native one is turned off because its
    // fields are not Qt widgets that findChild could reach.
    WorkflowSeams::askFolder = [](QWidget* parent, const QString& caption, const QString& folder) {
        return QFileDialog::getExistingDirectory(parent, caption, folder,
                                                 QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    };
    // A confirmed exit in an earlier test leaves its quit pending, and the
    // folder dialog's own loop would end at once: the application's loop
    // takes it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    // Starts as true, so the check for false at the end also proves that the queued steps ran.
    bool browseOpenedEnabled = true;
    modals.Then([&](QDialog* dlg) {
        auto* save = static_cast<SaveDlgClass*>(dlg);
        browseOpenedEnabled = save->LocBrowse_Btn->isEnabled();
        if (!save->LocBrowse_Btn->isEnabled())
            save->customLoc->click();
        // Browse blocks in the folder dialog's own event loop, so the typing has to come from a
        // timer that fires inside that loop. It tries every 20 ms until the dialog is on screen.
        QTimer typing;
        QObject::connect(&typing, &QTimer::timeout, [&] {
            // Typed, as a person types, once the window system shows the dialog.
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!OnScreen(chooser))
                return;
            // Stopped before typing, so that a later tick cannot type the folder a second time.
            typing.stop();
            // These are the object names Qt gives the parts of its own file dialog. The field is
            // cleared first because it may already hold a name.
            auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
            name->clear();
            QTest::keyClicks(name, second);
            // The name's completion list may have opened: it takes a Return.
            if (name->completer() && name->completer()->popup()->isVisible())
                QTest::keyClick(name->completer()->popup(), Qt::Key_Escape);
            // The confirm button is looked up by its role, since its label in a folder dialog
            // differs. Clicking it avoids a Return that the completion list could take.
            auto* choose = chooser->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open);
            choose->click();
        });
        // Started before the click, which does not return until the folder dialog is closed.
        typing.start(20);
        save->LocBrowse_Btn->click();
        EXPECT_EQ(save->RefPath_Edit->toPlainText(), second);
        save->Save->click();
    });
    // The first save unchecked the row, so it is selected again through the real button; Save
    // depends on a checked row.
    window.ui.Select_All->click();
    ASSERT_TRUE(window.ui.saveBtn->isEnabled());
    window.ui.saveBtn->click();
    ASSERT_TRUE(WaitUntil([&] { return modals.shown.count("RefDialog") == 2; }));
    EXPECT_FALSE(browseOpenedEnabled); // Browse waits for the custom location
    // The same output is saved a second time, so the first save must have left it in the work
    // folder.
    EXPECT_EQ(contentOf(second + "/clip.mov"), repaired);
    EXPECT_FALSE(QFileInfo::exists(d + "/card/Repaired"));
    EXPECT_EQ(modals.texts.last(), "Repaired files saved successfully.");
    EXPECT_TRUE(refeDlg->label_5->styleSheet().contains("Mark.png"));
}
