#include "ExFatScanHarness.h"

#include "recovery/core/GlobalApp.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct LostFile
{
    const char* name;
    int size;
};

const LostFile kLostAlbum[] = {{"forgotten picture.raw", 6000}, {"second forgotten.txt", 900}};

// A folder whose entry set was erased is found in its free cluster as
// "Folder <cluster>" under the lost folders, with its files and their bytes.
void ExpectLostAlbum(ExFatScanHarness& harness, const QList<FoundItem>& found)
{
    for (const LostFile& lost : kLostAlbum) {
        bool seen = false;
        for (const FoundItem& item : found) {
            if (!item.path.endsWith(QLatin1Char('/') + QLatin1String(lost.name)))
                continue;
            seen = true;
            EXPECT_TRUE(item.path.startsWith(QLatin1String("Lost Folders/Folder "))) << item.path.toStdString();
            EXPECT_TRUE(item.deleted);
            EXPECT_EQ(item.size, lost.size);
            EXPECT_TRUE(harness.Read(item) == WrittenContent(QString::fromLatin1(lost.name), lost.size)) << lost.name;
        }
        EXPECT_TRUE(seen) << lost.name;
    }
}

TEST(ExFatDeepScan, FindsTheTreeAndTheFolderWhoseEntryIsGone)
{
    ExFatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(ExFatImage(QStringLiteral("exfat-4k.img")), true);
    ExpectLostAlbum(harness, found);
    int tree = 0;
    for (const FoundItem& item : found) {
        tree += item.path == QLatin1String("Documents/Reports 2024/summary.doc") ? 1 : 0;
        tree += item.path == QLatin1String("Old/obsolete.bin") ? 1 : 0;
    }
    EXPECT_EQ(tree, 2) << "the deep scan repeats the root walk and the deleted folders";
    EXPECT_EQ(harness.engine.m_nUnreadChunks, 0u);
}

TEST(ExFatDeepScan, WalksTheWholeBitmapWithoutAFat)
{
    // The erased folder lies beyond the clusters that the bitmap's first
    // cluster describes.
    ExFatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(ExFatImage(QStringLiteral("exfat-512-badfat.img")), true);
    EXPECT_EQ(harness.engine.m_nLinkingMode, 2);
    ExpectLostAlbum(harness, found);
}

TEST(ExFatDeepScan, LargeClustersAreExaminedToo)
{
    ExFatScanHarness harness;
    ExpectLostAlbum(harness, harness.Scan(ExFatImage(QStringLiteral("exfat-2m.img")), true));
}

TEST(ExFatDeepScan, FourKiBSectorsToo)
{
    ExFatScanHarness harness;
    ExpectLostAlbum(harness, harness.Scan(ExFatImage(QStringLiteral("exfat-4ksector.img")), true, 8));
}

// Without either boot region the geometry is found again from the root
// directory, the up-case table and the allocation bitmap: the deep scan lists
// every live file that fls lists on the undamaged image, with its bytes.
TEST(ExFatDeepScan, FindsTheTreeWithBothBootRegionsLost)
{
    const QString reference = ExFatImage(QStringLiteral("exfat-4k.img"));
    ExFatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(ExFatImage(QStringLiteral("exfat-noboots.img")), true);
    EXPECT_EQ(harness.engine.m_nSectorsPerCluster, 8u);
    EXPECT_EQ(harness.engine.m_nLinkingMode, 0) << "the FAT is found behind the boot regions";
    QMap<QString, FoundItem> ours;
    for (const FoundItem& item : found)
        ours.insert(item.path, item);
    int compared = 0;
    for (const ListedItem& listed : ListWithFls(reference)) {
        if (listed.deleted)
            continue;
        ASSERT_TRUE(ours.contains(listed.path)) << listed.path.toStdString();
        if (listed.folder || listed.inode.toULongLong() % 17)
            continue;
        EXPECT_TRUE(harness.Read(ours.value(listed.path)) == ReadWithIcat(reference, listed.inode)) << listed.path.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 10);
}

// A main boot sector that fails its checks but claims a volume far larger
// than the source, on a source without any root directory: the search for
// the lost geometry ends at the end of the source, not of the length claimed
// (past the source every read fails, for ever).
TEST(ExFatDeepScan, ABrokenBootSectorsLengthDoesNotStretchTheSearch)
{
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("exfat-longboot.img"));
    QByteArray disk(1 << 20, '\0');
    disk.replace(3, 8, "EXFAT   ");
    disk[75] = 1;  // about 2^40 sectors; no FAT, so the checks fail
    disk[77] = 1;
    disk[108] = 9;
    disk[109] = 3;
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(disk), disk.size());
    file.close();
    ExFatScanHarness harness;
    EXPECT_TRUE(harness.Scan(image, true).isEmpty());
    EXPECT_EQ(harness.engine.m_nSectorsPerCluster, 1u) << "no geometry is made up";
}

}  // namespace
