#pragma once

#include <QString>

struct tagDriveInfo;

// The password hint that an encrypted APFS volume keeps in its keybag, read
// from the drive record's container before the password is asked; empty when
// the volume has none or its keybags cannot be read.
QString ApfsPasswordHint(const tagDriveInfo& drive);
