#pragma once

#include <QString>

#include <vector>

struct tagDriveInfo;

// Where the disks of a reopened lost-volume scan file are now.
enum class SavedDisksPlaced
{
    Placed,      // every searched disk is listed (or its image is there)
    Missing,     // one is not: `name` says which
    Ambiguous,   // one could be any of several listed disks: `name` says which
};

// Finds each searched disk of `records` (as read from the file) among the
// disks listed now, and gives its records the device path the disk has now:
// names like "disk2" are handed out afresh at every start, so the stored one
// may be another disk's. Disks that look alike (the same kind, size and
// serial number) are told apart by what still lies at their lost volumes'
// starts.
SavedDisksPlaced PlaceSavedDisks(std::vector<tagDriveInfo*>& records, QString* name);
