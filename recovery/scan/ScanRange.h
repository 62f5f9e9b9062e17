#pragma once

#include <QString>

struct tagDriveInfo;

// The sectors an engine reads for a drive record and the device it reads.
struct ScanRange
{
    long long startSector = 0;
    long long endSector = 0;
    QString devicePath;
};

// The range of a volume, a whole block device or an opened disk image (whose
// sector count is in the image's 565-byte trailer, and never reaches past the
// body before it). False, with `range`
// untouched, when there is no record, the image cannot be read or the media
// kind has no known range.
bool GetSectorOfDrive(const tagDriveInfo* drive, ScanRange& range);

// Size of the trailer at the end of a disk image, and the place of its
// byte-order flag (1: the sector count is little-endian).
constexpr int kImageTrailerSize = 565;
constexpr int kImageTrailerByteOrderOffset = 515;
