#pragma once

#include <QString>

// Ids of the optical tree's nodes: sessions from 2, tracks from 101, file
// systems from 201; AddDirTreeRootItem restarts them for every disc read.
extern int g_SessionID;
extern int g_TrackID;
extern int g_FileSystemID;

// The root text of an optical disc: the drive's name, "Drive", and the volume
// name or "Blank Media".
QString OpticalDriveTitle();
