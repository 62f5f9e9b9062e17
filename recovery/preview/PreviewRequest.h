#pragma once

#include "recovery/preview/PreviewEntry.h"

#include <QList>
#include <QString>

#include <functional>

struct tagNTDIR;

// Writes a found file into the preview folder: entry, size, name -> path.
using PreviewExtract = std::function<QString(const PreviewEntry&, long long, const QString&)>;

// The found entry a preview request stands for: the first of `newestFirst`
// (the entries under the item's parent, the last added first) with the id,
// an attribute bit of `mask`, and that fits the current drive (its own code,
// or directly in the root folder of the drive's file system).
const tagNTDIR* SelectPreviewEntry(const QList<tagNTDIR*>& newestFirst, unsigned long id, unsigned char mask,
                                   unsigned int fileSystem);

// A preview of a selected file: nothing for an empty file, the size limits
// (ask above 25 MiB, refuse from 100 MiB), a refusal when the preview folder
// lies on the source being scanned, then the extraction. Returns the path of
// the extracted file, or an empty string.
QString RequestFilePreview(const tagNTDIR* entry, const QString& sourcePath, const PreviewExtract& extract);
