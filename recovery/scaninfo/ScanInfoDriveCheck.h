#pragma once

#include <QString>

struct tagDriveInfo;
class RecordedVolume;

// Where the drive of a saved scan is now.
enum class SourceFound
{
    Found,       // one device, or the image file, holds the scanned volume
    Missing,     // none does
    Ambiguous,   // more than one could, and nothing tells which
};

// Where the drive of a saved scan is now: `path` (set when found) is a listed
// drive's own device path, or an image file that exists as a regular file;
// the stored path of a file is never used as it stands. Drives without a
// serial number look alike to the list, so every listed drive that fits is
// asked whether it holds the volume the scan kept (`volume`).
SourceFound FindScannedSource(const tagDriveInfo& stored, const RecordedVolume& volume, QString* path);

// Whether a listed drive record `listed` fits a stored one by what a drive
// keeps across starts (its kind, media or display name, size and serial).
bool SameDriveRecord(const tagDriveInfo& stored, const tagDriveInfo& listed);

// The name of the drive or image to connect when a saved scan's drive is
// missing (empty when no name applies).
QString DriveHintName(const tagDriveInfo& stored);
