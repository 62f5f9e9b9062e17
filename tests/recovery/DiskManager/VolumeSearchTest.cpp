#include "platform/disk/DeviceNames.h"
#include "platform/tools/ToolRunner.h"
#include "tests/recovery/DiskManager/StandInKept.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "tests/recovery/DiskManager/DiskImages.h"
#include "tests/support/TestTree.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Searches one image as a whole disk of the machine.
class VolumeSearch : public ::testing::Test
{
protected:
    void TearDown() override
    {
        FreeVolumes(m_volumes);
        free(m_disk);
        DeviceNames::Unregister(QStringLiteral("disk904"));
        ToolRunner::SetStandIn(QStringLiteral("diskutil"), m_diskutil);
    }
    // Returns a reference to m_volumes, not a copy: after a second call, a reference from the
    // first shows the new list, and record pointers taken from the old one dangle. The multiplier
    // is the sector size in units of 512 bytes, so 8 makes a disk of 4096-byte sectors.
    const QList<tagDriveInfo*>& Search(const QString& path, unsigned int multiplier = 1)
    {
        FreeVolumes(m_volumes);
        free(m_disk);
        // The record stays alive after the search because the tests compare its volumes with it.
        m_disk = NewDiskRecord(path, QStringLiteral("disk904"), multiplier);
        m_volumes = SearchVolumes(m_disk);
        return m_volumes;
    }
    // The partitions mmls lists, without its own table rows.
    static QList<MmlsRow> Partitions(const QString& image, const QStringList& skip = {})
    {
        QList<MmlsRow> rows;
        for (const MmlsRow& row : MmlsPartitions(image)) {
            // A row is skipped only when its whole description equals an entry of the list; with
            // the default empty list all rows stay, in the order mmls gives them.
            if (!skip.contains(row.description))
                rows << row;
        }
        return rows;
    }

    // Owned by the fixture and released with free, so it has to come from the malloc family, not
    // from new.
    tagDriveInfo* m_disk = nullptr;
    QList<tagDriveInfo*> m_volumes;
    // The disk tool's stand-in as the test found it, put back at its end.
    const ToolRunner::StandIn m_diskutil = ToolRunner::StandInOf(QStringLiteral("diskutil"));
};

// Checks what a volume takes over from its disk. The unary plus hands gtest a plain value instead
// of a reference to the field; it also widens one-byte fields to int, so a failure prints a number
// and not a character.
void ExpectCommonFields(const tagDriveInfo* disk, const tagDriveInfo* volume)
{
    EXPECT_EQ(+volume->dwParentId, +disk->dwId);
    EXPECT_EQ(+volume->dwVolumeKind, 0u);
    EXPECT_EQ(+volume->dwDevicePathLength, +disk->dwDevicePathLength);
    // The path length counts bytes, not UTF-16 units, so it can serve as the memcmp size directly.
    EXPECT_EQ(memcmp(+volume->wszDevicePath, +disk->wszDevicePath, +disk->dwDevicePathLength), 0);
    EXPECT_STREQ(volume->szSerialNumber, disk->szSerialNumber);
    EXPECT_EQ(+volume->dwSectorMultiplier, +disk->dwSectorMultiplier);
    EXPECT_NE(+volume->szSizeText[0], 0);
}

// Translates a record's file system code into blkid's TYPE word. blkid says "vfat" for FAT12,
// FAT16 and FAT32 alike, so the FAT width has to be checked elsewhere. The default stands for code
// 0, HFS+, so the function suits only volumes of these four kinds.
const char* BlkidTypeFor(uint8_t code)
{
    switch (code) {
    case 2: return "vfat";
    case 3: return "exfat";
    case 4: return "ntfs";
    default: return "hfsplus";
    }
}

TEST_F(VolumeSearch, MbrWithExtendedPartitionMatchesMmlsAndBlkid)
{
    const QString image = ImagePath(QStringLiteral("mbr.img"));
    for (unsigned int multiplier : {1u, 0u}) { // a block size of 0 is taken as 512
        const auto& volumes = Search(image, multiplier);
        const QList<MmlsRow> rows = Partitions(image);
        QList<MmlsRow> data;
        // mmls describes an MBR partition by its type byte. The FAT, NTFS and exFAT rows contain
        // one of the two words, while the rows of the extended partition that holds the logical
        // ones contain neither and drop out.
        for (const MmlsRow& row : rows) {
            if (row.description.contains(QLatin1String("FAT")) || row.description.contains(QLatin1String("NTFS")))
                data << row;
        }
        // Both lists are indexed together below, so a difference in length has to end the test
        // here.
        ASSERT_EQ(volumes.size(), data.size());
        ASSERT_EQ(volumes.size(), 4);
        const char* names[] = {"FAT", "NTFS", "FAT", "ExFAT"};
        // The first three are the type bytes of the partition table: 0x06 for FAT16, 0x07 for
        // NTFS, 0x0C for FAT32. The exFAT volume carries 3 instead, the same number as its file
        // system code.
        const uint8_t types[] = {0x06, 0x07, 0x0C, 0x03};
        for (int i = 0; i < volumes.size(); ++i) {
            const tagDriveInfo* v = volumes[i];
            ExpectCommonFields(m_disk, v);
            EXPECT_EQ(static_cast<long long>(+v->llStartSector), data[i].start);
            EXPECT_EQ(+v->llSectorCount, data[i].length);
            EXPECT_EQ(+v->llHFSBaseSector, +v->llStartSector);
            // An MBR entry has no name field, so volumes are numbered from 1 in the order found:
            // index 0 is "Drive 1".
            EXPECT_EQ(VolumeName(v), QStringLiteral("Drive %1").arg(i + 1));
            EXPECT_EQ(DisplayName(v), VolumeName(v));
            EXPECT_STREQ(v->szFileSystemName, names[i]);
            EXPECT_EQ(+v->bPartitionType, types[i]);
            EXPECT_EQ(+v->bMapKind, 3);
            EXPECT_EQ(+v->dwVolumeIndex, static_cast<uint32_t>(i + 1));
            // mmls counts sectors and blkid is asked by byte offset, hence the factor: a partition
            // at sector 2048 is probed at byte 1048576.
            EXPECT_EQ(QString::fromLatin1(BlkidTypeFor(+v->bFileSystem)),
                      BlkidValue(image, data[i].start * 512, QStringLiteral("TYPE")));
        }
        // The NTFS volume keeps its cluster size and MFT position.
        EXPECT_EQ(+volumes[1]->bFileSystem, 4);
        EXPECT_GT(+volumes[1]->wSectorsPerCluster, 0);
        EXPECT_GT(+volumes[1]->llMFTSector, 0u);
    }
}

TEST_F(VolumeSearch, GptListsDataVolumesAndSkipsEfiAndBooter)
{
    const QString image = ImagePath(QStringLiteral("gpt.img"));
    const auto& volumes = Search(image);
    // Keyed by partition name, so rows sharing a description, such as several unallocated gaps,
    // collapse into the last one. The partitions looked up below therefore need distinct names.
    QHash<QString, MmlsRow> rows;
    for (const MmlsRow& row : MmlsPartitions(image))
        rows.insert(row.description, row);
    ASSERT_EQ(volumes.size(), 4);

    struct Expected
    {
        const char* partition;
        const char* name;
        const char* fileSystem;
        uint8_t code;
    };
    // Volumes are named after their partition except in the APFS case, where the partition
    // "Container" yields the volume "Sierra" held inside it. FAT is named with its width here,
    // whereas the MBR test expects plain "FAT".
    const Expected expected[] = {{"Fat Data", "Fat Data", "FAT16", 2},
                                 {"Ntfs Data", "Ntfs Data", "NTFS", 4},
                                 {"Mac Data", "Mac Data", "HFS+", 0},
                                 {"Container", "Sierra", "APFS", 6}};
    for (int i = 0; i < 4; ++i) {
        const tagDriveInfo* v = volumes[i];
        const MmlsRow row = rows.value(QString::fromLatin1(expected[i].partition));
        ExpectCommonFields(m_disk, v);
        EXPECT_EQ(static_cast<long long>(+v->llStartSector), row.start) << expected[i].partition;
        // For the APFS volume this is the length of the whole container partition, since APFS
        // volumes share their container's space and have no fixed extent of their own.
        EXPECT_EQ(+v->llSectorCount, row.length) << expected[i].partition;
        EXPECT_EQ(VolumeName(v), QString::fromLatin1(expected[i].name));
        EXPECT_STREQ(v->szFileSystemName, expected[i].fileSystem);
        EXPECT_EQ(+v->bFileSystem, expected[i].code);
    }
    // In these tests the map kind is 1 for an Apple map, 2 for GPT, 3 for MBR and 0 for a disk
    // without a map.
    EXPECT_EQ(+volumes[0]->bMapKind, 2);
    EXPECT_EQ(BlkidValue(image, rows.value(QStringLiteral("Fat Data")).start * 512, QStringLiteral("VERSION")),
              QStringLiteral("FAT16"));

    // The APFS volume comes from the container's superblocks.
    const tagDriveInfo* apfs = volumes[3];
    EXPECT_EQ(+apfs->bAPFSVolume, 1);
    EXPECT_EQ(+apfs->bAPFSListed, 1);
    EXPECT_EQ(+apfs->bMounted, 1);
    EXPECT_EQ(+apfs->bFileVault, 0);
    EXPECT_EQ(+apfs->APFSVolumeEntry.dwBlockSize, 4096u);
    EXPECT_EQ(+apfs->APFSVolumeEntry.bKind, 5);
    EXPECT_STREQ(apfs->APFSVolumeEntry.szVolumeName, "Sierra");
    EXPECT_EQ(+apfs->dwAPFSContainer, +apfs->APFSVolumeEntry.dwContainerId);
    // The length is in bytes and fromUtf16 wants units: the 15 characters of "/Volumes/Sierra"
    // take 30 bytes.
    EXPECT_EQ(QString::fromUtf16(+apfs->wszMountPoint, static_cast<int>(+apfs->dwMountPointLength / 2)),
              QStringLiteral("/Volumes/Sierra"));
    // Record ids follow each other within one search.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(+volumes[i]->dwId, volumes[i - 1]->dwId + 1);
}

// The reserved partition comes first in the table and holds no file system. It must not be listed,
// and it must not keep the search from going on to the data partition at sector 4096.
TEST_F(VolumeSearch, GptWithMicrosoftReservedFirstListsTheNtfsVolume)
{
    const QString image = ImagePath(QStringLiteral("gpt-msr.img"));
    const auto& volumes = Search(image);
    ASSERT_EQ(volumes.size(), 1);
    EXPECT_EQ(VolumeName(volumes[0]), QStringLiteral("Windows"));
    EXPECT_STREQ(volumes[0]->szFileSystemName, "NTFS");
    EXPECT_EQ(+volumes[0]->llStartSector, 4096u);
    EXPECT_EQ(+volumes[0]->llSectorCount, 16384);
}

// GPTs of Linux systems: whatever the first partition's type, every data
// partition is listed where mmls places it, named by the file system blkid
// finds in it and by none when blkid finds none it is not FAT/NTFS/exFAT/HFS+.
TEST_F(VolumeSearch, GptWithLinuxPartitionsListsEveryPartitionWithItsFileSystem)
{
    const struct
    {
        const char* image;
        int volumes;
    } cases[] = {{"gpt-linux.img", 2}, {"gpt-efi-linux.img", 2}};
    for (const auto& c : cases) {
        const QString image = ImagePath(QString::fromLatin1(c.image));
        const QList<MmlsRow> rows = Partitions(image, {QStringLiteral("EFI System")});
        // Pins the number of rows mmls gives, so that an empty answer from the tool cannot agree
        // with an empty search.
        ASSERT_EQ(rows.size(), c.volumes) << c.image;
        const auto& volumes = Search(image);
        ASSERT_EQ(volumes.size(), rows.size()) << c.image;
        for (int i = 0; i < rows.size(); ++i) {
            const tagDriveInfo* v = volumes[i];
            const MmlsRow& row = rows[i];
            ExpectCommonFields(m_disk, v);
            EXPECT_EQ(VolumeName(v), row.description) << c.image;
            EXPECT_EQ(static_cast<long long>(+v->llStartSector), row.start) << c.image;
            EXPECT_EQ(+v->llSectorCount, row.length) << c.image;
            EXPECT_EQ(+v->bMapKind, 2) << c.image;
            const QString type = BlkidValue(image, row.start * 512, QStringLiteral("TYPE"));
            // Stays empty for a partition that is not FAT, such as a Linux file system. For FAT,
            // blkid's VERSION ("FAT16", "FAT32") is just the name the record should carry.
            QString expected;
            if (type == QLatin1String("vfat"))
                expected = BlkidValue(image, row.start * 512, QStringLiteral("VERSION"));
            EXPECT_EQ(QString::fromLatin1(v->szFileSystemName), expected)
                << c.image << " " << row.description.toStdString() << " holds " << type.toStdString();
            // Code 0 is also the code of HFS+, so for an unrecognised file system it is the empty
            // name, checked above, that tells the two apart.
            EXPECT_EQ(+v->bFileSystem, expected.isEmpty() ? 0 : 2) << c.image;
        }
    }
}

// A GPT header whose entry size or entry count is damaged: the table is read
// as the usual 128 entries of 128 bytes, bounded by what was read, and lists
// the volumes of the undamaged disk (an entry size no entry of which fits
// the first sectors hid every one of them).
TEST_F(VolumeSearch, GptHeaderWithADamagedEntryFieldListsTheSameVolumes)
{
    const QString original = ImagePath(QStringLiteral("gpt.img"));
    // Positions are copied out as numbers because the searches in the loop free the records they
    // come from.
    QList<std::pair<long long, long long>> want;
    for (const tagDriveInfo* v : Search(original))
        want << std::pair<long long, long long>(+v->llStartSector, +v->llSectorCount);
    ASSERT_EQ(want.size(), 4);
    const struct
    {
        const char* what;
        int offset;   // in the header
        uint32_t value;
    } cases[] = {{"entry size of 1 MiB", 84, 1u << 20}, {"entry count of 2^32 - 1", 80, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestTree tree;
        const QString disk = tree.Path(QStringLiteral("disk.img"));
        ASSERT_TRUE(QFile::copy(original, disk));
        QFile file(disk);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The GPT header fills sector 1, so the entry count lies at byte 592 and the entry size at
        // byte 596. Nothing else is changed, which leaves the header's checksum out of step with
        // its contents.
        ASSERT_TRUE(file.seek(512 + c.offset));
        const uint32_t value = qToLittleEndian(c.value);
        ASSERT_EQ(file.write(reinterpret_cast<const char*>(&value), 4), 4);
        // Closing flushes QFile's buffer; the search opens the image by itself and would otherwise
        // read the undamaged header.
        file.close();
        QList<std::pair<long long, long long>> listed;
        for (const tagDriveInfo* v : Search(disk))
            listed << std::pair<long long, long long>(+v->llStartSector, +v->llSectorCount);
        EXPECT_EQ(listed, want);
    }
}

TEST_F(VolumeSearch, AppleMapWithPlainHfsAndFreeSpace)
{
    const QString image = ImagePath(QStringLiteral("apm-hfs.img"));
    const auto& volumes = Search(image);
    const QList<MmlsRow> rows = Partitions(image, {QStringLiteral("Apple_partition_map"), QStringLiteral("Table"),
                                                   QStringLiteral("Unallocated")});
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(volumes.size(), 2);

    // Plain HFS starts at its first allocation block.
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The master directory block of an HFS volume lies 1024 bytes, two sectors, into its
    // partition.
    file.seek((rows[0].start + 2) * 512);
    const QByteArray mdb = file.read(512);
    ASSERT_TRUE(mdb.startsWith("BD"));
    // A big-endian 16-bit field at byte 28 gives the first allocation block's sector, counted from
    // the partition's start. The casts keep a byte of 0x80 or more from being sign-extended where
    // char is signed: bytes 01 90 give 400.
    const int firstBlockSector = (static_cast<uint8_t>(mdb[28]) << 8) | static_cast<uint8_t>(mdb[29]);

    const tagDriveInfo* hfs = volumes[0];
    ExpectCommonFields(m_disk, hfs);
    EXPECT_EQ(VolumeName(hfs), QStringLiteral("Classic"));
    EXPECT_STREQ(hfs->szFileSystemName, "HFS");
    EXPECT_EQ(+hfs->bFileSystem, 1);
    EXPECT_EQ(static_cast<long long>(+hfs->llStartSector), rows[0].start + firstBlockSector);
    // The base stays at the partition's start while the start sector moves on to the allocation
    // blocks; the two differ by firstBlockSector.
    EXPECT_EQ(static_cast<long long>(+hfs->llHFSBaseSector), rows[0].start);
    // It ends where its partition ends.
    EXPECT_EQ(static_cast<long long>(+hfs->llStartSector) + hfs->llSectorCount, rows[0].start + rows[0].length);
    // The map's entry for itself counts too: map, HFS volume and free space make three.
    EXPECT_EQ(+hfs->llMapEntryCount, 3u);
    EXPECT_EQ(+hfs->bMapKind, 1);

    const tagDriveInfo* space = volumes[1];
    // Free space has no volume name, as the next check shows, so the name to display is made up
    // and numbered from 0. It is marked as a system area.
    EXPECT_EQ(DisplayName(space), QStringLiteral("FreeSpace0"));
    EXPECT_EQ(+space->wszVolumeName[0], 0);
    EXPECT_EQ(+space->bSystemArea, 1);
    EXPECT_EQ(static_cast<long long>(+space->llStartSector), rows[1].start);
    EXPECT_EQ(+space->llSectorCount, rows[1].length);
}

TEST_F(VolumeSearch, AppleMapWithHfsPlusFromXorriso)
{
    const QString image = ImagePath(QStringLiteral("apm-hfsplus.iso"));
    const auto& volumes = Search(image);
    MmlsRow hfs{};
    for (const MmlsRow& row : MmlsPartitions(image)) {
        if (row.description == QLatin1String("Apple_HFS"))
            hfs = row;
    }
    ASSERT_EQ(volumes.size(), 1);
    EXPECT_EQ(VolumeName(volumes[0]), QStringLiteral("HFSPLUS_Hybrid"));
    EXPECT_STREQ(volumes[0]->szFileSystemName, "HFS+");
    EXPECT_EQ(+volumes[0]->bFileSystem, 0);
    // HFS+ counts its blocks from the volume's own start, and its record from an Apple map has
    // base 0, unlike the plain HFS record, whose base is its partition's start.
    EXPECT_EQ(+volumes[0]->llHFSBaseSector, 0u);
    EXPECT_EQ(static_cast<long long>(+volumes[0]->llStartSector), hfs.start);
    EXPECT_EQ(+volumes[0]->llSectorCount, hfs.length);
}

TEST_F(VolumeSearch, VolumesWithoutPartitionTable)
{
    struct Case
    {
        const char* image;
        const char* name;
        const char* fileSystem;
        uint8_t code;
        uint8_t partitionType;
    };
    // Without a table there is no type byte to read, yet FAT volumes still get one that suits
    // their width, 0x0B or 0x04; exFAT and NTFS get 0. A volume without a label gets a made-up
    // "Untitled" name that tells its file system.
    const Case cases[] = {
        {"floppy-fat32.img", "CAMERA", "FAT32", 2, 0x0B},
        {"floppy-fat16.img", "SMALL16", "FAT16", 2, 0x04},
        {"floppy-exfat.img", "FloppyEx", "ExFAT", 3, 0},
        {"floppy-exfat-nolabel.img", "Untitled-ExFAT", "ExFAT", 3, 0},
        {"floppy-ntfs.img", "NtVol", "NTFS", 4, 0},
        {"floppy-ntfs-nolabel.img", "Untitled-NT", "NTFS", 4, 0},
    };
    for (const Case& c : cases) {
        const QString image = ImagePath(QString::fromLatin1(c.image));
        const auto& volumes = Search(image);
        ASSERT_EQ(volumes.size(), 1) << c.image;
        const tagDriveInfo* v = volumes[0];
        EXPECT_EQ(VolumeName(v), QString::fromLatin1(c.name)) << c.image;
        EXPECT_STREQ(v->szFileSystemName, c.fileSystem) << c.image;
        EXPECT_EQ(+v->bFileSystem, c.code) << c.image;
        EXPECT_EQ(+v->bPartitionType, c.partitionType) << c.image;
        EXPECT_EQ(+v->llStartSector, 0u) << c.image;
        EXPECT_EQ(+v->bMapKind, 0) << c.image;
        const long long fileSectors = QFile(image).size() / 512;
        EXPECT_GT(+v->llSectorCount, 0) << c.image;
        // A file system may leave sectors at the end of the device unused, so its size is only
        // bounded by the image, not equal to it.
        EXPECT_LE(+v->llSectorCount, fileSectors) << c.image;
        // Labels as the outside readers see them.
        const QString label = BlkidValue(image, 0, QStringLiteral("LABEL"));
        // For NTFS the two outside readers are compared with each other; the record's name was
        // already checked against the table. An exFAT volume without a label is left out, because
        // its made-up name has no counterpart in blkid's answer.
        if (c.code == 4) {
            EXPECT_EQ(FsstatVolumeName(image, 0), label) << c.image;
        } else if (c.code == 2 || (c.code == 3 && !label.isEmpty())) {
            EXPECT_EQ(VolumeName(v), label) << c.image;
        }
    }
}

// Cards formatted on the whole device with small clusters are volumes too:
// the file system, label and size are those fsstat reads.
TEST_F(VolumeSearch, PartitionlessFatWithSmallClusters)
{
    const struct
    {
        const char* image;
        const char* fileSystem;
    } cases[] = {
        {"floppy-fat12-s1.img", "FAT"},   {"floppy-fat12-s2.img", "FAT"},   {"floppy-fat12-s4.img", "FAT"},
        {"floppy-fat16-s1.img", "FAT16"}, {"floppy-fat16-s2.img", "FAT16"}, {"floppy-fat16-s4.img", "FAT16"},
        {"floppy-fat32-s1.img", "FAT32"}, {"floppy-fat32-s2.img", "FAT32"}, {"floppy-fat32-s4.img", "FAT32"},
    };
    for (const auto& c : cases) {
        const QString image = ImagePath(QString::fromLatin1(c.image));
        const auto& volumes = Search(image);
        ASSERT_EQ(volumes.size(), 1) << c.image;
        const tagDriveInfo* v = volumes[0];
        const QString fsstatType = FsstatValue(image, 0, QStringLiteral("File System Type"));
        // Makes sure fsstat really read a FAT volume, since the values it gives below are what the
        // record is measured against.
        ASSERT_TRUE(fsstatType.startsWith(QLatin1String("FAT"))) << c.image;
        // FAT12 is named plain "FAT", without its width, so the expected names come from the table
        // and not from fsstat's type.
        EXPECT_STREQ(v->szFileSystemName, c.fileSystem) << c.image << " is " << fsstatType.toStdString();
        EXPECT_EQ(+v->bFileSystem, 2) << c.image;
        EXPECT_EQ(VolumeName(v), FsstatValue(image, 0, QStringLiteral("Volume Label (Boot Sector)"))) << c.image;
        const QString range = FsstatValue(image, 0, QStringLiteral("Total Range"));
        // fsstat prints an inclusive range: of "0 - 2879" the part after the last space is 2879,
        // which means 2880 sectors.
        EXPECT_EQ(+v->llSectorCount, range.section(QLatin1Char(' '), -1).toLongLong() + 1) << c.image;
    }
}

// The image of a Mac's APFS partition: the container's volume is listed,
// on 512- and 4096-byte-sector disks alike.
TEST_F(VolumeSearch, ApfsContainerAtSectorZeroListsItsVolume)
{
    const QString image = ImagePath(QStringLiteral("bare-apfs.img"));
    for (unsigned int multiplier : {1u, 8u}) {
        const auto& volumes = Search(image, multiplier);
        ASSERT_EQ(volumes.size(), 1) << multiplier;
        const tagDriveInfo* v = volumes[0];
        ExpectCommonFields(m_disk, v);
        EXPECT_EQ(VolumeName(v), QStringLiteral("Sierra"));
        EXPECT_STREQ(v->szFileSystemName, "APFS");
        EXPECT_EQ(+v->bFileSystem, 6);
        EXPECT_EQ(+v->bAPFSVolume, 1);
        EXPECT_EQ(+v->llStartSector, 0u);
        // The count is in the disk's own sectors: an image of 1 MiB would have 2048 of them with
        // multiplier 1 and 256 with multiplier 8.
        EXPECT_EQ(+v->llSectorCount, QFile(image).size() / (512LL * multiplier));
    }
}

TEST_F(VolumeSearch, DiskWithoutMapIsOneVolumeNamedFromTheDiskTool)
{
    const QString image = ImagePath(QStringLiteral("bare-hfsplus.img"));
    // No tool answers: the disk is one volume with the name the volume
    // gives itself, as fsstat reads it.
    ToolRunner::SetStandIn(QStringLiteral("diskutil"), [](const QStringList&) { return ToolOutput{}; });
    // This refers to the fixture's list, so it can be used only until the loop below searches
    // again.
    const auto& plain = Search(image);
    ASSERT_EQ(plain.size(), 1);
    // Rules out that the comparison after it passes with two empty names.
    EXPECT_FALSE(FsstatVolumeName(image, 0).isEmpty());
    EXPECT_EQ(VolumeName(plain[0]), FsstatVolumeName(image, 0));
    EXPECT_STREQ(plain[0]->szFileSystemName, "HFS+");
    EXPECT_EQ(+plain[0]->llSectorCount, QFile(image).size() / 512);
    EXPECT_EQ(+plain[0]->bMapKind, 0);

    struct Case
    {
        QByteArray answer;
        int volumes;
        const char* name;
    };
    // What the tool says about the disk decides whether it is listed and under which name. "Not
    // applicable" and the Preboot answer keep the volume but name it after the device, not by the
    // name in its own header. The mount point /private/var/vm and a size of 0 both drop it. "Work
    // - Data" loses its suffix and becomes "Work".
    const Case cases[] = {
        {"   Volume Name:              Gamma\n   Mount Point:              /Volumes/Gamma\n", 1, "Gamma"},
        {"   Volume Name:              Not applicable (no file system)\n", 1, "disk904"},
        {"   Volume Name:              Hidden\n   Mount Point:              /private/var/vm\n", 0, ""},
        {"   Volume Name:              Empty\n   Disk Size:                0 B (0 Bytes) (exactly 0 512-Byte-Units)\n"
         "   Total Size:               0 B (0 Bytes) (exactly 0 512-Byte-Units)\n", 0, ""},
        {"   Volume Name:              Preboot\n   Mount Point:              /private/var/x\n", 1, "disk904"},
        {"   Volume Name:              Work - Data\n   File System Personality:  ExFAT\n", 1, "Work"},
    };
    for (const Case& c : cases) {
        const QByteArray answer = c.answer;
        ToolRunner::SetStandIn(QStringLiteral("diskutil"), [answer](const QStringList&) {
            return ToolOutput::Printed(QString::fromUtf8(answer));
        });
        const auto& volumes = Search(image);
        ASSERT_EQ(volumes.size(), c.volumes) << c.answer.constData();
        if (c.volumes) {
            EXPECT_EQ(VolumeName(volumes[0]), QString::fromLatin1(c.name)) << c.answer.constData();
        }
    }
    // The list still holds the result of the last case. The image is HFS+, but that answer said
    // ExFAT, so the tool's word on the file system outranks what the search reads from the disk.
    EXPECT_STREQ(m_volumes[0]->szFileSystemName, "ExFAT");
}

// Classic HFS on the whole device is HFS, whether the disk tool names its
// personality ("HFS") or knows nothing of it; it starts at its first
// allocation block, its master directory block at the HFS base.
TEST_F(VolumeSearch, BareClassicHfsIsListedAsHfs)
{
    const QString image = ImagePath(QStringLiteral("bare-hfs.img"));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    file.seek(1024);
    const QByteArray mdb = file.read(512);
    ASSERT_TRUE(mdb.startsWith("BD"));
    const int firstBlockSector = (static_cast<uint8_t>(mdb[28]) << 8) | static_cast<uint8_t>(mdb[29]);
    // An empty answer leaves the name to the volume itself, "Bare Classic"; a name given by the
    // tool replaces it. The start sector must be the same in both cases.
    const struct
    {
        const char* answer;
        const char* name;
    } cases[] = {
        {"", "Bare Classic"},
        {"   Volume Name:              Told\n   File System Personality:  HFS\n", "Told"},
    };
    for (const auto& c : cases) {
        const QString answer = QString::fromLatin1(c.answer);
        ToolRunner::SetStandIn(QStringLiteral("diskutil"),
                               [answer](const QStringList&) { return ToolOutput::Printed(answer); });
        const auto& volumes = Search(image);
        ASSERT_EQ(volumes.size(), 1) << c.answer;
        const tagDriveInfo* v = volumes[0];
        EXPECT_EQ(VolumeName(v), QString::fromLatin1(c.name)) << c.answer;
        EXPECT_STREQ(v->szFileSystemName, "HFS") << c.answer;
        EXPECT_EQ(+v->bFileSystem, 1) << c.answer;
        EXPECT_EQ(+v->llHFSBaseSector, 0u) << c.answer;
        // There is no partition in front, so the field of the master directory block is the
        // absolute sector as it stands.
        EXPECT_EQ(static_cast<long long>(+v->llStartSector), firstBlockSector) << c.answer;
        // It ends with the disk, not past it.
        EXPECT_EQ(static_cast<long long>(+v->llStartSector) + v->llSectorCount, file.size() / 512) << c.answer;
    }
}

// Hand-made damaged and rare maps.

QByteArray BigEndian32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    // Shifts by 24, 16, 8 and 0 put the highest byte first, and the cast keeps the low eight bits:
    // 300 becomes 00 00 01 2C.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (24 - 8 * i));
    return bytes;
}

// Writes one Apple partition map entry: the signature, then the number of map entries, first block
// and block count, all big-endian, then name and type. Each replacement is as long as what it
// replaces, so the image keeps its size. The strings are written without a terminator, so the
// image must be zero-filled beforehand and a name must fit the 32 bytes before the type.
void PutMapEntry(QByteArray& image, int offset, uint32_t count, uint32_t first, uint32_t blocks, const char* name,
                 const char* type)
{
    image.replace(offset, 2, "PM");
    image.replace(offset + 4, 4, BigEndian32(count));
    image.replace(offset + 8, 4, BigEndian32(first));
    image.replace(offset + 12, 4, BigEndian32(blocks));
    image.replace(offset + 16, static_cast<int>(strlen(name)), name);
    image.replace(offset + 48, static_cast<int>(strlen(type)), type);
}

// Sector 0 is left blank and states no block size, so the search can tell the size only from where
// the map entries lie.
TEST_F(VolumeSearch, AppleMapOfTwoSectorBlocksDoublesPositions)
{
    TestTree tree;
    QByteArray image(64 * 1024, '\0');
    // 1024-byte map blocks: entry b sits at byte 1024 x b.
    PutMapEntry(image, 1024, 2, 1, 2, "Apple", "Apple_partition_map");
    // Positions are in map blocks of two sectors: block 8 is sector 16, and 16 blocks are 32
    // sectors.
    PutMapEntry(image, 2048, 2, 8, 16, "Twice", "Apple_HFS");
    // The HFS+ header lies 1024 bytes into the volume whatever the map's block size, so here the
    // offset of 2 is not doubled.
    image.replace((16 + 2) * 512, 2, "H+");
    const auto& volumes = Search(tree.Write(QStringLiteral("apm1024.img"), image));
    ASSERT_EQ(volumes.size(), 1);
    EXPECT_EQ(VolumeName(volumes[0]), QStringLiteral("Twice"));
    EXPECT_EQ(+volumes[0]->llStartSector, 16u);
    EXPECT_EQ(+volumes[0]->llSectorCount, 32);
    EXPECT_STREQ(volumes[0]->szFileSystemName, "HFS+");
}

TEST_F(VolumeSearch, HfsWrapperGivesTheEmbeddedHfsPlusVolume)
{
    TestTree tree;
    QByteArray image(256 * 1024, '\0');
    PutMapEntry(image, 512, 2, 1, 63, "Apple", "Apple_partition_map");
    PutMapEntry(image, 1024, 2, 64, 300, "Wrapped", "Apple_HFS");
    // Master directory block at partition sector 2: 512-byte allocation
    // blocks from sector 4, an embedded HFS+ volume from block 8.
    const int mdb = (64 + 2) * 512;
    image.replace(mdb, 2, "BD");
    // The allocation block size, and below it the sector of the first allocation block, 4.
    // Together they turn the embedded volume's block number into a sector.
    image.replace(mdb + 20, 4, BigEndian32(512));
    image[mdb + 28] = 0;
    image[mdb + 29] = 4;
    // A Pascal string: the length byte 0x0b, 11, then the 11 characters. The hex escape ends at
    // "O" because that is no hex digit; a name beginning with a letter from A to F would be
    // swallowed into it.
    image.replace(mdb + 36, 12, QByteArray("\x0bOld Wrapper", 12));
    // Marks the wrapper as holding an HFS+ volume; the two bytes after the signature are its first
    // allocation block, 8.
    image.replace(mdb + 124, 2, "H+");
    image[mdb + 126] = 0;
    image[mdb + 127] = 8;
    // The embedded volume starts at 64 + 8 + 4 = 76: 4096-byte blocks, 30 of them.
    const int header = (76 + 2) * 512;
    image.replace(header, 2, "H+");
    image.replace(header + 40, 4, BigEndian32(4096));
    image.replace(header + 44, 4, BigEndian32(30));
    const auto& volumes = Search(tree.Write(QStringLiteral("wrapper.img"), image));
    ASSERT_EQ(volumes.size(), 1);
    // The name is the wrapper's, while position, size and file system are those of the embedded
    // volume. Its size is 30 blocks of 4096 bytes, 240 sectors, not the 300 of the partition.
    EXPECT_EQ(VolumeName(volumes[0]), QStringLiteral("Old Wrapper"));
    EXPECT_EQ(+volumes[0]->llStartSector, 76u);
    EXPECT_EQ(+volumes[0]->llSectorCount, 240);
    EXPECT_STREQ(volumes[0]->szFileSystemName, "HFS+");
    EXPECT_EQ(+volumes[0]->bFileSystem, 0);
}

TEST_F(VolumeSearch, HugeAppleMapCountEndsInBoundedTime)
{
    TestTree tree;
    // The image has only 128 sectors, so nearly all the claimed entries would lie past its end.
    QByteArray image(64 * 1024, '\0');
    // The map claims four thousand million entries in a map of 2^32 - 1 blocks.
    PutMapEntry(image, 512, 0xFFFFFFFF, 1, 0xFFFFFFFF, "Apple", "Apple_partition_map");
    PutMapEntry(image, 1024, 0xFFFFFFFF, 10, 20, "Real", "Apple_HFS");
    // "HX" is the signature of HFSX, the case-sensitive form of HFS+, at the header's place two
    // sectors into the partition.
    image.replace((10 + 2) * 512, 2, "HX");
    QElapsedTimer timer;
    timer.start();
    const auto& volumes = Search(tree.Write(QStringLiteral("huge.img"), image));
    // In milliseconds. The limit is generous for a slow machine, yet far too short for reading
    // four thousand million entries one by one.
    EXPECT_LT(timer.elapsed(), 10000);
    ASSERT_EQ(volumes.size(), 1);
    EXPECT_STREQ(volumes[0]->szFileSystemName, "HFSX");
    EXPECT_EQ(+volumes[0]->llSectorCount, 20);

    // Without a known disk size the end of the source ends the walk.
    m_disk->llDiskSize = 0;
    // Search is not used here because it would make a new disk record and lose the size of 0 just
    // set. The old records are freed first, as the assignment below drops the pointers to them.
    FreeVolumes(m_volumes);
    timer.restart();
    m_volumes = SearchVolumes(m_disk);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(m_volumes.size(), 1);
}

// Tables that claim sectors past the disk's end: a volume running past it is
// cut there and says so; one starting past it, or (GPT) ending before it
// starts, is not listed. The tables are written by partition_table.py over a
// 64 MiB disk whose FAT volume mkfs.fat made at sector 2048.
TEST_F(VolumeSearch, TablesClaimingMoreThanTheDiskAreCutToIt)
{
    // A MiB is 2048 sectors, so the disk has 131072; a volume from sector 2048 to its end has
    // 129024.
    constexpr long long kDiskSectors = 64 * 2048;
    struct Case
    {
        const char* what;
        const char* table;
        long long first;
        long long count;
        const char* type;
        int listed;   // volumes listed
        long long sectors;
    };
    // The claimed length 0xFFFFFFFF is just under 2 TiB. In the last case the count is negative,
    // so that first plus count gives 2048, an end far before the start.
    const Case cases[] = {
        {"MBR entry of 2 TiB", "mbr", 2048, 0xFFFFFFFFLL, "0c", 1, kDiskSectors - 2048},
        {"MBR entry starting past the end", "mbr", kDiskSectors + 2048, 4096, "0c", 0, 0},
        {"MBR entry that fits", "mbr", 2048, 8192, "0c", 1, 8192},
        {"GPT entry of 2 TiB", "gpt", 2048, 0xFFFFFFFFLL, "basic", 1, kDiskSectors - 2048},
        {"GPT entry starting at 0xFFFFFFFF", "gpt", 0xFFFFFFFFLL, 4096, "basic", 0, 0},
        {"GPT entry ending before its start", "gpt", 0xFFFFFFFFLL, 2048 - 0xFFFFFFFFLL, "basic", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestTree tree;
        const QString disk = tree.Path(QStringLiteral("disk.img"));
        QFile file(disk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kDiskSectors * 512));
        file.close();
        // mkfs.fat takes the size in KiB: (131072 - 4096) / 2 = 63488, or 62 MiB. With 1 MiB in
        // front of it, the volume leaves the last MiB of the disk free, where a GPT keeps its
        // backup.
        ASSERT_EQ(QProcess::execute(QStringLiteral("mkfs.fat"),
                                    {QStringLiteral("-F"), QStringLiteral("16"), QStringLiteral("--offset"),
                                     QStringLiteral("2048"), disk, QString::number((kDiskSectors - 4096) / 2)}),
                  0);
        ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral(SUITE_SOURCE_DIR "/tests/fixtures/partition_table.py"), disk,
                                     QLatin1String(c.table), QStringLiteral("512"), QString::number(c.first),
                                     QString::number(c.count), QLatin1String(c.type)}),
                  0);
        QElapsedTimer timer;
        timer.start();
        const auto& volumes = Search(disk);
        EXPECT_LT(timer.elapsed(), 10000);
        ASSERT_EQ(volumes.size(), c.listed);
        if (c.listed == 0)
            continue;
        EXPECT_EQ(+volumes[0]->llStartSector, 2048);
        // The length follows the table, not the FAT volume's own size: the entry of 8192 sectors
        // is reported as 8192 although the file system is larger.
        EXPECT_EQ(+volumes[0]->llSectorCount, c.sectors);
        // The flag is expected only where the listed length differs from the claimed one, so the
        // entry that fits must leave it at 0.
        EXPECT_EQ(+volumes[0]->bCutToDisk, c.sectors != c.count ? 1 : 0);
    }
}

// One unreadable sector near the start of a volume spanning the disk, on a
// device that fails a whole request touching it: the volume stays listed as
// it is listed undamaged, from its boot sector's copy when the boot sector is
// the unreadable one, from the checkpoint area's superblock copies when it
// is an APFS container's block 0; a GPT disk keeps its partitions without
// its protective MBR.
TEST_F(VolumeSearch, OneUnreadableSectorNearTheStartKeepsTheVolume)
{
    const QString fat32 = ImagePath(QStringLiteral("floppy-fat32.img"));
    const QString ntfs = ImagePath(QStringLiteral("floppy-ntfs.img"));
    QFile bootFile(fat32);
    ASSERT_TRUE(bootFile.open(QIODevice::ReadOnly));
    const QByteArray fatBoot = bootFile.read(512);
    // The boot sector's count of reserved sectors, which is also the number of the first FAT's
    // first sector, as the FAT follows the reserved area directly.
    const long long firstFat = qFromLittleEndian<quint16>(fatBoot.constData() + 14);
    QFile ntfsFile(ntfs);
    ASSERT_TRUE(ntfsFile.open(QIODevice::ReadOnly));
    const QByteArray ntfsBoot = ntfsFile.read(512);
    // The MFT's position is stored in clusters, and byte 13 holds the sectors per cluster: cluster
    // 4 with 8 sectors each is sector 32. The cast keeps a count of 128 from turning negative.
    const long long mft = qFromLittleEndian<qint64>(ntfsBoot.constData() + 48) * static_cast<unsigned char>(ntfsBoot[13]);
    // The first record an ordinary file takes, of 1 KiB.
    const long long fileRecord = mft + 64 * 2;
    // With the record further in, the search might not touch the bad sector at all, and the case
    // would pass without testing anything.
    ASSERT_LT(fileRecord, 1000) << "the record lies in the area the search reads first";
    struct Case
    {
        const char* what;
        QString image;
        long long sector;
    };
    const Case cases[] = {
        {"FAT32 boot sector", fat32, 0},
        {"FAT32 FS-info sector", fat32, 1},
        {"first sector of the first FAT", fat32, firstFat},
        {"NTFS boot sector", ntfs, 0},
        {"NTFS record of a file", ntfs, fileRecord},
        {"block 0 of an APFS container", ImagePath(QStringLiteral("bare-apfs.img")), 0},
        {"protective MBR of a GPT disk", ImagePath(QStringLiteral("gpt.img")), 0},
    };
    // Each volume's name, file system, start and length.
    const auto listed = [](const QList<tagDriveInfo*>& volumes) {
        // The values are turned into text because the next search frees the records behind them.
        QStringList lines;
        for (const tagDriveInfo* v : volumes)
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(VolumeName(v), QString::fromLatin1(v->szFileSystemName))
                         .arg(v->llStartSector)
                         .arg(v->llSectorCount);
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The undamaged image is searched first and gives the expected listing, so the cases need
        // no names or sizes of their own.
        const QStringList sound = listed(Search(c.image));
        ASSERT_FALSE(sound.isEmpty());
        // The bad sector is tied to the device path that belongs to disk904, so it acts on the
        // record Search makes and not on the image file itself.
        SetUnreadableSectors(QStringLiteral("/dev/rdisk904"), {c.sector}, UnreadableRead::FailsWhole);
        const QStringList damaged = listed(Search(c.image));
        // Cleared before the comparison and with no ASSERT in between, so a failing case cannot
        // leave the bad sector in place for later searches.
        SetUnreadableSectors(QString(), {});
        EXPECT_EQ(damaged.join(QLatin1Char('|')).toStdString(), sound.join(QLatin1Char('|')).toStdString());
    }
}

TEST_F(VolumeSearch, UnreadableDiskGivesNothing)
{
    EXPECT_TRUE(Search(QStringLiteral("/nonexistent/disk.img")).isEmpty());
}

// A plain TEST, since the fixture itself is what is being tested. gtest does not allow TEST and
// TEST_F under one suite name, hence the separate one.
TEST(VolumeSearchStandIn, TheDiskToolIsLeftAsTheTestFoundIt)
{
    ExpectTheDiskToolLeftAsFound<VolumeSearch>(false);
}

} // namespace
