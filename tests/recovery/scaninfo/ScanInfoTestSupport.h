#pragma once

#include "tests/support/FoundItems.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

struct tagDriveInfo;

// A found entry reduced to what a saved scan must give back.
struct SavedEntry
{
    QString path;
    unsigned long long id = 0;
    long long size = 0;
    bool folder = false;
    bool deleted = false;
    bool operator==(const SavedEntry& o) const
    {
        return path == o.path && id == o.id && size == o.size && folder == o.folder && deleted == o.deleted;
    }
    bool operator<(const SavedEntry& o) const { return path < o.path || (path == o.path && id < o.id); }
};

// The program-wide found-entry list under the root `rootId`, sorted.
QList<SavedEntry> SavedEntries(unsigned long long rootId = 1);
QString Describe(const QList<SavedEntry>& entries);

// Makes `drive` the record of a disk-image file at `image`.
void DescribeImage(tagDriveInfo* drive, const QString& image);

// The independent decoder's view of a saved file.
QJsonObject DecodeWithPython(const QString& file);

// Where the test writes its files.
QString ScratchPath(const QString& name);
