#pragma once

// What the files of the lost-volume page share: the lost volume's icon and
// the walk over the rows of the drive tree.

#include <QList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace SearchLostVolumeRows {

const char* const kLostIcon = ":/images/SearchLostVolume/img_LostVolume.png";

// Walks every row of the tree, children included.
template <typename Visit>
void ForEachRow(QTreeWidget* tree, Visit visit)
{
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows << tree->topLevelItem(i);
    while (!rows.isEmpty()) {
        QTreeWidgetItem* row = rows.takeFirst();
        for (int i = 0; i < row->childCount(); ++i)
            rows << row->child(i);
        visit(row);
    }
}

}  // namespace SearchLostVolumeRows
