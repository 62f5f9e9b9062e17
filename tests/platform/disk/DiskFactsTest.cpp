#include "platform/disk/DeviceNames.h"
#include "platform/disk/DevicesHeldOpen.h"
#include "platform/disk/DiskFactSources.h"
#include "platform/disk/DiskFacts.h"
#include "tests/support/Lsblk.h"
#include "tests/support/TestLoopDisks.h"
#include "tests/support/TestTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The disk folder made by the fixture script, served as the machine's disks.
class ImageFolderDisks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = tree.MakeDiskFolder();
        ASSERT_FALSE(folder.isEmpty());
        DiskFacts::SetImageFolder(folder);
        facts = DiskFacts::Rescan();
    }
    void TearDown() override { DiskFacts::SetImageFolder(QString()); }

    TestTree tree;
    QString folder;
    QList<DiskFact> facts;
};

} // namespace

TEST_F(ImageFolderDisks, ListsEachImageAsADiskFollowedByItsPartitions)
{
    struct Row
    {
        const char* bsd;
        bool whole;
        long long start;
        long long sectors;
        const char* label;
        const char* fsVersion;
    };
    const Row expected[] = {
        {"disk0", true, 0, 196608, "", ""},
        {"disk0s1", false, 2048, 16384, "ALPHA", "FAT16"},
        {"disk0s2", false, 18432, 120832, "", ""},
        {"disk0s3", false, 20480, 20480, "LOGICONE", "FAT16"},
        {"disk0s4", false, 43008, 69632, "LOGICTWO", "FAT32"},
        {"disk1", true, 0, 131072, "", ""},
        {"disk1s1", false, 2048, 4096, "EFI", "FAT12"},
        {"disk1s2", false, 6144, 69632, "GAMMA", "FAT32"},
        {"disk2", true, 0, 16384, "PLAIN", "FAT16"},
        {"disk3", true, 0, 8192, "", ""},
        {"disk3s1", false, 1, 63, "", ""},
        {"disk3s2", false, 64, 2937, "OldMac", ""},
        {"disk3s3", false, 3001, 5191, "", ""},
    };
    ASSERT_EQ(facts.size(), int(std::size(expected)));
    for (int i = 0; i < facts.size(); ++i) {
        const DiskFact& fact = facts.at(i);
        const Row& row = expected[i];
        SCOPED_TRACE(row.bsd);
        EXPECT_EQ(fact.bsdName, QLatin1String(row.bsd));
        EXPECT_EQ(fact.whole, row.whole);
        EXPECT_EQ(fact.startSector, row.start);
        EXPECT_EQ(fact.size, row.sectors * 512);
        EXPECT_EQ(fact.label, QLatin1String(row.label));
        EXPECT_EQ(fact.fsVersion, QLatin1String(row.fsVersion));
    }
    // Logical partitions are numbered on from the extended entry, as the
    // macOS tools number them; Linux's own names stay with the facts.
    EXPECT_EQ(facts.at(3).kernelName, QStringLiteral("a-mbr.img5"));
    EXPECT_EQ(facts.at(0).tableKind, QStringLiteral("dos"));
    EXPECT_EQ(facts.at(5).tableKind, QStringLiteral("gpt"));
    EXPECT_TRUE(facts.at(8).tableKind.isEmpty());
    EXPECT_EQ(facts.at(9).tableKind, QStringLiteral("mac"));
    EXPECT_EQ(facts.at(11).partitionType, QStringLiteral("Apple_HFS"));
    EXPECT_EQ(facts.at(11).fsType, QStringLiteral("hfs"));
    EXPECT_EQ(facts.at(6).partitionType, QStringLiteral("C12A7328-F81F-11D2-BA4B-00A0C93EC93B"));

    // Whole disks resolve to their image files; partitions are read through them.
    EXPECT_EQ(DeviceNames::Resolve(QStringLiteral("/dev/rdisk1")), folder + QStringLiteral("/b-gpt.img"));
    DiskFact found;
    ASSERT_TRUE(DiskFacts::Find(QStringLiteral("/dev/rdisk0s4"), &found));
    EXPECT_EQ(found.label, QStringLiteral("LOGICTWO"));
    EXPECT_EQ(DiskFacts::PartitionsOf(QStringLiteral("disk0")).size(), 4);
}

TEST_F(ImageFolderDisks, PresenceFollowsTheFilesOfTheFolder)
{
    const QString before = DiskFacts::PresenceToken();
    tree.Write(QStringLiteral("disks/d-more.img"), QByteArray(4096, '\0'));
    EXPECT_NE(DiskFacts::PresenceToken(), before);
    EXPECT_EQ(DiskFacts::Rescan().last().bsdName, QStringLiteral("disk4"));
}

// An image formatted again where it lies keeps its name and its size: what
// was read of it before is not kept for it.
TEST_F(ImageFolderDisks, AnImageFormattedWhereItLiesIsReadAgain)
{
    const QString image = tree.Write(QStringLiteral("disks/d-more.img"), QByteArray(8 << 20, '\0'));
    const auto fileSystem = [] {
        for (const DiskFact& fact : DiskFacts::CurrentWhileUnchanged())
            if (fact.whole && fact.node.endsWith(QLatin1String("/d-more.img")))
                return fact.fsType.toStdString();
        return std::string("(not listed)");
    };
    EXPECT_EQ(fileSystem(), "");
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfs.fat"), {QStringLiteral("-n"), QStringLiteral("LATER"), image}), 0);
    EXPECT_EQ(fileSystem(), "vfat");
}

// A name stays with its image while it is there, whatever comes or goes
// beside it; an image that goes takes its name along, and an image that
// comes, even one back at a path that had a name, gets one never used.
TEST_F(ImageFolderDisks, NamesStayWithTheirDisksAndAreNeverGivenAgain)
{
    auto nameOf = [](const QList<DiskFact>& facts, const QString& file) {
        for (const DiskFact& fact : facts) {
            if (fact.whole && fact.kernelName == file)
                return fact.bsdName;
        }
        return QString();
    };
    const QString plain = folder + QStringLiteral("/c-plain.img");
    const QByteArray plainBytes = ReadFile(plain);
    ASSERT_EQ(nameOf(facts, QStringLiteral("b-gpt.img")), QStringLiteral("disk1"));
    ASSERT_EQ(nameOf(facts, QStringLiteral("c-plain.img")), QStringLiteral("disk2"));

    struct Step
    {
        const char* what;
        std::function<void()> change;
        const char* plainName; // empty: not there
        const char* newcomer;  // the first image's name
    };
    const Step steps[] = {
        {"an image that sorts first comes", [&] { tree.Write(QStringLiteral("disks/0-first.img"), QByteArray(4096, '\0')); },
         "disk2", "disk4"},
        {"the plain disk goes", [&] { QFile::remove(plain); }, "", "disk4"},
        {"the plain disk comes back", [&] { tree.Write(QStringLiteral("disks/c-plain.img"), plainBytes); }, "disk5", "disk4"},
        {"the plain disk is replaced by another file", [&] {
             QFile::remove(plain);
             tree.Write(QStringLiteral("disks/c-plain.img"), plainBytes + QByteArray(512, '\0'));
         }, "disk6", "disk4"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const QList<DiskFact> now = DiskFacts::Rescan();
        EXPECT_EQ(nameOf(now, QStringLiteral("a-mbr.img")), QStringLiteral("disk0"));
        EXPECT_EQ(nameOf(now, QStringLiteral("b-gpt.img")), QStringLiteral("disk1"));
        EXPECT_EQ(nameOf(now, QStringLiteral("0-first.img")), QLatin1String(step.newcomer));
        EXPECT_EQ(nameOf(now, QStringLiteral("c-plain.img")), QLatin1String(step.plainName));
        EXPECT_EQ(DeviceNames::Resolve(QStringLiteral("/dev/rdisk1")), folder + QStringLiteral("/b-gpt.img"));
        // The names the plain disk had before lead nowhere.
        for (const char* gone : {"disk2", "disk5"}) {
            if (qstrcmp(gone, step.plainName) != 0)
                EXPECT_EQ(DeviceNames::Resolve(QStringLiteral("/dev/r") + QLatin1String(gone)),
                          QStringLiteral("/dev/r") + QLatin1String(gone));
        }
    }
}

// Disks are listed in the order they came, whatever their files' names, each
// followed by its own partitions: one attached later never moves the others.
TEST_F(ImageFolderDisks, DisksAreListedInTheOrderTheyCame)
{
    auto wholeFiles = [](const QList<DiskFact>& facts) {
        QStringList files;
        QString disk;
        for (const DiskFact& fact : facts) {
            if (fact.whole) {
                files << fact.kernelName;
                disk = fact.bsdName;
            } else {
                EXPECT_TRUE(fact.bsdName.startsWith(disk + QLatin1Char('s'))) << fact.bsdName.toStdString();
            }
        }
        return files;
    };
    const QStringList first = wholeFiles(facts);
    ASSERT_GE(first.size(), 3);
    QStringList sorted = first;
    sorted.sort();
    EXPECT_EQ(first, sorted) << "the folder's order on the first scan";

    tree.Write(QStringLiteral("disks/0-first.img"), QByteArray(4096, '\0'));
    EXPECT_EQ(wholeFiles(DiskFacts::Rescan()), QStringList(first) << QStringLiteral("0-first.img"));
    tree.Write(QStringLiteral("disks/00-second.img"), QByteArray(8192, '\0'));
    EXPECT_EQ(wholeFiles(DiskFacts::Rescan()),
              QStringList(first) << QStringLiteral("0-first.img") << QStringLiteral("00-second.img"));

    // A disk that goes and comes back is a newcomer: it goes last.
    const QString plain = folder + QStringLiteral("/c-plain.img");
    const QByteArray plainBytes = ReadFile(plain);
    QFile::remove(plain);
    QStringList without = QStringList(first) << QStringLiteral("0-first.img") << QStringLiteral("00-second.img");
    without.removeAll(QStringLiteral("c-plain.img"));
    EXPECT_EQ(wholeFiles(DiskFacts::Rescan()), without);
    tree.Write(QStringLiteral("disks/c-plain.img"), plainBytes);
    EXPECT_EQ(wholeFiles(DiskFacts::Rescan()), QStringList(without) << QStringLiteral("c-plain.img"));
}

// A name that a test (or anything else) registered is never handed to a disk
// of the machine, and the machine's names are never taken from their disks.
TEST(DeviceNames, TheMachinesDisksAndRegisteredNamesNeverMeet)
{
    TestTree tree;
    // The machine's disks are the loop devices of the disk folder's images.
    const QString folder = tree.MakeDiskFolder();
    ASSERT_FALSE(folder.isEmpty());
    TestLoopDisks loops;
    for (const char* disk : {"a-mbr.img", "c-plain.img"}) {
        if (loops.Attach(folder + QLatin1Char('/') + QLatin1String(disk)).isEmpty())
            GTEST_SKIP() << "this machine lets no loop device be made";
    }
    const QString image = tree.Write(QStringLiteral("own.img"), QByteArray(4096, '\0'));
    const QString other = tree.Write(QStringLiteral("other.img"), QByteArray(4096, '\0'));
    ASSERT_TRUE(DeviceNames::Register(QStringLiteral("disk0"), image));
    EXPECT_TRUE(DeviceNames::Register(QStringLiteral("disk0"), image)) << "the same path again";
    EXPECT_FALSE(DeviceNames::Register(QStringLiteral("disk0"), other)) << "a name is not taken from its path";

    const QList<DiskFact> facts = DiskFacts::Rescan();
    EXPECT_GE(facts.size(), 2);
    QString diskNode;
    for (const DiskFact& fact : facts) {
        EXPECT_NE(fact.bsdName, QStringLiteral("disk0"));
        EXPECT_FALSE(fact.bsdName.startsWith(QLatin1String("disk0s")));
        if (fact.whole)
            diskNode = fact.node;
        // A partition the kernel did not split off is read through its disk:
        // its name leads to no device of its own.
        if (!fact.whole && fact.node == diskNode)
            continue;
        EXPECT_FALSE(DeviceNames::Register(fact.bsdName, image)) << fact.bsdName.toStdString();
    }
    EXPECT_EQ(DeviceNames::Resolve(QStringLiteral("/dev/rdisk0")), image);
    DeviceNames::Unregister(QStringLiteral("disk0"));
}

// The system's own facts of disk images attached as loop devices, against
// lsblk; partitions the kernel did not split off, against the table and the
// file systems found at their start.
TEST(DiskFacts, LoopDevicesMatchLsblk)
{
    TestTree tree;
    const QString folder = tree.MakeDiskFolder();
    ASSERT_FALSE(folder.isEmpty());
    TestLoopDisks loops;
    QHash<QString, QString> imageOf;
    for (const char* image : {"a-mbr.img", "b-gpt.img", "c-plain.img"}) {
        const QString device = loops.Attach(folder + QLatin1Char('/') + QLatin1String(image));
        if (device.isEmpty())
            GTEST_SKIP() << "this machine lets no loop device be made";
        imageOf.insert(QFileInfo(device).fileName(), QLatin1String(image));
    }
    const QList<DiskFact> facts = DiskFacts::Rescan();
    const QHash<QString, QJsonObject> lsblk = LsblkDevicesByName();
    QHash<QString, QString> labels;  // partitions by kernel name, whoever split them
    QString disk;
    DiskFact wholeDisk;
    int disks = 0;
    for (const DiskFact& fact : facts) {
        SCOPED_TRACE(fact.kernelName.toStdString());
        if (fact.whole) {
            wholeDisk = fact;
            ++disks;
            ASSERT_TRUE(lsblk.contains(fact.kernelName));
            EXPECT_TRUE(imageOf.contains(fact.kernelName));
            const QJsonObject device = lsblk.value(fact.kernelName);
            EXPECT_EQ(fact.size, LsblkNumber(device.value(QStringLiteral("size"))));
            EXPECT_EQ(fact.removable, LsblkNumber(device.value(QStringLiteral("rm"))) == 1);
            EXPECT_EQ(static_cast<long long>(fact.logicalBlockSize), LsblkNumber(device.value(QStringLiteral("log-sec"))));
            EXPECT_EQ(fact.mountPoint, device.value(QStringLiteral("mountpoint")).toString());
            EXPECT_EQ(fact.bus, QStringLiteral("Disk Image"));
            continue;
        }
        if (lsblk.contains(fact.kernelName)) {
            const QJsonObject device = lsblk.value(fact.kernelName);
            EXPECT_EQ(fact.size, LsblkNumber(device.value(QStringLiteral("size"))));
            EXPECT_EQ(fact.node, QStringLiteral("/dev/") + fact.kernelName);
        } else {
            // Read through the disk: no name of its own leads anywhere.
            EXPECT_EQ(fact.node, wholeDisk.node);
            EXPECT_EQ(DeviceNames::Resolve(QStringLiteral("/dev/r") + fact.bsdName), QStringLiteral("/dev/r") + fact.bsdName);
        }
        EXPECT_TRUE(fact.bsdName.startsWith(wholeDisk.bsdName + QLatin1Char('s')));
        labels.insert(imageOf.value(wholeDisk.kernelName) + QLatin1Char(':') + QString::number(fact.startSector), fact.label);
    }
    EXPECT_EQ(disks, 3);
    // The labels mkfs.fat wrote, at the starts sfdisk placed the partitions.
    EXPECT_EQ(labels.value(QStringLiteral("a-mbr.img:2048")), QStringLiteral("ALPHA"));
    EXPECT_EQ(labels.value(QStringLiteral("a-mbr.img:20480")), QStringLiteral("LOGICONE"));
    EXPECT_EQ(labels.value(QStringLiteral("a-mbr.img:43008")), QStringLiteral("LOGICTWO"));
    EXPECT_EQ(labels.value(QStringLiteral("b-gpt.img:2048")), QStringLiteral("EFI"));
    EXPECT_EQ(labels.value(QStringLiteral("b-gpt.img:6144")), QStringLiteral("GAMMA"));
}

namespace {

// Reads the kernel completed on a block device ("loop3") since it came.
long long DeviceReads(const QString& name)
{
    QFile stat(QStringLiteral("/sys/block/%1/stat").arg(name));
    return stat.open(QIODevice::ReadOnly) ? stat.readAll().simplified().split(' ').value(0).toLongLong() : -1;
}

// Descriptors of this process open on `node`.
int OpenOn(const QString& node)
{
    int open = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        open += fd.symLinkTarget() == node;
    return open;
}

} // namespace

TEST(DiskFacts, HeldDisksGiveTheirBlocksOnceAndAreClosedAfter)
{
    TestTree tree;
    const QString folder = tree.MakeDiskFolder();
    ASSERT_FALSE(folder.isEmpty());
    TestLoopDisks loops;
    const QString device = loops.Attach(folder + QStringLiteral("/a-mbr.img"));
    if (device.isEmpty())
        GTEST_SKIP() << "this machine lets no loop device be made";
    const QString name = QFileInfo(device).fileName();
    const QList<DiskFact> unheld = DiskFacts::Rescan();
    EXPECT_EQ(OpenOn(device), 0);
    {
        const DevicesHeldOpen held;
        const QList<DiskFact> first = DiskFacts::Rescan();
        EXPECT_EQ(OpenOn(device), 1);
        const long long readsBefore = DeviceReads(name);
        ASSERT_GE(readsBefore, 0);
        {
            const DevicesHeldOpen nested;
            const QList<DiskFact> again = DiskFacts::Rescan();
            ASSERT_EQ(again.size(), first.size());
            for (int i = 0; i < again.size(); ++i)
                EXPECT_EQ(again[i].label, first[i].label);
        }
        // The partition table and the file systems came from the cache.
        EXPECT_EQ(DeviceReads(name), readsBefore);
        EXPECT_EQ(OpenOn(device), 1);
        ASSERT_EQ(first.size(), unheld.size());
        for (int i = 0; i < first.size(); ++i)
            EXPECT_EQ(first[i].label, unheld[i].label);
    }
    EXPECT_EQ(OpenOn(device), 0);
}

TEST(DiskFacts, MountInfoGivesTheFirstMountOfEachDevice)
{
    const QByteArray mountinfo = "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                                 "40 28 8:17 / /media/My\\040Stick rw - vfat /dev/sdb1 rw\n"
                                 "41 28 254:0 /home /home rw - ext4 /dev/vda rw\n";
    const QHash<QString, QString> mounts = MountPointsByDevice(mountinfo);
    EXPECT_EQ(mounts.value(QStringLiteral("254:0")), QStringLiteral("/"));
    EXPECT_EQ(mounts.value(QStringLiteral("8:17")), QStringLiteral("/media/My Stick"));
}

TEST(DiskFacts, MbrSlicesAreNumberedOnFromTheExtendedEntry)
{
    auto part = [](int number, const char* type) {
        DiskFact fact;
        fact.whole = false;
        fact.partitionNumber = number;
        fact.partitionType = QLatin1String(type);
        return fact;
    };
    struct Case
    {
        QList<DiskFact> linux;
        QList<int> numbers;
    };
    const Case cases[] = {
        {{part(1, "83"), part(2, "5"), part(5, "b"), part(6, "7")}, {1, 2, 3, 4}},
        {{part(1, "83"), part(4, "f"), part(5, "b"), part(6, "7")}, {1, 4, 5, 6}},
        // A primary after the extended entry is numbered on from it too.
        {{part(2, "5"), part(3, "83"), part(5, "b")}, {2, 3, 4}},
        {{part(1, "83"), part(2, "7")}, {1, 2}},
    };
    for (const Case& c : cases) {
        QList<DiskFact> partitions = c.linux;
        NumberMbrPartitions(&partitions);
        QList<int> numbers;
        for (const DiskFact& fact : qAsConst(partitions))
            numbers << fact.partitionNumber;
        EXPECT_EQ(numbers, c.numbers);
    }
}
