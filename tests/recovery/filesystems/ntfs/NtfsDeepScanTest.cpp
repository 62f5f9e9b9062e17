#include "NtfsScanHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace {

QMap<QString, NtfsItem> ByPath(const QList<NtfsItem>& items)
{
    QMap<QString, NtfsItem> map;
    for (const NtfsItem& item : items)
        map.insert(item.path, item);
    return map;
}

// The deep scan of a healthy volume lists every file fls lists, at the same
// path, with the same bytes.
TEST(NtfsDeepScan, ListsTheFilesOfAHealthyVolume)
{
    const QString image = NtfsImage(QStringLiteral("ntfs512.img"));
    NtfsScanHarness harness;
    const QMap<QString, NtfsItem> found = ByPath(harness.Scan(image, true));
    int compared = 0;
    for (const BodyItem& want : ListBodyWithFls(image)) {
        ASSERT_TRUE(found.contains(want.path)) << want.path.toStdString();
        const NtfsItem& got = found[want.path];
        EXPECT_EQ(got.deleted, want.deleted) << want.path.toStdString();
        if (want.folder || want.deleted)
            continue;
        EXPECT_EQ(got.size, want.size) << want.path.toStdString();
        if (compared++ % 50 == 0) {
            EXPECT_EQ(harness.Read(got), ReadWithIcat(image, want.inode)) << want.path.toStdString();
        }
    }
    EXPECT_GT(compared, 2000);
}

// Without boot sectors and with the start of the MFT gone, the deep scan
// still finds the files; folders whose parent records are gone are shown
// under "Lost Folders" as "Folder N".
TEST(NtfsDeepScan, FindsFilesWithoutBootSectorsOrMftStart)
{
    const QString reference = NtfsImage(QStringLiteral("ntfs512.img"));
    NtfsScanHarness harness;
    const QList<NtfsItem> items = harness.Scan(NtfsImage(QStringLiteral("nothing.img")), false);
    EXPECT_EQ(pApp.m_bDeepScan, 1) << "the quick scan switched to the deep scan";
    QMap<QString, NtfsItem> byName;
    for (const NtfsItem& item : items)
        byName.insert(item.path.section(QLatin1Char('/'), -2), item);
    int compared = 0;
    for (const BodyItem& want : ListBodyWithFls(reference)) {
        if (want.folder || want.deleted || !want.path.startsWith(QLatin1String("many/")))
            continue;
        const QString key = want.path.section(QLatin1Char('/'), -2);
        ASSERT_TRUE(byName.contains(key)) << key.toStdString();
        EXPECT_EQ(byName[key].size, want.size);
        if (compared++ % 100 == 0) {
            EXPECT_EQ(harness.Read(byName[key]), ReadWithIcat(reference, want.inode));
        }
    }
    EXPECT_EQ(compared, 2000);
    bool lostFolder = false;
    for (const NtfsItem& item : items)
        lostFolder |= item.folder && item.path.startsWith(QLatin1String("Lost Folders/Folder "));
    EXPECT_TRUE(lostFolder);
}

// A photo written into free clusters is carved under "Raw Data/JPEG" with
// its own size and bytes.
TEST(NtfsDeepScan, CarvesAPhotoFromFreeClusters)
{
    QFile original(NtfsImage(QStringLiteral("carve.img.jpg")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray photo = original.readAll();
    NtfsScanHarness harness;
    const QList<NtfsItem> items = harness.Scan(NtfsImage(QStringLiteral("carve.img")), true);
    int carved = 0;
    for (const NtfsItem& item : items) {
        if (!item.path.startsWith(QLatin1String("Raw Data/JPEG/")) || item.size != photo.size())
            continue;
        const unsigned int clusterBytes = harness.engine.m_nSectorsPerCluster * harness.engine.SectorBytes();
        QByteArray data(static_cast<int>((item.size + clusterBytes - 1) / clusterBytes * clusterBytes), '\0');
        harness.engine.ReadSectors(static_cast<long long>(item.record->qwStartLocation)
                                           * harness.engine.m_nSectorsPerCluster
                                       + item.record->wSectorInCluster,
                                   static_cast<unsigned long>(data.size() / harness.engine.SectorBytes()), data.data(),
                                   0);
        EXPECT_EQ(data.left(photo.size()), photo);
        ++carved;
    }
    EXPECT_EQ(carved, 1);
}

}  // namespace
