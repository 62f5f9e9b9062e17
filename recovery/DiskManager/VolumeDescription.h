#pragma once

#include <QString>
#include <QStringList>

// What the volume routes of the running system's disk read from the
// "diskutil info" page of one volume.
struct VolumeDescription
{
    // Other: a personality none of the engines reads (its text is kept).
    enum Kind { HfsPlus, Fat, ExFat, Ntfs, Apfs, Other };

    QString name;
    QString mountPoint;
    bool notListed = false;
    bool system = false;
    bool boot = false;
    bool data = false;
    bool mounted = true;
    bool removable = false;
    long long size = 0;
    Kind kind = HfsPlus;
    QString personality;
};

struct DescriptionRules
{
    // The restricted route reads the file-system personality.
    bool readPersonality = false;
    // The enumeration routes also follow "Mounted: No" and let an
    // "Apple_CoreStorage" partition type list the volume again.
    bool enumerationRules = false;
    // Running from a bootable recovery system hides system images.
    bool recoveryBoot = false;
};

// Reads the page line by line; the first marker a line holds decides it.
VolumeDescription ReadVolumeDescription(const QStringList& lines, const DescriptionRules& rules);

// The data volume of the running system is shown as the boot volume, under the
// system volume's name when "diskutil info /" gives one.
void MarkRunningSystemData(VolumeDescription& volume);

// File-system code and name of a volume of the restricted routes. A volume
// without a personality line is HFS+; FAT12 and FAT16 are FAT, and other
// personalities keep their own name, not "HFS+".
unsigned char FileSystemCodeOf(const VolumeDescription& volume);
QString FileSystemNameOf(const VolumeDescription& volume);
