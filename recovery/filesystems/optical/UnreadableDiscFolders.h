#pragma once

#include <QString>
#include <QStringList>

// Names a folder of a disc's view whose directory could not be read whole
// (files in it may be missing) for the scan's end notice: "/<view>/<path>",
// once however often it is met.
void NameUnreadableDiscFolder(const QString& view, const QStringList& path);
