#pragma once

#include <QString>
#include <QStringList>

// The picture names (":/...png" and the like) written in the sources under
// `folder` (relative to the source tree), sorted, each once. Only names that
// start with `prefix` are kept.
QStringList ResourceNamesIn(const QString& folder, const QString& prefix = QStringLiteral(":/"));

// The names of `names` whose picture does not load, or loads without a single
// painted pixel.
QStringList UnloadablePictures(const QStringList& names);
