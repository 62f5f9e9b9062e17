#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

// The mounts the kernel lists for this process (/proc/self/mountinfo): which
// mount a folder lies in and what the mount's file system is read from.
struct MountEntry
{
    dev_t device = 0;      // the number stat gives files of this mount
    QString root;          // the folder of the file system mounted there
    QString mountPoint;
    QString type;          // "ext4", "fuseblk", "fuse"...
    QString source;        // what it was mounted from: a device, a file, a name
};

namespace MountTable {

// One line of a mountinfo listing, its escaped characters (\040 and the
// like) restored; false for a line that is not one.
bool ParseLine(const QByteArray& line, MountEntry* entry);

// Every line of a listing that parses, in the listing's order.
QList<MountEntry> Parse(const QByteArray& listing);

// This process's mounts; empty when the listing cannot be read.
QList<MountEntry> Current();

// The mount that holds `realPath` (a canonical path): of those whose mount
// point is a prefix of it, the longest; among mounts of `device` first when
// any is. A later mount at the same point hides an earlier one. An empty
// path picks the last mount of `device`. Null when none is found.
const MountEntry* Holding(const QList<MountEntry>& mounts, dev_t device, const QString& realPath);

} // namespace MountTable
