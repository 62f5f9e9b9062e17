#pragma once

#include <QString>

class QListWidget;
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
