#pragma once

#include <QString>

struct tagDriveInfo;

// Where the drive of a saved scan is now. `devicePath` is the path to read:
// a listed drive's own device path, or an image file that exists as a
// regular file. Empty when the drive is not available; the stored path of a
// file is never used as it stands.
QString ConnectedSourcePath(const tagDriveInfo& stored);

// The name of the drive or image to connect when a saved scan's drive is
// missing (empty when no name applies).
QString DriveHintName(const tagDriveInfo& stored);
