#pragma once

#include "photorepair/engine/TableDamage.h"
#include "photorepair/workflow/QRepairThread.h"

#include <QStringList>

#include <functional>

// The result rows of one photo from the names of the outputs the engine
// wrote, in the order they are shown: a JPEG gives its repaired image and its
// thumbnails (none for a fourth), a HEIC its rebuilt file, a camera RAW or
// TIFF file its extracted previews, the widest as "Extracted", smaller ones
// as "Thumbnail", each row with its own file's size. `thumbnails` are the
// outputs the writer put into the thumbnail folder. A JPEG's own picture is called repaired only where the
// writer rebuilt something of `inputPath`; one that went through unchanged
// says so; a HEIC `keptAsIs` (sound, its output its own copy) has nothing
// rebuilt. `stop` is polled between outputs; when it fires the rows made so
// far are returned and *stopped is set.
QList<RepairResult> MakeResultRows(const QString& inputPath, const QStringList& outputs,
                                   const QStringList& thumbnails, const QString& folder,
                                   const std::function<bool()>& stop, bool* stopped, bool keptAsIs = false);

// The words of a JPEG's main row for a RepairOutcome, naming the tables
// that stay damaged where it is one of the table outcomes.
QString JpegOutcomeText(int outcome, const TableDamage& tables);
