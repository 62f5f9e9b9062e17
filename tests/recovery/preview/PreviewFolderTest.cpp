/*
 * Checks the private folder that previews are written to: where it lies, who may read it, how it
 * names new files, and whether it sits on the volume being scanned. CreateFile returns an open
 * descriptor, which the caller must close, and gives the path through its second argument. LiesOn
 * is tried with a plain image file, with no source, and with an image mounted over the temporary
 * folder. That last test changes TMPDIR for the whole process and restores it afterwards.
 */
#include "recovery/preview/PreviewFolder.h"

#include "PreviewTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
    // The mask covers reading by group and others and writing by others: mode 0700 gives 0 here,
    // 0755 does not.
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
    // The number goes before the extension, so the file type can still be told from the name.
    EXPECT_TRUE(second.endsWith(QStringLiteral("/photo-2.jpg")));
    EXPECT_TRUE(third.endsWith(QStringLiteral("/README")));
    EXPECT_EQ(folder.FileCount(), 3);

    QString refused;
    // A slash would lead out of the folder, so such a name is refused with -1 and the path stays
    // empty.
    EXPECT_EQ(folder.CreateFile(QStringLiteral("a/b"), refused), -1);
    EXPECT_TRUE(refused.isEmpty());
}

TEST(PreviewFolder, APlantedLinkIsNeverFollowed)
{
    PreviewFolder folder;
    ASSERT_TRUE(folder.IsValid());
    // The process number keeps test runs side by side from sharing a target; a leftover from an
    // earlier run is removed so the link starts out dangling.
    const QString target = QDir::tempPath() + QStringLiteral("/preview-link-target-%1").arg(::getpid());
    QFile::remove(target);
    ASSERT_TRUE(QFile::link(target, folder.Path() + QStringLiteral("/photo.jpg")));
    QString path;
    const int fd = folder.CreateFile(QStringLiteral("photo.jpg"), path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/photo-2.jpg")));
    // Opening through the dangling link would have created the target, so its absence shows the
    // link was passed over.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(PreviewFolder, AnImageSourceNeverHoldsTheFolder)
{
    PreviewFolder folder;
    // The image lies beside the folder, in its parent: being stored on the same disk as the image
    // file does not count as lying on the image.
    const QString image = folder.Path() + QStringLiteral("/../image.img");
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(folder.LiesOn(image));
    EXPECT_FALSE(folder.LiesOn(QString()));
}

// The temporary folder inside an ntfs-3g mount of the image being scanned
// lies on that image.
TEST(PreviewFolder, LiesOnTheImageWhoseFuseMountHoldsIt)
{
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse")))
        GTEST_SKIP() << "mounting through FUSE needs root and /dev/fuse";
    // The working folder is made under the current directory, independent of the TMPDIR that is
    // changed below.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/preview-mount-XXXXXX"));
    const QString image = dir.path() + QStringLiteral("/ntfs.img");
    const QString other = dir.path() + QStringLiteral("/other.img");
    const QString mount = dir.path() + QStringLiteral("/mount");
    ASSERT_TRUE(QDir().mkpath(mount));
    ASSERT_EQ(QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("16M"), image}), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("1M"), other}), 0);
    // The image is a regular file and not a block device, which mkntfs accepts only with -F.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkntfs"),
                                {QStringLiteral("-F"), QStringLiteral("-q"), QStringLiteral("-Q"), image}),
              0);
    if (QProcess::execute(QStringLiteral("ntfs-3g"), {image, mount}) != 0)
        GTEST_SKIP() << "ntfs-3g cannot mount here";
    // Unmounts on every way out of the test. It is declared after `dir`, so it is destroyed first
    // and the mount is gone before the temporary folder is deleted.
    struct Unmount
    {
        QString point;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {point}); }
    } unmount{mount};
    const QByteArray keep = qgetenv("TMPDIR");
    // QDir::tempPath reads TMPDIR, so it has to be set before the PreviewFolder is made.
    qputenv("TMPDIR", QFile::encodeName(mount));
    {
        // The inner block destroys the folder while the volume is still mounted; `other` was never
        // mounted and serves as the counterexample.
        PreviewFolder folder;
        ASSERT_TRUE(folder.IsValid());
        EXPECT_TRUE(folder.Path().startsWith(mount));
        EXPECT_TRUE(folder.LiesOn(image));
        EXPECT_FALSE(folder.LiesOn(other));
    }
    // A null value means TMPDIR was not set at all, which differs from set but empty, so it is
    // removed again instead of being set to nothing.
    if (keep.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", keep);
}

} // namespace

