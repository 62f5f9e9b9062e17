#pragma once

#include <QString>

#include <vector>

struct tagDriveInfo;

// The images of tests/fixtures/make_lost_volume_images.sh.
QString LostVolumeImage(const QString& name);

// A whole-disk record for an image file, as the drive list would hold it.
tagDriveInfo* MakeDiskRecord(const QString& image, unsigned int id);

// The lost-volume records of the drive list, in list order.
std::vector<tagDriveInfo*> LostRecords();
QString NameOf(const tagDriveInfo* record);
QString FileSystemOf(const tagDriveInfo* record);

// Start sector of each volume that mmls listed before the table was wiped.
std::vector<long long> MmlsStarts(const QString& image);
