#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstdint>

struct tagDriveInfo;

// The device path a record can hold for `image`: its absolute path, or a link
// to it made in `links` when that path does not fit the record's 63 units (a
// deep build tree). Empty when no link can be made.
QString RecordPathTo(const QString& image, QTemporaryDir& links);

// Makes `drive` the record of a volume held in an image file, as the drive
// list makes one: file-system code, sector range and device path. A path
// longer than the record's field is reached through a short link made in
// `links`, which must outlive the scan.
void MakeVolumeRecord(tagDriveInfo& drive, const QString& image, long long sectors, uint8_t fileSystem,
                      QTemporaryDir& links);
