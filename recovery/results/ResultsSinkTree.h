#pragma once

// What the files of ResultsSink share: the folder mark of a record, the
// columns of the results tree and the walks over its items.

#include "recovery/results/ResultColumns.h"
#include "recovery/results/tagNTDIR.h"

#include <QList>
#include <QTreeWidgetItem>

#include <cstdint>

namespace ResultsSinkTree {

constexpr uint8_t kFolder = 0x10;
// The sink's names for the columns of the folder tree.
constexpr int kColumnName = LeftColumn::Name;
constexpr int kColumnId = LeftColumn::Id;
constexpr int kColumnParent = LeftColumn::Parent;
constexpr int kColumnMarker = LeftColumn::Check;
constexpr int kColumnFileSystem = LeftColumn::FileSystem;

inline bool IsFolder(const tagNTDIR& r)
{
    return (r.bAttributes & kFolder) != 0;
}

template <typename F>
void WalkPreOrder(QTreeWidgetItem* item, F&& visit)
{
    visit(item);
    for (int i = 0; i < item->childCount(); ++i)
        WalkPreOrder(item->child(i), visit);
}

template <typename F>
void WalkAll(const QList<QTreeWidgetItem*>& tops, F&& visit)
{
    for (QTreeWidgetItem* top : tops)
        WalkPreOrder(top, visit);
}

}  // namespace ResultsSinkTree
