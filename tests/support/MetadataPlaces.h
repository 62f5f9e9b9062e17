#pragma once

#include <QList>
#include <QString>

// Where an outside tool's volume keeps one record, found as the format lays
// it out, so that a test can make that very sector unreadable.

// The byte offset in `image` of NTFS MFT record `record` (its number at
// 0x2C); -1 when no record of the image carries it.
long long NtfsRecordOffset(const QString& image, unsigned long record);

// A leaf node of an HFS+ catalog whose records all belong to one folder.
struct HfsFolderLeaf
{
    long long offset = 0;   // its byte offset in the image
    int files = 0;          // the file records it holds
};

// The catalog leaves of the HFS+ volume at sector `start` of `image` that
// hold records of folder `folder` alone, in node order: the catalog's first
// extent from the volume header, its node size from the header node, keys
// that begin with the parent's id.
QList<HfsFolderLeaf> HfsLeavesOfFolder(const QString& image, long long start, unsigned long folder);
