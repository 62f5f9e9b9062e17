#pragma once

#include "recovery/DiskManager/tagDriveInfo.h"

#include <QString>

class GetVol;

// Fills the status fields of a partition-map volume from the disk tool's
// answers for its identifier: mount point, running-system, mounted and
// hidden flags, and the file-system name when the search left it empty.
// A tool that does not answer leaves an unmounted-looking, listed volume; it
// never ends the pass over the other volumes.
void RefreshVolumeStatus(GetVol* vol, tagDriveInfo* record, const QString& identifier, bool hideSystemImages);
