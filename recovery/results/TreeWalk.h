#pragma once

#include "recovery/results/ResultColumns.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// Walks of the left tree in tree order, shared by the list and view switches.
namespace TreeWalk {

// Rows at every level.
inline int CountRows(QTreeWidget* tree)
{
    int count = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++count;
    return count;
}

// Rows checked or partly checked: the marked folders of a list.
inline int CountMarkedRows(QTreeWidget* tree)
{
    int count = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        count += (*it)->checkState(LeftColumn::Name) != Qt::Unchecked;
    return count;
}

inline QTreeWidgetItem* FirstSelected(QTreeWidget* tree)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->isSelected())
            return *it;
    return nullptr;
}

// The list a tree holds: the first row naming the File List (2) or the
// Deleted List (3) decides; otherwise the Classic List (1).
inline int ListInTree(QTreeWidget* tree)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QString list = (*it)->text(LeftColumn::List);
        if (list == QLatin1String("2") || list == QLatin1String("3"))
            return list.toInt();
    }
    return 1;
}

}  // namespace TreeWalk
