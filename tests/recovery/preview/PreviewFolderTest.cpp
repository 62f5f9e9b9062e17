#include "recovery/preview/PreviewFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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
