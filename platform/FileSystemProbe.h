#pragma once

#include "platform/DiskFacts.h"

// Label, file-system type ("vfat", "exfat", "iso9660", ...), version and
// UUID of the volume at a byte offset of a disk or image file, as
// `blkid -p --offset` reports them: read with the library blkid is built on,
// in this process. Nothing is set when no single file system is found.
void ProbeFileSystem(const QString& node, long long offset, DiskFact* fact);
