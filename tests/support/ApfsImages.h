#pragma once

#include <QString>

// An empty APFS container that mkapfs makes at `path` (130 MiB, one volume
// named `label`); the path, or empty when mkapfs failed.
QString MakeEmptyApfsContainer(const QString& path, const QString& label);

// The container a Mac formatted and filled (kept gzip-compressed with the
// sources), unpacked to `path`; the path, or empty when it failed.
QString UnpackMacApfsContainer(const QString& path);
