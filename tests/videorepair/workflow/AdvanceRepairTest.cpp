// The advance repair: which failed rows the sample repairs, and how their
// results come back.
#include "WorkflowHarness.h"

#include "common/dialogs/StopDlg.h"
#include "videorepair/engine/VideoRepairGlobals.h"
#include "videorepair/workflow/AdvanceRepairDialogs.h"
#include "videorepair/workflow/WorkflowGlobals.h"
#include "videorepair/workflow/WorkflowSeams.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {
// A run in which every file fails.
void failAll(TestWindow& window, const QStringList& paths)
{
    AddFiles(window, paths);
    window.OnRepairMOVFiles();
    window.engine.BatchStart(unsigned(paths.size()));
    for (const QString& p : paths)
        window.engine.File(QFileInfo(p).fileName(), false);
    emit window.engine.RepairFinish();
}

// Presses the row's button and answers: Next, Browse (the sample), the
// same-format box as given, Repair.
void advance(TestWindow& window, ModalScript& modals, int row, const QString& sample, bool sameFormat)
{
    WorkflowSeams::askFile = [sample](QWidget*, const QString&, const QString&, const QString&) { return sample; };
    modals.Click("NextBtn");
    modals.Then([sameFormat](QDialog*) {
        refDlg->RefBrowse_Btn->click();
        if (sameFormat)
            refDlg->refe_CheckBox->click();
        refDlg->RefRepairBtn->click();
    });
    window.OnClickAddReference(window.m_RowButtonList[row].id);
}
} // namespace

TEST(AdvanceRepair, SameFormatIgnoresCaseAndAlwaysTakesThePressedRow)
{
    struct Case {
        const char* title;
        QString sample;
        bool sameFormat;
        int pressed;
        QList<int> repairedRows; // rows handed to the engine, in order
    };
    // Rows: 0 a.mov, 1 b.MOV, 2 c.mp4, 3 same.mov in another folder.
    const QList<Case> table{
        {"box unchecked: the pressed row alone", "ref.MOV", false, 1, {1}},
        {"mov and MOV are one format", "ref.MOV", true, 0, {0, 1, 3}},
        {"a sample of another format still repairs the pressed row", "ref.mp4", true, 0, {0, 2}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.title);
        QTemporaryDir dir;
        ModalScript modals;
        TestWindow window;
        const QString d = dir.path();
        const QStringList paths{MakeFile(d + "/a.mov"), MakeFile(d + "/b.MOV"), MakeFile(d + "/c.mp4"),
                                MakeFile(d + "/x/same.mov")};
        failAll(window, paths);
        const QString sample = MakeFile(d + "/samples/" + c.sample);
        advance(window, modals, c.pressed, sample, c.sameFormat);

        ASSERT_EQ(window.batches.size(), 2);
        QStringList expected;
        for (int r : c.repairedRows)
            expected << paths[r];
        QStringList got = window.batches[1];
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        EXPECT_EQ(window.batches[1].first(), paths[c.pressed]);
        EXPECT_TRUE(window.referenceModes[1]);
        EXPECT_EQ(m_RefNewList, sample);
        EXPECT_TRUE(bAddReferenceBtnClicked);
    }
}

TEST(AdvanceRepair, ResultsReturnToTheirOwnRows)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    const QString d = dir.path();
    const QStringList paths{MakeFile(d + "/one/same.mov"), MakeFile(d + "/two/same.mov")};
    failAll(window, paths);
    advance(window, modals, 1, MakeFile(d + "/ref.mov"), true);
    ASSERT_EQ(window.batches.value(1).value(0), paths[1]);

    // The engine takes the pressed row's file first and repairs it; the
    // other one fails again.
    window.engine.BatchStart(2, true);
    EXPECT_FALSE(window.m_RepairTree->isEnabled());
    window.engine.File("same.mov", true);
    window.engine.File("same.mov", false);
    emit window.engine.RepairFinish();

    QTreeWidgetItem* first = window.m_RepairTree->topLevelItem(0);
    QTreeWidgetItem* second = window.m_RepairTree->topLevelItem(1);
    EXPECT_EQ(second->text(ColStatus), "Completed");
    EXPECT_EQ(second->text(ColRepairing), "1");
    EXPECT_EQ(window.m_RowButtonList[1].button->text(), "Preview");
    EXPECT_EQ(first->text(ColStatus), "Awaiting Action");
    EXPECT_EQ(first->text(ColRepairing), "0");
    EXPECT_EQ(m_RepairedFileCount, 1);
    EXPECT_EQ(m_FailedFileCount, 3);
    EXPECT_TRUE(window.ui.saveBtn->isEnabled());
}

TEST(AdvanceRepair, CancelledBrowseKeepsTheFirstSample)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    failAll(window, {MakeFile(dir.path() + "/a.mov")});
    const QString sample = MakeFile(dir.path() + "/ref.mov");
    WorkflowSeams::askFile = [sample](QWidget*, const QString&, const QString&, const QString&) { return sample; };
    refDlg->OnBrowseRefrenceFile();
    WorkflowSeams::askFile = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
    refDlg->OnBrowseRefrenceFile();
    EXPECT_EQ(refDlg->RefPath_Edit->toPlainText(), sample);
    EXPECT_EQ(strReferenceFile, sample);
    EXPECT_EQ(m_RefNewList, sample);
    EXPECT_TRUE(refDlg->RefRepairBtn->isEnabled());
    refDlg->OnCancle();
    EXPECT_EQ(window.batches.size(), 1);
}

TEST(AdvanceRepair, ALaterAdvanceRepairLeavesWhatAnEarlierOneRepaired)
{
    // "Apply to all files of same format." ticked once: the next advance
    // repair, its box left unticked, repairs its own row alone, and never a
    // file an earlier one already repaired (its output would be written over
    // from the wrong sample).
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    const QString d = dir.path();
    const QStringList paths{MakeFile(d + "/a.mov"), MakeFile(d + "/b.mov"), MakeFile(d + "/c.3gp"),
                            MakeFile(d + "/d.3gp")};
    failAll(window, paths);
    advance(window, modals, 0, MakeFile(d + "/ref.mov"), true);
    ASSERT_EQ(window.batches.value(1), QStringList({paths[0], paths[1]}));
    window.engine.BatchStart(2, true);
    window.engine.File("a.mov", true);
    window.engine.File("b.mov", true);
    emit window.engine.RepairFinish();
    ASSERT_EQ(window.m_RepairTree->topLevelItem(1)->text(ColRepairing), "1");

    advance(window, modals, 2, MakeFile(d + "/ref.3gp"), false);
    EXPECT_EQ(window.batches.value(2).join(", ").toStdString(), paths[2].toStdString());
    window.engine.BatchStart(1, true);
    window.engine.File("c.3gp", true);
    emit window.engine.RepairFinish();

    // Ticked again: only the rows still waiting for a sample.
    advance(window, modals, 3, MakeFile(d + "/ref2.3gp"), true);
    EXPECT_EQ(window.batches.value(3).join(", ").toStdString(), paths[3].toStdString());
}

// Stop asked near the end of a run: the run ends while the question is open.
// The question goes with the run, so no late Yes can stop the advance repair
// that follows.
TEST(AdvanceRepair, AStopQuestionOpenAtTheEndOfARunStopsNothingLater)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    const QString failed = MakeFile(dir.path() + "/a.mov");
    AddFiles(window, {failed});
    window.OnRepairMOVFiles();
    window.engine.BatchStart(1);
    window.ui.stopBtn->click();
    ASSERT_TRUE(stopDlgObj->isVisible());
    window.engine.File("a.mov", false);
    emit window.engine.RepairFinish();
    EXPECT_FALSE(stopDlgObj->isVisible());
    // A person can answer only what is on the screen.
    if (stopDlgObj->isVisible())
        stopDlgObj->ui.OkBtn_2->click();

    advance(window, modals, 0, MakeFile(dir.path() + "/ref.mov"), false);
    ASSERT_EQ(window.batches.size(), 2);
    window.engine.BatchStart(1, true);
    window.engine.File("a.mov", true);
    emit window.engine.RepairFinish();
    QTreeWidgetItem* row = window.m_RepairTree->topLevelItem(0);
    EXPECT_EQ(row->text(ColStatus), "Completed");
    EXPECT_EQ(row->text(ColRepairing), "1");
    EXPECT_FALSE(bStopFlag);
    bStopFlag = false;
}
