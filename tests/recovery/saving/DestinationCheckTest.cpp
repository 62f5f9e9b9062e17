#include "recovery/saving/DestinationCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// A machine with two disks, a loop device serving an image and its partition.
BlockTopology FakeMachine()
{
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
    dev_t device = 0;
    bool readOnly = true;
    ASSERT_TRUE(DestinationDevice(QDir::currentPath(), &device, &readOnly));
    EXPECT_FALSE(readOnly);
    EXPECT_FALSE(DestinationDevice(QStringLiteral("/no/such/folder"), &device, &readOnly));
    EXPECT_GT(FreeBytes(QDir::currentPath()), 0);

    // The node of the build tree's own device, when /dev shows one.
    QString node;
    QDirIterator it(QStringLiteral("/dev"), QDir::System | QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext() && node.isEmpty()) {
        const QString path = it.next();
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == device)
            node = path;
    }
    if (node.isEmpty())
        GTEST_SKIP() << "the build tree lies on no block device of /dev";
    SourceIdentity source;
    ASSERT_TRUE(IdentifySource(node, &source));
    EXPECT_FALSE(source.image);
    const BlockTopology system = BlockTopology::System();
    EXPECT_EQ(JudgeDestination(device, false, source, system), DestinationVerdict::SameVolume) << node.toStdString();
    // Recovering the whole disk that holds it refuses it too.
    const QString disk = system.wholeDiskOf(device);
    QFile numbers(QStringLiteral("/sys/block/%1/dev").arg(disk));
    if (!disk.isEmpty() && numbers.open(QIODevice::ReadOnly)) {
        const QStringList parts = QString::fromLatin1(numbers.readAll()).trimmed().split(QLatin1Char(':'));
        SourceIdentity whole;
        whole.device = makedev(parts.value(0).toUInt(), parts.value(1).toUInt());
        whole.wholeDisk = true;
        EXPECT_EQ(JudgeDestination(device, false, whole, system), DestinationVerdict::SameVolume) << disk.toStdString();
    }
}
