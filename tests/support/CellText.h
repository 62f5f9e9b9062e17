#pragma once
// What a person sees of a list's cell text.
class QTreeWidget;
class QTreeWidgetItem;

// Whether a cell of `tree` shows its text whole: the view cuts a text whose
// laid-out width, check box and margins included, exceeds the column's width
// by as little as a fraction of a pixel.
bool CellTextWhole(const QTreeWidget* tree, const QTreeWidgetItem* item, int column);
