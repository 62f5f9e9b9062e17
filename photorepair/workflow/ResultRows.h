#pragma once

#include "photorepair/workflow/QRepairThread.h"

#include <QStringList>

#include <functional>

// The result rows of one photo from the names of the outputs the engine
// wrote, in the order they are shown: a JPEG gives its repaired image and its
// thumbnails (none for a fourth), a HEIC its rebuilt file, a camera RAW or
// TIFF file its extracted previews, the widest as "Extracted", smaller ones
// as "Thumbnail". `stop` is polled between outputs; when it fires the rows
// made so far are returned and *stopped is set.
QList<RepairResult> MakeResultRows(const QString& inputSuffix, const QStringList& outputs,
                                   const QString& folder, const std::function<bool()>& stop,
                                   bool* stopped);
