#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the system knows of one whole disk or one partition: the facts that a
// macOS program reads from its media registry and its disk-arbitration
// service, gathered on Linux from sysfs, the udev database, the partition
// table and /proc/self/mountinfo (or, with an image folder, from the image
// files themselves).
struct DiskFact
{
    enum Media { BlockDisk = 1, CDMedia = 2, DVDMedia = 4 };

    QString bsdName;       // "disk0", "disk0s1"
    QString node;          // what reads open: a /dev node or an image file
    QString kernelName;    // "sda", "sda1", or the image file's name
    bool whole = true;
    int media = BlockDisk;
    int partitionNumber = 0;       // partitions only
    long long startSector = 0;     // partitions only, in 512-byte units
    long long size = 0;            // bytes; -1 when the system does not know it
    unsigned int logicalBlockSize = 512;
    bool removable = false;
    bool readOnly = false;
    QString bus;           // "USB", "SATA", "NVMe", "Virtual", "Disk Image", ...
    QString model;
    QString serial;
    QString tableKind;     // whole disks: "gpt", "dos", "mac" or empty
    QString partitionType; // MBR type in hex ("c"), or the GPT type GUID
    QString label;
    QString fsType;        // as blkid names it: "vfat", "exfat", "ntfs", "ext4", ...
    QString fsVersion;     // "FAT16", "FAT32", ...
    QString uuid;
    QString mountPoint;    // first mount point, empty when not mounted
};

namespace DiskFacts {

// Reads the facts anew and gives every disk and partition its BSD name in
// the device-name registry. A disk keeps its name for as long as it stays; a
// disk that goes takes its name along, and one that comes (or comes back)
// gets a number no name had before. Whole disks come in the system's order,
// each followed by its partitions.
QList<DiskFact> Rescan();

// The facts of the last scan (a first scan when none ran yet).
QList<DiskFact> Current();

// The facts of the last scan while the disks present are still those it saw
// (the presence token is unchanged); otherwise a new scan.
QList<DiskFact> CurrentWhileUnchanged();

// The fact of a BSD name ("disk2s1", also "/dev/disk2s1" or "/dev/rdisk2s1"),
// or of a mount point (for "/"); false when none matches.
bool Find(const QString& what, DiskFact* fact);

// The partitions of a whole disk, in partition-number order.
QList<DiskFact> PartitionsOf(const QString& wholeBsdName);

// Test backend: when a folder is set, its regular files are the disks of the
// machine (each an image with or without a partition table) and the system's
// own disks are not listed. An empty path returns to the system's disks.
// Each folder is a machine of its own: the names of the disks before are
// taken back, and its images are numbered from disk0.
void SetImageFolder(const QString& folder);
QString ImageFolder();

// Test backend: the system's block devices, but only those named ("loop3"),
// so that a test lists the loop devices it attached and never a disk of the
// machine. Like a folder, it is a machine of its own. An empty list returns
// to every block device.
void SetSystemDisks(const QStringList& kernelNames);

// A token that changes whenever the set of disks changes: the kernel's block
// devices, or the image files of the folder.
QString PresenceToken();

} // namespace DiskFacts
