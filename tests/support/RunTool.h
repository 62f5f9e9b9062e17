#pragma once

#include <QString>
#include <QStringList>

// Runs an outside tool (a formatter, a reader) to its end, at most a minute:
// true when it ended by itself with status 0. `output` gets what it printed
// on both channels, trimmed.
bool RunTool(const QString& program, const QStringList& arguments, QString* output = nullptr);
