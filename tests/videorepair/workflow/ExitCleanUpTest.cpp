// Back, exit and help: the questions, the help notice, and what the clean-up
// at exit removes.
#include "WorkflowHarness.h"

#include "videorepair/engine/VideoRepairGlobals.h"
#include "videorepair/workflow/NoticeBoxes.h"
#include "videorepair/workflow/SaveDlgClass.h"
#include "videorepair/workflow/WorkflowGlobals.h"
#include "videorepair/workflow/WorkflowSeams.h"
#include "tests/support/QuitKey.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {
// Writes what the engine writes for each file, where it writes it: the
// output and the scan log.
void engineWritesOutputs(TestWindow& window)
{
    window.onBatch = [](const QStringList& files) {
        for (const QString& f : files) {
            const QString folder = RepairedFolderOf(f);
            MakeFile(folder + "/" + QFileInfo(f).fileName(), 10);
            MakeFile(folder + "/logFile.txt", 5);
            strDeletedList << folder + "/" + QFileInfo(f).fileName();
        }
    };
}

void runAll(TestWindow& window, const QStringList& names, bool repaired = true)
{
    window.OnRepairMOVFiles();
    window.engine.BatchStart(unsigned(names.size()));
    for (const QString& n : names)
        window.engine.File(n, repaired);
    emit window.engine.RepairFinish();
}

bool closeWith(TestWindow& window, ModalScript& modals, const QString& button)
{
    if (!button.isEmpty())
        modals.Click(button);
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    return event.isAccepted();
}
} // namespace

TEST(ExitCleanUp, RemovesOnlyWhatTheRunsMade)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // A folder that already had a "Repaired" folder with someone's files.
    const QString foreign = MakeFile(d + "/old/Repaired/holiday.jpg", 7);
    const QString foreignLog = MakeFile(d + "/old/Repaired/logFile.txt", 9);
    QString workFolder;
    {
        ModalScript modals;
        TestWindow window;
        engineWritesOutputs(window);
        AddFiles(window, {MakeFile(d + "/old/a.mov"), MakeFile(d + "/new/b.mov")});
        runAll(window, {"a.mov", "b.mov"});
        // Back, then a second run over the same files: still ours.
        modals.Click("YesBtn");
        window.OnBackBtnClicked();
        runAll(window, {"a.mov", "b.mov"});
        workFolder = m_WorkDir;
        EXPECT_TRUE(QFile::exists(RepairedFolderOf(d + "/old/a.mov") + "/a.mov"));
        EXPECT_TRUE(closeWith(window, modals, "YesBtn"));
    }
    // The program's temporary folder goes with the window.
    EXPECT_FALSE(workFolder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(workFolder));
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_TRUE(QFile::exists(foreignLog));
    EXPECT_FALSE(QFile::exists(d + "/old/Repaired/a.mov"));
    EXPECT_TRUE(QFileInfo::exists(d + "/old/Repaired"));
    EXPECT_FALSE(QFileInfo::exists(d + "/new/Repaired"));
    EXPECT_TRUE(QFile::exists(d + "/new/b.mov"));
    EXPECT_TRUE(QFile::exists(d + "/old/a.mov"));
}

TEST(ExitCleanUp, SourceLocationSaveCopiesBesideTheSources)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    engineWritesOutputs(window);
    AddFiles(window, {MakeFile(dir.path() + "/a.mov")});
    runAll(window, {"a.mov"});
    // Nothing lies beside the source before the save.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/Repaired"));
    modals.Then([](QDialog* dlg) { static_cast<SaveDlgClass*>(dlg)->Save->click(); });
    window.OnClickedSaveButton();
    ASSERT_TRUE(WaitUntil([&] { return modals.shown.contains("RefDialog"); }));
    EXPECT_EQ(modals.texts.last(), "Repaired files saved successfully.");
    EXPECT_TRUE(closeWith(window, modals, "YesBtn"));
    EXPECT_EQ(QFileInfo(dir.path() + "/Repaired/a.mov").size(), 10);
    // The scan log is the engine's work file: it stays out of the source's folder.
    EXPECT_FALSE(QFile::exists(dir.path() + "/Repaired/logFile.txt"));
}

TEST(ExitCleanUp, AfterASourceLocationSaveALaterCustomSaveStillCleansUp)
{
    // Without a work folder the outputs lie beside the sources. One is saved
    // at the source location (it is then the saved file), the other later in
    // a chosen folder: at exit the copied one's output goes, the saved one
    // stays.
    QTemporaryDir dir;
    const QString d = dir.path();
    ModalScript modals;
    {
        TestWindow window;
        m_WorkDir.clear();
        engineWritesOutputs(window);
        AddFiles(window, {MakeFile(d + "/one/a.mov"), MakeFile(d + "/two/b.mov")});
        runAll(window, {"a.mov", "b.mov"});
        ASSERT_EQ(RepairedFolderOf(d + "/two/b.mov"), d + "/two/Repaired");
        window.m_RepairTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
        window.m_RepairTree->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        modals.Then([](QDialog* dlg) { static_cast<SaveDlgClass*>(dlg)->Save->click(); });
        window.OnClickedSaveButton();
        ASSERT_TRUE(WaitUntil([&] { return modals.shown.count("RefDialog") == 1; }));

        window.m_RepairTree->topLevelItem(1)->setCheckState(0, Qt::Checked);
        WorkflowSeams::askFolder = [d](QWidget*, const QString&, const QString&) { return d + "/chosen"; };
        QDir().mkpath(d + "/chosen");
        modals.Then([](QDialog* dlg) {
            auto* save = static_cast<SaveDlgClass*>(dlg);
            save->customLoc->click();
            save->LocBrowse_Btn->click();
            save->Save->click();
        });
        window.OnClickedSaveButton();
        ASSERT_TRUE(WaitUntil([&] { return modals.shown.count("RefDialog") == 2; }));
        EXPECT_TRUE(closeWith(window, modals, "YesBtn"));
    }
    EXPECT_EQ(QFileInfo(d + "/one/Repaired/a.mov").size(), 10);
    EXPECT_EQ(QFileInfo(d + "/chosen/b.mov").size(), 10);
    EXPECT_FALSE(QFileInfo::exists(d + "/two/Repaired/b.mov"));
    EXPECT_FALSE(QFileInfo::exists(d + "/two/Repaired/logFile.txt"));
}

TEST(ExitCleanUp, QuestionsAndTheirAnswers)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    engineWritesOutputs(window);
    AddFiles(window, {MakeFile(dir.path() + "/a.mov")});

    // Before any run: "Are you sure"; Escape and No stay, even after an
    // earlier Yes answer of the other question.
    bYesBtnClicked = true;
    EXPECT_FALSE(closeWith(window, modals, ""));
    EXPECT_EQ(modals.texts.last(), "Are you sure you want to exit?");
    EXPECT_FALSE(closeWith(window, modals, "NoBtn"));

    runAll(window, {"a.mov"}, false);
    // A failed row: the advance-repair question, Yes stays, Escape stays.
    EXPECT_FALSE(closeWith(window, modals, "YesBtn"));
    EXPECT_EQ(modals.texts.last(), "Do you want to run advance repair on the severely corrupted files before exiting?");
    EXPECT_FALSE(closeWith(window, modals, ""));
    EXPECT_TRUE(QFile::exists(RepairedFolderOf(dir.path() + "/a.mov") + "/a.mov"));

    // Back with a failed row: Escape stays even though the last answer was No.
    modals.Click("CancelBtn");
    bYesBtnClicked = false;
    window.OnBackBtnClicked();
    EXPECT_TRUE(window.ui.frame_2->isHidden()); // No: back to the add page
    EXPECT_EQ(window.m_RepairTree->topLevelItemCount(), 0);

    runAll(window, {"a.mov"}, true);
    window.OnBackBtnClicked(); // Escape
    EXPECT_FALSE(window.ui.frame_2->isHidden());
    modals.Click("CancelBtn");
    window.OnBackBtnClicked();
    EXPECT_FALSE(window.ui.frame_2->isHidden());
    modals.Click("YesBtn");
    window.OnBackBtnClicked();
    EXPECT_TRUE(window.ui.frame_2->isHidden());
    EXPECT_EQ(window.ui.PercentLabl->text(), "0%");
    EXPECT_EQ(m_RepairedFileCount, 0);
    EXPECT_EQ(window.m_AddFileTree->topLevelItemCount(), 1);

    EXPECT_TRUE(closeWith(window, modals, "YesBtn"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/Repaired"));
}

// Ctrl+Q asks the exit question as the close button does.
TEST(ExitCleanUp, QuitKeyAsksTheExitQuestion)
{
    ModalScript modals;
    TestWindow window;
    for (const char* answer : {"NoBtn", "YesBtn"}) {
        SCOPED_TRACE(answer);
        const int asked = modals.texts.size();
        modals.Click(answer);
        PressQuitKey(&window);
        QCoreApplication::processEvents();
        ASSERT_EQ(modals.texts.size(), asked + 1);
        EXPECT_EQ(modals.texts.last(), "Are you sure you want to exit?");
        EXPECT_EQ(window.isVisible(), QLatin1String(answer) == QLatin1String("NoBtn"));
    }
}

namespace {

// Shows the question modal, as the program does, and leaves it without a
// click: Escape, the window system's close (Alt+F4) or a close by the
// program. (Not through exec(): an earlier test's exit has quit the
// application, after which no nested event loop runs.)
std::function<void(QDialog*)> LeaveWithoutAClick(const QString& way)
{
    return [way](QDialog* dialog) {
        dialog->setModal(true);
        dialog->show();
        QCoreApplication::processEvents();
        if (way == QLatin1String("Escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (way == QLatin1String("window manager"))
            dialog->windowHandle()->close();
        else
            dialog->close();
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 2000)) << way.toStdString();
    };
}

} // namespace

// Each way out of the Back and exit questions that is not a click answers
// No, also right after a Yes to the other question.
TEST(ExitCleanUp, OnlyAClickAnswersTheQuestions)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    window.show();
    engineWritesOutputs(window);
    AddFiles(window, {MakeFile(dir.path() + "/a.mov")});
    runAll(window, {"a.mov"}, true);
    for (const char* way : {"Escape", "window manager", "program"}) {
        SCOPED_TRACE(way);
        // The answers as an earlier Yes leaves them.
        senderObjName = QStringLiteral("YesBtn");
        bYesBtnClicked = true;
        modals.Then(LeaveWithoutAClick(QLatin1String(way)));
        window.OnBackBtnClicked();
        EXPECT_FALSE(window.ui.frame_2->isHidden()) << "went back";
        senderObjName = QStringLiteral("YesBtn");
        modals.Then(LeaveWithoutAClick(QLatin1String(way)));
        EXPECT_FALSE(closeWith(window, modals, "")) << "closed";
    }
    EXPECT_TRUE(closeWith(window, modals, "YesBtn"));
}

// Help → Help with no help pages installed says so in a notice.
TEST(ExitCleanUp, HelpWithoutItsPagesSaysSo)
{
    ModalScript modals;
    TestWindow window;
    ASSERT_FALSE(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/../Resources/Help"));
    QAction* help = nullptr;
    for (QAction* action : window.ui.HelpBtn->menu()->actions()) {
        if (action->text() == "Help")
            help = action;
    }
    ASSERT_NE(help, nullptr);
    help->trigger();
    ASSERT_EQ(modals.texts.size(), 1);
    EXPECT_EQ(modals.texts.last(), "The help pages are not installed.");
}

// Update, pressed twice, answers each time that this build checks for none.
TEST(ExitCleanUp, UpdateSaysItIsNotAvailable)
{
    ModalScript modals;
    TestWindow window;
    window.show();
    ASSERT_TRUE(window.ui.AbutBtn_1->isEnabled());
    for (int press = 0; press < 2; ++press)
        QTest::mouseClick(window.ui.AbutBtn_1, Qt::LeftButton);
    EXPECT_EQ(modals.shown, QStringList({"DemoDlg", "DemoDlg"}));
    EXPECT_EQ(modals.texts, QStringList({"Checking for updates is not available in this build.",
                                        "Checking for updates is not available in this build."}));
}
