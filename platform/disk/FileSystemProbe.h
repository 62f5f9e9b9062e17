#pragma once

#include "platform/disk/DiskFacts.h"

// Label, file-system type ("vfat", "exfat", "iso9660", ...), version and
// UUID of the volume at a byte offset of a disk or image file, `size` bytes
// long (0: to the end), as `blkid -p --offset --size` reports them: read with
// the library blkid is built on, in this process. Nothing is set when no
// single file system is found.
void ProbeFileSystem(const QString& node, long long offset, long long size, DiskFact* fact);
