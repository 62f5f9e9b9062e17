#include "ExFatScanHarness.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"

#include "tests/support/ExFatFuseMount.h"
#include "tests/support/RunTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

struct Volume
{
    const char* image;
    const char* reference = nullptr;   // the undamaged image that fls and icat read
    unsigned int multiplier = 1;       // the source's sector size / 512
};

class ExFatQuickScan : public ::testing::TestWithParam<Volume>
{
};

// The quick scan lists what fls lists, with the same folders and deleted
// flags, the fixture's one empty file too, and the files' bytes are those
// icat reads (a sample in the two crowded folders, to keep the test fast).
TEST_P(ExFatQuickScan, ListsWhatFlsListsWithTheSameBytes)
{
    const Volume v = GetParam();
    const QString image = ExFatImage(QString::fromLatin1(v.image));
    const QString reference = ExFatImage(QString::fromLatin1(v.reference ? v.reference : v.image));
    ExFatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(image, false, v.multiplier);
    EXPECT_EQ(pApp.m_bDeepScan, 0) << "the quick scan must not switch to the deep scan";

    QMap<QString, ListedItem> listed;
    for (const ListedItem& item : ListWithFls(reference))
        listed.insert(Comparable(item.path, item.deleted), item);
    ASSERT_GT(listed.size(), 20);
    QMap<QString, FoundItem> ours;
    for (const FoundItem& item : found)
        ours.insert(Comparable(item.path, item.deleted), item);
    EXPECT_TRUE(ours.keys() == listed.keys()) << "found:\n" << QStringList(ours.keys()).join('\n').toStdString()
                                          << "\nlisted:\n" << QStringList(listed.keys()).join('\n').toStdString();
    EXPECT_EQ(found.size(), ours.size()) << "an entry was listed twice";

    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it) {
        if (!ours.contains(it.key()))
            continue;
        const FoundItem item = ours.value(it.key());
        EXPECT_EQ(item.folder, it->folder) << it->path.toStdString();
        EXPECT_EQ(item.deleted, it->deleted) << it->path.toStdString();
        const bool crowded = it->path.startsWith(QLatin1String("Many Files/"))
                             || it->path.startsWith(QLatin1String("Contiguous Folder/"));
        if (item.folder || (crowded && it->inode.toULongLong() % 13))
            continue;
        const QByteArray theirs = ReadWithIcat(reference, it->inode);
        EXPECT_EQ(item.size, theirs.size()) << it->path.toStdString();
        EXPECT_TRUE(harness.Read(item) == theirs) << it->path.toStdString() << " from cluster " << item.start;
    }
}

INSTANTIATE_TEST_SUITE_P(Images, ExFatQuickScan,
                         ::testing::Values(Volume{"exfat-512.img"}, Volume{"exfat-4k.img"}, Volume{"exfat-64k.img"},
                                           Volume{"exfat-2m.img"}, Volume{"exfat-moved.img"},
                                           Volume{"exfat-packed.img"}, Volume{"exfat-noboot.img", "exfat-4k.img"},
                                           Volume{"exfat-4ksector.img", nullptr, 8}),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param.image);
                             name.remove(QStringLiteral(".img"));
                             name.replace(QLatin1Char('-'), QLatin1Char('_'));
                             return name.toStdString();
                         });

TEST(ExFatQuickScanGeometry, TakesTheGeometryOfTheBootSector)
{
    ExFatScanHarness harness;
    harness.Scan(ExFatImage(QStringLiteral("exfat-moved.img")), false);
    // mkfs.exfat -b 4M puts the FAT and the cluster heap on 4 MiB boundaries.
    EXPECT_EQ(harness.engine.m_nFatOffset, 8192);
    EXPECT_EQ(harness.engine.m_nDataAreaStart % 8192, 0);
    EXPECT_EQ(harness.engine.m_nSectorsPerCluster, 8u);
    EXPECT_EQ(harness.engine.m_nLinkingMode, 0);
}

TEST(ExFatQuickScanGeometry, ListsTheWholeCrowdedAndContiguousFolders)
{
    ExFatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(ExFatImage(QStringLiteral("exfat-512.img")), false);
    int crowd = 0;
    int flat = 0;
    for (const FoundItem& item : found) {
        crowd += item.path.startsWith(QLatin1String("Many Files/")) ? 1 : 0;
        flat += item.path.startsWith(QLatin1String("Contiguous Folder/")) ? 1 : 0;
    }
    EXPECT_EQ(crowd, 150);
    EXPECT_EQ(flat, 40);
}

TEST(ExFatQuickScanGeometry, ABrokenFatSignatureMeansNoFat)
{
    ExFatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(ExFatImage(QStringLiteral("exfat-badfat.img")), false);
    EXPECT_EQ(harness.engine.m_nLinkingMode, 2);
    bool readme = false;
    for (const FoundItem& item : found)
        if (item.path == QLatin1String("README.TXT")) {
            readme = true;
            EXPECT_TRUE(harness.Read(item) == WrittenContent(QStringLiteral("README.TXT"), 700));
        }
    EXPECT_TRUE(readme);
}

TEST(ExFatQuickScanGeometry, WithoutBothBootRegionsTheScanGoesDeepWithoutCrashing)
{
    ExFatScanHarness harness;
    pApp.m_bStopProcess = 0;
    harness.Scan(ExFatImage(QStringLiteral("exfat-noboots.img")), false);
    EXPECT_EQ(pApp.m_bDeepScan, 1);
}

// An image cut short: the geometry, the FAT in memory and the walks are
// bounded by what the image holds, and what it holds is still listed.
TEST(ExFatQuickScanGeometry, ATruncatedImageIsBoundedByItsSize)
{
    ExFatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(ExFatImage(QStringLiteral("exfat-truncated.img")), false);
    EXPECT_EQ(harness.engine.m_nTotalSectors, 16384);
    EXPECT_LE(harness.engine.m_nClusterCount * harness.engine.m_nSectorsPerCluster, 16384u);
    bool readme = false;
    for (const FoundItem& item : found)
        if (item.path == QLatin1String("README.TXT"))
            readme = harness.Read(item) == WrittenContent(QStringLiteral("README.TXT"), 700);
    EXPECT_TRUE(readme);
}

// A 512-byte-sector volume read through a 4096-byte device whose root folder
// is wiped: the quick scan finds nothing and goes deep over the same range of
// the volume's own sectors, not a range scaled twice.
TEST(ExFatQuickScanGeometry, GoingDeepKeepsTheVolumesOwnSectorsOnADeviceOfAnotherSize)
{
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("exfat-emptyroot.img"));
    ASSERT_TRUE(QFile::copy(ExFatImage(QStringLiteral("exfat-512.img")), image));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray boot = file.read(512);
    const auto dword = [&boot](int at) {
        quint32 value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<uint8_t>(boot[at + i]);
        return value;
    };
    ASSERT_EQ(boot[108], 9);
    // The root folder's whole cluster chain, followed through the FAT.
    const qint64 clusterBytes = 512LL << static_cast<uint8_t>(boot[109]);
    for (quint32 cluster = dword(96), steps = 0; cluster >= 2 && cluster < 0xFFFFFFF7 && steps < 1024; ++steps) {
        ASSERT_TRUE(file.seek(dword(88) * 512LL + (cluster - 2) * clusterBytes));
        file.write(QByteArray(static_cast<int>(clusterBytes), '\0'));
        ASSERT_TRUE(file.seek(dword(80) * 512LL + cluster * 4LL));
        const QByteArray next = file.read(4);
        cluster = 0;
        for (int i = 3; i >= 0; --i)
            cluster = cluster << 8 | static_cast<uint8_t>(next[i]);
    }
    file.close();

    ExFatScanHarness harness;
    const long long deviceSectors = QFileInfo(image).size() / 4096;
    harness.Scan(image, false, 8);
    EXPECT_EQ(pApp.m_bDeepScan, 1) << "the quick scan went deep";
    EXPECT_EQ(harness.engine.m_nSectorMultiplier, 1u);
    EXPECT_EQ(harness.engine.m_nSavedStartSector, 0);
    EXPECT_EQ(harness.engine.m_nSavedEndSector, deviceSectors * 8);
}

// One unreadable sector in "Many Files", on a source that fails any read
// touching it: the other sectors of its cluster are still read, so only the
// names of the three entry sets of seven entries that reach into the sector
// (files 2 to 4; the sector holds entries 16 to 31) are missing against fls,
// and the folder is named as read in part.
TEST(ExFatUnreadableDirectorySectors, TheRestOfTheFolderIsReadAndTheFolderNamed)
{
    const QString image = ExFatImage(QStringLiteral("exfat-4k.img"));
    QSet<QString> listed;
    QString manyInode;
    for (const ListedItem& item : ListWithFls(image)) {
        if (!item.deleted)
            listed.insert(item.path);
        if (item.path == QLatin1String("Many Files"))
            manyInode = item.inode;
    }
    const long long manySector = FirstSectorWithIstat(image, manyInode);
    ASSERT_GT(manySector, 0);
    SetUnreadableSectors(image, {manySector + 1}, UnreadableRead::FailsWhole);
    ExFatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(image, false);
    const QStringList named = pApp.m_unreadableFolders;
    SetUnreadableSectors(QString(), {});
    EXPECT_EQ(pApp.m_bDeepScan, 0);
    QSet<QString> ours;
    QMap<QString, long long> sizes;
    for (const FoundItem& item : found)
        if (!item.deleted) {
            ours.insert(item.path);
            sizes.insert(item.path, item.size);
        }
    QSet<QString> missing = listed - ours;
    QSet<QString> lost;
    for (int i : {2, 3, 4})
        lost << QStringLiteral("Many Files/A rather long file name that needs three name entries %1.txt")
                    .arg(i, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(missing, lost) << QStringList(missing.values()).join('\n').toStdString();
    // File 2's primary and stream entries lie before the sector: it is
    // listed under its number, with its size (100 + 2 bytes).
    const QSet<QString> extra = ours - listed;
    ASSERT_EQ(extra.size(), 1) << QStringList(extra.values()).join('\n').toStdString();
    EXPECT_TRUE(extra.begin()->startsWith(QLatin1String("Many Files/")));
    EXPECT_EQ(sizes.value(*extra.begin()), 102);
    EXPECT_EQ(named, QStringList{QStringLiteral("/Many Files")});
}

}  // namespace

namespace {

QByteArray LetterBytes(int i)
{
    QByteArray bytes(700, '\0');
    for (int b = 0; b < bytes.size(); ++b)
        bytes[b] = static_cast<char>((b * 7 + i * 29) % 253);
    return bytes;
}

QString LetterName(int i)
{
    return QStringLiteral("Letter %1 to the club.txt").arg(i, 3, 10, QLatin1Char('0'));
}

// What became of the third and last cluster of the deleted folder.
enum class ThirdCluster { Free, InUse, Overwritten };

struct DeletedFolderCase
{
    const char* name;
    ThirdCluster third;
    int lettersUnderSub;   // each of its 4 KiB clusters holds 32 letters' entry sets
};

// A deleted folder of 90 small files whose directory fills three clusters,
// not one run: a file of the root was written while the folder grew. It is
// written through exfat-fuse and deleted leaving its chain in the FAT.
class ExFatDeletedFolder : public ::testing::TestWithParam<DeletedFolderCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        m_image = m_work.filePath(QStringLiteral("deleted-folder.img"));
        QFile image(m_image);
        ASSERT_TRUE(image.open(QIODevice::WriteOnly) && image.resize(32LL << 20));
        image.close();
        QString output;
        ASSERT_TRUE(RunTool(QStringLiteral("mkfs.exfat"), {QStringLiteral("-c"), QStringLiteral("4096"), m_image}, &output))
            << output.toStdString();
        ExFatFuseMount fuse(m_image);
        const QString mount = fuse.Path();
        if (mount.isEmpty())
            GTEST_SKIP() << fuse.Why().toStdString();
        ASSERT_TRUE(QDir(mount).mkdir(QStringLiteral("SUB")));
        for (int i = 1; i <= 90; ++i) {
            QFile file(mount + QStringLiteral("/SUB/") + LetterName(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(LetterBytes(i)) == 700);
            if (i == 45) {
                QFile between(mount + QStringLiteral("/between.bin"));
                ASSERT_TRUE(between.open(QIODevice::WriteOnly) && between.write(QByteArray(20000, 'b')) == 20000);
            }
        }
        ASSERT_TRUE(fuse.Unmount());
        ASSERT_NO_FATAL_FAILURE(DeleteSubKeepingItsChain());
    }

    // Deletes SUB as systems that leave the FAT alone do: the entries lose
    // their in-use bit and the clusters of the folder and its files their
    // bits in the allocation bitmap. (exfat-fuse also zeroes the chains.)
    void DeleteSubKeepingItsChain()
    {
        QFile file(m_image);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray v = file.readAll();
        auto* b = reinterpret_cast<unsigned char*>(v.data());
        const qint64 sector = 1LL << b[108];
        const qint64 clusterBytes = sector << b[109];
        const qint64 fat = LoadLE32(b + 80) * sector;
        const qint64 heap = LoadLE32(b + 88) * sector;
        const auto at = [&](uint32_t cluster) { return heap + (cluster - 2) * clusterBytes; };
        const auto next = [&](uint32_t cluster) { return LoadLE32(b + fat + 4 * cluster); };
        unsigned char* root = b + at(LoadLE32(b + 96));
        uint32_t bitmap = 0;
        qint64 sub = -1;
        for (qint64 p = 0; p < clusterBytes; p += 32) {
            if (root[p] == 0x81)
                bitmap = LoadLE32(root + p + 20);
            if (root[p] == 0x85 && root[p + 64] == 0xC1 && root[p + 66] == 'S' && root[p + 68] == 'U'
                && root[p + 70] == 'B' && root[p + 35] == 3)
                sub = p;
        }
        ASSERT_TRUE(bitmap >= 2 && sub >= 0);
        const auto release = [&](uint32_t cluster) { b[at(bitmap) + (cluster - 2) / 8] &= ~(1u << ((cluster - 2) % 8)); };
        ASSERT_NE(root[sub + 33], 3) << "SUB's clusters lie in one run";
        for (int i = 0; i <= root[sub + 1]; ++i)
            root[sub + 32 * i] &= 0x7F;
        int folderClusters = 0;
        for (uint32_t c = LoadLE32(root + sub + 52); c >= 2 && c < 0xFFFFFFF7; c = next(c), ++folderClusters) {
            release(c);
            unsigned char* d = b + at(c);
            for (qint64 p = 0; p < clusterBytes; p += 32) {
                if (d[p] == 0xC0) {
                    uint32_t data = LoadLE32(d + p + 20);
                    const qint64 clusters = (static_cast<qint64>(LoadLE64(d + p + 24)) + clusterBytes - 1) / clusterBytes;
                    for (qint64 k = 0; k < clusters && data >= 2; ++k)
                        release(d[p + 1] == 3 ? data + static_cast<uint32_t>(k) : std::exchange(data, next(data)));
                }
                if (d[p] & 0x80)
                    d[p] &= 0x7F;
            }
        }
        ASSERT_EQ(folderClusters, 3);
        // A cluster the chain leads to that is in use again, or that holds
        // other data, ends the folder there.
        const uint32_t third = next(next(LoadLE32(root + sub + 52)));
        if (GetParam().third == ThirdCluster::InUse)
            b[at(bitmap) + (third - 2) / 8] |= 1u << ((third - 2) % 8);
        else if (GetParam().third == ThirdCluster::Overwritten)
            std::memset(b + at(third), 'x', static_cast<size_t>(clusterBytes));
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(v), v.size());
    }

    // The letters listed under the deleted SUB, each compared with what was
    // written; returns how many are equal.
    int EqualLettersUnderSub(bool deep)
    {
        ExFatScanHarness harness;
        const QList<FoundItem> found = harness.Scan(m_image, deep);
        QSet<QString> names;
        int equal = 0;
        for (const FoundItem& item : found) {
            if (item.folder || !item.path.startsWith(QLatin1String("SUB/")))
                continue;
            const QString name = item.path.mid(4);
            names.insert(name);
            const int i = name.mid(7, 3).toInt();
            EXPECT_TRUE(item.deleted) << item.path.toStdString();
            if (name == LetterName(i) && harness.Read(item) == LetterBytes(i))
                ++equal;
            else
                ADD_FAILURE() << item.path.toStdString() << " differs from what was written";
        }
        EXPECT_EQ(names.size(), GetParam().lettersUnderSub) << (deep ? "deep scan" : "quick scan") << ": letters under SUB";
        return equal;
    }

    QTemporaryDir m_work{QStringLiteral(QT_TESTCASE_BUILDDIR "/exfat-deleted-folder-XXXXXX")};
    QString m_image;
};

// The quick scan follows the deleted folder's chain past its first cluster
// as far as the clusters are free and hold its entries, and the deep scan
// keeps those clusters in it rather than in lost folders.
TEST_P(ExFatDeletedFolder, ItsFilesAreListedUnderItWithTheirBytes)
{
    EXPECT_EQ(EqualLettersUnderSub(false), GetParam().lettersUnderSub);
    EXPECT_EQ(EqualLettersUnderSub(true), GetParam().lettersUnderSub);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExFatDeletedFolder,
                         ::testing::Values(DeletedFolderCase{"AllClustersFree", ThirdCluster::Free, 90},
                                           DeletedFolderCase{"ThirdClusterInUse", ThirdCluster::InUse, 64},
                                           DeletedFolderCase{"ThirdClusterOverwritten", ThirdCluster::Overwritten, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
