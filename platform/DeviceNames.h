#pragma once

#include <QString>

// macOS-style BSD names ("disk2", "disk2s1") for the Linux disks, partitions
// and attached image files, so that every device path of a drive record keeps
// the "/dev/r" + BSD name form while reads go to the real node or file.
namespace DeviceNames {

// Gives the BSD name to a path (a disk-image file or a /dev node), replacing
// whatever path the name had before.
void Register(const QString& bsdName, const QString& path);
void Unregister(const QString& bsdName);
void Clear();

// "/dev/rdiskN", "/dev/rdiskNsM" (or the "/dev/disk..." forms) of a registered
// name give its path; any other text is returned unchanged, so image files and
// Linux nodes can be read by their own paths too.
QString Resolve(const QString& devicePath);

// The BSD name registered for a path, or an empty text.
QString BsdNameOf(const QString& path);

} // namespace DeviceNames
