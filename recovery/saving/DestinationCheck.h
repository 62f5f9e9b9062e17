#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <sys/types.h>

// Whether recovered files may be written to a folder: never to the volume
// being recovered, to any partition of a whole disk being recovered, to a
// loop device that serves the image being recovered, or to a read-only
// volume. Devices are compared by their identity (device numbers), never by
// names. A folder is followed down to what finally holds its bytes: a FUSE
// mount (ntfs-3g, exfat-fuse) to the device or image file it was mounted
// from, a loop device to the part of the file it serves, that file to the
// volume it lies on.

// Bytes of a file: an image file, or the part of one a loop device serves.
struct FileSpan
{
    QString path;            // canonical when the file exists
    bool known = false;      // the file could be examined: fileSystem and inode hold
    dev_t fileSystem = 0;
    ino_t inode = 0;
    long long offset = 0;    // in bytes
    long long length = -1;   // -1: to the file's end

    // The whole of the file at `path`.
    static FileSpan Whole(const QString& path);
};

// What the system tells of block devices and mounts; the real one reads
// sysfs and the mount table, tests give their own.
struct BlockTopology
{
    // The kernel name of the whole disk that holds a device ("sda" for
    // sda1 and for sda itself); empty when the device is no disk.
    std::function<QString(dev_t)> wholeDiskOf;
    // The file behind a loop device (canonical path); empty for any other device.
    std::function<QString(dev_t)> loopBackingFile;
    // The part of that file the device serves (a partition of a loop device
    // serves its own part); unset: the whole file.
    std::function<FileSpan(dev_t)> loopSpan;
    // What the mount of `device` that holds `realPath` was mounted from
    // ("/dev/loop3", an image file's path, "tmpfs"); unset or empty when unknown.
    std::function<QString(dev_t device, const QString& realPath)> mountSource;

    static BlockTopology System();
};

// Everything writing into a folder may write to: the block devices, and the
// files (or parts of files) that serve them, innermost first.
struct DestinationStorage
{
    QList<dev_t> devices;
    QList<FileSpan> files;
};

struct SourceIdentity
{
    bool image = false;      // an image file, not a device
    QString imagePath;       // canonical
    dev_t device = 0;        // the device read, for a device source
    bool wholeDisk = false;  // a whole disk rather than one volume
    bool lostVolume = false; // a volume found by the lost-volume search
};

enum class DestinationVerdict { Accepted, SameVolume, SameDrive, ReadOnly, Unknown };

// What a folder on `device` (as stat gives it) whose real path is
// `realPath` (may be empty) writes to.
DestinationStorage StorageOf(dev_t device, const QString& realPath, const BlockTopology& topology);
// What writing into `folder` writes to; with `file` (a path in it), also
// what overwriting that file, when it exists, writes to.
DestinationStorage StorageOfFolder(const QString& folder, const BlockTopology& topology,
                                   const QString& file = QString());

DestinationVerdict JudgeDestination(const DestinationStorage& destination, bool readOnly,
                                    const SourceIdentity& source, const BlockTopology& topology);
// The same for a folder on `destination`, its mounts unknown.
DestinationVerdict JudgeDestination(dev_t destination, bool readOnly, const SourceIdentity& source,
                                    const BlockTopology& topology);

// The device a folder lies on and whether it is mounted read-only; false
// when the folder cannot be examined.
bool DestinationDevice(const QString& folder, dev_t* device, bool* readOnly);
// Free bytes for an ordinary user on the folder's volume; -1 when unknown.
long long FreeBytes(const QString& folder);
// The identity of a source path (a device node or an image file).
bool IdentifySource(const QString& node, SourceIdentity* source);
