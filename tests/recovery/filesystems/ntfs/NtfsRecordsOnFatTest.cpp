#include "NtfsScanHarness.h"

#include "tests/recovery/filesystems/fat/FatScanHarness.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// A FAT volume formatted over an NTFS volume: the FAT deep scan lists the
// old volume's files from the FILE records left in its data area under
// "NTFS Folders", with the names and sizes fls gave for the original, and
// their sizes vote for the old cluster size.
TEST(NtfsRecordsOnFat, TheFatDeepScanListsTheOldNtfsFiles)
{
    QHash<QString, long long> sizes;
    for (const BodyItem& item : ListBodyWithFls(NtfsImage(QStringLiteral("ntfs512.img"))))
        if (!item.folder && !item.deleted && item.path.startsWith(QLatin1String("many/")))
            sizes.insert(item.path.section(QLatin1Char('/'), -1), item.size);
    ASSERT_EQ(sizes.size(), 2000);

    FatScanHarness harness;
    const QList<FoundItem> items = harness.Scan(NtfsImage(QStringLiteral("fatover.img")), true);
    int matched = 0;
    for (const FoundItem& item : items) {
        const QString name = item.path.section(QLatin1Char('/'), -1);
        if (item.folder || !sizes.contains(name))
            continue;
        EXPECT_TRUE(item.path.startsWith(QLatin1String("NTFS Folders/"))) << item.path.toStdString();
        EXPECT_EQ(item.size, sizes[name]) << item.path.toStdString();
        ++matched;
    }
    // The FAT and root folder of the new volume cover the first records.
    EXPECT_GT(matched, 1800);
    EXPECT_EQ(harness.engine.m_nNtfsSectorsPerCluster, 8);
}

// The old root's record ("."), met among the others: its files are listed
// in "NTFS Folders" itself, beside the root's folders, not in a folder named
// by the root's record number.
TEST(NtfsRecordsOnFat, TheOldRootsFilesStandBesideItsFolders)
{
    QSet<QString> rootFiles;
    for (const BodyItem& item : ListBodyWithFls(NtfsImage(QStringLiteral("ntfs512.img"))))
        if (!item.folder && !item.deleted && !item.path.contains(QLatin1Char('/')))
            rootFiles.insert(item.path);
    ASSERT_FALSE(rootFiles.isEmpty());

    FatScanHarness harness;
    const QList<FoundItem> items = harness.Scan(NtfsImage(QStringLiteral("fat12over.img")), true);
    int matched = 0;
    for (const FoundItem& item : items) {
        const QString name = item.path.section(QLatin1Char('/'), -1);
        if (item.folder || item.deleted || !rootFiles.contains(name) || !item.path.startsWith(QLatin1String("NTFS Folders/")))
            continue;
        EXPECT_EQ(item.path.toStdString(), (QStringLiteral("NTFS Folders/") + name).toStdString());
        ++matched;
    }
    EXPECT_GE(matched, rootFiles.size() - 1) << "of " << rootFiles.size();
}

}  // namespace
