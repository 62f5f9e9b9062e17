#pragma once

#include "recovery/DiskManager/FoundVolume.h"

#include <QChar>

// What the first sectors of a listed partition hold, read from the disk at
// `path` in sectors of `multiplier` x 512 bytes.

// Takes the file system a volume's boot sector names: exFAT, NTFS or FAT
// (with its FAT16/FAT32 type byte). False when it names none of them.
bool TakeBootSector(tagFoundVolume* volume, const unsigned char* boot, unsigned int unit);

// Takes the file system the partition starting at `volume->dwStartSector`
// holds, whatever its table entry says: a boot sector of TakeBootSector, an
// HFS+ or HFSX volume header at byte 1024, or an APFS container superblock.
// False, `volume` untouched, when it holds none of them.
bool TakePartitionContents(unsigned int multiplier, QChar* path, tagFoundVolume* volume);

// Whether an HFS+ ("H+") or HFSX ("HX") volume header lies at byte 1024 of
// the partition; `hfsx` tells which.
bool HfsHeaderAt(unsigned int multiplier, QChar* path, uint64_t start, bool* hfsx);
