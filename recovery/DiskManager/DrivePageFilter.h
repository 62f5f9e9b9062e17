#pragma once

#include <QString>

struct tagDriveInfo;

// Which records of the drive list a person is offered. The drive page shows
// volumes; the pages that list whole disks leave out the disk the drive page
// keeps from view, so no page offers what another one hides.

// A volume the drive page shows as a tile: not hidden, not a system area
// (a locked CoreStorage volume excepted, it is unlocked from its tile) and
// not the program's own volume.
bool ShownOnDrivePage(const tagDriveInfo& volume);

// The whole disk of the running system ("Part of Whole:" of "/"), empty when
// the disk tool does not say.
QString RunningSystemWholeDisk();

// The running system's disk (`systemDisk`, from RunningSystemWholeDisk once
// per list) when the drive page shows none of its volumes: the pages of whole
// disks leave it out too.
bool HiddenFromDrivePage(const tagDriveInfo& disk, const QString& systemDisk);
