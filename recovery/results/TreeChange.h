#pragma once

#include "recovery/results/ResultsSink.h"

#include <QString>

class QTreeWidgetItem;

// One change of the left tree, made on the GUI thread in the order posted.
struct ResultsSink::TreeChange
{
    enum Kind { AddTopLevel, AddChild, InsertFirstChild, Expand, RenameById, RequestExpand, RootShown };
    explicit TreeChange(Kind k) : kind(k) {}
    Kind kind;
    QTreeWidgetItem* item = nullptr;
    QTreeWidgetItem* parent = nullptr;
    bool deleted = false;
    bool expand = false;
    int lastFontColumn = 0;
    unsigned long long id = 0;
    QString text;
};
