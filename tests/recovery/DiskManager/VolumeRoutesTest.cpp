#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DiskDiscovery.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/VolumeDescription.h"
#include "recovery/core/GlobalApp.h"
#include "tests/recovery/DiskManager/FakeDiskTools.h"
#include "tests/recovery/DiskManager/MacListings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

QStringList Lines(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char('\n'));
}

// A whole-disk record of the drive list, as the disk discovery makes it.
tagDriveInfo* AddDisk(const QString& bsdName, long long bytes)
{
    auto* disk = static_cast<tagDriveInfo*>(calloc(1, sizeof(tagDriveInfo)));
    disk->dwDevicePathLength = PutUtf16(disk->wszDevicePath, 64, QStringLiteral("/dev/r") + bsdName);
    disk->llDiskSize = bytes;
    disk->dwDiskType = 1;
    disk->dwSectorMultiplier = 1;
    disk->dwId = dwGlobalId++;
    PutLatin1(disk->szSerialNumber, 63, QStringLiteral("SERIAL-") + bsdName);
    AppendToDriveList(disk);
    pDriveListEnd = disk;
    return disk;
}

struct Volume
{
    QString name;
    QString device;
    QString identifier;
    QString fileSystem;
    int code;
    int hidden;
    int boot;
    int system;
    int mounted;
    int sip;
    int chip;
    int fileVault;
    int apfsListed;
    long long sectors;
    unsigned int parent;
};

QList<Volume> Volumes()
{
    QList<Volume> volumes;
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext) {
        if (!r->dwParentId)
            continue;
        volumes << Volume{Utf16Text(r->wszVolumeName, r->dwNameLength, 128), DevicePathText(r),
                          Latin1Text(r->szVolumeIdentifier, 24), Latin1Text(r->szFileSystemName, 16),
                          r->bFileSystem, r->bHidden, r->bBootVolume, r->bSystemArea, r->bMounted,
                          r->bSIPRestricted, r->bHardwareEncryption, r->bFileVault, r->bAPFSListed,
                          r->llSectorCount, r->dwParentId};
    }
    return volumes;
}

// A Mac of the given kind with its startup disk disk0 and the listings above.
// Its disks are those of an empty folder: disk0 names no disk of the machine
// the test runs on.
class StartupDisk : public ::testing::Test
{
protected:
    void Machine(const char* brand, bool sipEnabled)
    {
        DiskFacts::SetImageFolder(noDisks.path());
        tools.Set(QStringLiteral("sysctl"), [brand](const QStringList&) { return QString::fromLatin1(brand) + '\n'; });
        tools.Set(QStringLiteral("sw_vers"), [](const QStringList&) { return QStringLiteral("ProductVersion:\t11.6\n"); });
        tools.Set(QStringLiteral("csrutil"), [sipEnabled](const QStringList&) {
            return QStringLiteral("System Integrity Protection status: %1.\n")
                .arg(sipEnabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        });
        tools.Set(QStringLiteral("diskutil"), [](const QStringList& args) {
            if (args.value(0) == QLatin1String("info"))
                return StartupInfoPage(args.value(1));
            if (args == QStringList{QStringLiteral("apfs"), QStringLiteral("list")})
                return StartupApfsListing();
            if (args == QStringList{QStringLiteral("list")})
                return StartupDiskList();
            return QString();
        });
        FreeDriveList();
        FreeList(pEFS_DRIVEStart, pEFS_DRIVEEnd);
        dwGlobalId = 1;
        GetAPFSDriveList();
        disk = AddDisk(QStringLiteral("disk0"), 500277790720LL);
    }
    void TearDown() override
    {
        FreeDriveList();
        FreeList(pAPFS_DRIVEStart, pAPFS_DRIVEEnd);
        DiskFacts::SetImageFolder(QString());
    }

    QTemporaryDir noDisks;
    FakeDiskTools tools;
    tagDriveInfo* disk = nullptr;
};

} // namespace

TEST(VolumeDescription, MarkerTable)
{
    DescriptionRules enumeration;
    enumeration.enumerationRules = true;
    DescriptionRules restricted = enumeration;
    restricted.readPersonality = true;

    auto read = [](const char* text, const DescriptionRules& rules) { return ReadVolumeDescription(Lines(text), rules); };

    // A helper volume stops the reading at its name.
    VolumeDescription v = read("Volume Name: Update\nMount Point: /x\n", enumeration);
    EXPECT_TRUE(v.notListed);
    EXPECT_TRUE(v.mountPoint.isEmpty());

    // "Apple_CoreStorage" lists a volume an earlier line hid.
    v = read("Volume Name: Not applicable (no file system)\nPartition Type: Apple_CoreStorage\n", enumeration);
    EXPECT_FALSE(v.notListed);
    EXPECT_EQ(v.name, QStringLiteral("Not applicable (no file system)"));

    // Read-only in any letter case, with a note behind it, hides.
    EXPECT_TRUE(read("Volume Read-Only: yes (sealed)\n", enumeration).notListed);
    EXPECT_TRUE(read("Volume Read-Only: Not applicable (not mounted)\n", enumeration).notListed);

    // The later of "Protocol: USB" and "Ejectable: No" wins.
    EXPECT_FALSE(read("Protocol: USB\nEjectable: No\n", enumeration).removable);
    EXPECT_TRUE(read("Ejectable: No\nProtocol: USB\n", enumeration).removable);

    // Sizes: a zero size marks a system area; a unit without "B" is ignored.
    v = read("Container Total Space: 1.0 GB (1000000000 Bytes) (exactly 1953125 512-Byte-Units)\n", restricted);
    EXPECT_EQ(v.size, 1000000000LL);
    EXPECT_FALSE(v.system);
    EXPECT_TRUE(read("Total Size: 0 B (0 Bytes) (exactly 0 512-Byte-Units)\n", restricted).system);
    EXPECT_EQ(read("Total Size: 1.0 GB (1000000000 units)\n", restricted).size, 0);

    // "Mounted: No" counts only on the enumeration routes.
    EXPECT_FALSE(read("Mounted: No\n", enumeration).mounted);
    EXPECT_TRUE(read("Mounted: No\n", DescriptionRules()).mounted);

    // Personalities of the restricted route; FAT16 and unknown ones are not HFS+.
    struct Case
    {
        const char* line;
        int code;
        const char* name;
    } cases[] = {{"", 0, "HFS+"},
                 {"File System Personality: Journaled HFS+\n", 0, "HFS+"},
                 {"File System Personality: MS-DOS FAT32\n", 2, "FAT"},
                 {"File System Personality: MS-DOS FAT16\n", 2, "FAT"},
                 {"File System Personality: ExFAT\n", 3, "ExFAT"},
                 {"File System Personality: NTFS\n", 4, "NTFS"},
                 {"File System Personality: APFS\n", 6, "APFS"},
                 {"File System Personality: ext4\n", 0, "ext4"}};
    for (const Case& c : cases) {
        const VolumeDescription described = read(c.line, restricted);
        EXPECT_EQ(FileSystemCodeOf(described), c.code) << c.line;
        EXPECT_EQ(FileSystemNameOf(described), QLatin1String(c.name)) << c.line;
    }
    EXPECT_EQ(FileSystemNameOf(read("File System Personality: NTFS\n", enumeration)), QStringLiteral("HFS+"));
}

TEST_F(StartupDisk, AppleSiliconListsTheStartupDiskFromTheTool)
{
    Machine("Apple M1", true);
    GetVol vol;
    vol.GetLogicalVolumes();
    const QList<Volume> volumes = Volumes();
    ASSERT_EQ(volumes.size(), 6);

    // The slices of the physical disk, then the APFS volumes of its container.
    EXPECT_EQ(volumes.at(0).device, QStringLiteral("/dev/rdisk0s1"));
    EXPECT_EQ(volumes.at(0).name, QStringLiteral("EFI"));
    EXPECT_EQ(volumes.at(0).mounted, 0);
    EXPECT_EQ(volumes.at(1).device, QStringLiteral("/dev/rdisk0s2"));
    EXPECT_EQ(volumes.at(1).hidden, 1);
    for (const Volume& v : volumes) {
        EXPECT_EQ(v.code, 7);
        EXPECT_EQ(v.fileSystem, QStringLiteral("APFS"));
        EXPECT_EQ(v.chip, 16);
        EXPECT_EQ(v.sip, 1);
        EXPECT_EQ(v.parent, 1u);
        EXPECT_EQ(v.sectors, 500277790720LL / 512);
    }

    const QStringList apfsNames{"Macintosh HD", "Macintosh HD", "Preboot", "VM"};
    for (int i = 0; i < 4; ++i) {
        const Volume& v = volumes.at(2 + i);
        SCOPED_TRACE(i);
        EXPECT_EQ(v.name, apfsNames.at(i));
        EXPECT_EQ(v.device, QStringLiteral("/dev/rdisk0s2"));
        EXPECT_EQ(v.identifier, QStringLiteral("/dev/rdisk1s%1").arg(i + 1));
        EXPECT_EQ(v.apfsListed, 1);
        EXPECT_EQ(v.boot, 1);
    }
    EXPECT_EQ(volumes.at(2).hidden, 1); // read-only system volume
    EXPECT_EQ(volumes.at(3).hidden, 0); // the data volume takes the system volume's name
    EXPECT_EQ(volumes.at(3).fileVault, 1);
    EXPECT_EQ(volumes.at(4).hidden, 1);
    EXPECT_EQ(volumes.at(5).hidden, 1);
    EXPECT_EQ(int(disk->bSIPRestricted), 1);
    EXPECT_EQ(int(disk->bHardwareEncryption), 16);
    EXPECT_EQ(int(disk->bAPFSListed), 1);

    // Ids continue the disks' numbering.
    unsigned int id = 2;
    for (const tagDriveInfo* r = pDriveListStart->pNext; r; r = r->pNext) {
        const unsigned int recordId = r->dwId;
        EXPECT_EQ(recordId, id++);
    }
}

TEST_F(StartupDisk, WithoutRestrictionsTheDiskIsReadByItsPartitionMap)
{
    Machine("Intel(R) Core(TM) i7", false);
    GetVol vol;
    vol.GetLogicalVolumes();
    // The disk has no readable node here, so the partition-map search finds
    // nothing and the tool is never asked for its slices.
    EXPECT_TRUE(Volumes().isEmpty());
    EXPECT_TRUE(tools.Calls().filter(QStringLiteral("diskutil list")).isEmpty());
}

TEST_F(StartupDisk, RestrictedAccessReadsPersonalitiesAndSizes)
{
    Machine("Intel(R) Core(TM) i7", true);
    GetVol vol;
    ASSERT_TRUE(pApp.m_bSIPEnabled);
    vol.GetLogicalVolumes();
    const QList<Volume> volumes = Volumes();
    ASSERT_EQ(volumes.size(), 6);
    EXPECT_EQ(volumes.at(0).code, 2);
    EXPECT_EQ(volumes.at(0).fileSystem, QStringLiteral("FAT"));
    EXPECT_EQ(volumes.at(0).system, 1);
    EXPECT_EQ(volumes.at(0).sectors, 409600);
    EXPECT_EQ(volumes.at(1).code, 0);
    EXPECT_EQ(volumes.at(1).sectors, 500068036608LL / 512);
    for (const Volume& v : volumes) {
        EXPECT_EQ(v.sip, 1);
        EXPECT_EQ(v.chip, 0);
    }
    // The APFS volumes of the restricted route carry the APFS code.
    EXPECT_EQ(volumes.at(2).code, 6);
    EXPECT_EQ(volumes.at(2).sectors, 500068036608LL / 512);
    EXPECT_EQ(int(disk->bHardwareEncryption), 0);
}
