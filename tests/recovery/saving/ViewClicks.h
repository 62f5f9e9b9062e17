#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class QListWidget;
class ScanResults;
class QListWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;

// Mouse clicks on the result views where a person aims them.

// The first row whose text in `column` starts with `name`.
QTreeWidgetItem* Row(QTreeWidget* tree, int column, const QString& name);
// A click on the check box of a row, where the style draws it.
void ClickCheckBox(QTreeWidget* tree, QTreeWidgetItem* row);
// A click on the name of a row, past its box and icon.
void ClickText(QTreeWidget* tree, QTreeWidgetItem* row);
// A click on the check box of an item of the list or thumbnail view.
void ClickCheckBox(QListWidget* list, QListWidgetItem* item);

// Clicks on the box of the volume's row until nothing is marked; false when
// that fails.
bool UnmarkAll(ScanResults& window);
// The folder at `path` (below the volume's row, as WhatTheWindowShows names
// folders; empty: the volume's row) clicked, then the boxes of its files
// `names` in the contents view; false when one of them is not shown.
bool MarkFiles(ScanResults& window, const QString& path, const QStringList& names);

// What the window shows: each folder of the left tree by its path below the
// volume's row, and each file that the contents view lists when that folder
// is clicked, by folder path and name; with how often each is shown, and the
// file's modification date as its column shows it.
struct ShownInWindow
{
    QMap<QString, int> folders;
    QMap<QString, int> files;
    QMap<QString, QString> modified;
};

// The window shown, every folder of its left tree clicked in turn.
ShownInWindow WhatTheWindowShows(ScanResults& window);
