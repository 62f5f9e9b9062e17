#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// A save compared with an outside reader's copy of a volume's files (the
// files fsapfsmount serves, or tsk_recover writes) and the times fls -m gives.

// A file's bytes; a link's own target as the link holds it, as the readers
// give a link's content.
QByteArray Content(const QString& path);

// The reader's files below `folder`: `below` + path -> bytes (a link: the
// path it holds). The volume's own metadata files are not a person's.
QMap<QString, QByteArray> ReferenceFiles(const QString& folder, const QString& below);

// Modification times (seconds since 1970) by path below the root of the
// volume `bare` holds alone, as fls -m reads them; an APFS volume is opened
// where pstat lists its volume superblock (fsapfsinfo here names the
// creation time as the modification time).
QMap<QString, long long> ReaderTimes(const QString& bare, bool apfs);

// What was saved of one volume's files against the outside reader's.
struct Outcome
{
    int equal = 0;
    int dated = 0;
    QStringList missing;
    QStringList wrong;
    QStringList misdated;
};

// Each of their files saved at its path with their bytes and time; `saved`:
// the saved file by path below the destination.
Outcome CompareWithReference(const QMap<QString, QByteArray>& theirs, const QMap<QString, long long>& times,
                             const QMap<QString, QString>& saved);
