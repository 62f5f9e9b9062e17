/*
 * Plays the user's part in a save: each question dialog is noted and then answered with the next
 * entry of `answers`, and message boxes and the finish notice are recorded instead of shown. The
 * constructor lays out the run's output files and installs these hooks; a test then adds rows,
 * sets answers and calls Save().
 */
#include "tests/photorepair/results/SaveFixture.h"

#include "photorepair/results/AlreadyExistFileDlg.h"
#include "photorepair/results/FolderExist.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

SaveFixture::SaveFixture()
    : m_questions([this](QDialog* dialog) {
          asked << dialog->objectName();
          if (auto* folder = qobject_cast<FolderExist*>(dialog))
              proposals << folder->RenameToText->text();
          if (auto* file = qobject_cast<AlreadyExistFileDlg*>(dialog))
              proposals << file->RenameFileText->text();
          // With no answers left the dialog is dismissed by Escape, so an unexpected question ends
          // and shows up in `asked` instead of waiting for input.
          const QString answer = answers.empty() ? QStringLiteral("Escape") : answers.front();
          if (!answers.empty())
              answers.pop_front();
          if (answer == QLatin1String("Escape")) {
              QTest::keyClick(dialog, Qt::Key_Escape);
              return;
          }
          auto* button = dialog->findChild<QPushButton*>(answer);
          ASSERT_NE(button, nullptr) << answer.toStdString();
          // A hidden button could still be clicked from code, so an answer the user is not offered
          // has to fail here.
          ASSERT_TRUE(button->isVisibleTo(dialog)) << answer.toStdString();
          button->click();
      })
{
    app.m_pSaveQuestions = &m_questions;
    app.m_TempFolderName = QStringLiteral("RepairedFiles");
    app.m_TempFolderPath = tree.MakeDir("run/RepairedFiles") + '/';
    chosen = tree.MakeDir("dest");
    tree.Write("run/RepairedFiles/a.jpg", "photo a");
    tree.Write("run/RepairedFiles/b.jpg", "photo b");
    tree.Write("run/RepairedFiles/r_1.jpg", "preview of r");
    tree.Write("run/RepairedFiles/Thumbnail Repaired/a_[T1].jpg", "thumb a");
    tree.Write("run/RepairedFiles/HEIC_Repaired/c.heic", "heic c");
    MessageBox::Runner() = [this](MessageBox* box) { messages << box->label_2->text(); };
}

SaveFixture::~SaveFixture()
{
    // The runner set by the constructor captures this fixture, so it must not stay installed once
    // the fixture is gone.
    MessageBox::Runner() = [](MessageBox* box) { box->exec(); };
}

// The dialogs read the object names of their buttons.
QTreeWidgetItem* SaveFixture::AddRow(const QString& name, QTreeWidgetItem* parent)
{
    auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&results);
    row->setText(0, name);
    row->setCheckState(0, Qt::Checked);
    return row;
}

void SaveFixture::FillRows()
{
    AddRow("a.jpg");
    AddRow("b.jpg");
    AddRow("a_[T1].jpg");
    AddRow("c.heic");
    // The inner call runs first and adds r.cr2 as a top-level row, which then becomes the parent
    // of r_1.jpg.
    AddRow("r_1.jpg", AddRow("r.cr2"));
}

SaveOutcome SaveFixture::Save()
{
    RepairedSave::Seams seams;
    // Reads `chosen` when the save asks for a folder, so a test can change it up to the call of
    // Save().
    seams.chooseFolder = [this](QWidget*) { return chosen; };
    seams.showFinished = [this](QWidget*, const QString& path, const QString&) { finished << path; };
    MessageBox box(nullptr, app);
    RepairedSave save(app, nullptr, &box, seams);
    return save.SaveImage(&results);
}
