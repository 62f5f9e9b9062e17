#pragma once

#include <QList>
#include <QString>

struct tagNTDIR;

// One found entry as a path from the root.
struct FoundItem
{
    QString path;
    bool folder = false;
    bool deleted = false;
    long long size = 0;
    unsigned long long start = 0;
    const tagNTDIR* record = nullptr;
};

// The program-wide found-entry list after a scan, each entry as a path from
// the root of id `rootId` (parents the list does not hold show as "?").
QList<FoundItem> FoundItems(unsigned long long rootId = 1);
