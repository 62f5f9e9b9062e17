#pragma once

#include <QString>

struct tagDriveInfo;

// The lost-volume scan file: the scan-information header and details block
// (kind 12), then the disks that hold lost volumes and the lost volumes of the
// drive list, each lost volume followed by its attached data.

// Writes the lost volumes of the drive list, their disks and the name and
// disk type of `current`; true only when the whole file is on disk.
bool WriteLostVolumeScanFile(const QString& path, const tagDriveInfo* current);

enum class LostVolumeFileRead { Loaded, NotOpened, NotValid, DriveMissing, DriveAmbiguous };

// Reads a lost-volume scan file that may be damaged or hostile. The whole file
// is checked first, and every searched disk found among the disks listed now
// (`drive` names one that is not, or that several could be); only then does
// the file replace the drive list by its records, otherwise nothing changes.
LostVolumeFileRead ReadLostVolumeScanFile(const QString& path, QString* drive = nullptr);
