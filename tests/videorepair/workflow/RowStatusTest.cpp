// The repair list's row states, driven by scripted engine signal sequences.
#include "WorkflowHarness.h"

#include "common/dialogs/StopDlg.h"
#include "videorepair/engine/VideoRepairGlobals.h"
#include "videorepair/workflow/WorkflowGlobals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// What one row must show once the script has ended. The table's values follow a pattern: action2
// is "0" for a file never announced, "1" once announced or failed and "2" when repaired; repairing
// is empty without an accepted result, else "0" or "1"; state is "-1" for an aborted row and "5"
// for the others.
struct RowWant {
    const char* status;
    const char* colour;
    const char* action2;
    const char* repairing;
    const char* state;
    Qt::CheckState check;
    const char* button; // text of the row's action button
};

// One scripted run and the window it must leave behind. The script starts with the files already
// queued, and rows lists the expectations in the order of names.
struct Case {
    const char* title;
    QStringList names;               // files of the run, each in its own folder when repeated
    std::function<void(TestWindow&)> script;
    QList<RowWant> rows;
    Qt::CheckState selectAll;
    bool saveEnabled;
    int repaired;
    int failed;
};

// Ends a run normally; stopAndAbort is the counterpart for a stopped one.
void finish(TestWindow& w)
{
    emit w.engine.RepairFinish();
}

// The stop is asked first and the abort reported after it, the order in which a real stop reaches
// the window. The flag is a global that outlives the window, so if it stayed set it would carry
// over into the next case.
void stopAndAbort(TestWindow& w)
{
    w.OnStopProcess();
    emit w.engine.ProcessAborted();
    bStopFlag = false; // the engine clears it when its run ends
}

// One file whose output the decoder looked at before its status came.
void decodedFile(TestWindow& w, const QString& name, int decoded, unsigned samples, bool errorFree)
{
    emit w.engine.WriteProcessingStatus(name);
    // The count has to come before the status, because the row's final text is made when the
    // status arrives. A decoded value of -1 stands for an output that was not decoded, as the "not
    // checked" rows of the table show.
    emit w.engine.FramesDecoded(name, decoded, samples, errorFree);
    emit w.engine.WriteStatus(true, false, name);
}

// The same, with what the engine says of the clip's tracks before it.
void trackedFile(TestWindow& w, const QString& name, int decoded, unsigned samples, unsigned listed, int soundMs,
                 bool soundExpected, bool cutShort = false)
{
    emit w.engine.WriteProcessingStatus(name);
    // soundMs is in milliseconds, with -1 for no sound found; listed is 0 when the clip's own
    // header gives no frame count to compare with.
    emit w.engine.TracksRecovered(name, listed, soundMs, soundExpected, cutShort);
    emit w.engine.FramesDecoded(name, decoded, samples, true);
    emit w.engine.WriteStatus(true, false, name);
}

// The table is built once, on the first call, and shared after that. Each script gets the window
// as its argument, so no state of a window is kept in the table.
const QList<Case>& cases()
{
    static const QList<Case> table{
        {"every file repaired",
         {"a.mov", "b.mp4"},
         [](TestWindow& w) { w.engine.BatchStart(2); w.engine.File("a.mov", true); w.engine.File("b.mp4", true); finish(w); },
         {{"Completed", "black", "2", "1", "5", Qt::Checked, "Preview"},
          {"Completed", "black", "2", "1", "5", Qt::Checked, "Preview"}},
         Qt::Checked, true, 2, 0},
        {"one of two fails",
         {"a.mov", "b.mp4"},
         [](TestWindow& w) { w.engine.BatchStart(2); w.engine.File("a.mov", false); w.engine.File("b.mp4", true); finish(w); },
         {{"Awaiting Action", "blue", "1", "0", "5", Qt::Unchecked, "Advance Repair"},
          {"Completed", "black", "2", "1", "5", Qt::Checked, "Preview"}},
         Qt::PartiallyChecked, true, 1, 1},
        {"every file fails",
         {"a.mov", "b.avi"},
         [](TestWindow& w) { w.engine.BatchStart(2); w.engine.File("a.mov", false); w.engine.File("b.avi", false, true); finish(w); },
         {{"Awaiting Action", "blue", "1", "0", "5", Qt::Unchecked, "Advance Repair"},
          {"Awaiting Action", "blue", "1", "0", "5", Qt::Unchecked, "Advance Repair"}},
         Qt::Unchecked, false, 0, 2},
        {"container families report through their own signal",
         {"a.avi", "b.mkv"},
         [](TestWindow& w) { w.engine.BatchStart(2); w.engine.File("a.avi", true, true); w.engine.File("b.mkv", false, true); finish(w); },
         {{"Completed", "black", "2", "1", "5", Qt::Checked, "Preview"},
          {"Awaiting Action", "blue", "1", "0", "5", Qt::Unchecked, "Advance Repair"}},
         Qt::PartiallyChecked, true, 1, 1},
        {"stop in the middle of a run",
         {"a.mov", "b.mov", "c.mov"},
         [](TestWindow& w) {
             // The three files stop at three different stages: a.mov has its result and keeps it,
             // b.mov was announced, so its action2 is "1", and c.mov was never reached and stays
             // at "0". Aborted rows count neither as repaired nor as failed.
             w.engine.BatchStart(3);
             w.engine.File("a.mov", true);
             emit w.engine.WriteProcessingStatus("b.mov");
             stopAndAbort(w);
         },
         {{"Completed", "black", "2", "1", "5", Qt::Checked, "Preview"},
          {"Aborted", "red", "1", "", "-1", Qt::Unchecked, ""},
          {"Aborted", "red", "0", "", "-1", Qt::Unchecked, ""}},
         Qt::PartiallyChecked, true, 1, 0},
        {"stop before the first file ended",
         {"a.mov", "b.mov"},
         [](TestWindow& w) { w.engine.BatchStart(2); emit w.engine.WriteProcessingStatus("a.mov"); stopAndAbort(w); },
         {{"Aborted", "red", "1", "", "-1", Qt::Unchecked, ""}, {"Aborted", "red", "0", "", "-1", Qt::Unchecked, ""}},
         Qt::Unchecked, false, 0, 0},
        {"a result that arrives while the stop is asked changes nothing",
         {"a.mov"},
         [](TestWindow& w) {
             // The success comes between the stop and the abort. It must not turn the row into
             // "Completed", and the repaired count stays 0.
             w.engine.BatchStart(1);
             emit w.engine.WriteProcessingStatus("a.mov");
             w.OnStopProcess();
             emit w.engine.WriteStatus(true, false, "a.mov");
             emit w.engine.ProcessAborted();
             bStopFlag = false;
         },
         {{"Aborted", "red", "1", "", "-1", Qt::Unchecked, ""}},
         Qt::Unchecked, false, 0, 0},
        {"two files of one name from two folders keep their own results",
         {"same.mov", "same.mov"},
         [](TestWindow& w) { w.engine.BatchStart(2); w.engine.File("same.mov", false); w.engine.File("same.mov", true); finish(w); },
         {{"Awaiting Action", "blue", "1", "0", "5", Qt::Unchecked, "Advance Repair"},
          {"Completed", "black", "2", "1", "5", Qt::Checked, "Preview"}},
         Qt::PartiallyChecked, true, 1, 1},
        {"what the decoder made of each output names what was recovered",
         {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mkv"},
         [](TestWindow& w) {
             // The same successful status gives five texts. 85 of 85 without errors is
             // "Completed"; 40 of 85 names both numbers; 85 of 85 with errors keeps the count and
             // mentions them; -1 with 85 samples says "not checked"; -1 with 0 samples has no
             // number to give. All five still count as repaired and stay checked.
             w.engine.BatchStart(5);
             decodedFile(w, "a.mp4", 85, 85, true);
             decodedFile(w, "b.mp4", 40, 85, true);
             decodedFile(w, "c.mp4", 85, 85, false);
             decodedFile(w, "d.mp4", -1, 85, false);
             // No decoder ran, and the container's pictures are counted by none.
             decodedFile(w, "e.mkv", -1, 0, false);
             finish(w);
         },
         {{"Completed", "black", "2", "1", "5", Qt::Checked, "Preview"},
          {"40 of 85 frames recovered", "black", "2", "1", "5", Qt::Checked, "Preview"},
          {"85 frame(s) recovered, with decoding errors", "black", "2", "1", "5", Qt::Checked, "Preview"},
          {"85 frame(s) recovered, not checked", "black", "2", "1", "5", Qt::Checked, "Preview"},
          {"Repaired, not checked", "black", "2", "1", "5", Qt::Checked, "Preview"}},
         Qt::Checked, true, 5, 0},
        {"a clip's sound, the frames its own header lists and data cut short are part of what was recovered",
         {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4", "f.mp4"},
         [](TestWindow& w) {
             // Sound is mentioned when something is missing. a.mp4 has all 150 frames and its
             // sound, so it is "Completed", while d.mp4 has all frames but lacks the expected
             // sound. c.mp4 has 90 of 150 listed frames, and 3605 ms becomes "3.6 s". e.mp4
             // expects no sound, so -1 is no loss there. f.mp4 has no listed total, so it shows
             // only its 52 frames and 2040 ms as "2.0 s".
             w.engine.BatchStart(6);
             trackedFile(w, "a.mp4", 150, 150, 150, 6013, true);
             trackedFile(w, "b.mp4", 26, 26, 150, -1, true);
             trackedFile(w, "c.mp4", 90, 90, 150, 3605, true);
             trackedFile(w, "d.mp4", 150, 150, 150, -1, true);
             trackedFile(w, "e.mp4", 150, 150, 0, -1, false);
             // Another recording's tables list none of its frames, but its data was cut.
             trackedFile(w, "f.mp4", 52, 52, 0, 2040, true, true);
             finish(w);
         },
         {{"Completed", "black", "2", "1", "5", Qt::Checked, "Preview"},
          {"26 of 150 frames recovered, no sound", "black", "2", "1", "5", Qt::Checked, "Preview"},
          {"90 of 150 frames recovered, 3.6 s of sound", "black", "2", "1", "5", Qt::Checked, "Preview"},
          {"150 frame(s) recovered, no sound", "black", "2", "1", "5", Qt::Checked, "Preview"},
          {"Completed", "black", "2", "1", "5", Qt::Checked, "Preview"},
          {"52 frame(s) recovered, 2.0 s of sound", "black", "2", "1", "5", Qt::Checked, "Preview"}},
         Qt::Checked, true, 6, 0},
        {"a result for a name the engine did not announce is dropped",
         {"a.mov"},
         [](TestWindow& w) {
             // The row stays at "Processing" even after the run ends, and neither counter moves.
             // It also keeps its check mark, which is why saving is still enabled in this case.
             w.engine.BatchStart(1);
             emit w.engine.WriteProcessingStatus("a.mov");
             emit w.engine.WriteStatus(true, false, "other.mov");
             finish(w);
         },
         {{"Processing", "gray", "1", "", "5", Qt::Checked, ""}},
         Qt::Checked, true, 0, 0},
    };
    return table;
}

} // namespace

// Every case gets its own folder, window and modal script, so rows and files of one case cannot
// leak into the next. The counters compared at the end are globals, so each run has to start them
// afresh for the numbers to fit.
TEST(RowStatus, SignalSequencesDriveTheRows)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.title);
        QTemporaryDir dir;
        ModalScript modals;
        TestWindow window;
        QStringList paths;
        // Each file goes into a folder of its own, f0, f1 and so on; otherwise the two files
        // called same.mov would be one file.
        for (int i = 0; i < c.names.size(); ++i)
            paths << MakeFile(dir.path() + QString("/f%1/").arg(i) + c.names[i]);
        AddFiles(window, paths);
        window.OnRepairMOVFiles();
        ASSERT_EQ(window.batches.size(), 1);
        // The engine must get the files in list order, since results for equal names can only be
        // told apart by their order.
        EXPECT_EQ(window.batches[0], paths);
        EXPECT_EQ(window.m_RepairTree->topLevelItem(0)->text(ColStatus).isEmpty(), false);
        c.script(window);

        // The loop indexes rows by the expectations, so a wrong count has to end the test here.
        ASSERT_EQ(window.m_RepairTree->topLevelItemCount(), c.rows.size());
        for (int i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE(i);
            const RowWant& want = c.rows[i];
            QTreeWidgetItem* row = window.m_RepairTree->topLevelItem(i);
            EXPECT_EQ(row->text(ColStatus), want.status);
            EXPECT_EQ(row->data(ColStatus, Qt::ForegroundRole).value<QColor>(), QColor(want.colour));
            EXPECT_EQ(row->text(ColAction2), want.action2);
            EXPECT_EQ(row->text(ColRepairing), want.repairing);
            EXPECT_EQ(row->text(ColState), want.state);
            EXPECT_EQ(row->checkState(ColFileName), want.check);
            // The button list runs parallel to the rows: index i belongs to row i.
            EXPECT_EQ(window.m_RowButtonList[i].button->text(), want.button);
            EXPECT_EQ(row->text(ColSourcePath), paths[i]);
        }
        // The box sums up the rows' check marks: all, some or none. In every case of the table,
        // saving is enabled exactly when at least one row is checked.
        EXPECT_EQ(window.ui.Select_All->checkState(), c.selectAll);
        EXPECT_EQ(window.ui.saveBtn->isEnabled(), c.saveEnabled);
        EXPECT_FALSE(window.ui.saveBtn->isHidden());
        EXPECT_TRUE(window.ui.BackBtn->isEnabled());
        EXPECT_EQ(m_RepairedFileCount, c.repaired);
        EXPECT_EQ(m_FailedFileCount, c.failed);
    }
}

TEST(RowStatus, RunStartWritesQueuedRowsForCheckedFilesOnly)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    // Only two.mov gets a size of its own, 3 * 1048576 bytes, which the size column must show as
    // "3".
    const QStringList paths{MakeFile(dir.path() + "/one.mov"), MakeFile(dir.path() + "/two.mov", 3 * 1048576),
                            MakeFile(dir.path() + "/three.mov")};
    AddFiles(window, paths);
    // With the first file unchecked, the rows no longer match the add list: row 0 of the repair
    // list is two.mov, paths[1].
    window.m_AddFileTree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    window.OnRepairMOVFiles();

    ASSERT_EQ(window.m_RepairTree->topLevelItemCount(), 2);
    // value(0) gives an empty list if no batch was started, so the comparison fails instead of
    // reading past the end.
    EXPECT_EQ(window.batches.value(0), QStringList({paths[1], paths[2]}));
    // Ids start at 1 and count the repair list's rows, not the added files: the unchecked one
    // leaves no gap. OnClickAddReference takes such an id, not an index.
    EXPECT_EQ(window.m_RowButtonList[0].id, 1u);
    EXPECT_EQ(window.m_RowButtonList[1].id, 2u);
    QTreeWidgetItem* row = window.m_RepairTree->topLevelItem(0);
    EXPECT_EQ(row->text(ColStatus), "Queued");
    // The engine writes into the program's temporary folder, not beside the source.
    EXPECT_EQ(row->text(ColPath), RepairedFolderOf(paths[1]) + "/two.mov");
    EXPECT_TRUE(row->text(ColPath).startsWith(m_WorkDir + "/"));
    // With an empty folder name the check above would only ask for a leading "/", which any
    // absolute path has.
    EXPECT_FALSE(m_WorkDir.isEmpty());
    EXPECT_EQ(row->text(ColSize), "3");
    // A queued row has "0" and "4" here, before the engine has announced anything.
    EXPECT_EQ(row->text(ColAction2), "0");
    EXPECT_EQ(row->text(ColState), "4");
    // While the run is on, the list and the way back are locked, so the rows cannot be changed
    // under the engine.
    EXPECT_FALSE(window.m_RepairTree->isEnabled());
    EXPECT_FALSE(window.ui.BackBtn->isEnabled());
    EXPECT_TRUE(bSavingWin);

    // One file: the overall value after the file is (0, 0).
    window.engine.BatchStart(2);
    emit window.engine.OverAllProgressValue(0, 0);
    EXPECT_EQ(window.ui.PercentLabl->text(), "0%");
    emit window.engine.OverAllProgressValue(1, 50);
    EXPECT_EQ(window.ui.PercentLabl->text(), "50%");
}

// Tries each way of answering No, then Yes once. bStopFlag is what tells them apart: it must stay
// false until OnStopProcess.
TEST(RowStatus, StopQuestionNoLetsTheRunGoOn)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    AddFiles(window, {MakeFile(dir.path() + "/a.mov")});
    window.OnRepairMOVFiles();
    window.OnStop();
    window.OnRunProcess();
    EXPECT_FALSE(bStopFlag);
    // Escape and the window manager's close answer No as well.
    window.ui.stopBtn->click();
    // Asserted before each closing, because a dialog that never opened would pass the hidden check
    // as well.
    ASSERT_TRUE(stopDlgObj->isVisible());
    QTest::keyClick(stopDlgObj, Qt::Key_Escape);
    EXPECT_FALSE(stopDlgObj->isVisible());
    EXPECT_FALSE(bStopFlag);
    window.ui.stopBtn->click();
    ASSERT_TRUE(stopDlgObj->isVisible());
    QCloseEvent byWindowManager;
    // Sent straight to the dialog, so its close handling is tested without a window manager.
    QApplication::sendEvent(stopDlgObj, &byWindowManager);
    EXPECT_FALSE(stopDlgObj->isVisible());
    EXPECT_FALSE(bStopFlag);
    // The Yes answer shows that the flag can be set at all; without it the checks above would
    // prove little.
    window.OnStop();
    window.OnStopProcess();
    EXPECT_TRUE(bStopFlag);
    // No engine runs here to clear the global, and later tests would start with a stop already
    // asked.
    bStopFlag = false;
}
