#pragma once

#include <QString>

#include <cstdint>

struct tagDriveInfo;

// The device path a drive record can hold for `image`: its absolute path, or,
// when that does not fit the record's 63 units (a deep build tree), a link to
// it in a short folder that lives as long as the test program. Empty when no
// link can be made.
QString RecordPathTo(const QString& image);

// Puts the device path of `image` into `drive`, as RecordPathTo gives it.
void PutRecordPath(tagDriveInfo& drive, const QString& image);

// Makes `drive` the record of a volume held in an image file, as the drive
// list makes one: file-system code, sector range and device path.
void MakeVolumeRecord(tagDriveInfo& drive, const QString& image, long long sectors, uint8_t fileSystem);
