#include "ApfsScanHarness.h"
#include "tests/support/ApfsImages.h"
#include "tests/recovery/carving/CarvingTestSupport.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/ApfsBlock.h"
#include "recovery/filesystems/apfs/ApfsNames.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/tagNTDIR.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QVector>

#include <cstring>

#include <gtest/gtest.h>

namespace {

constexpr int kBlock = 4096;

QString Md5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QMap<QString, ApfsItem> ByPath(const QList<ApfsItem>& items)
{
    QMap<QString, ApfsItem> map;
    for (const ApfsItem& item : items)
        map.insert(item.path, item);
    return map;
}

// An empty container made by mkapfs.
QString MakeEmptyContainer(QTemporaryDir& dir)
{
    return MakeEmptyApfsContainer(dir.filePath(QStringLiteral("empty.img")), QStringLiteral("Empty"));
}

// Every block of an image that holds an object (a non-zero type word).
QList<QByteArray> Objects(const QString& image)
{
    QFile file(image);
    file.open(QIODevice::ReadOnly);
    QList<QByteArray> objects;
    while (!file.atEnd()) {
        const QByteArray block = file.read(kBlock);
        if (block.size() != kBlock)
            break;
        const auto* b = reinterpret_cast<const unsigned char*>(block.constData());
        const uint32_t type = LoadLE32(b + 24);
        if (type == 0 || type == 0xFFFFFFFFu || LoadLE64(b) == 0)
            continue;
        if ((type & 0xFFFF) < 1 || (type & 0xFFFF) > 0x20)
            continue;
        objects.append(block);
    }
    return objects;
}

// The blocks of an image that hold a file-system leaf node below a root, in
// disk order, with the count of records each holds.
QList<QPair<long long, int>> FileSystemLeaves(const QString& image)
{
    QFile file(image);
    file.open(QIODevice::ReadOnly);
    QList<QPair<long long, int>> leaves;
    for (long long at = 0; !file.atEnd(); ++at) {
        const QByteArray block = file.read(kBlock);
        if (block.size() != kBlock)
            break;
        const auto* b = reinterpret_cast<const unsigned char*>(block.constData());
        if ((LoadLE32(b + 24) & 0xFFFF) == 3 && LoadLE32(b + 28) == 0x0E && LoadLE16(b + 32) == 2
            && LoadLE16(b + 34) == 0)
            leaves.append({at, static_cast<int>(LoadLE32(b + 36))});
    }
    return leaves;
}

// Directory records of every file-system leaf of an image: (stored hash word, name).
QList<QPair<uint32_t, QByteArray>> DirectoryRecords(const QString& image)
{
    QList<QPair<uint32_t, QByteArray>> records;
    for (const QByteArray& block : Objects(image)) {
        const auto* b = reinterpret_cast<const unsigned char*>(block.constData());
        if ((LoadLE32(b + 24) & 0xFFFF) > 3 || LoadLE32(b + 28) != 0x0E || LoadLE16(b + 34) != 0)
            continue;
        const bool root = LoadLE16(b + 32) & 1;
        const uint32_t keys = LoadLE32(b + 36);
        const uint32_t keyStart = 56 + LoadLE16(b + 42);
        for (uint32_t i = 0; i < keys && 56 + 8 * i + 8 <= kBlock; ++i) {
            const uint32_t at = keyStart + LoadLE16(b + 56 + 8 * i);
            const uint32_t length = LoadLE16(b + 56 + 8 * i + 2);
            if (at + length > kBlock || length < 12 || (LoadLE64(b + at) >> 60) != 9)
                continue;
            const uint32_t word = LoadLE32(b + at + 8);
            records.append({word, QByteArray(reinterpret_cast<const char*>(b + at + 12), static_cast<int>(word & 0x3FF))});
        }
        Q_UNUSED(root);
    }
    return records;
}

TEST(ApfsBlocks, VerifyBlockAcceptsEveryObjectAndRejectsAnyChange)
{
    QTemporaryDir dir;
    const QString empty = MakeEmptyContainer(dir);
    ASSERT_FALSE(empty.isEmpty());
    // plain.img is the writer's tree that apfsck finds clean.
    for (const QString& image : {empty, ApfsImage(QStringLiteral("clean.img")), ApfsImage(QStringLiteral("plain.img"))}) {
        SCOPED_TRACE(image.toStdString());
        const QList<QByteArray> objects = Objects(image);
        ASSERT_GT(objects.size(), 8);
        QSet<quint64> swept;
        for (const QByteArray& object : objects) {
            EXPECT_TRUE(VerifyBlock(object.constData(), kBlock));
            // The first object of each type and subtype has every byte from
            // offset 8 on changed, one at a time, by one bit and by a whole
            // byte; the others a few bytes spread over the block.
            const auto* b = reinterpret_cast<const unsigned char*>(object.constData());
            const quint64 kind = (static_cast<quint64>(LoadLE32(b + 24)) << 32) | LoadLE32(b + 28);
            const bool sweep = !swept.contains(kind);
            swept.insert(kind);
            QList<int> offsets{8, 24, 100, 4095};
            if (sweep) {
                offsets.clear();
                for (int at = 8; at < kBlock; ++at)
                    offsets << at;
            }
            int accepted = 0;
            for (int at : offsets)
                for (unsigned char change : {0x01, 0xFF}) {
                    QByteArray changed = object;
                    changed[at] = static_cast<char>(changed[at] ^ change);
                    if (VerifyBlock(changed.constData(), kBlock)) {
                        ++accepted;
                        ADD_FAILURE() << "byte " << at << " changed by " << int(change) << " still verifies";
                    }
                }
            EXPECT_EQ(accepted, 0);
        }
        EXPECT_GE(swept.size(), 8);
    }
}

TEST(ApfsBlocks, HashFilenameEqualsEveryStoredHash)
{
    QTemporaryDir dir;
    const QString empty = MakeEmptyContainer(dir);
    ASSERT_FALSE(empty.isEmpty());
    struct Case
    {
        QString image;
        bool caseInsensitive;
    };
    // mkapfs makes case-insensitive volumes unless told otherwise.
    const Case cases[] = {
        {empty, true},
        {ApfsImage(QStringLiteral("clean.img")), true},
        {ApfsImage(QStringLiteral("many.img")), true},
        {ApfsImage(QStringLiteral("case-sensitive.img")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image.toStdString());
        int checked = 0;
        int foldingMatters = 0;
        for (const auto& record : DirectoryRecords(c.image)) {
            const QByteArray name = record.second;
            const auto length = static_cast<uint16_t>(record.first & 0x3FF);
            EXPECT_EQ(HashFilename(name.constData(), length, c.caseInsensitive), record.first) << name.constData();
            foldingMatters += HashFilename(name.constData(), length, !c.caseInsensitive) != record.first;
            ++checked;
        }
        EXPECT_GE(checked, 2);
        if (c.image != empty) {
            EXPECT_GT(checked, 20);
            EXPECT_GT(foldingMatters, 0) << "no name whose hash depends on the folding";
        }
    }
}

class ApfsQuickScan : public ::testing::TestWithParam<unsigned int>
{
};

// The quick scan lists what fls lists, with the manifest's sizes and bytes,
// at 512- and 4096-byte sectors.
TEST_P(ApfsQuickScan, ListsWhatFlsListsWithTheManifestsBytes)
{
    const QJsonObject manifest = ApfsManifest();
    const QString image = ApfsImage(QStringLiteral("clean.img"));
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(image, GetParam()));
    const uint64_t volumeBlock = harness.drive->APFSVolumeEntry.qwVolumeSuperBlock;
    EXPECT_EQ(volumeBlock, static_cast<uint64_t>(manifest.value(QStringLiteral("volume_block")).toInt()));
    const QMap<QString, ApfsItem> found = ByPath(harness.Scan(false));
    EXPECT_EQ(pApp.m_bDeepScan, 0) << "the quick scan must not switch to the deep scan";
    EXPECT_EQ(pApp.m_unreadableFolders, QStringList()) << "every leaf was read";
    const QMap<QString, bool> listed = ListApfsWithFls(image, manifest.value(QStringLiteral("volume_block")).toInt());
    ASSERT_FALSE(listed.isEmpty());
    // Every file fls lists, the empty one too.
    EXPECT_EQ(QStringList(found.keys()), QStringList(listed.keys()));
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it)
        if (found.contains(it.key())) {
            EXPECT_EQ(found.value(it.key()).folder, it.value()) << it.key().toStdString();
        }

    for (const QJsonValue& value : manifest.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        const QString path = file.value(QStringLiteral("path")).toString();
        if (file.value(QStringLiteral("size")).toInt() == 0)
            continue;
        ASSERT_TRUE(found.contains(path)) << path.toStdString();
        const ApfsItem item = found.value(path);
        EXPECT_EQ(item.size, file.value(QStringLiteral("size")).toInt()) << path.toStdString();
        // Filed under its folder, where the windows and the savers look.
        EXPECT_TRUE(MultiValues(pApp.m_hashFoundByExt, static_cast<unsigned long>(item.record->qwParentId))
                        .contains(const_cast<tagNTDIR*>(item.record)))
            << path.toStdString();
        const _APFSExtentsOfFile* extents =
            pApp.m_hashExtentsById.value(static_cast<unsigned int>(item.record->qwEntryId), nullptr);
        ASSERT_NE(extents, nullptr) << path.toStdString();
        QJsonArray ours;
        for (const _APFSFileExtent* e = extents->pExtents; e; e = e->pNext)
            ours.append(QJsonArray{static_cast<qint64>(e->qwLogicalOffset),
                                   static_cast<qint64>(e->qwLengthAndFlags & 0x00FFFFFFFFFFFFFFull),
                                   static_cast<qint64>(e->qwPhysicalBlock)});
        EXPECT_EQ(ours, file.value(QStringLiteral("extents")).toArray()) << path.toStdString();
        // The writer's bytes, as the sleuth kit's reader reads them too.
        const QByteArray theirs = ReadWithIcat(image, manifest.value(QStringLiteral("volume_block")).toInt(),
                                               file.value(QStringLiteral("inode")).toInt());
        EXPECT_EQ(Md5(theirs), file.value(QStringLiteral("md5")).toString()) << path.toStdString();
        if (!file.value(QStringLiteral("compressed")).toBool()) {
            EXPECT_TRUE(harness.Read(item) == theirs) << path.toStdString();
        }
    }
    // A symbolic link is listed with the path its attribute keeps, which the
    // saver makes the saved link's target.
    const QJsonArray links = manifest.value(QStringLiteral("links")).toArray();
    EXPECT_FALSE(links.isEmpty());
    for (const QJsonValue& value : links) {
        const QString path = value.toObject().value(QStringLiteral("path")).toString();
        const QByteArray target = value.toObject().value(QStringLiteral("target")).toString().toUtf8();
        ASSERT_TRUE(found.contains(path)) << path.toStdString();
        EXPECT_EQ(found.value(path).size, target.size()) << path.toStdString();
        const _APFSExtentsOfFile* kept =
            pApp.m_hashExtentsById.value(static_cast<unsigned int>(found.value(path).record->qwEntryId), nullptr);
        ASSERT_NE(kept, nullptr) << path.toStdString();
        EXPECT_EQ(QByteArray(kept->pLinkTarget, static_cast<int>(kept->dwLinkTargetLength)), target);
    }
}

// A tree of three levels over an object map of two: the quick scan lists
// what fls lists, every file with the size and bytes the writer gave it.
TEST_P(ApfsQuickScan, ListsWhatFlsListsOfADeeperTree)
{
    const QJsonObject many = ApfsManifest().value(QStringLiteral("many")).toObject();
    const QString image = ApfsImage(QStringLiteral("many.img"));
    const long long volume = many.value(QStringLiteral("volume_block")).toInt();
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(image, GetParam()));
    const uint64_t volumeBlock = harness.drive->APFSVolumeEntry.qwVolumeSuperBlock;
    EXPECT_EQ(volumeBlock, static_cast<uint64_t>(volume));
    const QMap<QString, ApfsItem> found = ByPath(harness.Scan(false));
    const QMap<QString, bool> listed = ListApfsWithFls(image, volume);
    EXPECT_EQ(QStringList(found.keys()), QStringList(listed.keys()));
    int files = 0;
    for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
        EXPECT_EQ(it->folder, listed.value(it.key(), !it->folder)) << it.key().toStdString();
        if (it->folder)
            continue;
        ++files;
        const int number = it.key().section(QLatin1Char(' '), -1).section(QLatin1Char('.'), 0, 0).toInt();
        const QByteArray bytes = QStringLiteral("file %1 of the benchmark\n").arg(number).toLatin1();
        EXPECT_EQ(it->size, bytes.size()) << it.key().toStdString();
        if (number % 97 == 0) {
            EXPECT_EQ(harness.Read(*it), bytes) << it.key().toStdString();
        }
    }
    EXPECT_EQ(files, many.value(QStringLiteral("files")).toInt());
}

INSTANTIATE_TEST_SUITE_P(Multipliers, ApfsQuickScan, ::testing::Values(1u, 8u));

TEST(ApfsVariants, AnOlderLeafVersionStillListsADeletedFile)
{
    const QJsonObject deleted = ApfsManifest().value(QStringLiteral("deleted")).toObject();
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(ApfsImage(QStringLiteral("old-leaf.img")), 1));
    const QMap<QString, ApfsItem> found = ByPath(harness.Scan(false));
    ASSERT_TRUE(found.contains(QStringLiteral("deleted-since.txt")));
    const ApfsItem item = found.value(QStringLiteral("deleted-since.txt"));
    EXPECT_EQ(item.size, deleted.value(QStringLiteral("size")).toInt());
    EXPECT_EQ(Md5(harness.Read(item)), deleted.value(QStringLiteral("md5")).toString());
    EXPECT_TRUE(found.contains(QStringLiteral("Documents/MixedCase.TXT")));
}

// Only a backup volume walks the older versions of its root as well.
TEST(ApfsVariants, ABackupVolumeWalksEveryRootVersion)
{
    for (const bool backup : {true, false}) {
        ApfsScanHarness harness;
        ASSERT_TRUE(harness.Open(ApfsImage(backup ? QStringLiteral("backup-role.img") : QStringLiteral("data-role.img")), 1));
        const uint16_t role = harness.drive->APFSVolumeEntry.wRole;
        EXPECT_EQ(role, backup ? 0x0180 : 0x0040);
        const QMap<QString, ApfsItem> found = ByPath(harness.Scan(false));
        EXPECT_EQ(found.contains(QStringLiteral("backup-only.txt")), backup);
        EXPECT_TRUE(found.contains(QStringLiteral("Documents/MixedCase.TXT")));
    }
}

TEST(ApfsVariants, AnOrphanGoesUnderLostFolders)
{
    const QJsonObject manifest = ApfsManifest();
    const int parent = manifest.value(QStringLiteral("orphan_folder")).toInt();
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(ApfsImage(QStringLiteral("orphan.img")), 1));
    const QMap<QString, ApfsItem> found = ByPath(harness.Scan(false));
    const QString lost = QStringLiteral("Lost Folders/Folder %1/Child/orphan.txt").arg(parent);
    EXPECT_TRUE(found.contains(lost)) << QStringList(found.keys()).join('\n').toStdString();
    EXPECT_FALSE(found.contains(QStringLiteral("Orphans")));
    EXPECT_TRUE(found.contains(QStringLiteral("Photos/fragmented.dat")));
}

TEST(ApfsVariants, DamagedTreesEndInBoundedTime)
{
    for (const char* name : {"loop-tree.img", "loop-omap.img", "truncated.img"}) {
        ApfsScanHarness harness;
        ASSERT_TRUE(harness.Open(ApfsImage(QString::fromLatin1(name)), 1)) << name;
        harness.Scan(false);
        SUCCEED() << name;
    }
}

// With the volume's object map gone the quick scan finds nothing and goes on
// as a deep scan, which finds the leaves and carves the photo from free space.
TEST(ApfsVariants, WithTheObjectMapZeroedTheDeepScanFindsFilesAndThePhoto)
{
    AddSignature("JPEG, JPG", 14, 6, QByteArray("\xFF\xD8\xFF", 3));
    pApp.CreateHeaderHash();
    const QJsonObject manifest = ApfsManifest();
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(ApfsImage(QStringLiteral("omap-zeroed.img")), 1));
    const QMap<QString, ApfsItem> found = ByPath(harness.Scan(false));
    UnloadSignatures();
    EXPECT_EQ(pApp.m_bDeepScan, 1);
    EXPECT_TRUE(found.contains(QStringLiteral("Documents/Ünïcode Földer/café.txt")))
        << QStringList(found.keys()).join('\n').toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("Photos/fragmented.dat")));
    // The leaves the deep scan finds hold the link with the path it keeps.
    const QJsonObject link = manifest.value(QStringLiteral("links")).toArray().first().toObject();
    const QString linkPath = link.value(QStringLiteral("path")).toString();
    ASSERT_TRUE(found.contains(linkPath));
    const _APFSExtentsOfFile* kept =
        pApp.m_hashExtentsById.value(static_cast<unsigned int>(found.value(linkPath).record->qwEntryId), nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(QByteArray(kept->pLinkTarget, static_cast<int>(kept->dwLinkTargetLength)),
              link.value(QStringLiteral("target")).toString().toUtf8());
    const QJsonObject jpeg = manifest.value(QStringLiteral("jpeg")).toObject();
    const QString carved = QStringLiteral("Raw Data/JPEG/%1.JPEG").arg(jpeg.value(QStringLiteral("block")).toInt() * 8);
    bool photo = false;
    for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
        if (!it.key().startsWith(QLatin1String("Raw Data/JPEG/")) || it->folder)
            continue;
        QFile source(harness.image);
        source.open(QIODevice::ReadOnly);
        source.seek(static_cast<qint64>(it->record->qwStartLocation) * 512);
        photo = photo || Md5(source.read(jpeg.value(QStringLiteral("size")).toInt()))
                             == jpeg.value(QStringLiteral("md5")).toString();
    }
    EXPECT_TRUE(photo) << carved.toStdString() << "\n" << QStringList(found.keys()).join('\n').toStdString();
}

// On a disk of 4096-byte sectors the carver counts in those sectors: the
// photo's detector must read them at that size to measure it.
TEST(ApfsVariants, TheDeepScanMeasuresThePhotoOnFourKibibyteSectors)
{
    AddSignature("JPEG, JPG", 14, 6, QByteArray("\xFF\xD8\xFF", 3));
    pApp.CreateHeaderHash();
    const QJsonObject jpeg = ApfsManifest().value(QStringLiteral("jpeg")).toObject();
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(ApfsImage(QStringLiteral("omap-zeroed.img")), 8));
    const QMap<QString, ApfsItem> found = ByPath(harness.Scan(false));
    UnloadSignatures();
    QList<long long> sizes;
    for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String("Raw Data/JPEG/")) && !it->folder)
            sizes.append(it->record->llFileSize);
    }
    EXPECT_TRUE(sizes.contains(jpeg.value(QStringLiteral("size")).toInt()))
        << QStringList(found.keys()).join('\n').toStdString();
}

// A Stop during the quick scan keeps what was read and starts no deep scan.
TEST(ApfsVariants, AStopStartsNoDeepScan)
{
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(ApfsImage(QStringLiteral("clean.img")), 1));
    QObject::connect(&harness.engine, &QAPFS::SetMaxProgress, [](unsigned long) { pApp.m_bStopProcess = 1; });
    harness.Scan(false);
    EXPECT_EQ(pApp.m_bDeepScan, 0);
    EXPECT_EQ(pApp.m_bQuickScan, 1);
}

// A Stop after some leaves were read keeps the files of those leaves.
TEST(ApfsVariants, AStopKeepsTheFilesOfTheLeavesRead)
{
    const int all = ApfsManifest().value(QStringLiteral("files")).toArray().size();
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(ApfsImage(QStringLiteral("clean.img")), 1));
    QObject::connect(&harness.engine, &QAPFS::SetProgress, [](unsigned long leaf) {
        if (leaf == 4)
            pApp.m_bStopProcess = 1;
    });
    int files = 0;
    for (const ApfsItem& item : harness.Scan(false))
        files += !item.folder;
    EXPECT_EQ(pApp.m_bDeepScan, 0);
    EXPECT_GT(files, 0);
    EXPECT_LT(files, all);
}

// A leaf node the disk cannot read costs the quick scan that node's records
// alone, however the read fails: the nodes that lie beside it and were read
// together with it are read again one by one.
TEST(ApfsVariants, AnUnreadableLeafCostsOnlyItsOwnRecords)
{
    const QString image = ApfsImage(QStringLiteral("clean.img"));
    const QList<QPair<long long, int>> leaves = FileSystemLeaves(image);
    ASSERT_GE(leaves.size(), 3);
    const int middle = leaves.size() / 2;
    const long long bad = leaves.at(middle).first;
    // Inside a run of neighbouring nodes.
    ASSERT_EQ(leaves.at(middle - 1).first, bad - 1);
    ASSERT_EQ(leaves.at(middle + 1).first, bad + 1);
    const auto countFiles = [&image] {
        ApfsScanHarness harness;
        EXPECT_TRUE(harness.Open(image, 1));
        int files = 0;
        for (const ApfsItem& item : harness.Scan(false))
            files += !item.folder;
        return files;
    };
    const int complete = countFiles();
    QVector<long long> sectors;
    for (int s = 0; s < kBlock / 512; ++s)
        sectors.append(bad * (kBlock / 512) + s);
    for (const UnreadableRead how : {UnreadableRead::StopsShort, UnreadableRead::FailsWhole}) {
        SetUnreadableSectors(image, sectors, how);
        const int files = countFiles();
        SetUnreadableSectors(QString(), {});
        EXPECT_EQ(pApp.m_bDeepScan, 0);
        EXPECT_LT(files, complete);
        EXPECT_GE(files, complete - leaves.at(middle).second);
    }
}

// The deep scan reads the container in windows of 8 MiB.
constexpr long long kSweepWindowSectors = 16384;

// The block of the leaf in the middle of the file-system leaves of `image`
// (there are three at least), else -1.
long long MiddleLeaf(const QString& image)
{
    const QList<QPair<long long, int>> leaves = FileSystemLeaves(image);
    return leaves.size() >= 3 ? leaves.at(leaves.size() / 2).first : -1;
}

// A deep scan's files and folders, one line each, in order.
QStringList DeepListing(ApfsScanHarness& harness)
{
    QStringList listing;
    for (const ApfsItem& item : harness.Scan(true))
        listing << QStringLiteral("%1 %2 %3").arg(item.path).arg(item.size).arg(item.start);
    listing.sort();
    return listing;
}

// A leaf node the disk cannot read costs the deep scan its records too,
// however the read fails: the sweep meets the read error, not the bytes the
// kernel may still hold.
TEST(ApfsDeepSweep, AnUnreadableLeafCostsTheDeepScanItsRecords)
{
    const QString image = ApfsImage(QStringLiteral("clean.img"));
    const long long bad = MiddleLeaf(image);
    ASSERT_GT(bad, 0);
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(image, 1));
    const int complete = DeepListing(harness).size();
    QVector<long long> sectors;
    for (int s = 0; s < kBlock / 512; ++s)
        sectors.append(bad * (kBlock / 512) + s);
    for (const UnreadableRead how : {UnreadableRead::StopsShort, UnreadableRead::FailsWhole}) {
        SetUnreadableSectors(image, sectors, how);
        ApfsScanHarness damaged;
        EXPECT_TRUE(damaged.Open(image, 1));
        const int listed = DeepListing(damaged).size();
        SetUnreadableSectors(QString(), {});
        EXPECT_LT(listed, complete);
    }
}

// An unreadable sector in block 0 costs the deep scan nothing, however the
// read fails: the container superblock comes from the checkpoint area, the
// space manager still gives the free space to carve, and the sweep reads its
// first window around the sector.
TEST(ApfsDeepSweep, AnUnreadableBlockZeroCostsTheDeepScanNothing)
{
    AddSignature("JPEG, JPG", 14, 6, QByteArray("\xFF\xD8\xFF", 3));
    pApp.CreateHeaderHash();
    const QString image = ApfsImage(QStringLiteral("clean.img"));
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(image, 1));
    const QStringList complete = DeepListing(harness);
    EXPECT_FALSE(complete.filter(QStringLiteral("Raw Data/JPEG/")).isEmpty()) << complete.join('\n').toStdString();
    for (const UnreadableRead how : {UnreadableRead::StopsShort, UnreadableRead::FailsWhole}) {
        SetUnreadableSectors(image, {0}, how);
        ApfsScanHarness damaged;
        const bool opened = damaged.Open(image, 1);
        const QStringList listing = opened ? DeepListing(damaged) : QStringList();
        SetUnreadableSectors(QString(), {});
        EXPECT_TRUE(opened);
        EXPECT_EQ(listing.join('\n').toStdString(), complete.join('\n').toStdString());
    }
    UnloadSignatures();
}

// The deep scan of a copy of `image` cut short at byte `cut` as the sweep
// reports reaching sector `when`; with `preadOnly` the copy is read by pread
// alone.
QStringList DeepListingCutShort(const QString& image, qint64 cut, long long when, bool preadOnly)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("cut.img"));
    EXPECT_TRUE(QFile::copy(image, copy));
    // A short read listed past the end of the image changes no read, but
    // takes the reads of the copy through the read family.
    if (preadOnly)
        SetShortReads(copy, {1ull << 60});
    ApfsScanHarness harness;
    EXPECT_TRUE(harness.Open(copy, 1));
    bool cutShort = false;
    const QString reached = QStringLiteral("Reading Sector %1 ").arg(when);
    QObject::connect(&harness.engine, &QAPFS::ProcessInfo, [&](const QString& text) {
        if (!cutShort && text.startsWith(reached))
            cutShort = QFile::resize(copy, cut);
    });
    const QStringList listing = DeepListing(harness);
    SetShortReads(QString(), {});
    EXPECT_TRUE(cutShort);
    return listing;
}

// A file cut short under the sweep raises SIGBUS where the sweep reads the
// pages past its new end in place: the sweep reads them again by pread, and
// lists what a sweep reading by pread alone lists of the file cut before it
// read that window.
TEST(ApfsDeepSweep, AFileCutShortUnderTheSweepListsAsReadByPread)
{
    const QString image = ApfsImage(QStringLiteral("clean.img"));
    // Cut at a leaf in the middle of the run, inside the window that holds it.
    const long long bad = MiddleLeaf(image);
    ASSERT_GT(bad, 0);
    const long long window = bad * (kBlock / 512) / kSweepWindowSectors * kSweepWindowSectors;
    ASSERT_GT(window, 0);
    ASSERT_GT(bad * (kBlock / 512), window);
    const QStringList mapped = DeepListingCutShort(image, bad * kBlock, window, false);
    const QStringList read = DeepListingCutShort(image, bad * kBlock, window - kSweepWindowSectors, true);
    EXPECT_EQ(mapped.join(QLatin1Char('\n')).toStdString(), read.join(QLatin1Char('\n')).toStdString());
    ApfsScanHarness whole;
    ASSERT_TRUE(whole.Open(image, 1));
    EXPECT_LT(mapped.size(), DeepListing(whole).size());
}

// On a disk of 4096-byte sectors the carver is handed whole sectors: a
// signature that lies deep inside one is looked for only where such a
// sector starts, and never past the end of the container, which ends the
// image here.
TEST(ApfsDeepSweep, ASignatureDeepInASectorIsLookedForWhereTheDisksSectorsStart)
{
    const QString image = ApfsImage(QStringLiteral("clean.img"));
    AddSignature("DEEP", 200, 1, QByteArray("\xAB", 1), 4000);
    pApp.CreateHeaderHash();
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(image, 8));
    const int listed = DeepListing(harness).size();
    UnloadSignatures();
    EXPECT_GT(listed, 0);
    EXPECT_EQ(harness.engine.m_nContainerBlocks * kBlock, QFileInfo(image).size());
}

// A file entry as fsapfsinfo shows it.
struct FsapfsEntry
{
    long long size = 0;      // -1 for a folder; a link's target length
    long long modified = 0;  // seconds since 1970
    bool plain = false;      // a regular file whose data fork holds its bytes
    bool kept = false;       // listed by the scans: folders, files with data, links, resource forks
    bool operator==(const FsapfsEntry& o) const { return size == o.size && modified == o.modified; }
};

// fsapfsinfo's file entries of a container, by path below the volume.
QMap<QString, FsapfsEntry> EntriesOfFsapfsinfo(const QString& image)
{
    QMap<QString, FsapfsEntry> entries;
    auto run = [](const QStringList& arguments) {
        QProcess info;
        info.start(QStringLiteral("fsapfsinfo"), arguments);
        info.waitForFinished(60000);
        return QString::fromUtf8(info.readAllStandardOutput());
    };
    for (const QString& line : run({QStringLiteral("-H"), image}).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('/')))
            continue;
        const QString path = line.section(QLatin1Char('/'), 2);   // below /{volume}/
        if (path.isEmpty())
            continue;
        FsapfsEntry entry;
        QString mode;
        QString target;
        bool fork = false;
        for (const QString& field : run({QStringLiteral("-F"), QLatin1Char('/') + path, image}).split(QLatin1Char('\n'))) {
            const QString key = field.section(QLatin1Char(':'), 0, 0).trimmed();
            const QString value = field.section(QLatin1Char(':'), 1).trimmed();
            if (key == QLatin1String("Size"))
                entry.size = value.toLongLong();
            else if (key == QLatin1String("Modification time"))
                entry.modified = QDateTime::fromString(value.left(19), Qt::ISODate).toSecsSinceEpoch();
            else if (key == QLatin1String("File mode"))
                mode = value;
            else if (key == QLatin1String("Symbolic link target"))
                target = value;
            else if (field.trimmed().endsWith(QLatin1String(": com.apple.ResourceFork")))
                fork = true;
        }
        if (mode.startsWith(QLatin1Char('d')))
            entry.size = -1;
        else if (mode.startsWith(QLatin1Char('l')))
            entry.size = target.toUtf8().size();
        entry.plain = mode.startsWith(QLatin1Char('-')) && entry.size > 0;
        entry.kept = entry.size != 0 || fork;
        entries.insert(path, entry);
    }
    return entries;
}

// Both scans of the container a Mac made list what fsapfsinfo lists
// (folders, files with data, the link, the file whose content is its
// resource fork), with its sizes and modification times, and read the
// same bytes; neither names a folder as read in part.
TEST(ApfsVariants, BothScansOfAMacContainerListWhatFsapfsinfoLists)
{
    QTemporaryDir dir;
    const QString mac = UnpackMacApfsContainer(dir.filePath(QStringLiteral("apfs-mac.img")));
    ASSERT_FALSE(mac.isEmpty());
    const QMap<QString, FsapfsEntry> theirs = EntriesOfFsapfsinfo(mac);
    ASSERT_TRUE(theirs.contains(QStringLiteral("a_directory/a_file")));
    QMap<QString, FsapfsEntry> expected;
    for (auto it = theirs.constBegin(); it != theirs.constEnd(); ++it)
        if (it->kept)
            expected.insert(it.key(), *it);
    QMap<QString, QByteArray> quickBytes;
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "deep scan" : "quick scan");
        ApfsScanHarness harness;
        ASSERT_TRUE(harness.Open(mac, 1));
        QMap<QString, FsapfsEntry> ours;
        const QList<ApfsItem> scanned = harness.Scan(deep);
        EXPECT_EQ(pApp.m_unreadableFolders, QStringList()) << "every folder was read whole";
        for (const ApfsItem& item : scanned) {
            if (item.path.startsWith(QLatin1String("Raw Data")))
                continue;   // carved from the free space, not in the file system
            FsapfsEntry entry;
            entry.size = item.folder ? -1 : item.size;
            entry.modified = static_cast<long long>(item.record->qwModifyTime);
            ours.insert(item.path, entry);
            if (!theirs.value(item.path).plain)
                continue;
            const QByteArray bytes = harness.Read(item);
            EXPECT_EQ(bytes.size(), item.size) << item.path.toStdString();
            if (!deep)
                quickBytes.insert(item.path, bytes);
            else
                EXPECT_TRUE(bytes == quickBytes.value(item.path)) << item.path.toStdString();
        }
        EXPECT_EQ(ours.keys().join(QLatin1Char(',')).toStdString(), expected.keys().join(QLatin1Char(',')).toStdString());
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            EXPECT_EQ(ours.value(it.key()).size, it->size) << "size of " << it.key().toStdString();
            EXPECT_EQ(ours.value(it.key()).modified, it->modified) << "time of " << it.key().toStdString();
        }
    }
}

// An empty container has nothing to list: the quick scan goes on as a deep scan.
TEST(ApfsVariants, AnEmptyContainerSwitchesToTheDeepScan)
{
    QTemporaryDir dir;
    const QString empty = MakeEmptyContainer(dir);
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(empty, 1));
    EXPECT_TRUE(harness.Scan(false).isEmpty());
    EXPECT_EQ(pApp.m_bDeepScan, 1);
}

} // namespace

namespace {

// A software-encrypted volume is not read until it can be unlocked.
TEST(ApfsVariants, AnEncryptedVolumeIsNotScanned)
{
    ApfsScanHarness harness;
    // A volume flagged encrypted whose own superblock says it is not opens without a key.
    ASSERT_TRUE(harness.Open(ApfsImage(QStringLiteral("clean.img")), 1));
    pApp.m_pCurrentDrive = harness.drive;
    harness.drive->bFileVault = 1;
    EXPECT_TRUE(harness.engine.SetParameters(1));
    // A software-encrypted volume without its password is not scanned.
    ASSERT_TRUE(harness.Open(QStringLiteral(SUITE_FIXTURE_DIR "/apfs-encrypted/encrypted.img"), 1));
    ASSERT_EQ(harness.drive->APFSVolumeEntry.bEncrypted, 1);
    EXPECT_FALSE(harness.engine.SetParameters(1));
    EXPECT_TRUE(harness.Scan(false).isEmpty());
    EXPECT_EQ(pApp.m_bDeepScan, 0);
    // The hardware-encrypted volumes of T2 and Apple-silicon Macs read as plain.
    harness.drive->bHardwareEncryption = 32;
    EXPECT_TRUE(harness.engine.SetParameters(1));
}

} // namespace

// A copy of the container with one leaf of its file-system tree overwritten:
// the quick scan names, at its end, the folders whose records that leaf may
// have held, among them the folder of every file it no longer lists, and
// names only folders fls lists in the whole volume.
TEST(ApfsVariants, FoldersOfAnOverwrittenLeafAreNamedAtTheEnd)
{
    const QJsonObject manifest = ApfsManifest();
    const QString clean = ApfsImage(QStringLiteral("clean.img"));
    const QMap<QString, bool> listed = ListApfsWithFls(clean, manifest.value(QStringLiteral("volume_block")).toInt());
    ASSERT_FALSE(listed.isEmpty());
    const QJsonArray leaves = manifest.value(QStringLiteral("leaves")).toArray();
    ASSERT_GE(leaves.size(), 3);
    QTemporaryDir work;
    const QString image = work.filePath(QStringLiteral("damaged.img"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("--sparse=always"), clean, image}), 0);
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(qint64(leaves.at(leaves.size() / 2).toArray().at(1).toInt()) * 4096));
        ASSERT_EQ(file.write(QByteArray(4096, char(0xE5))), 4096);
    }

    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(image, 1));
    const QMap<QString, ApfsItem> found = ByPath(harness.Scan(false));
    EXPECT_EQ(pApp.m_bDeepScan, 0);
    const QStringList named = pApp.m_unreadableFolders;
    ASSERT_FALSE(named.isEmpty());
    SCOPED_TRACE(named.join(QLatin1Char(' ')).toStdString());
    int missing = 0;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        if (it.value() || found.contains(it.key()))
            continue;
        ++missing;
        const QString folder = QLatin1Char('/') + it.key().section(QLatin1Char('/'), 0, -2);
        EXPECT_TRUE(named.contains(folder)) << it.key().toStdString() << " in " << named.join(' ').toStdString();
    }
    EXPECT_GT(missing, 0) << "the leaf held files";
    for (const QString& path : named)
        EXPECT_TRUE(path == QLatin1String("/") || listed.value(path.mid(1))) << path.toStdString();
}
