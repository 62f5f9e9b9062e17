#include "recovery/preview/PreviewFolder.h"

#include "PreviewTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

TEST(PreviewFolder, PrivateFolderWithANewFileForEveryName)
{
    PreviewFolder folder;
    ASSERT_TRUE(folder.IsValid());
    EXPECT_TRUE(folder.Path().startsWith(QDir::tempPath()));
    EXPECT_TRUE(folder.Path().endsWith(QStringLiteral("/.ZuderazMacTemp")));
    EXPECT_EQ(QFileInfo(folder.Path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);

    QString first, second, third;
    const int a = folder.CreateFile(QStringLiteral("photo.jpg"), first);
    const int b = folder.CreateFile(QStringLiteral("photo.jpg"), second);
    const int c = folder.CreateFile(QStringLiteral("README"), third);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    ::close(a);
    ::close(b);
    ::close(c);
    EXPECT_TRUE(first.endsWith(QStringLiteral("/photo.jpg")));
    EXPECT_TRUE(second.endsWith(QStringLiteral("/photo-2.jpg")));
    EXPECT_TRUE(third.endsWith(QStringLiteral("/README")));
    EXPECT_EQ(folder.FileCount(), 3);

    QString refused;
    EXPECT_EQ(folder.CreateFile(QStringLiteral("a/b"), refused), -1);
    EXPECT_TRUE(refused.isEmpty());
}

TEST(PreviewFolder, APlantedLinkIsNeverFollowed)
{
    PreviewFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QString target = QDir::tempPath() + QStringLiteral("/preview-link-target-%1").arg(::getpid());
    QFile::remove(target);
    ASSERT_TRUE(QFile::link(target, folder.Path() + QStringLiteral("/photo.jpg")));
    QString path;
    const int fd = folder.CreateFile(QStringLiteral("photo.jpg"), path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/photo-2.jpg")));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(PreviewFolder, AnImageSourceNeverHoldsTheFolder)
{
    PreviewFolder folder;
    const QString image = folder.Path() + QStringLiteral("/../image.img");
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(folder.LiesOn(image));
    EXPECT_FALSE(folder.LiesOn(QString()));
}

} // namespace

namespace {

// A sysfs tree of one disk 8:0 with its partition 8:1.
TEST(PreviewFolder, RefusedWhenTheSourceHoldsTheFolder)
{
    QTemporaryDir sys;
    QDir root(sys.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("devices/sda/sda1")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("dev/block")));
    WriteFile(sys.path() + QStringLiteral("/devices/sda"), QStringLiteral("dev"), "8:0\n");
    WriteFile(sys.path() + QStringLiteral("/devices/sda/sda1"), QStringLiteral("dev"), "8:1\n");
    WriteFile(sys.path() + QStringLiteral("/devices/sda/sda1"), QStringLiteral("partition"), "1\n");
    ASSERT_TRUE(QFile::link(sys.path() + QStringLiteral("/devices/sda"), sys.path() + QStringLiteral("/dev/block/8:0")));
    ASSERT_TRUE(
        QFile::link(sys.path() + QStringLiteral("/devices/sda/sda1"), sys.path() + QStringLiteral("/dev/block/8:1")));
    const QString block = sys.path() + QStringLiteral("/dev/block");

    struct Case
    {
        dev_t source;
        dev_t folder;
        bool holds;
    };
    const Case cases[] = {
        {makedev(8, 1), makedev(8, 1), true},    // the scanned partition itself
        {makedev(8, 0), makedev(8, 1), true},    // the whole disk of the folder's partition
        {makedev(8, 0), makedev(8, 0), true},
        {makedev(8, 16), makedev(8, 1), false},  // another disk
        {makedev(8, 1), makedev(8, 0), false},
        {makedev(8, 0), makedev(0, 42), false},  // a folder on a memory file system
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceDeviceHolds(c.source, c.folder, block), c.holds) << major(c.source) << ":" << minor(c.source)
                                                                          << " " << major(c.folder) << ":"
                                                                          << minor(c.folder);
}

} // namespace
