#pragma once

#include <QString>

// macOS-style BSD names ("disk2", "disk2s1") for the Linux disks, partitions
// and attached image files, so that every device path of a drive record keeps
// the "/dev/r" + BSD name form while reads go to the real node or file.
// A name stays with the path it was given to until it is taken back: a read
// by name never lands on another source because names were handed out anew.
namespace DeviceNames {

// Gives the BSD name to a path. A name another path holds is not taken from
// it: false, and nothing changes.
bool Register(const QString& bsdName, const QString& path);
void Unregister(const QString& bsdName);

// Whether a name of the whole-disk number ("diskN", "diskNsM") is held now,
// or was ever registered in this process.
bool NumberHeld(int number);
bool NumberEverGiven(int number);

// "/dev/rdiskN", "/dev/rdiskNsM" (or the "/dev/disk..." forms) of a registered
// name give its path; any other text is returned unchanged, so image files and
// Linux nodes can be read by their own paths too.
QString Resolve(const QString& devicePath);

// The BSD name registered for a path, or an empty text.
QString BsdNameOf(const QString& path);

} // namespace DeviceNames
