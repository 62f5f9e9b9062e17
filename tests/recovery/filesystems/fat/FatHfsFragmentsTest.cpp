#include "FatScanHarness.h"

#include "tests/recovery/filesystems/hfs/FormerHfsVolume.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The FAT deep scan meets the catalog leaf of a former HFS+ volume in a free
// cluster and lists its folder and files.
TEST(FatHfsFragments, DeepScanListsTheFilesOfAFormerHfsPlusCatalog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString image = dir.filePath(QStringLiteral("fat16-over-hfs.img"));
    ASSERT_TRUE(WriteFormerHfsVolume(FatImage(QStringLiteral("fat16.img")), image));
    FatScanHarness harness;
    ExpectFormerHfsFiles(harness.Scan(image, true));
}
