#pragma once

#include "recovery/DiskManager/VolumeDescription.h"
#include "recovery/DiskManager/tagDriveInfo.h"

#include <QString>

// State of the volume enumeration kept between its steps and builds.

// The trimmed "Booter Disk:" answer for "/"; kept when a later answer is empty.
extern QString strBooterDisk_Main;
// 1 while the disk examined holds the booter disk's APFS volume.
extern unsigned char bAPFSContainerOfDisk;

// The routes by which the running system's disk is listed from the disk tool.
enum class VolumeRoute { AppleSilicon, T2, Restricted };

// Asks "diskutil info /" for the booter disk and keeps a non-empty answer.
void RefreshBooterDisk();

// A volume name as the records keep it: " - Data" removed, an empty name
// given the translated "Untitled Volume".
QString RecordVolumeName(const QString& name);

// A zero-filled record appended to a pending list, or null when memory is short.
tagDriveInfo* AppendPendingRecord(tagDriveInfo*& head, tagDriveInfo*& tail);
