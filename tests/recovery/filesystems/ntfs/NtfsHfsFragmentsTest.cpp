#include "NtfsScanHarness.h"

#include "tests/recovery/filesystems/hfs/FormerHfsVolume.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The NTFS deep scan meets the catalog leaf of a former HFS+ volume in a free
// cluster and lists its folder and files.
TEST(NtfsHfsFragments, DeepScanListsTheFilesOfAFormerHfsPlusCatalog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString image = dir.filePath(QStringLiteral("ntfs-over-hfs.img"));
    ASSERT_TRUE(WriteFormerHfsVolume(NtfsImage(QStringLiteral("ntfs512.img")), image));
    NtfsScanHarness harness;
    ExpectFormerHfsFiles(harness.Scan(image, true));
}
