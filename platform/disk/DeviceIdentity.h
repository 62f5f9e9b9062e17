#pragma once

#include <QString>

// What tells one device or image file from another found at the same path:
// the kernel gives a freed node to the next disk that comes, a loop device
// is attached to another file, a medium is changed in its drive, an image
// file is replaced. Two texts that differ mean two different sources.
namespace DeviceIdentity {

// A block device: its device number, the kernel's sequence number of the
// disk it belongs to, its start and its size; a file: its file system,
// inode, size and modification time. Empty when nothing can be examined there.
QString Of(const QString& path);

} // namespace DeviceIdentity
