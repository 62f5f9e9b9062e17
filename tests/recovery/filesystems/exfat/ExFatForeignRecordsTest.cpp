#include "ExFatScanHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/support/JpegSignature.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Photos written into free clusters are carved under "Raw Data/JPEG" with
// their true sizes and bytes.
TEST(ExFatDeepScanForeign, CarvesPhotosFromFreeClusters)
{
    LoadJpegSignature();
    ExFatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(ExFatImage(QStringLiteral("exfat-carve.img")), true);
    UnloadSignatures();
    QMap<long long, QByteArray> carved;
    QStringList seen;
    for (const FoundItem& item : found) {
        seen << item.path;
        if (!item.folder && item.path.startsWith(QLatin1String("Raw Data/JPEG/")))
            carved.insert(item.size, harness.ReadRun(item));
    }
    for (const char* name : {"lost-large.jpg", "lost-small.jpg", "camera.jpg"}) {
        const QByteArray expected = FileBytes(ExFatImage(QString::fromLatin1(name)));
        if (QLatin1String(name) == QLatin1String("camera.jpg")) {
            // A live file's clusters are in use: never carved.
            EXPECT_FALSE(carved.contains(expected.size()));
            continue;
        }
        ASSERT_TRUE(carved.contains(expected.size())) << name << "\n" << seen.join('\n').toStdString();
        EXPECT_TRUE(carved.value(expected.size()) == expected) << name;
    }
    EXPECT_EQ(carved.size(), 2);
}

// An archive whose length its bytes do not tell is listed at its size limit,
// but the free sectors behind it are still searched: the small photo right
// behind it is carved whole.
TEST(ExFatDeepScanForeign, PhotosBehindAnArchiveOfUnknownLengthAreStillCarved)
{
    LoadJpegSignature();
    AddSignature("BZ2", 95, 7, QByteArray("BZh"));
    pApp.CreateHeaderHash();
    ExFatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(ExFatImage(QStringLiteral("exfat-carve-archive.img")), true);
    UnloadSignatures();
    QMap<long long, QByteArray> photos;
    QStringList carved;
    for (const FoundItem& item : found) {
        if (item.folder || !item.path.startsWith(QLatin1String("Raw Data/")))
            continue;
        carved << item.path + QLatin1Char(' ') + QString::number(item.size);
        if (item.path.startsWith(QLatin1String("Raw Data/JPEG/")))
            photos.insert(item.size, harness.ReadRun(item));
    }
    EXPECT_EQ(carved.filter(QStringLiteral("Raw Data/BZ2/")).size(), 1) << carved.join('\n').toStdString();
    for (const char* name : {"lost-large.jpg", "lost-small.jpg"}) {
        const QByteArray expected = FileBytes(ExFatImage(QString::fromLatin1(name)));
        EXPECT_TRUE(photos.value(expected.size()) == expected) << name << "\n" << carved.join('\n').toStdString();
    }
}

// A FAT volume reformatted as exFAT: its subfolders and their files come back
// under "FAT Folders" with the names, sizes and bytes of the original. The
// folders of the former root lose their names with the root (they are named
// after their clusters), so paths are compared below them.
TEST(ExFatDeepScanForeign, FindsTheFoldersOfAFormerFatVolume)
{
    const QString original = ExFatImage(QStringLiteral("fat-original.img"));
    ExFatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(ExFatImage(QStringLiteral("exfat-overfat.img")), true);
    EXPECT_EQ(harness.engine.m_nForeignFATSectorsPerCluster, 8);
    QMap<QString, FoundItem> former;
    QStringList seen;
    for (const FoundItem& item : found) {
        seen << item.path;
        const QStringList parts = item.path.split(QLatin1Char('/'));
        if (parts.size() > 3 && parts[0] == QLatin1String("FAT Folders") && parts[1] == QLatin1String("Folder 0"))
            former.insert(parts.mid(3).join(QLatin1Char('/')), item);
    }
    int compared = 0;
    for (const ListedItem& listed : ListWithFls(original)) {
        const int slash = listed.path.indexOf(QLatin1Char('/'));
        if (slash < 0)
            continue;   // the root's own entries are no subfolder
        const QString below = listed.path.mid(slash + 1);
        ASSERT_TRUE(former.contains(below)) << listed.path.toStdString() << "\n" << seen.join('\n').toStdString();
        const FoundItem item = former.value(below);
        EXPECT_EQ(item.folder, listed.folder) << listed.path.toStdString();
        if (listed.folder)
            continue;
        const QByteArray expected = ReadWithIcat(original, listed.inode);
        EXPECT_EQ(item.size, expected.size()) << listed.path.toStdString();
        EXPECT_TRUE(harness.ReadRun(item) == expected) << listed.path.toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, 5);
}

// An NTFS volume whose space an exFAT volume took over: the FILE records
// left in free clusters come back under "NTFS Folders" with the names and
// sizes fls gives for the original.
TEST(ExFatDeepScanForeign, FindsTheFilesOfAFormerNtfsVolume)
{
    ExFatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(ExFatImage(QStringLiteral("exfat-overntfs.img")), true);
    QMap<QString, FoundItem> former;
    QStringList seen;
    for (const FoundItem& item : found) {
        seen << item.path + QLatin1Char(' ') + QString::number(item.size);
        if (item.path.startsWith(QLatin1String("NTFS Folders/")) && !item.folder)
            former.insert(item.path.section(QLatin1Char('/'), -1), item);
    }
    int compared = 0;
    const QString original = ExFatImage(QStringLiteral("ntfs-original.img"));
    for (const ListedItem& listed : ListWithFls(original)) {
        if (listed.folder || listed.path.startsWith(QLatin1Char('$')) || listed.path.contains(QLatin1Char('/')))
            continue;
        ASSERT_TRUE(former.contains(listed.path)) << listed.path.toStdString() << "\n" << seen.join('\n').toStdString();
        EXPECT_EQ(former.value(listed.path).record->bFileSystem, 2);
        EXPECT_EQ(former.value(listed.path).size, ReadWithIcat(original, listed.inode).size()) << listed.path.toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, 4);
    EXPECT_GT(harness.engine.m_nNtfsRecordCount, 4u) << "the records are kept for the NTFS saver";
}

}  // namespace
