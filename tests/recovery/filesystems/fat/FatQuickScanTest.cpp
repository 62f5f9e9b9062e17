#include "FatScanHarness.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "tests/support/WantedTypes.h"

#include <QFile>
#include <QHash>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Volume
{
    const char* image;
    unsigned int multiplier;
    long long startSector;
    long long sectors;
    unsigned char fatType;
    const char* reference = nullptr;   // the undamaged image that fls and icat read
};

QMap<QString, ListedItem> ByComparablePath(const QList<ListedItem>& items)
{
    QMap<QString, ListedItem> map;
    for (const ListedItem& item : items)
        map.insert(Comparable(item.path, item.deleted), item);
    return map;
}

class FatQuickScan : public ::testing::TestWithParam<Volume>
{
};

// The quick scan lists exactly what fls lists, with the same folders and
// deleted flags, and every file's bytes are those icat reads.
TEST_P(FatQuickScan, ListsWhatFlsListsWithTheSameBytes)
{
    const Volume v = GetParam();
    const QString image = FatImage(QString::fromLatin1(v.image));
    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(image, false, v.multiplier, v.startSector, v.sectors);
    EXPECT_EQ(pApp.m_bDeepScan, 0) << "the quick scan must not switch to the deep scan";
    EXPECT_EQ(harness.engine.m_nFatType, v.fatType);

    const long long offset = v.startSector * v.multiplier;
    const QString reference = v.reference ? FatImage(QString::fromLatin1(v.reference)) : image;
    const QMap<QString, ListedItem> listed = ByComparablePath(ListWithFls(reference, offset));
    ASSERT_FALSE(listed.isEmpty());
    QMap<QString, FoundItem> ours;
    for (const FoundItem& item : found)
        ours.insert(Comparable(item.path, item.deleted), item);
    EXPECT_TRUE(ours.keys() == listed.keys()) << "found:\n" << QStringList(ours.keys()).join('\n').toStdString()
                                          << "\nlisted:\n" << QStringList(listed.keys()).join('\n').toStdString();
    EXPECT_EQ(found.size(), ours.size()) << "an entry was listed twice";

    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it) {
        const FoundItem item = ours.value(it.key());
        if (!ours.contains(it.key()))
            continue;
        EXPECT_EQ(item.folder, it->folder) << it->path.toStdString();
        EXPECT_EQ(item.deleted, it->deleted) << it->path.toStdString();
        if (item.folder)
            continue;
        const QByteArray ours = harness.Read(item);
        const QByteArray theirs = ReadWithIcat(reference, it->inode, offset);
        // fls's reader stops a deleted file at clusters that a live file took
        // since; such a file is compared only where both read it whole.
        if (item.deleted && theirs.size() != item.size)
            continue;
        EXPECT_TRUE(ours == theirs) << it->path.toStdString() << ": " << ours.size() << " bytes from cluster "
                                    << item.start << ", icat " << theirs.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Images, FatQuickScan,
                         ::testing::Values(Volume{"fat12.img", 1, 0, -1, 0}, Volume{"fat16.img", 1, 0, -1, 1},
                                           Volume{"fat32.img", 1, 0, -1, 2},
                                           Volume{"fat16-onefat.img", 1, 0, -1, 1},
                                           Volume{"fat16-4k.img", 8, 0, -1, 1},
                                           Volume{"fat32-4k.img", 8, 0, -1, 2},
                                           Volume{"mbr.img", 1, 2048, 16384, 1},
                                           Volume{"fat16-badfat1.img", 1, 0, -1, 1, "fat16.img"},
                                           Volume{"fat16-garbledfat1.img", 1, 0, -1, 1, "fat16.img"},
                                           Volume{"fat16-plainroot.img", 1, 0, -1, 1}),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param.image);
                             name.remove(QStringLiteral(".img"));
                             name.replace(QLatin1Char('-'), QLatin1Char('_'));
                             return name.toStdString();
                         });

TEST(FatQuickScanGeometry, ReadsTheNumberOfFatCopiesFromTheBootSector)
{
    FatScanHarness harness;
    harness.Scan(FatImage(QStringLiteral("fat16-onefat.img")), false);
    EXPECT_EQ(harness.engine.m_nFatCount, 1);
    EXPECT_EQ(harness.engine.m_nLinkingMode, 0);
    harness.Scan(FatImage(QStringLiteral("fat16.img")), false);
    EXPECT_EQ(harness.engine.m_nFatCount, 2);
}

TEST(FatQuickScanGeometry, ADamagedFirstFatCopyDoesNotWin)
{
    FatScanHarness harness;
    harness.Scan(FatImage(QStringLiteral("fat16-badfat1.img")), false);
    EXPECT_EQ(harness.engine.m_nLinkingMode, 1) << "first copy without its signature";
    harness.Scan(FatImage(QStringLiteral("fat16-garbledfat1.img")), false);
    EXPECT_EQ(harness.engine.m_nLinkingMode, 1) << "first copy with garbage entries";
    harness.Scan(FatImage(QStringLiteral("fat16.img")), false);
    EXPECT_EQ(harness.engine.m_nLinkingMode, 0);
}

TEST(FatQuickScanGeometry, FollowsTheFragmentedFileThroughTheFat)
{
    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(FatImage(QStringLiteral("fat12.img")), false);
    for (const FoundItem& item : found) {
        if (item.path != QLatin1String("Fragmented File.dat"))
            continue;
        unsigned long length = 0;
        uint32_t* list = harness.engine.GetClusterList(static_cast<unsigned long>(item.start), length, item.size, false);
        ASSERT_NE(list, nullptr);
        bool gap = false;
        for (unsigned long i = 1; i < length / 4; ++i)
            gap = gap || list[i] != list[i - 1] + 1;
        std::free(list);
        EXPECT_TRUE(gap) << "the fixture's file is meant to be fragmented";
        return;
    }
    FAIL() << "the fragmented file was not found";
}

}  // namespace

namespace {

// A deleted FAT32 photo whose cluster number has a wrong upper half is found
// again by the upper half of its folder's cluster, where its signature
// starts, and reads whole.
TEST(FatDeletedEntries, FindTheClusterOfADeletedPhotoByItsSignature)
{
    FatScanHarness harness;
    QFile photo(FatImage(QStringLiteral("camera.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    const QByteArray expected = photo.readAll();
    unsigned long long sound = 0;
    for (const FoundItem& item : harness.Scan(FatImage(QStringLiteral("fat32.img")), false))
        if (item.path.endsWith(QLatin1String("napshot.jpg")))
            sound = item.start;
    ASSERT_NE(sound, 0u);
    bool found = false;
    for (const FoundItem& item : harness.Scan(FatImage(QStringLiteral("fat32-strayhigh.img")), false)) {
        if (!item.path.endsWith(QLatin1String("napshot.jpg")))
            continue;
        found = true;
        EXPECT_TRUE(item.deleted);
        EXPECT_EQ(item.start, sound);
        EXPECT_TRUE(harness.Read(item) == expected);
    }
    EXPECT_TRUE(found);
}

}  // namespace

namespace {

// With only photos wanted, the photos are handed over and only the folders on
// their paths are put into the tree.
TEST(FatSpecificSearch, KeepsOnlyWantedFilesAndTheFoldersLeadingToThem)
{
    QList<FoundItem> found;
    {
        const OnlyWantedPictures jpg("JPG");
        FatScanHarness harness;
        harness.everything = false;
        found = harness.Scan(FatImage(QStringLiteral("fat16.img")), false);
    }
    QStringList paths;
    for (const FoundItem& item : found)
        if (!item.deleted)
            paths << item.path;
    paths.sort();
    EXPECT_EQ(paths, (QStringList{QStringLiteral("Photos"), QStringLiteral("Photos/holiday.jpg")}));
}

}  // namespace

namespace {

// Both FATs zeroed, the root and every folder left (mkfs.fat and mtools,
// then dd): quick and deep scans list each file of the volume as it was at
// the path fls gives it (as deleted, where nothing marks its clusters used),
// and read the bytes icat reads there.
class FatWithoutFats : public ::testing::TestWithParam<int>
{
};

TEST_P(FatWithoutFats, ListsEveryFileAtItsOwnPathWithItsBytes)
{
    const QString name = QStringLiteral("fat%1-nofats").arg(GetParam());
    const QString intact = FatImage(name + QStringLiteral("-intact.img"));
    const QList<ListedItem> listed = ListWithFls(intact);
    const QHash<QString, QByteArray> bytes = ReadLiveFiles(intact, listed);
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "deep scan" : "quick scan");
        FatScanHarness harness;
        const QList<FoundItem> found = harness.Scan(FatImage(name + QStringLiteral(".img")), deep);
        QStringList paths;
        for (const FoundItem& item : found)
            paths << item.path + (item.folder ? QStringLiteral("/") : QString()) + (item.deleted ? QStringLiteral(" (deleted)") : QString());
        int files = 0;
        for (const ListedItem& item : listed) {
            if (item.folder || item.deleted)
                continue;
            ++files;
            const auto at = std::find_if(found.cbegin(), found.cend(), [&](const FoundItem& f) {
                return !f.folder && f.path == item.path;
            });
            ASSERT_NE(at, found.cend()) << item.path.toStdString() << " not listed there; listed: "
                                        << paths.join(QStringLiteral(", ")).toStdString();
            EXPECT_TRUE(harness.Read(*at) == bytes.value(item.inode)) << item.path.toStdString();
        }
        EXPECT_EQ(files, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, FatWithoutFats, ::testing::Values(12, 16, 32),
                         [](const auto& info) { return "fat" + std::to_string(info.param); });

}  // namespace

namespace {

// The smallest volume mkfs.fat makes on 4096-byte sectors (16 sectors, a FAT
// of one): the quick scan takes its boot sector and lists its one root file,
// which no folder would let a deep scan find, with the bytes icat reads.
TEST(FatSmallestVolume, TheQuickScanListsItsFileWithItsBytes)
{
    const QString image = FatImage(QStringLiteral("fat12-s4096-tiny.img"));
    const QList<ListedItem> listed = ListWithFls(image);
    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(image, false, 8);
    EXPECT_EQ(harness.engine.m_nLinkingMode, 0) << "its boot sector and FAT were refused";
    const auto file = std::find_if(found.cbegin(), found.cend(), [](const FoundItem& f) { return f.path == QLatin1String("only.txt"); });
    ASSERT_NE(file, found.cend());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(harness.Read(*file) == ReadWithIcat(image, listed.first().inode));
}

}  // namespace
