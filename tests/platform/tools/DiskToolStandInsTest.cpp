#include "platform/disk/DiskFacts.h"
#include "platform/tools/DiskToolStandIns.h"
#include "platform/tools/ToolRunner.h"
#include "tests/support/TestTree.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Making the images is shared by the suite through static members, while the setting in DiskFacts
// is made and taken back around each test.
class DiskTools : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        tree = new TestTree;
        folder = tree->MakeDiskFolder();
        ASSERT_FALSE(folder.isEmpty());
    }
    static void TearDownTestSuite()
    {
        delete tree;
        tree = nullptr;
    }
    void SetUp() override
    {
        // The folder is set before the rescan, so that the scan looks at these images.
        DiskFacts::SetImageFolder(folder);
        DiskFacts::Rescan();
    }
    void TearDown() override { DiskFacts::SetImageFolder(QString()); }

    static QStringList Run(const char* program, const QStringList& args)
    {
        // Only the lines are kept here. Tests that check an exit code call ToolRunner::Run
        // themselves.
        return ToolRunner::Run(QLatin1String(program), args).Lines();
    }
    // Gives the first line that holds the marker, or an empty string. A missing line therefore
    // fails an endsWith or contains check, and isEmpty on the result proves that no line has the
    // marker.
    static QString LineWith(const QStringList& lines, const QString& marker)
    {
        for (const QString& line : lines) {
            if (line.contains(marker))
                return line;
        }
        return QString();
    }

    static TestTree* tree;
    static QString folder;
};

TestTree* DiskTools::tree = nullptr;
QString DiskTools::folder;

} // namespace

TEST_F(DiskTools, ListNamesEverySliceInTheLastColumn)
{
    QStringList identifiers;
    for (const QString& line : Run("diskutil", {QStringLiteral("list")})) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Keeps the rows that begin with a number and a colon, such as "1:". The column heading
        // starts with "#:" and is dropped by name; a title such as "/dev/disk1 (disk image):"
        // drops out because its first word has no colon at the end.
        if (parts.size() > 1 && parts.first() != QLatin1String("#:") && parts.first().endsWith(QLatin1Char(':')))
            identifiers << parts.last();
    }
    EXPECT_EQ(identifiers.join(QLatin1Char(' ')),
              QStringLiteral("disk0 disk0s1 disk0s2 disk0s3 disk0s4 disk1 disk1s1 disk1s2 disk2 disk3 disk3s1 disk3s2 disk3s3"));
    const QStringList one = Run("diskutil", {QStringLiteral("list"), QStringLiteral("disk1")});
    EXPECT_TRUE(one.first().startsWith(QLatin1String("/dev/disk1 (disk image):")));
    EXPECT_TRUE(LineWith(one, QStringLiteral("disk1s1")).contains(QLatin1String(" EFI ")));
    // A disk that is not among the images, here disk9, is told by exit code 1.
    EXPECT_EQ(ToolRunner::Run(QStringLiteral("diskutil"), {QStringLiteral("list"), QStringLiteral("disk9")}).exitCode, 1);
}

TEST_F(DiskTools, InfoPrintsTheMarkersOfOnePartition)
{
    const QStringList page = Run("diskutil", {QStringLiteral("info"), QStringLiteral("disk1s2")});
    EXPECT_TRUE(LineWith(page, QStringLiteral("Volume Name:")).endsWith(QLatin1String(" GAMMA")));
    EXPECT_TRUE(LineWith(page, QStringLiteral("Part of Whole:")).endsWith(QLatin1String(" disk1")));
    EXPECT_TRUE(LineWith(page, QStringLiteral("Mounted:")).endsWith(QLatin1String(" No")));
    EXPECT_TRUE(LineWith(page, QStringLiteral("File System Personality:")).endsWith(QLatin1String(" MS-DOS FAT32")));
    EXPECT_TRUE(LineWith(page, QStringLiteral("Partition Type:")).endsWith(QLatin1String(" Microsoft Basic Data")));
    // The same partition appears in the gpt test as start 6144 and size 69632, and 69632 * 512
    // gives the 35651584 bytes expected below.
    EXPECT_TRUE(LineWith(page, QStringLiteral("Partition Offset:")).endsWith(QLatin1String("(6144 512-Byte-Device-Blocks)")));
    EXPECT_TRUE(LineWith(page, QStringLiteral("Total Size:")).contains(QLatin1String("(35651584 Bytes)")));
    EXPECT_TRUE(LineWith(page, QStringLiteral("Hardware AES Support:")).endsWith(QLatin1String(" No")));
    EXPECT_TRUE(LineWith(page, QStringLiteral("Mount Point:")).isEmpty());
    // The volume's identifier as blkid reads it at the partition's start.
    QProcess blkid;
    // The expected identifier is not written down but read from the image by blkid, at byte 6144 *
    // 512 = 3145728, where the partition starts.
    blkid.start(QStringLiteral("blkid"), {QStringLiteral("-p"), QStringLiteral("-o"), QStringLiteral("value"), QStringLiteral("-s"),
                                          QStringLiteral("UUID"), QStringLiteral("--offset"), QString::number(6144 * 512),
                                          folder + QStringLiteral("/b-gpt.img")});
    ASSERT_TRUE(blkid.waitForFinished());
    const QString uuid = QString::fromLatin1(blkid.readAllStandardOutput()).trimmed();
    // An empty answer from blkid would leave only a blank to compare with below, so the test stops
    // here.
    ASSERT_FALSE(uuid.isEmpty());
    EXPECT_TRUE(LineWith(page, QStringLiteral("Volume UUID:")).endsWith(QLatin1Char(' ') + uuid.toUpper()));

    // The disk may be named with its /dev/ path as well as by the bare identifier used above.
    const QStringList disk = Run("diskutil", {QStringLiteral("info"), QStringLiteral("/dev/disk0")});
    EXPECT_TRUE(LineWith(disk, QStringLiteral("Device Block Size:")).endsWith(QLatin1String(" 512 Bytes")));
    EXPECT_TRUE(LineWith(disk, QStringLiteral("Partition Type:")).endsWith(QLatin1String(" FDisk_partition_scheme")));
    EXPECT_EQ(ToolRunner::Run(QStringLiteral("diskutil"), {QStringLiteral("info"), QStringLiteral("disk7s1")}).exitCode, 1);
    EXPECT_EQ(Run("diskutil", {QStringLiteral("apfs"), QStringLiteral("list")}),
              QStringList{QStringLiteral("No APFS Containers found")});
}

TEST_F(DiskTools, FdiskPrintsTheTableAndTheExtendedChain)
{
    const QStringList lines = Run("fdisk", {QStringLiteral("/dev/rdisk0")});
    // Five lines come before the entries, then the four slots of the main table at 5 to 8, then
    // three lines of the extended chain at 9 to 11.
    ASSERT_EQ(lines.size(), 5 + 4 + 3);
    EXPECT_TRUE(lines.at(5).startsWith(QLatin1String(" 1: 06 ")));
    EXPECT_TRUE(lines.at(5).contains(QLatin1String("[      2048 -      16384] DOS > 32MB")));
    EXPECT_TRUE(lines.at(6).endsWith(QLatin1String("Extended DOS")));
    EXPECT_TRUE(lines.at(9).contains(QLatin1String("[     20480 -      20480]")));
    EXPECT_TRUE(lines.at(10).contains(QLatin1String("Extended DOS")));
    EXPECT_TRUE(lines.at(11).contains(QLatin1String("[     43008 -      69632] Win95 FAT-32")));
}

TEST_F(DiskTools, GptShowListsPartitionsAndGaps)
{
    // The first five columns are start, size, index and the two words "GPT part". The gap checked
    // at the end starts at 34 and is 2014 long, so it ends at 2048.
    const QStringList lines = Run("gpt", {QStringLiteral("-r"), QStringLiteral("show"), QStringLiteral("disk1")});
    const QString data = LineWith(lines, QStringLiteral("EBD0A0A2"));
    EXPECT_EQ(data.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 5),
              (QStringList{"6144", "69632", "2", "GPT", "part"}));
    EXPECT_FALSE(LineWith(lines, QStringLiteral("Pri GPT table")).isEmpty());
    // The gap before the first partition has a line of its own.
    EXPECT_TRUE(lines.contains(QStringLiteral("         34       2014")));
}

TEST_F(DiskTools, PdiskDumpsTheAppleMap)
{
    const QStringList lines = Run("pdisk", {QStringLiteral("/dev/rdisk3"), QStringLiteral("-dump")});
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.at(0), QStringLiteral("Partition map (with 512 byte blocks) on '/dev/rdisk3'"));
    // The entry gives its length before its start: 2937 blocks from block 64.
    EXPECT_EQ(lines.at(3).split(QLatin1Char(' '), Qt::SkipEmptyParts),
              (QStringList{"2:", "Apple_HFS", "Classic", "2937", "@", "64"}));
}

TEST_F(DiskTools, IoregPairsModelAndSerialOfEveryDisk)
{
    const QStringList lines = Run("ioreg", {QStringLiteral("-l")});
    // Two lines for each of the four disks, the model first and the serial number after it.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(lines.at(0).endsWith(QLatin1String("\"Model\" = \"a-mbr\"")));
    EXPECT_TRUE(lines.at(1).contains(QLatin1String("\"Serial Number\" = ")));
}
