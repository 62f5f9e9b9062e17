#pragma once

#include <QString>

// What the image destination checks ask of the system, answered in process
// from Linux's own records (statvfs, stat, /sys/dev/block).
namespace DestinationFacts {

// Bytes an unprivileged writer may still use in the file system of `folder`;
// -1 when the folder cannot be examined.
long long FreeBytes(const QString& folder);

// The whole disk ("sda", "loop3", "nvme0n1") that holds the file system of
// `folder`, or an empty text when it is not backed by a block device.
QString WholeDiskOfFolder(const QString& folder);

// The whole disk behind a block device node ("/dev/sda2" gives "sda"); empty
// for anything that is not a block device.
QString WholeDiskOfDevice(const QString& device);

// Whether two paths name the same existing file.
bool SameFile(const QString& a, const QString& b);

} // namespace DestinationFacts
