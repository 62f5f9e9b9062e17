/*
 * Returns fixed disk-tool text describing one startup disk in three forms: the APFS tree, the
 * partition list and the info pages. The forms share device names and sizes, so results parsed
 * from one can be looked up in another: disk0s2 is the physical store of container disk1, whose
 * volumes are disk1s1 to disk1s4. A change to a name or size in one text has to be repeated in the
 * others.
 */
#include "tests/recovery/DiskManager/MacListings.h"

// The volumes differ on purpose in what a parser meets: FileVault reads No, Yes (Unlocked) or Yes
// (Locked), and disk1s3, disk1s4 and disk3s1 have no name or mount point line. A value carried
// over from the volume before would show up there as a wrong name.
QString StartupApfsListing()
{
    // The tree bars are part of the text. Fields of the first container sit behind one or two
    // bars, while the last container is indented with blanks, as is the last volume of each, so a
    // field cannot be found at a fixed prefix.
    return QStringLiteral(
        "APFS Containers (2 found)\n"
        "|\n"
        "+-- Container disk1 5A4B4C4D-0000-11AA-AA11-00306543ECAC\n"
        "|   ====================================================\n"
        "|   APFS Container Reference:     disk1\n"
        "|   Size (Capacity Ceiling):      500068036608 B (500.1 GB)\n"
        "|   Capacity In Use By Volumes:   200000000000 B (200.0 GB) (40.0% used)\n"
        "|   |\n"
        "|   +-< Physical Store disk0s2 ABCDEF01-0000-11AA-AA11-00306543ECAC\n"
        "|   |   -----------------------------------------------------------\n"
        "|   |   APFS Physical Store Disk:   disk0s2\n"
        "|   |   Size:                       500068036608 B (500.1 GB)\n"
        "|   |\n"
        "|   +-> Volume disk1s1 11111111-0000-11AA-AA11-00306543ECAC\n"
        "|   |   ---------------------------------------------------\n"
        "|   |   APFS Volume Disk (Role):   disk1s1 (System)\n"
        "|   |   Name:                      Macintosh HD (Case-insensitive)\n"
        "|   |   Mount Point:               /\n"
        "|   |   FileVault:                 No\n"
        "|   |\n"
        "|   +-> Volume disk1s2 22222222-0000-11AA-AA11-00306543ECAC\n"
        "|   |   ---------------------------------------------------\n"
        "|   |   APFS Volume Disk (Role):   disk1s2 (Data)\n"
        "|   |   Name:                      Macintosh HD - Data (Case-insensitive)\n"
        "|   |   Mount Point:               /System/Volumes/Data\n"
        "|   |   FileVault:                 Yes (Unlocked)\n"
        "|   |\n"
        "|   +-> Volume disk1s3 33333333-0000-11AA-AA11-00306543ECAC\n"
        "|   |   APFS Volume Disk (Role):   disk1s3 (Preboot)\n"
        "|   |   FileVault:                 No\n"
        "|   |\n"
        "|   +-> Volume disk1s4 44444444-0000-11AA-AA11-00306543ECAC\n"
        "|       APFS Volume Disk (Role):   disk1s4 (VM)\n"
        "|       FileVault:                 No\n"
        "|\n"
        "+-- Container disk3 66666666-0000-11AA-AA11-00306543ECAC\n"
        "    ====================================================\n"
        "    APFS Container Reference:     disk3\n"
        "    |\n"
        "    +-< Physical Store disk2s2 77777777-0000-11AA-AA11-00306543ECAC\n"
        "    |   APFS Physical Store Disk:   disk2s2\n"
        "    |\n"
        "    +-> Volume disk3s1 88888888-0000-11AA-AA11-00306543ECAC\n"
        "        APFS Volume Disk (Role):   disk3s1 (No specific role)\n"
        "        FileVault:                 Yes (Locked)\n");
}

// Covers disk0 and disk1 only. The APFS tree also names disk2s2 and disk3, so looking those up
// here finds no row.
QString StartupDiskList()
{
    // Names such as "Macintosh HD - Data" contain blanks, so splitting a row at every blank breaks
    // the columns. Sizes may carry a leading * or +, and the Physical Store line has no row
    // number. Sizes are rounded here; exact byte counts stand in the info pages.
    return QStringLiteral(
        "/dev/disk0 (internal, physical):\n"
        "   #:                       TYPE NAME                    SIZE       IDENTIFIER\n"
        "   0:      GUID_partition_scheme                        *500.3 GB   disk0\n"
        "   1:                        EFI EFI                     209.7 MB   disk0s1\n"
        "   2:                 Apple_APFS Container disk1         500.1 GB   disk0s2\n"
        "\n"
        "/dev/disk1 (synthesized):\n"
        "   #:                       TYPE NAME                    SIZE       IDENTIFIER\n"
        "   0:      APFS Container Scheme -                      +500.1 GB   disk1\n"
        "                                 Physical Store disk0s2\n"
        "   1:                APFS Volume Macintosh HD            15.0 GB    disk1s1\n"
        "   2:                APFS Volume Macintosh HD - Data     180.0 GB   disk1s2\n"
        "   3:                APFS Volume Preboot                 300.0 MB   disk1s3\n"
        "   4:                APFS Volume VM                      1.0 GB     disk1s4\n");
}

// The name is compared exactly, case included, and without a /dev/ prefix.
QString StartupInfoPage(const QString& what)
{
    // The root page leads from the mount point to the device: disk1s1 is the volume and disk1 the
    // whole disk it belongs to.
    if (what == QLatin1String("/"))
        return QStringLiteral("   Device Identifier:         disk1s1\n"
                              "   Part of Whole:             disk1\n"
                              "   Volume Name:               Macintosh HD\n"
                              "   Booter Disk:               disk1s1\n");
    // An unmounted partition with a file system and no mount point line. The three sizes agree:
    // 409600 units of 512 bytes make 209715200 bytes, or 209.7 MB.
    if (what == QLatin1String("disk0s1"))
        return QStringLiteral("   Volume Name:               EFI\n"
                              "   Mounted:                   No\n"
                              "   Partition Type:            EFI\n"
                              "   File System Personality:   MS-DOS FAT32\n"
                              "   Total Size:                209.7 MB (209715200 Bytes) (exactly 409600 512-Byte-Units)\n"
                              "   Protocol:                  PCI-Express\n"
                              "   Ejectable:                 No\n");
    // Without a file system, the name and mounted fields hold a sentence, which must not be taken
    // for a volume name. The size equals that of container disk1: 976695384 units of 512 bytes
    // make 500068036608 bytes.
    if (what == QLatin1String("disk0s2"))
        return QStringLiteral("   Volume Name:               Not applicable (no file system)\n"
                              "   Mounted:                   Not applicable (no file system)\n"
                              "   Partition Type:            Apple_APFS\n"
                              "   Total Size:                500.1 GB (500068036608 Bytes) (exactly 976695384 512-Byte-Units)\n");
    // The size is labelled Container Total Space here, Volume Total Space on disk1s2 and Total
    // Size on the partitions, so a reader has to accept all three labels. The read-only value has
    // a remark after the Yes, so comparing the whole value with Yes fails.
    if (what == QLatin1String("disk1s1"))
        return QStringLiteral("   Volume Name:               Macintosh HD\n"
                              "   Mounted:                   Yes\n"
                              "   Mount Point:               /\n"
                              "   File System Personality:   APFS\n"
                              "   Volume Read-Only:          Yes (read-only mount flag set)\n"
                              "   Container Total Space:     500.1 GB (500068036608 Bytes) (exactly 976695384 512-Byte-Units)\n");
    if (what == QLatin1String("disk1s2"))
        return QStringLiteral("   Volume Name:               Macintosh HD - Data\n"
                              "   Mounted:                   Yes\n"
                              "   Mount Point:               /System/Volumes/Data\n"
                              "   File System Personality:   APFS\n"
                              "   Volume Total Space:        500.1 GB (500068036608 Bytes) (exactly 976695384 512-Byte-Units)\n");
    // This page and the next have neither a Mounted line nor a size; the mount point is the sole
    // sign that the volume is mounted.
    if (what == QLatin1String("disk1s3"))
        return QStringLiteral("   Volume Name:               Preboot\n"
                              "   Mount Point:               /System/Volumes/Preboot\n");
    if (what == QLatin1String("disk1s4"))
        return QStringLiteral("   Volume Name:               VM\n"
                              "   Mount Point:               /System/Volumes/VM\n");
    // Names without a page, such as disk0, disk1 or disk3s1, give an empty text rather than an
    // error message.
    return QString();
}
