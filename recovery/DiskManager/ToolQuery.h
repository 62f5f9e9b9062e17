#pragma once

#include <QString>
#include <QStringList>

// The questions the volume enumeration asks the system's disk tools. A tool
// runs as a program with an argument list, never through a shell, and its
// output stays in memory. A marker plays the part of a "| grep": only the
// lines that hold it (case-sensitive) are kept. A tool that cannot run reads
// as one that printed nothing.
QStringList QueryLines(const QString& program, const QStringList& args, const QString& grepMarker = QString());
// The first line of the answer, or an empty text.
QString QueryFirstLine(const QString& program, const QStringList& args, const QString& grepMarker = QString());

// "diskutil info <what>" filtered by a marker; `what` must be a BSD name,
// "/dev/" + a BSD name, or "/": anything else is never handed to the tool.
QStringList DiskutilInfoLines(const QString& what, const QString& grepMarker = QString());
QString DiskutilInfoFirstLine(const QString& what, const QString& grepMarker);

// "disk0", "disk12s3": the only identifiers handed to the tools.
bool IsBsdName(const QString& text);

// The line with every marker cut out (letter case as given), trimmed.
QString CutMarker(QString line, const QString& marker, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
// Blank-separated parts, empty parts dropped.
QStringList SplitBlanks(const QString& line);
// The whole disk of a slice: "disk12s3" gives "disk12", "disk4" stays.
QString WholeDiskOfSlice(const QString& slice);
