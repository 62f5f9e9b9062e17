#pragma once

#include <QString>

#include <functional>
#include <sys/types.h>

// Whether recovered files may be written to a folder: never to the volume
// being recovered, to any partition of a whole disk being recovered, to a
// loop device that serves the image being recovered, or to a read-only
// volume. Devices are compared by their identity (device numbers), never by
// names.

// What the system tells of block devices; the real one reads sysfs, tests
// give their own.
struct BlockTopology
{
    // The kernel name of the whole disk that holds a device ("sda" for
    // sda1 and for sda itself); empty when the device is no disk.
    std::function<QString(dev_t)> wholeDiskOf;
    // The file behind a loop device (canonical path); empty for any other device.
    std::function<QString(dev_t)> loopBackingFile;

    static BlockTopology System();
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

DestinationVerdict JudgeDestination(dev_t destination, bool readOnly, const SourceIdentity& source,
                                    const BlockTopology& topology);

// The device a folder lies on and whether it is mounted read-only; false
// when the folder cannot be examined.
bool DestinationDevice(const QString& folder, dev_t* device, bool* readOnly);
// Free bytes for an ordinary user on the folder's volume; -1 when unknown.
long long FreeBytes(const QString& folder);
// The identity of a source path (a device node or an image file).
bool IdentifySource(const QString& node, SourceIdentity* source);
