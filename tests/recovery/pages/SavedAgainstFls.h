#pragma once

#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A save compared with the sleuth kit's reading of the volumes it came from.

// A live file as the outside reader has it.
struct Theirs
{
    QByteArray bytes;
    long long modified = -1;
};

// Every live file of the volumes at `starts` (512-byte units, as fls -o
// takes them) by its path in its volume (no two volumes of a disk hold one
// path), the volumes' own ($MFT, $UPCASE_TABLE, labels) left out.
QMap<QString, Theirs> FilesAsFlsReadsThem(const QString& image, const QList<long long>& starts);

// Every file Recover wrote below a folder, hidden ones too: path below it -> file.
QMap<QString, QFileInfo> SavedBelow(const QString& folder);

// How each of their files fared in one save: the saved path that holds its
// bytes and time, else why none does.
struct Compared
{
    QMap<QString, QString> placed;   // their path -> saved path
    QStringList faults;
};

Compared CompareWithFls(const QMap<QString, Theirs>& theirs, const QMap<QString, QFileInfo>& saved);
