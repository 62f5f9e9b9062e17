#pragma once

#include <QString>

struct _APFSVolumeEntry;

// The container of the APFS benchmarks: 20,000 files in folders of 500, or
// at scale 204,800, made once by tests/fixtures/make_apfs_images.py and kept
// in the build folder.
QString ApfsBenchImage();
bool MakeApfsBenchImage();
// The container's first volume, as the drive list shows it.
bool FirstApfsVolume(_APFSVolumeEntry* volume);
