#include "ExFatScanHarness.h"

#include "tests/recovery/filesystems/hfs/FormerHfsVolume.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The exFAT deep scan meets the catalog leaf of a former HFS+ volume in a
// free cluster and lists its folder and files.
TEST(ExFatHfsFragments, DeepScanListsTheFilesOfAFormerHfsPlusCatalog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString image = dir.filePath(QStringLiteral("exfat-over-hfs.img"));
    ASSERT_TRUE(WriteFormerHfsVolume(ExFatImage(QStringLiteral("exfat-moved.img")), image));
    ExFatScanHarness harness;
    ExpectFormerHfsFiles(harness.Scan(image, true));
}
