/*
 * Checks how a recovery destination is judged against the source it must not overwrite. A
 * SourceIdentity describes the source, a BlockTopology answers questions about disks, loop devices
 * and mounts, and JudgeDestination turns them into a verdict. Where a folder's device number does
 * not name its storage, StorageOf or StorageOfFolder first follows it to the file or device behind
 * it. Some tests fill the topology by hand, others ask the running system, and the last one makes
 * real mounts as root.
 */
#include "recovery/saving/DestinationCheck.h"

#include "platform/disk/MountTable.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A machine with two disks, a loop device serving an image and its partition.
BlockTopology FakeMachine()
{
    // Static, so that the captureless lambda below can still use it after this function returns.
    // Device 259:0 is listed under loop0 although its major number is not 7: nothing in the number
    // itself ties the partition to its loop device.
    static const QMap<dev_t, QString> disks = {
        {makedev(8, 0), QStringLiteral("sda")},    {makedev(8, 1), QStringLiteral("sda")},
        {makedev(8, 2), QStringLiteral("sda")},    {makedev(8, 16), QStringLiteral("sdb")},
        {makedev(8, 17), QStringLiteral("sdb")},   {makedev(8, 18), QStringLiteral("sdb")},
        {makedev(7, 0), QStringLiteral("loop0")},  {makedev(259, 0), QStringLiteral("loop0")},
        {makedev(7, 1), QStringLiteral("loop1")},
    };
    BlockTopology topology;
    topology.wholeDiskOf = [](dev_t d) { return disks.value(d); };
    topology.loopBackingFile = [](dev_t d) {
        if (d == makedev(7, 0) || d == makedev(259, 0))
            return QStringLiteral("/images/source.img");
        if (d == makedev(7, 1))
            return QStringLiteral("/images/other.img");
        return QString();
    };
    // loopSpan and mountSource keep their defaults, so the table using this machine covers only
    // device numbers, disks and backing files.
    return topology;
}

SourceIdentity Device(unsigned int major, unsigned int minor, bool whole = false, bool lost = false)
{
    SourceIdentity s;
    s.device = makedev(major, minor);
    s.wholeDisk = whole;
    s.lostVolume = lost;
    return s;
}

SourceIdentity Image(const char* path)
{
    SourceIdentity s;
    s.image = true;
    s.imagePath = QString::fromLatin1(path);
    return s;
}

}

TEST(DestinationCheck, ComparesDevicesNotNames)
{
    using V = DestinationVerdict;
    // From source 8:1 its sibling 8:2 is accepted, but from the whole disk 8:0 the same 8:2 is
    // refused as SameVolume. A lost volume on 8:16 refuses 8:18 as SameDrive, since both belong to
    // sdb. The last row reuses destination 8:17, accepted in the third row, so only the read-only
    // flag accounts for its verdict.
    const struct
    {
        const char* what;
        SourceIdentity source;
        dev_t destination;
        bool readOnly;
        V verdict;
    } cases[] = {
        {"the source volume itself", Device(8, 1), makedev(8, 1), false, V::SameVolume},
        {"another volume of the source's disk", Device(8, 1), makedev(8, 2), false, V::Accepted},
        {"another disk", Device(8, 1), makedev(8, 17), false, V::Accepted},
        {"a partition of the whole-disk source", Device(8, 0, true), makedev(8, 2), false, V::SameVolume},
        {"another disk than the whole-disk source", Device(8, 0, true), makedev(8, 17), false, V::Accepted},
        {"the disk of a lost volume", Device(8, 16, false, true), makedev(8, 18), false, V::SameDrive},
        {"another disk than a lost volume's", Device(8, 16, false, true), makedev(8, 1), false, V::Accepted},
        {"the loop device serving the source image", Image("/images/source.img"), makedev(7, 0), false,
         V::SameVolume},
        {"a partition of that loop device", Image("/images/source.img"), makedev(259, 0), false, V::SameVolume},
        {"a loop device of another image", Image("/images/source.img"), makedev(7, 1), false, V::Accepted},
        {"a disk beside the image", Image("/images/source.img"), makedev(8, 1), false, V::Accepted},
        {"a read-only volume", Device(8, 1), makedev(8, 17), true, V::ReadOnly},
    };
    const BlockTopology machine = FakeMachine();
    for (const auto& c : cases)
        EXPECT_EQ(JudgeDestination(c.destination, c.readOnly, c.source, machine), c.verdict) << c.what;
}

TEST(DestinationCheck, RefusesTheDiskHoldingTheBuildTree)
{
    // readOnly starts as true, so the EXPECT_FALSE below also shows that the call wrote its
    // result.
    dev_t device = 0;
    bool readOnly = true;
    ASSERT_TRUE(DestinationDevice(QDir::currentPath(), &device, &readOnly));
    EXPECT_FALSE(readOnly);
    EXPECT_FALSE(DestinationDevice(QStringLiteral("/no/such/folder"), &device, &readOnly));
    EXPECT_GT(FreeBytes(QDir::currentPath()), 0);

    // The node of the build tree's own device, when /dev shows one.
    QString node;
    // QDir::System is needed for device nodes to be listed, as QDir::Files alone gives regular
    // files.
    QDirIterator it(QStringLiteral("/dev"), QDir::System | QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext() && node.isEmpty()) {
        const QString path = it.next();
        struct stat st;
        // st_rdev is the device a node stands for, while st_dev would be the file system the node
        // lies on. S_ISBLK keeps out a character device that happens to have the same number.
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == device)
            node = path;
    }
    // An anonymous device number, as overlay file systems have, matches no node.
    if (node.isEmpty())
        GTEST_SKIP() << "the build tree lies on no block device of /dev";
    SourceIdentity source;
    ASSERT_TRUE(IdentifySource(node, &source));
    EXPECT_FALSE(source.image);
    const BlockTopology system = BlockTopology::System();
    EXPECT_EQ(JudgeDestination(device, false, source, system), DestinationVerdict::SameVolume) << node.toStdString();
    // Recovering the whole disk that holds it refuses it too.
    const QString disk = system.wholeDiskOf(device);
    // The kernel's dev file holds a line such as 8:0, which trims and splits into major 8 and
    // minor 0. A build tree on 8:1 must then be refused because its whole disk is the source.
    QFile numbers(QStringLiteral("/sys/block/%1/dev").arg(disk));
    if (!disk.isEmpty() && numbers.open(QIODevice::ReadOnly)) {
        const QStringList parts = QString::fromLatin1(numbers.readAll()).trimmed().split(QLatin1Char(':'));
        SourceIdentity whole;
        whole.device = makedev(parts.value(0).toUInt(), parts.value(1).toUInt());
        whole.wholeDisk = true;
        EXPECT_EQ(JudgeDestination(device, false, whole, system), DestinationVerdict::SameVolume) << disk.toStdString();
    }
}

TEST(MountTable, ReadsTheKernelsLinesAndFindsTheMountHoldingAPath)
{
    // Lines in the form of /proc/self/mountinfo. The optional fields before the lone dash vary in
    // number, none in the first line and two in the second, so type and source have to be found
    // from the dash. The escape 040 is an octal space. Six of the eight lines parse: one has no
    // dash, and the last has x:y for its device.
    const QByteArray listing =
        "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "46 28 0:43 / /media/usb\\040stick rw,relatime shared:7 master:2 - fuseblk /dev/loop2 rw,allow_other\n"
        "47 28 0:44 / /mnt/image rw,relatime - fuse /data/my\\040disk.img rw,user_id=0\n"
        "48 28 0:44 / /mnt/bound rw,relatime - fuse /data/my\\040disk.img rw,user_id=0\n"
        "49 28 0:45 / /mnt/image rw,relatime - fuse /data/later.img rw\n"
        "50 28 7:3 /sub /mnt/ab rw - ext4 /dev/loop3 rw\n"
        "garbage line without the separator\n"
        "51 28 x:y / /bad rw - ext4 /dev/sdz rw\n";
    const QList<MountEntry> mounts = MountTable::Parse(listing);
    ASSERT_EQ(mounts.size(), 6);
    EXPECT_EQ(mounts[1].mountPoint, QStringLiteral("/media/usb stick"));
    EXPECT_EQ(mounts[1].type, QStringLiteral("fuseblk"));
    EXPECT_EQ(mounts[1].source, QStringLiteral("/dev/loop2"));
    EXPECT_EQ(mounts[2].source, QStringLiteral("/data/my disk.img"));
    EXPECT_EQ(mounts[5].root, QStringLiteral("/sub"));
    EXPECT_EQ(mounts[5].device, makedev(7, 3));

    // Number and path work together: /mnt/image/x gives later.img for 0:45 but my disk.img for
    // 0:44. /media/usb and /mnt/abc only resemble the mount points /media/usb stick and /mnt/ab,
    // so they belong to the root mount. An empty path leaves only the number: 0:44 has two mounts,
    // both from one source, and 9:9 has none, hence null.
    const struct
    {
        const char* path;
        dev_t device;
        const char* source;   // null: no mount
    } cases[] = {
        {"/media/usb stick/folder", makedev(0, 43), "/dev/loop2"},
        {"/media/usb stick", makedev(0, 43), "/dev/loop2"},
        {"/media/usb", makedev(254, 0), "/dev/vda"},
        // Mounted over: the later mount hides the earlier one.
        {"/mnt/image/x", makedev(0, 45), "/data/later.img"},
        // By its device where the path alone would mislead.
        {"/mnt/image/x", makedev(0, 44), "/data/my disk.img"},
        {"/mnt/bound/x", makedev(0, 44), "/data/my disk.img"},
        {"/mnt/abc", makedev(254, 0), "/dev/vda"},
        {"/mnt/ab/c", makedev(7, 3), "/dev/loop3"},
        {"", makedev(0, 44), "/data/my disk.img"},
        {"", makedev(9, 9), nullptr},
    };
    for (const auto& c : cases) {
        const MountEntry* mount = MountTable::Holding(mounts, c.device, QString::fromUtf8(c.path));
        if (!c.source) {
            EXPECT_EQ(mount, nullptr) << c.path;
            continue;
        }
        ASSERT_NE(mount, nullptr) << c.path;
        EXPECT_EQ(mount->source, QString::fromUtf8(c.source)) << c.path;
    }
    EXPECT_FALSE(MountTable::Current().isEmpty());
}

// A folder whose file system has an anonymous device number (a FUSE mount)
// is followed to the file it was mounted from, and from a loop device to
// the part of the file it serves.
TEST(DestinationCheck, FollowsAFuseMountToItsImageAndALoopDeviceToItsPart)
{
    // Both files have to exist, because canonicalFilePath answers an empty string for a missing
    // one.
    QTemporaryDir dir;
    const QString image = dir.path() + QStringLiteral("/source.img");
    const QString other = dir.path() + QStringLiteral("/other.img");
    for (const QString& path : {image, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const dev_t fuseOverImage = makedev(0, 90);
    const dev_t fuseOverOther = makedev(0, 91);
    const dev_t loopFirstHalf = makedev(7, 10);    // offset 0, 1 MiB of the image
    const dev_t loopSecondHalf = makedev(7, 11);   // offset 1 MiB, to the end
    BlockTopology machine;
    machine.wholeDiskOf = [=](dev_t d) {
        return d == loopFirstHalf ? QStringLiteral("loop10") : d == loopSecondHalf ? QStringLiteral("loop11") : QString();
    };
    machine.loopBackingFile = [=](dev_t d) {
        return d == loopFirstHalf || d == loopSecondHalf ? QFileInfo(image).canonicalFilePath() : QString();
    };
    // 1 << 20 is 1048576, so the first device serves bytes 0 to 1048575 and the second everything
    // from 1048576 on, -1 meaning up to the end. The spans touch but share no byte, although both
    // devices answer the same backing file.
    machine.loopSpan = [=](dev_t d) {
        FileSpan span;
        span.offset = d == loopSecondHalf ? 1 << 20 : 0;
        span.length = d == loopSecondHalf ? -1 : 1 << 20;
        return span;
    };
    machine.mountSource = [=](dev_t d, const QString&) {
        return d == fuseOverImage ? image : d == fuseOverOther ? other : QStringLiteral("tmpfs");
    };
    SourceIdentity ofImage;
    ASSERT_TRUE(IdentifySource(image, &ofImage));
    SourceIdentity firstHalf = Device(7, 10);
    SourceIdentity firstHalfLost = Device(7, 10, false, true);

    using V = DestinationVerdict;
    // The whole image as source covers both halves, so the loop device over the second half is
    // refused. The first half as source covers only its own span: the second half is accepted, but
    // a FUSE mount of the whole image includes the first and is refused. For a lost volume a
    // separate span does not help, and the second half is refused as SameDrive.
    const struct
    {
        const char* what;
        SourceIdentity source;
        dev_t destination;
        V verdict;
    } cases[] = {
        {"a FUSE mount of the source image", ofImage, fuseOverImage, V::SameVolume},
        {"a FUSE mount of another image", ofImage, fuseOverOther, V::Accepted},
        {"a mount of nothing on a disk", ofImage, makedev(0, 92), V::Accepted},
        {"a FUSE mount of the image a loop device source serves", firstHalf, fuseOverImage, V::SameVolume},
        {"the loop device source itself", firstHalf, loopFirstHalf, V::SameVolume},
        {"another part of the image of a loop device source", firstHalf, loopSecondHalf, V::Accepted},
        {"another part of the image of a lost volume", firstHalfLost, loopSecondHalf, V::SameDrive},
        {"a loop device over the source image", ofImage, loopSecondHalf, V::SameVolume},
    };
    // One path serves for every row, because this machine's mountSource ignores it and answers by
    // device number alone.
    for (const auto& c : cases)
        EXPECT_EQ(JudgeDestination(StorageOf(c.destination, QStringLiteral("/somewhere"), machine), false, c.source,
                                   machine),
                  c.verdict)
            << c.what;
    // A FUSE block mount (fuseblk) whose files carry an anonymous device
    // number, mounted from the node of the loop device source: the node is
    // followed to its device.
    const QString node = dir.path() + QStringLiteral("/loop10");
    // Making a block node needs privileges; without them this part is left out and the test goes
    // on.
    if (::mknod(QFile::encodeName(node).constData(), S_IFBLK | 0600, loopFirstHalf) == 0) {
        // The copy keeps the disk, backing file and span lookups and replaces only the mount
        // source, which now names the node. From there 0:93 leads to 7:10, the first source, and
        // on to its image, the second, but not to 8:1.
        BlockTopology fuseblk = machine;
        fuseblk.mountSource = [node](dev_t, const QString&) { return node; };
        EXPECT_EQ(JudgeDestination(StorageOf(makedev(0, 93), QStringLiteral("/mnt"), fuseblk), false, firstHalf,
                                   fuseblk),
                  V::SameVolume);
        EXPECT_EQ(JudgeDestination(StorageOf(makedev(0, 93), QStringLiteral("/mnt"), fuseblk), false, ofImage,
                                   fuseblk),
                  V::SameVolume);
        EXPECT_EQ(JudgeDestination(StorageOf(makedev(0, 93), QStringLiteral("/mnt"), fuseblk), false, Device(8, 1),
                                   fuseblk),
                  V::Accepted);
    }
    // A file about to be overwritten counts by itself: the source image.
    const DestinationStorage onImage = StorageOfFolder(dir.path(), machine, image);
    EXPECT_EQ(JudgeDestination(onImage, false, ofImage, machine), V::SameVolume);
    // The same folder with a file that does not exist yet is accepted, so the refusal above came
    // from the file and not from its folder.
    const DestinationStorage beside = StorageOfFolder(dir.path(), machine, dir.path() + QStringLiteral("/new.scan"));
    EXPECT_EQ(JudgeDestination(beside, false, ofImage, machine), V::Accepted);
}

namespace {

// Mounts it made, taken down in the reverse order at its end.
struct Mounts
{
    QStringList points;
    ~Mounts()
    {
        // The loop device under an inner mount lets go of its image a moment
        // after that mount goes: the mount holding the image is tried again
        // for a while, then let go of lazily, so that none is left behind.
        for (auto it = points.crbegin(); it != points.crend(); ++it) {
            bool gone = RunTool(QStringLiteral("umount"), {*it});
            // At most 20 more tries, 100 ms apart: about two seconds of waiting besides the time
            // umount itself takes.
            for (int tries = 0; !gone && tries < 20; ++tries) {
                QThread::msleep(100);
                gone = RunTool(QStringLiteral("umount"), {*it});
            }
            if (!gone)
                RunTool(QStringLiteral("umount"), {QStringLiteral("-l"), *it});
        }
    }
    // The mount point has to be the last argument, since that is what gets recorded for
    // unmounting. A failed command records nothing, so the destructor leaves that folder alone.
    bool Mount(const QString& program, const QStringList& arguments)
    {
        if (!RunTool(program, arguments))
            return false;
        points << arguments.last();
        return true;
    }
};

} // namespace

// The system's own answers for real mounts made here: an ext4 image the
// kernel mounts through a loop device, a bind mount of it, and an ext4
// image lying inside an ntfs-3g mount of the source image, mounted by the
// kernel in turn: each is the source image's.
TEST(DestinationCheck, RealMountsLeadBackToTheImageTheyAreServedFrom)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/real-mounts-XXXXXX"));
    const QString ext4 = dir.path() + QStringLiteral("/ext4.img");
    const QString ntfs = dir.path() + QStringLiteral("/ntfs.img");
    const QString plain = dir.path() + QStringLiteral("/plain");
    const QString kernel = dir.path() + QStringLiteral("/kernel");
    const QString bound = dir.path() + QStringLiteral("/bound");
    const QString fuse = dir.path() + QStringLiteral("/fuse");
    const QString inner = dir.path() + QStringLiteral("/inner");
    for (const QString& folder : {plain, kernel, bound, fuse, inner})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(RunTool(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("8M"), ext4}));
    ASSERT_TRUE(RunTool(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), ext4}));
    // Declared after dir and therefore destroyed before it, also on an early return: everything is
    // unmounted before QTemporaryDir deletes the folders. In the other order the deletion would
    // run into live mounts.
    Mounts mounts;
    if (!mounts.Mount(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), ext4, kernel}))
        GTEST_SKIP() << "the kernel does not mount an ext4 image through a loop device here";
    ASSERT_TRUE(mounts.Mount(QStringLiteral("mount"), {QStringLiteral("--bind"), kernel, bound}));

    const BlockTopology system = BlockTopology::System();
    SourceIdentity ofExt4;
    ASSERT_TRUE(IdentifySource(ext4, &ofExt4));
    // Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and cannot stand in a
    // lambda that returns one. Only readOnly is used from the query; StorageOfFolder finds the
    // storage from the folder itself.
    auto verdict = [&](const QString& folder, const SourceIdentity& source) {
        dev_t device = 0;
        bool readOnly = false;
        EXPECT_TRUE(DestinationDevice(folder, &device, &readOnly)) << folder.toStdString();
        return JudgeDestination(StorageOfFolder(folder, system), readOnly, source, system);
    };
    EXPECT_EQ(verdict(kernel, ofExt4), DestinationVerdict::SameVolume);
    EXPECT_EQ(verdict(bound, ofExt4), DestinationVerdict::SameVolume);
    // plain is an ordinary folder beside the image file: lying on the same disk as the image is no
    // reason to refuse it.
    EXPECT_EQ(verdict(plain, ofExt4), DestinationVerdict::Accepted);

    // The ext4 verdicts are already checked here, so the skip leaves out only the ntfs-3g part.
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        GTEST_SKIP() << "no FUSE here (/dev/fuse is missing)";
    ASSERT_TRUE(RunTool(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("24M"), ntfs}));
    ASSERT_TRUE(RunTool(QStringLiteral("mkntfs"), {QStringLiteral("-F"), QStringLiteral("-q"), QStringLiteral("-Q"), ntfs}));
    ASSERT_TRUE(mounts.Mount(QStringLiteral("ntfs-3g"), {ntfs, fuse}));
    const QString nested = fuse + QStringLiteral("/inner.img");
    // Created through the FUSE mount, so its bytes lie inside ntfs.img and a write to inner would
    // end up in that source image.
    ASSERT_TRUE(RunTool(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("8M"), nested}));
    ASSERT_TRUE(RunTool(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), nested}));
    ASSERT_TRUE(mounts.Mount(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), nested, inner}));
    SourceIdentity ofNtfs;
    ASSERT_TRUE(IdentifySource(ntfs, &ofNtfs));
    EXPECT_EQ(verdict(fuse, ofNtfs), DestinationVerdict::SameVolume);
    // The way back has several steps: inner is on a loop device, its backing file inner.img lies
    // on the FUSE mount, and that mount's source is ntfs.img.
    EXPECT_EQ(verdict(inner, ofNtfs), DestinationVerdict::SameVolume);
    EXPECT_EQ(verdict(inner, ofExt4), DestinationVerdict::Accepted);
    EXPECT_EQ(verdict(plain, ofNtfs), DestinationVerdict::Accepted);
}
