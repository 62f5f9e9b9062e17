#pragma once

#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/BrowseRepair.h"
#include "tests/support/TestTree.h"

#include <QHash>
#include <QStringList>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

// The photo-repair window offscreen, with every modal question answered by
// script: the dialog's object name maps to the object names of the buttons to
// press, in order and apart by commas ("Escape" presses Escape, "" just
// closes it). Every dialog shown is recorded, and with RUREDUZID_SHOTS set it
// is also saved as a picture there.
class WindowFixture
{
public:
    WindowFixture();
    ~WindowFixture();

    void Shot(QWidget* widget, const QString& name);
    void AddByDialog(const QStringList& paths);
    void Drop(const QStringList& paths);
    // Processes events until the completion dialog has been shown `runs` times.
    bool WaitForCompletion(int runs = 1, int ms = 60000);
    QTreeWidgetItem* InputRow(const QString& name) const;
    QStringList Children(QTreeWidgetItem* row) const;
    QList<QTreeWidgetItem*> InputRows() const;

    TestTree tree;
    ZuderazTalwickApp app;
    std::unique_ptr<BrowseRepair> window;
    QHash<QString, QString> answers;
    QStringList shown;
    // The window title each dialog showed, by its object name.
    QHash<QString, QString> titles;
    QStringList messages;
    QString chosenFolder;
};

// Fingerprints (content and modification time) of files, to show they are unchanged.
QStringList Fingerprints(const QStringList& paths);

// A click on the check box of a row of `view`, where a person clicks it.
void ClickTick(QTreeWidget* view, QTreeWidgetItem* item);
