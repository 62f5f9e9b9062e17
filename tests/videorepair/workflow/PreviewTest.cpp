// The preview helper gets the row's output as its one argument; one preview
// at a time.
#include "WorkflowHarness.h"

#include "videorepair/workflow/AdvanceRepairDialogs.h"
#include "videorepair/workflow/WorkflowGlobals.h"
#include "videorepair/workflow/WorkflowSeams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// A stand-in helper: records its arguments, then stays open like a player.
QString writeHelper(const QString& dir)
{
    // The log's name is built from this path: the script appends to its own path plus ".log", the
    // file that logLines reads.
    const QString path = dir + "/VideoGlimmet";
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\n"
                 "{ printf 'pid=%s\\n' \"$$\"; printf 'argc=%s\\n' \"$#\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; } >> \"$0.log\"\n"
                 "exec sleep 30\n");
    script.close();
    // Without the owner's execute bit the script could not be started as a program.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Polls the log, because the helper writes it from another process some time after the start. It
// returns as soon as atLeast lines are there; after five seconds it returns what it last read,
// perhaps fewer, so callers check the size before indexing.
QStringList logLines(const QString& helper, int atLeast)
{
    QElapsedTimer timer;
    timer.start();
    QStringList lines;
    while (timer.elapsed() < 5000) {
        QFile log(helper + ".log");
        if (log.open(QIODevice::ReadOnly)) {
            lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
            if (lines.size() >= atLeast)
                break;
        }
        QThread::msleep(20);
    }
    return lines;
}

// Plays a run in which every source succeeds, and returns the output path of the first row only.
// The run is started before the engine's signals are played, since those signals update rows that
// must already be listed.
QString repairedRow(TestWindow& window, const QStringList& sources)
{
    AddFiles(window, sources);
    window.OnRepairMOVFiles();
    window.engine.BatchStart(unsigned(sources.size()));
    for (const QString& s : sources)
        window.engine.File(QFileInfo(s).fileName(), true);
    emit window.engine.RepairFinish();
    return window.m_RepairTree->topLevelItem(0)->text(ColPath);
}
} // namespace

TEST(Preview, HelperGetsThePathAsOneArgumentAndOnlyOneRuns)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    strPreviewerPath = writeHelper(dir.path());
    // Quotes, spaces and $(x) would be split or expanded if the path went through a shell command
    // line; as one argument it arrives unchanged.
    const QString odd = MakeFile(dir.path() + "/it's a \"clip\" $(x).mov");
    const QString other = MakeFile(dir.path() + "/second.mov");
    const QString output = repairedRow(window, {odd, other});

    // The row's button previews its output.
    window.OnClickAddReference(window.m_RowButtonList[0].id);
    const QStringList first = logLines(strPreviewerPath, 3);
    ASSERT_EQ(first.size(), 3);
    // The pid line differs from run to run, so the comparison starts after it.
    EXPECT_EQ(first.mid(1), QStringList({"argc=1", "arg=" + output}));
    EXPECT_TRUE(window.m_PreviewThread.isRunning());

    // A double-click on the second row ends the first helper first.
    QTreeWidgetItem* second = window.m_RepairTree->topLevelItem(1);
    window.OnDoubleClicked(second, 0);
    const QStringList lines = logLines(strPreviewerPath, 6);
    EXPECT_EQ(lines.mid(4), QStringList({"argc=1", "arg=" + second->text(ColPath)}));
    // The first helper has ended and been collected before the second began.
    const QString firstPid = first[0].mid(4);
    // A child that has ended but was not waited for keeps its /proc entry, so a missing entry
    // proves both.
    EXPECT_FALSE(QFileInfo::exists("/proc/" + firstPid)) << firstPid.toStdString();
    window.m_PreviewThread.EndHelper();
    EXPECT_FALSE(window.m_PreviewThread.isRunning());
    EXPECT_TRUE(modals.shown.indexOf("AdvancedRepair") < 0);
}

TEST(Preview, RowsThatAreNotRepairedAndF4vFilesStartNoHelper)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    strPreviewerPath = writeHelper(dir.path());
    AddFiles(window, {MakeFile(dir.path() + "/a.mov")});
    window.OnRepairMOVFiles();
    window.OnDoubleClicked(window.m_RepairTree->topLevelItem(0), 0); // "Queued"
    // The upper-case ending shows that the check for F4V does not depend on lower case.
    window.OnPreviewVideoFile(dir.path() + "/Repaired/clip.F4V");
    EXPECT_TRUE(window.findChild<QDialog*>("DemoDlg")->isVisible());
    // That nothing happens cannot be polled for, so a wrongly started helper gets a moment to
    // write its log.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(strPreviewerPath + ".log"));
    EXPECT_FALSE(window.m_PreviewThread.isRunning());
}

// The end of a run closes the preview that was open while it ran.
TEST(Preview, EndOfARunClosesTheOpenPreview)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    strPreviewerPath = writeHelper(dir.path());
    AddFiles(window, {MakeFile(dir.path() + "/good.mov"), MakeFile(dir.path() + "/bad.mov")});
    window.OnRepairMOVFiles();
    window.engine.BatchStart(2);
    window.engine.File("good.mov", true);
    window.engine.File("bad.mov", false);
    emit window.engine.RepairFinish();

    window.OnClickAddReference(window.m_RowButtonList[0].id);
    const QStringList started = logLines(strPreviewerPath, 3);
    ASSERT_EQ(started.size(), 3);
    // Without this the last checks would also pass if no preview had ever opened.
    ASSERT_TRUE(window.m_PreviewThread.isRunning());

    // The advance repair of the failed row, with a sample.
    const QString sample = MakeFile(dir.path() + "/sample.mov");
    WorkflowSeams::askFile = [sample](QWidget*, const QString&, const QString&, const QString&) { return sample; };
    modals.Click("NextBtn");
    // Browse comes first, as it takes the sample from askFile; the repair click then has a file to
    // work with.
    modals.Then([](QDialog*) {
        refDlg->RefBrowse_Btn->click();
        refDlg->RefRepairBtn->click();
    });
    window.OnClickAddReference(window.m_RowButtonList[1].id);
    ASSERT_EQ(window.batches.size(), 2);
    window.engine.BatchStart(1, true);
    window.engine.File("bad.mov", true);
    emit window.engine.RepairFinish();

    // The helper would sleep for 30 seconds by itself, so at this point only the end of the run
    // can have closed it.
    EXPECT_FALSE(window.m_PreviewThread.isRunning());
    EXPECT_FALSE(QFileInfo::exists("/proc/" + started[0].mid(4))) << started[0].toStdString();
}
