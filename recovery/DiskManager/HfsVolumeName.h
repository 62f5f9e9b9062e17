#pragma once

#include <QString>

struct tagDriveInfo;

// The name an HFS or HFS+ (HFSX) volume gives itself, for a volume starting
// at `startSector` (units of the disk's sectors): the master directory
// block's name of classic HFS, the root folder's catalog name of HFS+ (the
// first record of the catalog's first leaf). Empty when neither can be read.
QString HfsVolumeNameAt(const tagDriveInfo* disk, unsigned long long startSector);
