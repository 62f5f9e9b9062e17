/*
 * Feeds canned listings of fdisk, pdisk, gpt, diskutil and ioreg to the code that turns them into
 * partition identifiers, volume facts, block sizes and serial numbers. FakeDiskTools supplies the
 * listings and records the calls, so a test can also check that no tool ran. The MBR cases go
 * through the global drive list: records with start sectors are appended, GetMBRSectorList fills
 * in their identifiers, and the list is freed again. Flags in pApp influence which tools are asked
 * and outlast a test, so they are set before the calls that depend on them.
 */
#include "recovery/DiskManager/DiskDiscovery.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "tests/recovery/DiskManager/FakeDiskTools.h"

#include <gtest/gtest.h>

namespace {

const char* const kHeader = "Disk: /dev/rdisk2\tgeometry: 1022/255/63 [16416768 sectors]\n"
                            "Signature: 0xAA55\n"
                            "         Starting       Ending\n"
                            " #: id  cyl  hd sec -  cyl  hd sec [     start -       size]\n"
                            "------------------------------------------------------------------------\n";

// Builds one row of the listing with start and size right-aligned in ten columns. A start of 2048
// leaves blanks after the bracket, while a ten-digit start touches it. The number is passed with
// its leading character, a blank or the * of an active entry.
QString Row(const char* number, const char* id, long long start, long long size, const char* type)
{
    return QStringLiteral("%1: %2 1023 254  63 - 1023 254  63 [%3 - %4] %5\n")
        .arg(QLatin1String(number), QLatin1String(id))
        .arg(start, 10)
        .arg(size, 10)
        .arg(QLatin1String(type));
}

// MBR volume records of disk2 at the given starts, then the identifier pass.
QStringList MbrIdentifiers(const QString& fdisk, const QList<long long>& starts)
{
    FakeDiskTools tools;
    tools.Set(QStringLiteral("fdisk"), [fdisk](const QStringList&) { return fdisk; });
    tools.SetDiskutil({});
    // The list is global: records left in it would add identifiers to the result.
    FreeDriveList();
    for (long long start : starts) {
        // calloc leaves the identifier zeroed, so a record that no row matches still has an empty
        // one after the pass.
        auto* record = static_cast<tagDriveInfo*>(calloc(1, sizeof(tagDriveInfo)));
        record->dwDevicePathLength = PutUtf16(record->wszDevicePath, 64, QStringLiteral("/dev/rdisk2"));
        record->dwParentId = 1;
        record->bMapKind = 3;
        record->llStartSector = static_cast<uint64_t>(start);
        AppendToDriveList(record);
    }
    GetVol vol;
    vol.GetMBRSectorList();
    QStringList identifiers;
    // Appending keeps the order of the starts, so identifier n belongs to start n. The texts are
    // taken before the list is freed.
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
        identifiers << Latin1Text(r->szVolumeIdentifier, 24);
    FreeDriveList();
    return identifiers;
}

} // namespace

// pdisk prints length @ base, so partition 7 starts at 300 and is 900 long. The lookup does not
// ask which partition contains a sector: 63 lies inside partition 1, which covers 1 to 63, and
// still finds nothing. 600, twice the base of 300, also gives partition 7.
TEST(PartitionIdentifiers, ApplePartitionMapMatchesTheStartColumn)
{
    FakeDiskTools tools;
    tools.Set(QStringLiteral("pdisk"), [](const QStringList&) {
        return QStringLiteral("Partition map (with 512 byte blocks) on '/dev/rdisk2'\n"
                              " #:                type name                length   base      ( size )\n"
                              " 1: Apple_partition_map Apple                  63 @ 1\n"
                              " 7:           Apple_HFS Untitled              900 @ 300\n");
    });
    GetVol vol;
    const QString disk = QStringLiteral("/dev/rdisk2");
    EXPECT_EQ(vol.GetAPMVolumeIdentifier(300, disk, 0), QStringLiteral("disk2s7"));
    EXPECT_EQ(vol.GetAPMVolumeIdentifier(600, disk, 0), QStringLiteral("disk2s7"));
    // Only the start column counts: the map partition's length is no start.
    EXPECT_EQ(vol.GetAPMVolumeIdentifier(63, disk, 0), QString());
    EXPECT_EQ(vol.GetAPMVolumeIdentifier(1, disk, 0), QStringLiteral("disk2s1"));
    EXPECT_EQ(vol.GetAPMVolumeIdentifier(5000, disk, 0), QString());
    EXPECT_EQ(vol.GetAPMVolumeIdentifier(300, disk, 1), QStringLiteral("disk2s7"));
    EXPECT_EQ(tools.Calls().last(), QStringLiteral("pdisk /dev/disk2 -dump"));
    // A path that is not a disk name reaches no tool.
    const int calls = tools.Calls().size();
    EXPECT_EQ(vol.GetAPMVolumeIdentifier(300, QStringLiteral("/dev/r../etc"), 0), QString());
    EXPECT_EQ(tools.Calls().size(), calls);
}

// Sector 40 is listed twice, as a GPT part and as an MBR part, and still gives one identifier.
// Index 10 follows index 1 directly, so counting partitions would give 2 for sector 411640 where
// disk2s10 is expected. Sector 7 starts no row and gives an empty string.
TEST(PartitionIdentifiers, GptListingIndexGapsAndHybridMaps)
{
    FakeDiskTools tools;
    tools.Set(QStringLiteral("gpt"), [](const QStringList&) {
        return QStringLiteral("      start       size  index  contents\n"
                              "          0          1         PMBR\n"
                              "          1          1         Pri GPT header\n"
                              "          2         32         Pri GPT table\n"
                              "         34          6\n"
                              "         40     409600      1  GPT part - C12A7328-F81F-11D2-BA4B-00A0C93EC93B\n"
                              "         40     409600      1  MBR part 238\n"
                              "     409640       2000\n"
                              "     411640    1000000     10  GPT part - 48465300-0000-11AA-AA11-00306543ECAC\n");
    });
    QString list = QStringLiteral("/dev/disk2 (external, physical):\n"
                                  "   #:                       TYPE NAME                    SIZE       IDENTIFIER\n"
                                  "   0:      GUID_partition_scheme                        *1.0 TB     disk2\n");
    for (int i = 1; i <= 10; ++i)
        list += QStringLiteral("%1:                  Apple_HFS Part%2                  1.0 GB     disk2s%2\n")
                    .arg(i, 4)
                    .arg(i);
    tools.SetDiskutil({{QStringLiteral("list disk2"), list}});
    pApp.m_bSIPEnabled = 0;
    GetVol vol;
    // Set again so that the calls below see 0 whatever the constructor did to the flag.
    pApp.m_bSIPEnabled = 0;
    const QString disk = QStringLiteral("/dev/rdisk2");
    EXPECT_EQ(vol.GetGPTIdentifier(40, disk), QStringLiteral("disk2s1"));
    // The start of a gap directly followed by a partition takes its number.
    EXPECT_EQ(vol.GetGPTIdentifier(409640, disk), QStringLiteral("disk2s2"));
    EXPECT_EQ(vol.GetGPTIdentifier(411640, disk), QStringLiteral("disk2s10"));
    EXPECT_EQ(vol.GetGPTIdentifier(34, disk), QStringLiteral("disk2s1"));
    EXPECT_EQ(vol.GetGPTIdentifier(7, disk), QString());
}

// With m_bSIPEnabled at 1 the starts come from diskutil: the list supplies the identifiers, and
// the page of each one supplies its offset. Bytes and blocks on a page agree: 20480 / 512 = 40 and
// 209735680 / 512 = 409640. A start that no page has, such as 7, gives an empty string.
TEST(PartitionIdentifiers, GptOffsetsWhenTheDiskCannotBeOpened)
{
    FakeDiskTools tools;
    tools.SetDiskutil({{QStringLiteral("list"), QStringLiteral("   1:                        EFI EFI                     209.7 MB   disk8s1\n"
                                                               "   2:                  Apple_HFS Data                    1.0 TB     disk8s2\n")},
                       {QStringLiteral("disk8s1"), QStringLiteral("   Partition Offset:          20480 Bytes (40 512-Byte-Device-Blocks)\n")},
                       {QStringLiteral("disk8s2"), QStringLiteral("   Partition Offset:          209735680 Bytes (409640 512-Byte-Device-Blocks)\n")}});
    GetVol vol;
    pApp.m_bSIPEnabled = 1;
    EXPECT_EQ(vol.GetGPTIdentifier(409640, QStringLiteral("/dev/rdisk8")), QStringLiteral("disk8s2"));
    EXPECT_EQ(vol.GetGPTIdentifier(40, QStringLiteral("/dev/rdisk8")), QStringLiteral("disk8s1"));
    EXPECT_EQ(vol.GetGPTIdentifier(7, QStringLiteral("/dev/rdisk8")), QString());
    // pApp is global, so later tests would otherwise start with the flag on.
    pApp.m_bSIPEnabled = 0;
}

// Logical volumes are numbered onwards from the extended entry, and links inside the chain take no
// number. With an 05 entry in slot 2 the volumes at 6144 and 8192 become 3 and 4; with it in slot
// 4 they become 5 and 6. A row without a record takes no number either, so 8192 alone becomes 3.
// With an 0F entry the count goes on from the last number given: after disk2s1, the volume at 8192
// is disk2s2.
TEST(PartitionIdentifiers, MbrNumbering)
{
    struct Case
    {
        const char* what;
        QString fdisk;
        QList<long long> starts;
        QStringList identifiers;
    };
    const QString unused = Row(" 4", "00", 0, 0, "unused");
    const Case cases[] = {
        {"active first entry", QLatin1String(kHeader) + Row("*1", "0B", 2048, 1000, "Win95 FAT-32"), {2048}, {"disk2s1"}},
        {"ten-digit start joins the bracket",
         QLatin1String(kHeader) + QStringLiteral(" 1: 07 1023 254  63 - 1023 254  63 [2048000000 -       1000] HPFS/QNX/AUX\n"),
         {2048000000LL},
         {"disk2s1"}},
        {"extended DOS entry in slot 2",
         QLatin1String(kHeader) + Row(" 1", "0B", 2048, 1000, "Win95 FAT-32") + Row(" 2", "05", 4096, 9000, "Extended DOS")
             + Row(" 3", "00", 0, 0, "unused") + unused + Row(" 1", "0B", 6144, 100, "Win95 FAT-32")
             + Row(" 2", "05", 7000, 200, "Extended DOS") + Row(" 1", "0B", 8192, 100, "Win95 FAT-32"),
         {2048, 6144, 8192},
         {"disk2s1", "disk2s3", "disk2s4"}},
        {"extended entry in slot 4",
         QLatin1String(kHeader) + Row(" 1", "0B", 2048, 1000, "Win95 FAT-32") + Row(" 2", "00", 0, 0, "unused")
             + Row(" 3", "00", 0, 0, "unused") + Row(" 4", "05", 4096, 9000, "Extended DOS")
             + Row(" 1", "0B", 6144, 100, "Win95 FAT-32") + Row(" 2", "05", 7000, 200, "Extended DOS")
             + Row(" 1", "0B", 8192, 100, "Win95 FAT-32"),
         {2048, 6144, 8192},
         {"disk2s1", "disk2s5", "disk2s6"}},
        {"extended LBA link restarts from the last number",
         QLatin1String(kHeader) + Row(" 1", "0B", 2048, 1000, "Win95 FAT-32") + Row(" 2", "0F", 4096, 9000, "Extended LBA")
             + Row(" 3", "00", 0, 0, "unused") + unused + Row(" 1", "0B", 6144, 100, "Win95 FAT-32")
             + Row(" 2", "0F", 7000, 200, "Extended LBA") + Row(" 1", "0B", 8192, 100, "Win95 FAT-32"),
         {2048, 8192},
         {"disk2s1", "disk2s2"}},
        {"the same with an extended DOS entry",
         QLatin1String(kHeader) + Row(" 1", "0B", 2048, 1000, "Win95 FAT-32") + Row(" 2", "05", 4096, 9000, "Extended DOS")
             + Row(" 3", "00", 0, 0, "unused") + unused + Row(" 1", "0B", 6144, 100, "Win95 FAT-32")
             + Row(" 2", "05", 7000, 200, "Extended DOS") + Row(" 1", "0B", 8192, 100, "Win95 FAT-32"),
         {2048, 8192},
         {"disk2s1", "disk2s3"}},
        {"a volume at sector 0 takes the disk's name", QLatin1String(kHeader), {0}, {"disk2"}},
        // Only the start column is matched: a size equal to a volume's start does nothing.
        {"start column only", QLatin1String(kHeader) + Row(" 1", "0B", 63, 2048, "Win95 FAT-32"), {2048}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MbrIdentifiers(c.fdisk, c.starts), c.identifiers);
    }
}

// Of these pages only the one saying "no" makes the volume unmounted: an empty page or a label
// followed by itself counts as mounted. The partition type is compared with case, so apple_boot is
// no recovery volume, and Journaled HFS+ is reported as HFS+ without its first word.
TEST(VolumeQueries, SingleFactsOfAnIdentifier)
{
    struct Case
    {
        const char* page;
        bool mounted;
        bool recovery;
        const char* fileSystem;
    };
    const Case cases[] = {
        {"   Mounted:   no\n   Partition Type:   Apple_Boot\n   File System:   Journaled HFS+\n", false, true, "HFS+"},
        {"   Mounted:   Yes\n   Partition Type:   apple_boot\n   File System:   MS-DOS FAT32\n", true, false, "MS-DOS FAT32"},
        {"", true, false, ""},
        {"   Mounted: Mounted:\n", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        FakeDiskTools tools;
        tools.SetDiskutil({{QStringLiteral("disk2s3"), QString::fromLatin1(c.page)}});
        GetVol vol;
        EXPECT_EQ(vol.IsMounted(QStringLiteral("disk2s3")), c.mounted);
        EXPECT_EQ(vol.IsRecoveryHDVolume(QStringLiteral("disk2s3")), c.recovery);
        EXPECT_EQ(vol.GetFileSystem(QStringLiteral("disk2s3")), QLatin1String(c.fileSystem));
    }
}

// A page with a number gives that number, and one whose value is no number gives 0. A disk without
// a page and a null name both give 512.
TEST(DiskDiscovery, BlockSizesAndSerialNumbers)
{
    FakeDiskTools tools;
    tools.SetDiskutil({{QStringLiteral("disk3"), QStringLiteral("   Device Block Size:        4096 Bytes\n")},
                       {QStringLiteral("disk4"), QStringLiteral("   Device Block Size:        many Bytes\n")}});
    EXPECT_EQ(GetSectorSize("/dev/rdisk3"), 4096u);
    EXPECT_EQ(GetSectorSize("/dev/rdisk4"), 0u);
    EXPECT_EQ(GetSectorSize("/dev/rdisk5"), 512u);
    EXPECT_EQ(GetSectorSize(nullptr), 512u);

    // Two disks of the same model must keep their own serials: a serial goes with the model line
    // before it, and the entries stay in listing order.
    tools.Set(QStringLiteral("ioreg"), [](const QStringList&) {
        return QStringLiteral("    | |   \"Model\" = \"Same Disk\"\n"
                              "    | |   \"Serial Number\" = \"FIRST\"\n"
                              "    | |   \"Model\" = \"Same Disk\"\n"
                              "    | |   \"Serial Number\" = \"SECOND\"\n");
    });
    GetSerialNumberInfo();
    ASSERT_NE(pModelSerialStart, nullptr);
    EXPECT_STREQ(pModelSerialStart->szModel, "Same Disk");
    EXPECT_STREQ(pModelSerialStart->szSerial, "FIRST");
    EXPECT_STREQ(pModelSerialStart->pNext->szSerial, "SECOND");

    // A new run replaces the old list, and a model without a serial line adds no entry, so the
    // list ends up empty.
    tools.Set(QStringLiteral("ioreg"), [](const QStringList&) { return QStringLiteral("\"Model\" = \"Lonely\"\n"); });
    GetSerialNumberInfo();
    EXPECT_EQ(pModelSerialStart, nullptr);

    // On a normal boot only the OS-use query runs.
    pApp.m_nBootMode = 16;
    // The first two queries must answer without running a tool, and the third runs exactly one, so
    // the number of calls is compared.
    const int before = tools.Calls().size();
    EXPECT_FALSE(IsSystemImageVolume(QStringLiteral("/dev/rdisk3")));
    EXPECT_FALSE(RecoveryRAMDisk(QStringLiteral("/dev/rdisk3")));
    EXPECT_EQ(tools.Calls().size(), before);
    EXPECT_FALSE(DiskForOSUseOnly(QStringLiteral("/dev/rdisk3")));
    EXPECT_EQ(tools.Calls().size(), before + 1);
}
