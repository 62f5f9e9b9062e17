#pragma once

#include "platform/disk/DiskFacts.h"

// Label, file-system type ("vfat", "exfat", "iso9660", ...), version and
// UUID of the volume at a byte offset of a disk or image file, `size` bytes
// long (0: to the end), as `blkid -p --offset --size` reports them: read with
// the library blkid is built on, in this process. Nothing is set when no
// single file system is found. `tables` false: the disk's table has been
// read and holds no partition, so the file system alone is probed (blkid
// takes a disk of a floppy's size with an MBR of empty slots for partitioned,
// as genisoimage writes its HFS hybrid discs, and names no file system).
void ProbeFileSystem(const QString& node, long long offset, long long size, DiskFact* fact, bool tables = true);
