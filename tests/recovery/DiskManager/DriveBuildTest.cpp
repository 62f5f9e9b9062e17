#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "tests/support/Lsblk.h"
#include "tests/support/TestLoopDisks.h"
#include "tests/support/TestTree.h"
#include "tests/recovery/DiskManager/DiskImages.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QVector>

#include <iterator>

#include <gtest/gtest.h>

namespace {

struct Listed
{
    unsigned int id;
    unsigned int parentId;
    QString name;
    QString identifier;
    QString fileSystem;
    long long start;
    long long sectors;
    long long bytes;
    unsigned int multiplier;
    bool mounted;
    bool removable;
    QString mountPoint;
    QString sizeText;
    QString devicePath;
};

QList<Listed> ListedDrives()
{
    QList<Listed> rows;
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext) {
        rows << Listed{r->dwId,
                       r->dwParentId,
                       Utf16Text(r->wszDisplayName, r->dwNameLength, 128),
                       Latin1Text(r->szVolumeIdentifier, 24),
                       Latin1Text(r->szFileSystemName, 16),
                       static_cast<long long>(r->llStartSector),
                       r->llSectorCount,
                       r->llDiskSize,
                       r->dwSectorMultiplier,
                       r->bMounted != 0,
                       r->bRemovable != 0,
                       Utf16Text(r->wszMountPoint, r->dwMountPointLength, 260),
                       Latin1Text(r->szSizeText, 32),
                       DevicePathText(r)};
    }
    return rows;
}

const Listed* ByIdentifier(const QList<Listed>& rows, const QString& identifier)
{
    for (const Listed& row : rows) {
        if (row.identifier == identifier)
            return &row;
    }
    return nullptr;
}

} // namespace

TEST(DriveBuild, ImageFolderListsDisksAndVolumesWithIds)
{
    TestTree tree;
    const QString folder = tree.MakeDiskFolder();
    ASSERT_FALSE(folder.isEmpty());
    DiskFacts::SetImageFolder(folder);
    BuildDriveList();
    const QList<Listed> rows = ListedDrives();
    DiskFacts::SetImageFolder(QString());

    // The disks first, numbered from 1, then their volumes.
    ASSERT_GE(rows.size(), 4);
    const struct
    {
        const char* name;
        long long bytes;
        const char* sizeText;
    } disks[] = {{"a-mbr Media", 100663296, "96 MB"}, {"b-gpt Media", 67108864, "64 MB"}, {"c-plain Media", 8388608, "8 MB"},
                {"d-apm Media", 4194304, "4 MB"}};
    for (unsigned int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.at(int(i)).id, i + 1);
        EXPECT_EQ(rows.at(int(i)).parentId, 0u);
        EXPECT_EQ(rows.at(int(i)).name, QLatin1String(disks[i].name));
        EXPECT_EQ(rows.at(int(i)).bytes, disks[i].bytes);
        EXPECT_EQ(rows.at(int(i)).multiplier, 1u);
        EXPECT_EQ(rows.at(int(i)).sizeText, QLatin1String(disks[i].sizeText));
    }
    QSet<unsigned int> ids;
    for (int i = 0; i < rows.size(); ++i) {
        ids.insert(rows.at(i).id);
        if (i >= 4) {
            EXPECT_NE(rows.at(i).parentId, 0u);
        }
    }
    EXPECT_EQ(ids.size(), rows.size());

    // Each volume carries its partition's identifier and the label the
    // system shows for it.
    const struct
    {
        const char* identifier;
        unsigned int parent;
        long long start;
        const char* label;
    } volumes[] = {{"disk0s1", 1, 2048, "ALPHA"},
                   {"disk0s3", 1, 20480, "LOGICONE"},
                   {"disk0s4", 1, 43008, "LOGICTWO"},
                   {"disk1s2", 2, 6144, "GAMMA"}};
    for (const auto& volume : volumes) {
        SCOPED_TRACE(volume.identifier);
        const Listed* row = ByIdentifier(rows, QLatin1String(volume.identifier));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->parentId, volume.parent);
        EXPECT_EQ(row->start, volume.start);
        EXPECT_EQ(row->name, QLatin1String(volume.label));
        EXPECT_FALSE(row->mounted);
        EXPECT_TRUE(row->mountPoint.isEmpty());
    }
}

namespace {

// What one listed volume should be, and the mmls row it must match.
struct ExpectedVolume
{
    const char* partition;  // mmls description; empty: the whole device
    const char* name;       // the name shown
    int slot;               // the identifier's number; 0: none
    const char* blkidType;
};

struct ExpectedDisk
{
    const char* image;
    QVector<ExpectedVolume> volumes;
};

long long FdiskBytes(const QString& device)
{
    // "Disk /dev/loop3: 80 MiB, 83886080 bytes, 163840 sectors"
    const QString text = RunTool(QStringLiteral("fdisk"), {QStringLiteral("-l"), device});
    const QStringList parts = text.section(QLatin1Char('\n'), 0, 0).split(QStringLiteral(", "));
    return parts.value(1).section(QLatin1Char(' '), 0, 0).toLongLong();
}

QString BlkidLabelOrVolumeName(const QString& image, long long sector)
{
    const QString label = BlkidValue(image, sector * 512, QStringLiteral("LABEL"));
    return label.isEmpty() ? FsstatVolumeName(image, sector) : label;
}

} // namespace

// Images attached as loop devices, as a person attaches them, listed from the
// system's own facts (sysfs, udev, the partition tables): each disk is what
// lsblk and fdisk report, each volume sits where mmls places it and carries
// the label blkid or fsstat reads. Where the kernel does not split a loop
// device into partitions, the table's partitions still name the volumes.
TEST(DriveBuild, LoopDevicesMatchLsblkFdiskAndMmls)
{
    TestLoopDisks loops;
    const ExpectedDisk disks[] = {
        // MBR: the logical volumes are numbered on from the extended entry's slot 3.
        {"mbr.img",
         {{"DOS FAT16 (0x06)", "MBRFAT16", 1, "vfat"},
          {"NTFS / exFAT (0x07)", "MbrNtfs", 2, "ntfs"},
          {"Win95 FAT32 (0x0c)", "MBRFAT32", 4, "vfat"},
          {"NTFS / exFAT (0x07)#2", "MbrExfat", 5, "exfat"}}},
        // GPT: the EFI and Booter partitions are not listed; the APFS container is its volume.
        {"gpt.img",
         {{"Fat Data", "GPTFAT16", 2, "vfat"},
          {"Ntfs Data", "GptNtfs", 3, "ntfs"},
          {"Mac Data", "PLUSVOL", 4, "hfsplus"},
          {"Container", "Sierra", 0, "apfs"}}},
        // Hybrid MBR: the GPT decides.
        {"hybrid.img",
         {{"Hybrid Fat", "HYBFAT", 1, "vfat"},
          {"Hybrid Ntfs", "HybNtfs", 2, "ntfs"},
          {"Hybrid Mac", "PLUSVOL", 3, "hfsplus"}}},
        // No table: one volume over the device, named by its label.
        {"floppy-exfat.img", {{"", "FloppyEx", 0, "exfat"}}},
    };
    QStringList devices;
    for (const ExpectedDisk& disk : disks) {
        const QString device = loops.Attach(ImagePath(QLatin1String(disk.image)));
        if (device.isEmpty())
            GTEST_SKIP() << "this machine lets no loop device be made";
        devices << device;
    }
    BuildDriveList();
    const QList<Listed> rows = ListedDrives();
    const QHash<QString, QJsonObject> lsblk = LsblkDevicesByName();
    const QList<DiskFact> facts = DiskFacts::Current();

    int listedDisks = 0;
    for (const Listed& row : rows)
        listedDisks += row.parentId == 0 ? 1 : 0;
    EXPECT_EQ(listedDisks, int(std::size(disks)));
    for (int d = 0; d < int(std::size(disks)); ++d) {
        const ExpectedDisk& expected = disks[d];
        const QString image = ImagePath(QLatin1String(expected.image));
        const QString kernelName = QFileInfo(devices.at(d)).fileName();
        SCOPED_TRACE(expected.image);
        QString bsdName;
        for (const DiskFact& fact : facts) {
            if (fact.whole && fact.kernelName == kernelName)
                bsdName = fact.bsdName;
        }
        ASSERT_FALSE(bsdName.isEmpty());
        const Listed* disk = nullptr;
        for (const Listed& row : rows) {
            if (row.parentId == 0 && row.devicePath == QStringLiteral("/dev/r") + bsdName)
                disk = &row;
        }
        ASSERT_NE(disk, nullptr);
        const QJsonObject device = lsblk.value(kernelName);
        EXPECT_EQ(disk->bytes, LsblkNumber(device.value(QStringLiteral("size"))));
        EXPECT_EQ(disk->bytes, FdiskBytes(devices.at(d)));
        EXPECT_EQ(disk->multiplier * 512, static_cast<unsigned int>(LsblkNumber(device.value(QStringLiteral("log-sec")))));
        EXPECT_EQ(disk->removable, LsblkNumber(device.value(QStringLiteral("rm"))) == 1);

        QList<const Listed*> volumes;
        for (const Listed& row : rows) {
            if (row.parentId == disk->id)
                volumes << &row;
        }
        ASSERT_EQ(volumes.size(), expected.volumes.size());
        // mmls rows by description; a second row of one description gets "#2".
        QHash<QString, MmlsRow> mmls;
        for (const MmlsRow& row : MmlsPartitions(image)) {
            const QString key = mmls.contains(row.description) ? row.description + QStringLiteral("#2") : row.description;
            mmls.insert(key, row);
        }
        for (int v = 0; v < volumes.size(); ++v) {
            const ExpectedVolume& want = expected.volumes.at(v);
            const Listed& volume = *volumes.at(v);
            SCOPED_TRACE(want.name);
            MmlsRow place{0, disk->bytes / 512, QString()};
            if (*want.partition) {
                ASSERT_TRUE(mmls.contains(QLatin1String(want.partition)));
                place = mmls.value(QLatin1String(want.partition));
            }
            EXPECT_EQ(volume.start, place.start);
            EXPECT_EQ(volume.sectors, place.length);
            EXPECT_EQ(volume.devicePath, disk->devicePath);
            EXPECT_EQ(volume.name, QLatin1String(want.name));
            if (QLatin1String(want.blkidType) != QLatin1String("apfs")) {
                EXPECT_EQ(volume.name, BlkidLabelOrVolumeName(image, place.start));
            }
            EXPECT_EQ(BlkidValue(image, place.start * 512, QStringLiteral("TYPE")), QLatin1String(want.blkidType));
            EXPECT_EQ(volume.identifier, want.slot ? bsdName + QStringLiteral("s%1").arg(want.slot) : QString());
            // Only a volume with an identifier is asked whether it is mounted.
            if (want.slot) {
                EXPECT_FALSE(volume.mounted);
            }
        }
    }
}

namespace {

// Runs a program to its end, `input` on its standard input; true when it
// ended well.
bool RunWell(const QString& program, const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess process;
    process.start(program, args);
    process.write(input);
    process.closeWriteChannel();
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

// Disks of 4096-byte sectors, whose extended boot records lie at sector
// addresses of that size: the logical volumes are named by their labels and
// get the identifiers of their slots, as the primary one does, like on a disk
// of 512-byte sectors. The table is written by sfdisk on the device itself.
TEST(DriveBuild, LogicalVolumesOfLargeSectorDisksAreNamedAndIdentified)
{
    TestTree tree;
    const QString image = tree.Write(QStringLiteral("mbr4k.img"), QByteArray());
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(112LL * 1024 * 1024));
    }
    {
        QProcess losetup;
        losetup.start(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"),
                                                  QStringLiteral("--sector-size"), QStringLiteral("4096"), image});
        if (!losetup.waitForFinished(30000) || losetup.exitCode() != 0)
            GTEST_SKIP() << "this machine lets no loop device be made";
        const QString device = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
        // In 4096-byte sectors: a FAT16 primary, then an extended partition
        // holding two FAT16 logical volumes.
        const bool written = RunWell(QStringLiteral("sfdisk"), {QStringLiteral("-q"), device},
                                     "label: dos\n"
                                     "start=256, size=8192, type=6\n"
                                     "start=8448, size=18176, type=f\n"
                                     "start=8704, size=8192, type=6\n"
                                     "start=17152, size=8192, type=6\n");
        RunWell(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
        ASSERT_TRUE(written);
    }
    const struct
    {
        long long start;   // in 4096-byte sectors
        const char* label;
    } volumes[] = {{256, "PRIMARY4K"}, {8704, "LOGICAL1"}, {17152, "LOGICAL2"}};
    for (const auto& v : volumes) {
        const QString fs = tree.Write(QStringLiteral("fs.img"), QByteArray());
        QFile file(fs);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(8192LL * 4096));
        file.close();
        ASSERT_TRUE(RunWell(QStringLiteral("mkfs.fat"), {QStringLiteral("-F"), QStringLiteral("16"), QStringLiteral("-S"),
                                                         QStringLiteral("4096"), QStringLiteral("-s"), QStringLiteral("1"),
                                                         QStringLiteral("-n"), QLatin1String(v.label), fs}));
        ASSERT_TRUE(RunWell(QStringLiteral("dd"), {QStringLiteral("if=") + fs, QStringLiteral("of=") + image,
                                                   QStringLiteral("bs=4096"), QStringLiteral("seek=%1").arg(v.start),
                                                   QStringLiteral("conv=notrunc,sparse"), QStringLiteral("status=none")}));
        ASSERT_EQ(BlkidValue(image, v.start * 4096, QStringLiteral("LABEL")), QLatin1String(v.label));
    }

    TestLoopDisks loops;
    const QString device = loops.Attach(image, 4096);
    ASSERT_FALSE(device.isEmpty());
    BuildDriveList();
    const QList<Listed> rows = ListedDrives();
    const Listed* disk = nullptr;
    for (const Listed& row : rows) {
        if (row.parentId == 0 && row.multiplier == 8)
            disk = &row;
    }
    ASSERT_NE(disk, nullptr);
    QList<const Listed*> listed;
    for (const Listed& row : rows) {
        if (row.parentId == disk->id)
            listed << &row;
    }
    ASSERT_EQ(listed.size(), int(std::size(volumes)));
    const QString bsdName = disk->devicePath.mid(QStringLiteral("/dev/r").size());
    // The primary entry is slot 1, the extended one slot 2; the logical
    // volumes are numbered on from there.
    const int slotNumbers[] = {1, 3, 4};
    for (int i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(volumes[i].label);
        EXPECT_EQ(listed[i]->start, volumes[i].start);
        EXPECT_EQ(listed[i]->name, BlkidValue(image, volumes[i].start * 4096, QStringLiteral("LABEL")));
        EXPECT_EQ(listed[i]->identifier, bsdName + QStringLiteral("s%1").arg(slotNumbers[i]));
    }
}
