#pragma once

#include <QString>

struct tagDriveInfo;

// The name a scan shows after "Looking In:": the display name of a volume or
// a block device, the file name of an opened disk image; `previous` for any
// other whole record.
QString SourceNameOf(const tagDriveInfo& drive, const QString& previous);
// The display name and the T2/M1 volume path of a record.
QString DisplayNameOf(const tagDriveInfo& drive);
QString T2M1VolumePathOf(const tagDriveInfo& drive);
