/*
 * Feeds canned diskutil text to the list builders through FakeDiskTools and compares the resulting
 * records with expected ones. GetAPFSDriveList fills the list that starts at pAPFS_DRIVEStart, and
 * GetEFSDriveList the one at pEFS_DRIVEStart; both lists are global, so a test must set its
 * answers before it builds. The APFS tests flatten the list into strings, and one of them goes on
 * to query GetVol. The CoreStorage test reads the fields of its single record directly.
 */
#include "recovery/DiskManager/DiskDiscovery.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/RecordFields.h"
#include "tests/recovery/DiskManager/FakeDiskTools.h"
#include "tests/recovery/DiskManager/MacListings.h"

#include <gtest/gtest.h>

namespace {

// Flattens each record to "container whole-disk store volume boot", for instance "disk1 disk0
// disk0s2 disk1s1 1", so one comparison checks the content, order and number of records. An empty
// list gives an empty QStringList.
QStringList ApfsRecords()
{
    QStringList rows;
    for (const tagAPFSDrive* r = pAPFS_DRIVEStart; r; r = r->pNext) {
        // The four-argument arg() fills %1 to %4 in one pass and leaves %5 for the boot flag.
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(Latin1Text(r->szContainer, 24), Latin1Text(r->szStoreWholeDisk, 24),
                         Latin1Text(r->szPhysicalStore, 24), Latin1Text(r->szVolume, 24))
                    .arg(r->bBootDisk);
    }
    return rows;
}

// Padding that names no container, store or volume. It only pushes the next meaningful line
// further down, to probe how far the parser looks.
QString Filler(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("|   |   Capacity Consumed:   1 B\n");
    return text;
}

} // namespace

TEST(ApfsList, ContainersListTheirVolumesAndFlagTheBootDisk)
{
    FakeDiskTools tools;
    tools.SetDiskutil({{QStringLiteral("apfs list"), StartupApfsListing()}, {QStringLiteral("/"), StartupInfoPage("/")}});
    GetAPFSDriveList();
    // There is one record per volume, each repeating its container's store. All four volumes of
    // disk1 carry the flag 1, so it marks the boot container and not just one volume in it.
    EXPECT_EQ(ApfsRecords(), (QStringList{"disk1 disk0 disk0s2 disk1s1 1", "disk1 disk0 disk0s2 disk1s2 1",
                                          "disk1 disk0 disk0s2 disk1s3 1", "disk1 disk0 disk0s2 disk1s4 1",
                                          "disk3 disk2 disk2s2 disk3s1 0"}));
    // The booter disk names a listed volume: "Part of Whole:" is not asked.
    EXPECT_EQ(tools.Calls().filter(QStringLiteral("info /")).size(), 1);
}

// Pins how far apart the lines may lie: a store counts up to the tenth line after the container
// reference, a volume up to the 200th line after the store. Without a store in reach, the volumes
// yield no record at all.
TEST(ApfsList, WindowsAndFusionStores)
{
    struct Case
    {
        const char* what;
        QString listing;
        QStringList records;
    };
    const QString reference = QStringLiteral("|   APFS Container Reference:     disk5\n");
    const QString store = QStringLiteral("|   |   APFS Physical Store Disk:   disk4s2\n");
    const QString volume = QStringLiteral("|   |   APFS Volume Disk (Role):   disk5s%1 (Data)\n");
    const Case cases[] = {
        {"store on the tenth line", reference + Filler(9) + store + volume.arg(1), {"disk5 disk4 disk4s2 disk5s1 0"}},
        {"store on the eleventh line", reference + Filler(10) + store + volume.arg(1), {}},
        {"volume on the 200th line", reference + store + Filler(199) + volume.arg(1), {"disk5 disk4 disk4s2 disk5s1 0"}},
        {"volume on the 201st line", reference + store + Filler(200) + volume.arg(1), {}},
        {"Fusion container keeps the secondary store",
         QStringLiteral("|   APFS Container Reference:     disk2 (Fusion)\n"
                        "|   +-< Physical Store disk0s2 (Main)\n"
                        "|   |   APFS Physical Store Disk:   disk0s2 (Main)\n"
                        "|   |   Size: 1 B\n"
                        "|   |   APFS Physical Store Disk:   disk1s2 (Secondary, Designated Aux Use)\n")
             + Filler(10) + QStringLiteral("|   |   APFS Volume Disk (Role):   disk2s1 (No specific role)\n"),
         {"disk2 disk1 disk1s2 disk2s1 0"}},
        {"a container line ends the volumes",
         reference + store + QStringLiteral("+-- Container disk9\n") + volume.arg(2), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDiskTools tools;
        tools.SetDiskutil({{QStringLiteral("apfs list"), c.listing}});
        // Each build must replace the records of the case before: the second case expects an empty
        // list right after the first one left a record.
        GetAPFSDriveList();
        EXPECT_EQ(ApfsRecords(), c.records);
    }
}

TEST(ApfsList, UuidRuleAndFileVaultLines)
{
    FakeDiskTools tools;
    tools.SetDiskutil({{QStringLiteral("apfs list"), StartupApfsListing()},
                       {QStringLiteral("disk1s2"), QStringLiteral("   Volume UUID:   00A1B2C3-D4E5-F607-0809-0A0B0C0D0E0F\n")}});
    GetAPFSDriveList();
    GetVol vol;
    // The identifier is matched without hyphens or letter case, and its first byte is not the one
    // on the volume's page: 00A1B2C3... is found as 11a1b2c3..., while the literal 00a1b2c3...
    // finds nothing. An empty identifier finds nothing either.
    EXPECT_EQ(vol.GetAPFSIdentifier(QStringLiteral("11a1b2c3d4e5f60708090a0b0c0d0e0f")), QStringLiteral("disk1s2"));
    EXPECT_EQ(vol.GetAPFSIdentifier(QStringLiteral("00a1b2c3d4e5f60708090a0b0c0d0e0f")), QString());
    EXPECT_EQ(vol.GetAPFSIdentifier(QString()), QString());

    // The disk name is matched without regard to case. The answer is the whole line, trimmed of
    // outer spaces only, so the tree bars stay in front of "FileVault:" here.
    EXPECT_EQ(vol.GetAPFSEcryptedInfo(QStringLiteral("DISK1S2")), QStringLiteral("|   |   FileVault:                 Yes (Unlocked)").trimmed());
    EXPECT_EQ(vol.GetAPFSEcryptedInfo(QStringLiteral("disk3s1")), QStringLiteral("FileVault:                 Yes (Locked)"));
    // A volume the listing does not hold is not given another volume's state.
    EXPECT_EQ(vol.GetAPFSEcryptedInfo(QStringLiteral("disk7s1")), QString());
    // The count is taken first to show that an empty name is answered without running another
    // listing.
    const int listings = tools.Calls().filter(QStringLiteral("apfs list")).size();
    EXPECT_EQ(vol.GetAPFSEcryptedInfo(QString()), QString());
    EXPECT_EQ(tools.Calls().filter(QStringLiteral("apfs list")).size(), listings);
}

TEST(CoreStorageList, GroupsGiveTheirPhysicalAndLogicalVolumes)
{
    // Builds one volume group with two logical volumes. The arguments set the family's encryption
    // type and the first volume's disk; the second volume is always disk9, so that a parser which
    // let later lines win would show up in the results.
    auto group = [](const char* encryption, const char* disk) {
        return QStringLiteral("+-- Logical Volume Group 1A2B3C4D\n"
                              "    Name:         Macintosh HD\n"
                              "    +-< Physical Volume 3C4D5E6F\n"
                              "    |   Index:    0\n"
                              "    |   Disk:     disk0s2\n"
                              "    +-> Logical Volume Family 5E6F7A8B\n"
                              "        Encryption Type:         %1\n"
                              "        +-> Logical Volume 7A8B9C0D-1111-2222-3333-444455556666\n"
                              "            Disk:                  %2\n"
                              "            Status:                Online\n"
                              "            LV Name:               Macintosh HD\n"
                              "        +-> Logical Volume 99999999-1111-2222-3333-444455556666\n"
                              "            Disk:                  disk9\n")
            .arg(QLatin1String(encryption), QLatin1String(disk));
    };
    struct Case
    {
        QString listing;
        const char* physical;
        const char* uuid;
        const char* logical;
        const char* name;
    };
    // The encryption type decides whether logical volumes are taken: with AES-XTS and None they
    // are, with AES-256 only the physical volume is kept. A disk given as NONE leaves the disk
    // field empty but keeps the UUID and name.
    const Case cases[] = {
        {group("AES-XTS", "disk1"), "disk0s2", "7A8B9C0D-1111-2222-3333-444455556666", "disk1", "Macintosh HD"},
        {group("None", "NONE"), "disk0s2", "7A8B9C0D-1111-2222-3333-444455556666", "", "Macintosh HD"},
        {group("AES-256", "disk1"), "disk0s2", "", "", ""},
    };
    for (const Case& c : cases) {
        FakeDiskTools tools;
        tools.SetDiskutil({{QStringLiteral("cs list"), c.listing}});
        GetEFSDriveList();
        // ASSERT ends the test on an empty list, before the fields below are read through the
        // pointer.
        ASSERT_NE(pEFS_DRIVEStart, nullptr);
        const tagEFSDrive* next = pEFS_DRIVEStart->pNext;
        // One group makes one record, even though it holds two logical volumes.
        EXPECT_EQ(next, nullptr);
        EXPECT_EQ(Latin1Text(pEFS_DRIVEStart->szPhysicalVolumeDisk, 24), QLatin1String(c.physical));
        EXPECT_EQ(Latin1Text(pEFS_DRIVEStart->szLogicalVolumeUUID, 64), QLatin1String(c.uuid));
        EXPECT_EQ(Latin1Text(pEFS_DRIVEStart->szLogicalVolumeDisk, 24), QLatin1String(c.logical));
        EXPECT_EQ(Utf16Text(pEFS_DRIVEStart->wszName, pEFS_DRIVEStart->dwNameLength, 128), QLatin1String(c.name));
    }
}
