#pragma once

#include "photorepair/results/DialogSaveQuestions.h"
#include "photorepair/results/MessageBox.h"
#include "photorepair/results/RepairedSave.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "tests/support/TestTree.h"

#include <QStringList>
#include <QTreeWidget>

#include <deque>
#include <memory>

// A run's output folder "RepairedFiles" with two photos, a thumbnail and a
// HEIC, the result list that shows them, and a chosen destination. The save
// questions are the real dialogs; each is answered by pressing the next
// scripted button (object name), or Escape for "Escape".
class SaveFixture
{
public:
    SaveFixture();
    ~SaveFixture();

    // Rows: a.jpg, b.jpg, a_[T1].jpg (thumbnail), c.heic, and the camera RAW
    // row r.cr2 with its preview r_1.jpg; all checked.
    void FillRows();
    QTreeWidgetItem* AddRow(const QString& name, QTreeWidgetItem* parent = nullptr);
    SaveOutcome Save();
    QString Dest(const QString& relative) const { return tree.Path("dest/" + relative); }
    QString Source(const QString& relative) const { return tree.Path("run/RepairedFiles/" + relative); }

    TestTree tree;
    ZuderazTalwickApp app;
    std::deque<QString> answers;
    QStringList asked;     // object names of the dialogs shown
    QStringList proposals; // the name each dialog proposed
    QStringList messages;
    QStringList finished;
    QString chosen;
    QTreeWidget results;

private:
    DialogSaveQuestions m_questions;
};
