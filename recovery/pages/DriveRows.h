#pragma once

#include <QList>
#include <QString>

// What a page shows of one record of the drive list, copied while no build
// runs, so the page never reads a list being freed.
struct DriveRow
{
    unsigned int id = 0;
    unsigned int parentId = 0;
    QString name;
    QString sizeText;
    QString fileSystem;
    QString identifier;
    bool removable = false;
    bool mounted = false;
    bool hidden = false;
};

// False, leaving `rows` alone, while a build runs: the page keeps what it
// shows until the build's end tells it to copy again.
bool CopyDriveRows(QList<DriveRow>* rows);
