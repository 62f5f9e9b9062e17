#include "HfsScanHarness.h"
#include "HfsVolumeWriter.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/ForeignNtfsRecords.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/support/JpegSignature.h"
#include "tests/support/MetadataPlaces.h"
#include "tests/support/SleuthKit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Volume
{
    const char* image;
    bool wholeImage = false;   // the sector count runs to the end of the image
};

class HfsPlusQuickScan : public ::testing::TestWithParam<Volume>
{
};

QMap<QString, FoundItem> ByPath(const QList<FoundItem>& found)
{
    QMap<QString, FoundItem> byPath;
    for (const FoundItem& item : found)
        byPath.insert(item.path, item);
    return byPath;
}

// The quick scan of xorriso's HFS+ volume lists what fls lists, and each
// file's bytes are those icat reads; with the primary volume header or the
// catalog's header node destroyed, the alternate header and the node-size
// recovery give the same result.
TEST_P(HfsPlusQuickScan, ListsWhatFlsListsWithTheSameBytes)
{
    const Volume v = GetParam();
    long long start = 0, length = 0;
    HfsPartition(start, length);
    ASSERT_GT(start, 0);
    const QString reference = HfsFixture(QStringLiteral("hfsplus.iso"));
    const QString image = HfsFixture(QString::fromLatin1(v.image));
    if (v.wholeImage)
        length = QFileInfo(image).size() / 512 - start;
    HfsScanHarness harness;
    const QMap<QString, FoundItem> ours = ByPath(harness.Scan(image, start, length, false));
    EXPECT_EQ(pApp.m_bDeepScan, 0) << "the quick scan must not switch to the deep scan";

    QMap<QString, ListedItem> listed;
    for (const ListedItem& item : ListWithFls(reference, start))
        listed.insert(item.path, item);
    ASSERT_GT(listed.size(), 120);
    EXPECT_TRUE(ours.keys() == listed.keys()) << "found:\n" << QStringList(ours.keys()).join('\n').toStdString()
                                          << "\nlisted:\n" << QStringList(listed.keys()).join('\n').toStdString();
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it) {
        if (!ours.contains(it.key()))
            continue;
        const FoundItem item = ours.value(it.key());
        EXPECT_EQ(item.folder, it->folder) << it->path.toStdString();
        EXPECT_EQ(item.record->bFileSystem, 5) << it->path.toStdString();
        // A sample of the crowded folder, to keep the test fast.
        if (item.folder || (it->path.startsWith(QLatin1String("Crowded/")) && it->inode.toULongLong() % 13))
            continue;
        const QByteArray theirs = ReadWithIcat(reference, it->inode, start);
        EXPECT_EQ(item.size, theirs.size()) << it->path.toStdString();
        EXPECT_TRUE(harness.Read(item) == theirs) << it->path.toStdString();
        const bool catalogInfo = item.record->pHfsExtra != nullptr;
        EXPECT_TRUE(catalogInfo) << it->path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Images, HfsPlusQuickScan,
                         ::testing::Values(Volume{"hfsplus.iso"}, Volume{"hfsplus.iso", true},
                                           Volume{"hfsplus-noprimary.iso"}, Volume{"hfsplus-nocatalog.iso"}),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param.image);
                             name.remove(QStringLiteral(".iso"));
                             name.replace(QLatin1Char('-'), QLatin1Char('_'));
                             return (name + (info.param.wholeImage ? QStringLiteral("_whole") : QString())).toStdString();
                         });

// The classic HFS volume lists as hls lists it, and the data forks equal
// what hcopy copies out; the deleted file is gone from the catalog.
TEST(ClassicHfsQuickScan, ListsWhatHlsListsWithTheBytesOfHcopy)
{
    const QString image = HfsFixture(QStringLiteral("classic.img"));
    HfsScanHarness harness;
    const QMap<QString, FoundItem> ours =
        ByPath(harness.Scan(image, 0, QFileInfo(image).size() / 512, true));

    QMap<QString, QByteArray> copied;
    const QDir out(HfsFixture(QStringLiteral("classic-out")));
    for (QDirIterator it(out.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        copied.insert(out.relativeFilePath(path), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    ASSERT_EQ(copied.size(), 6);
    EXPECT_TRUE(ours.keys() == copied.keys()) << "found:\n" << QStringList(ours.keys()).join('\n').toStdString();

    // Sizes as hls -laR shows them (its size column is the data fork).
    QFile listing(HfsFixture(QStringLiteral("classic.hls")));
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    QMap<QString, long long> hlsSizes;
    for (const QByteArray& line : listing.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && fields[0] == "f")
            hlsSizes.insert(QString::fromUtf8(fields.last()), fields[3].toLongLong());
    }
    ASSERT_EQ(hlsSizes.size(), 4);
    for (auto it = copied.constBegin(); it != copied.constEnd(); ++it) {
        const FoundItem item = ours.value(it.key());
        if (!item.record || item.folder)
            continue;
        EXPECT_EQ(item.size, hlsSizes.value(QFileInfo(it.key()).fileName())) << it.key().toStdString();
        EXPECT_TRUE(harness.Read(item) == it.value()) << it.key().toStdString();
    }
}

// With both volume headers and the catalog's header node destroyed, the
// quick scan finds nothing and switches to the deep scan, which finds the
// catalog's leaf nodes, infers the block size from their file records and
// recovers every file fls lists on the sound volume, with the same bytes.
TEST(HfsPlusDeepScan, RecoversTheFilesFromCatalogNodesWithoutAnyHeader)
{
    long long start = 0, length = 0;
    HfsPartition(start, length);
    ASSERT_GT(start, 0);
    const QString reference = HfsFixture(QStringLiteral("hfsplus.iso"));
    HfsScanHarness harness;
    const QMap<QString, FoundItem> ours =
        ByPath(harness.Scan(HfsFixture(QStringLiteral("hfsplus-noheaders.iso")), start, length, false));
    EXPECT_EQ(pApp.m_bDeepScan, 1);
    EXPECT_EQ(harness.engine.m_nBlockSize, 2048u) << "the block size is inferred from the file records";
    int files = 0;
    for (const ListedItem& it : ListWithFls(reference, start)) {
        if (it.folder)
            continue;
        ++files;
        ASSERT_TRUE(ours.contains(it.path)) << it.path.toStdString();
        const FoundItem item = ours.value(it.path);
        if (it.path.startsWith(QLatin1String("Crowded/")) && it.inode.toULongLong() % 13)
            continue;
        EXPECT_TRUE(harness.Read(item) == ReadWithIcat(reference, it.inode, start)) << it.path.toStdString();
    }
    EXPECT_GT(files, 120);
}

// The deep scan of a volume without headers carves a photo from its blocks
// and lists it under "Raw Data/JPEG" with its true size; the HFS+ saver reads
// it from the absolute sector the entry keeps.
TEST(HfsPlusDeepScan, CarvesAPhotoUnderRawData)
{
    QFile photo(HfsFixture(QStringLiteral("carve.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    const QByteArray expected = photo.readAll();
    LoadJpegSignature();
    HfsScanHarness harness;
    const QList<FoundItem> found = harness.Scan(HfsFixture(QStringLiteral("hfs-carve.img")), 0, 4096, false, true);
    UnloadSignatures();
    QList<FoundItem> carved;
    for (const FoundItem& item : found)
        if (!item.folder && item.path.startsWith(QLatin1String("Raw Data/JPEG/")))
            carved << item;
    ASSERT_EQ(carved.size(), 1);
    EXPECT_EQ(carved[0].size, expected.size());
    EXPECT_EQ(carved[0].record->qwStartLocation, 600u);
    EXPECT_EQ(carved[0].record->bFileSystem, 5);
    QFile image(HfsFixture(QStringLiteral("hfs-carve.img")));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    image.seek(static_cast<qint64>(carved[0].record->qwStartLocation) * 512);
    EXPECT_TRUE(image.read(carved[0].size) == expected);
}

// An archive whose length its bytes do not tell is listed at its size limit,
// but the blocks behind it are still searched: the photo in the next block
// is carved whole.
TEST(HfsPlusDeepScan, PhotosBehindAnArchiveOfUnknownLengthAreStillCarved)
{
    QFile photo(HfsFixture(QStringLiteral("carve.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    const QByteArray expected = photo.readAll();
    LoadJpegSignature();
    AddSignature("BZ2", 95, 7, QByteArray("BZh"));
    pApp.CreateHeaderHash();
    HfsScanHarness harness;
    const QList<FoundItem> found = harness.Scan(HfsFixture(QStringLiteral("hfs-carve-archive.img")), 0, 4096, false, true);
    UnloadSignatures();
    QStringList carved;
    bool archive = false;
    bool photoCarved = false;
    for (const FoundItem& item : found) {
        if (item.folder || !item.path.startsWith(QLatin1String("Raw Data/")))
            continue;
        carved << item.path + QLatin1Char(' ') + QString::number(item.size);
        archive = archive || (item.path.startsWith(QLatin1String("Raw Data/BZ2/")) && item.record->qwStartLocation == 592);
        photoCarved = photoCarved
                      || (item.path.startsWith(QLatin1String("Raw Data/JPEG/")) && item.size == expected.size()
                          && item.record->qwStartLocation == 600);
    }
    EXPECT_TRUE(archive) << carved.join('\n').toStdString();
    EXPECT_TRUE(photoCarved) << carved.join('\n').toStdString();
}

// A journaled volume whose journal still holds an older copy of a catalog
// leaf: a file deleted since, which fls and the quick scan no longer list,
// is listed by the deep scan with the bytes that stay in its free block.
TEST(HfsPlusDeepScan, FindsADeletedFileInTheJournalsCopyOfACatalogLeaf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("journaled.img"));
    QFile image(path);
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.resize(4 << 20));
    image.close();
    HfsVolumeWriter writer;
    writer.deletedName = QStringLiteral("gone.txt");
    writer.deletedBytes = QByteArray("the bytes of a deleted file\n").repeated(40);
    ASSERT_TRUE(writer.WriteOver(path));
    const QList<ListedItem> listed = ListWithFls(path);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().path, writer.fileName);

    const long long sectors = (4 << 20) / 512;
    HfsScanHarness harness;
    const QMap<QString, FoundItem> quick = ByPath(harness.Scan(path, 0, sectors, false));
    EXPECT_TRUE(quick.contains(writer.fileName));
    EXPECT_FALSE(quick.contains(writer.deletedName));
    const QMap<QString, FoundItem> deep = ByPath(harness.Scan(path, 0, sectors, false, true));
    ASSERT_TRUE(deep.contains(writer.fileName));
    ASSERT_TRUE(deep.contains(writer.deletedName));
    EXPECT_TRUE(harness.Read(deep.value(writer.fileName)) == writer.fileBytes);
    EXPECT_TRUE(harness.Read(deep.value(writer.deletedName)) == writer.deletedBytes);
}

// The writer's volumes, sound and damaged, as fls and icat read the sound one.
struct WriterVolume
{
    const char* name;
    bool caseSensitive = false;
    unsigned int multiplier = 1;   // sectors of 512 or 4096 bytes
    enum Damage { None, PrimaryHeader, HeadersAndCatalogHeader, ExtentsHeader } damage = None;
    bool directoryLink = false;
};

class HfsWriterVolume : public ::testing::TestWithParam<WriterVolume>
{
};

void ZeroBytes(const QString& path, qint64 at, qint64 count)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(at));
    ASSERT_EQ(file.write(QByteArray(static_cast<int>(count), '\0')), count);
}

// Every file fls lists on the writer's volume is found under its path with
// the size and bytes icat reads: the file fragmented through two leaves of
// the extents-overflow tree, hard links (as their inode), the resource fork
// and, on the HFSX volume, two names that differ only in case; a directory
// hard link is a folder that holds the linked directory's files and
// folders. With the
// primary volume header zeroed the alternate serves; with both headers and
// the catalog's header node zeroed the deep scan rebuilds the same from the
// catalog leaves, and the fragmented file's further extents from the
// extents-overflow leaves it met; with only the extents tree's header node
// zeroed the deep scan meets those leaves in the volume's extents file,
// which it searches although its blocks are in use.
TEST_P(HfsWriterVolume, ListsWhatFlsListsWithTheBytesOfIcat)
{
    const WriterVolume v = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sound = dir.filePath(QStringLiteral("sound.img"));
    QFile image(sound);
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.resize(4 << 20));
    image.close();
    HfsVolumeWriter writer;
    writer.fuller = true;
    writer.caseSensitive = v.caseSensitive;
    writer.directoryLink = v.directoryLink;
    HfsVolumeWriter::Layout layout;
    ASSERT_TRUE(writer.WriteOver(sound, &layout));

    const QString scanned = dir.filePath(QStringLiteral("scanned.img"));
    ASSERT_TRUE(QFile::copy(sound, scanned));
    if (v.damage == WriterVolume::ExtentsHeader)
        ZeroBytes(scanned, qint64(layout.extentsBlock) * HfsVolumeWriter::kBlockSize, HfsVolumeWriter::kBlockSize);
    else if (v.damage != WriterVolume::None)
        ZeroBytes(scanned, 1024, 512);
    if (v.damage == WriterVolume::HeadersAndCatalogHeader) {
        ZeroBytes(scanned, (4 << 20) - 1024, 512);
        ZeroBytes(scanned, qint64(layout.catalogBlock) * HfsVolumeWriter::kBlockSize, HfsVolumeWriter::kBlockSize);
    }

    // A second outside reader walks the same hierarchy.
    QProcess fshfsinfo;
    fshfsinfo.start(QStringLiteral("fshfsinfo"), {QStringLiteral("-H"), sound});
    ASSERT_TRUE(fshfsinfo.waitForFinished(60000) && fshfsinfo.exitCode() == 0);
    const QString hierarchy = QString::fromUtf8(fshfsinfo.readAllStandardOutput());
    for (const char* path : {"/Docs/scattered.bin", "/Docs/link-b", "/link-a", "/Docs/with-resource.txt"})
        EXPECT_TRUE(hierarchy.contains(QLatin1String(path))) << path;
    if (v.directoryLink) {
        for (const char* path : {"/linked-dir", "/.HFS+ Private Directory Data\\x0d/dir_28/inner/deeper.txt"})
            EXPECT_TRUE(hierarchy.contains(QLatin1String(path))) << path;
    }

    QMap<QString, ListedItem> listed;
    // The private folders' names hold control characters, which the engine
    // shows as "^" as fls does. fls lists a hard-linked directory's contents
    // both under the link and where the directory is kept; the engine lists
    // them under the link only.
    const QString linkedDirectory = QStringLiteral(".HFS+ Private Directory Data^/dir_28/");
    for (ListedItem item : ListWithFls(sound)) {
        if (item.path.startsWith(linkedDirectory))
            continue;
        listed.insert(item.path, item);
    }
    ASSERT_EQ(listed.size(), (v.caseSensitive ? 10 : 8) + (v.directoryLink ? 6 : 0));
    ASSERT_TRUE(listed.contains(QStringLiteral("Docs/scattered.bin")));
    EXPECT_EQ(listed.value(QStringLiteral("link-a")).inode, listed.value(QStringLiteral("Docs/link-b")).inode);
    if (v.directoryLink) {
        ASSERT_TRUE(listed.contains(QStringLiteral("linked-dir/inner/deeper.txt")));
        EXPECT_TRUE(listed.value(QStringLiteral("linked-dir")).folder);
    }

    HfsScanHarness harness;
    const bool asked = v.damage == WriterVolume::ExtentsHeader;
    const QMap<QString, FoundItem> ours =
        ByPath(harness.Scan(scanned, 0, (4 << 20) / (512 * v.multiplier), false, asked, v.multiplier));
    const bool deep = asked || v.damage == WriterVolume::HeadersAndCatalogHeader;
    EXPECT_EQ(pApp.m_bDeepScan, deep ? 1 : 0);
    if (!deep) {
        EXPECT_TRUE(ours.keys() == listed.keys()) << "found:\n" << QStringList(ours.keys()).join('\n').toStdString();
    }
    for (const ListedItem& it : listed) {
        ASSERT_TRUE(ours.contains(it.path)) << it.path.toStdString();
        const FoundItem item = ours.value(it.path);
        EXPECT_EQ(item.folder, it.folder) << it.path.toStdString();
        if (it.folder)
            continue;
        const QByteArray theirs = ReadWithIcat(sound, it.inode);
        EXPECT_EQ(item.size, theirs.size()) << it.path.toStdString();
        EXPECT_TRUE(harness.Read(item) == theirs) << it.path.toStdString();
    }
    const FoundItem withResource = ours.value(QStringLiteral("Docs/with-resource.txt"));
    ASSERT_TRUE(withResource.record);
    EXPECT_TRUE(harness.Read(withResource, 0xFF)
                == ReadWithIcat(sound, listed.value(QStringLiteral("Docs/with-resource.txt")).inode + "-4353-1"));
    EXPECT_EQ(ReadWithIcat(sound, listed.value(QStringLiteral("Docs/with-resource.txt")).inode + "-4353-1").size(), 700);
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, HfsWriterVolume,
    ::testing::Values(WriterVolume{"HfsPlus"}, WriterVolume{"Hfsx", true}, WriterVolume{"HfsPlusOn4KSectors", false, 8},
                      WriterVolume{"HfsxOn4KSectors", true, 8},
                      WriterVolume{"HfsPlusWithDirectoryLink", false, 1, WriterVolume::None, true},
                      WriterVolume{"DirectoryLinkWithHeadersAndCatalogHeaderZeroed", false, 1,
                                   WriterVolume::HeadersAndCatalogHeader, true},
                      WriterVolume{"PrimaryHeaderZeroed", false, 1, WriterVolume::PrimaryHeader},
                      WriterVolume{"PrimaryHeaderZeroedOn4KSectors", false, 8, WriterVolume::PrimaryHeader},
                      WriterVolume{"HeadersAndCatalogHeaderZeroed", false, 1, WriterVolume::HeadersAndCatalogHeader},
                      WriterVolume{"HeadersAndCatalogHeaderZeroedOn4KSectors", false, 8,
                                   WriterVolume::HeadersAndCatalogHeader},
                      WriterVolume{"ExtentsHeaderZeroed", false, 1, WriterVolume::ExtentsHeader}),
    [](const auto& info) { return std::string(info.param.name); });

// What the scan window reads while the engine works, in order: each step's
// text, each length its progress bar is given ("bar N") and each point the
// bar is moved to ("at N").
struct ScanSteps
{
    QStringList log;

    void Follow(MacFileSys& engine)
    {
        QObject::connect(&engine, &MacFileSys::ProcessInfo, [this](const QString& text) { log << text; });
        QObject::connect(&engine, &MacFileSys::SetMaxProgress,
                         [this](unsigned long length) { log << QStringLiteral("bar %1").arg(length); });
        QObject::connect(&engine, &MacFileSys::SetProgress,
                         [this](unsigned long at) { log << QStringLiteral("at %1").arg(at); });
    }
    static bool IsBar(const QString& line)
    {
        return line.startsWith(QLatin1String("bar ")) || line.startsWith(QLatin1String("at "));
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const QString& line : log)
            if (!IsBar(line))
                texts << line;
        return texts;
    }
    // The furthest point of the bar from `text` on, while the texts that
    // follow it start with `continued`.
    unsigned long Furthest(const QString& text, const QString& continued) const
    {
        unsigned long furthest = 0;
        for (int i = log.indexOf(text) + 1; i > 0 && i < log.size(); ++i) {
            if (log[i].startsWith(QLatin1String("at ")))
                furthest = qMax(furthest, log[i].mid(3).toULong());
            else if (!IsBar(log[i]) && !log[i].startsWith(continued))
                break;
        }
        return furthest;
    }
    QString After(const QString& text) const { return log.value(log.indexOf(text) + 1); }
    QString Before(const QString& text) const { return log.value(log.indexOf(text) - 1); }
};

QString WriterImage(const QTemporaryDir& dir, bool directoryLink, int bulkFiles, HfsVolumeWriter::Layout& layout)
{
    const QString path = dir.filePath(QStringLiteral("steps.img"));
    QFile image(path);
    if (!image.open(QIODevice::WriteOnly) || !image.resize(4 << 20))
        return QString();
    image.close();
    HfsVolumeWriter writer;
    writer.fuller = true;
    writer.directoryLink = directoryLink;
    writer.bulkFiles = bulkFiles;
    return writer.WriteOver(path, &layout) ? path : QString();
}

// A quick scan of a volume with file and directory hard links names each
// step of the hierarchy's repair, in order, before the tree is built; the
// entries step's bar is as long as the entries found (and the root's).
TEST(HfsScanSteps, TheQuickScanNamesEachStepOfTheHierarchyRepair)
{
    QTemporaryDir dir;
    HfsVolumeWriter::Layout layout;
    const QString image = WriterImage(dir, true, 0, layout);
    ASSERT_FALSE(image.isEmpty());
    HfsScanHarness harness;
    ScanSteps steps;
    steps.Follow(harness.engine);
    ASSERT_FALSE(harness.Scan(image, 0, (4 << 20) / 512, false).isEmpty());
    const QStringList expected = {QStringLiteral("Gathering files and folders information..."),
                                  QStringLiteral("Updating file entries information..."),
                                  QStringLiteral("Updating file entries size..."),
                                  QStringLiteral("Updating directory information..."),
                                  QStringLiteral("Creating directory tree...")};
    EXPECT_TRUE(steps.Texts() == expected) << steps.log.join(QLatin1Char('|')).toStdString();
    const unsigned long bar = steps.After(expected[1]).mid(4).toULong();
    EXPECT_GE(bar, static_cast<unsigned long>(pApp.m_nFilesFound));
    EXPECT_LE(bar, static_cast<unsigned long>(pApp.m_nFilesFound) + 1);
    EXPECT_GE(pApp.m_nFilesFound, 8u);
}

// A catalog of many nodes whose header node is lost: the node-size recovery
// says what it does and gives its bar the catalog's sectors. The deep scan's search says
// it searches the unused blocks and where it reads, on a bar of 100.
TEST(HfsScanSteps, TheRecoveryAndTheDeepSearchSayWhatTheyRead)
{
    QTemporaryDir dir;
    HfsVolumeWriter::Layout layout;
    const QString image = WriterImage(dir, false, 200, layout);
    ASSERT_FALSE(image.isEmpty());
    ZeroBytes(image, qint64(layout.catalogBlock) * HfsVolumeWriter::kBlockSize, HfsVolumeWriter::kBlockSize);
    const QString recovery = QStringLiteral("Getting catalog file node size...");
    {
        HfsScanHarness harness;
        ScanSteps steps;
        steps.Follow(harness.engine);
        ASSERT_FALSE(harness.Scan(image, 0, (4 << 20) / 512, false).isEmpty());
        EXPECT_EQ(pApp.m_bDeepScan, 0) << steps.log.join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(steps.log.contains(recovery));
        EXPECT_EQ(steps.After(recovery).toStdString(), QStringLiteral("bar %1").arg(layout.catalogNodes * 8).toStdString());
    }
    HfsScanHarness harness;
    ScanSteps steps;
    steps.Follow(harness.engine);
    ASSERT_FALSE(harness.Scan(image, 0, (4 << 20) / 512, false, true).isEmpty());
    const QString search = QStringLiteral("Searching Unused Blocks...");
    ASSERT_TRUE(steps.log.contains(search)) << steps.log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(steps.Before(search).toStdString(), "bar 100");
    EXPECT_EQ(steps.After(search).toStdString(), "Reading Cluster 0 of 8192");
    // Four chunks of 1 MiB: the last starts three quarters of the way.
    const unsigned long furthest = steps.Furthest(search, QStringLiteral("Reading Cluster "));
    EXPECT_GE(furthest, 75u);
    EXPECT_LE(furthest, 100u);
}

// A deep scan of a volume whose catalog header node is lost, the volume
// header sound: the node-size recovery reads the catalog where its blocks
// lie. A file's data that happens to end a sector with the bytes 00 0E
// where the catalog's block numbers would point if read as sectors does not
// set the node size: every file of the catalog is found.
TEST(HfsPlusDeepScan, RecoversTheCatalogNodeSizeFromTheCatalogsOwnBlocks)
{
    QTemporaryDir dir;
    HfsVolumeWriter::Layout layout;
    const QString sound = WriterImage(dir, false, 200, layout);
    ASSERT_FALSE(sound.isEmpty());
    const QString image = dir.filePath(QStringLiteral("damaged.img"));
    ASSERT_TRUE(QFile::copy(sound, image));
    ZeroBytes(image, qint64(layout.catalogBlock) * HfsVolumeWriter::kBlockSize, HfsVolumeWriter::kBlockSize);
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 sector = layout.catalogBlock + layout.catalogNodes / 2;
        ASSERT_LT(sector * 512, qint64(layout.catalogBlock) * HfsVolumeWriter::kBlockSize) << "not a file's block";
        ASSERT_TRUE(file.seek(sector * 512 + 510));
        ASSERT_EQ(file.write(QByteArray("\x00\x0E", 2)), 2);
    }
    HfsScanHarness harness;
    const QMap<QString, FoundItem> ours = ByPath(harness.Scan(image, 0, (4 << 20) / 512, false, true));
    EXPECT_EQ(harness.engine.m_nCatalogNodeSize, HfsVolumeWriter::kBlockSize);
    int files = 0;
    for (const ListedItem& it : ListWithFls(sound)) {
        if (it.folder)
            continue;
        ++files;
        EXPECT_TRUE(ours.contains(it.path)) << it.path.toStdString();
    }
    EXPECT_GT(files, 200);
}

// FAT16 volumes of 1 and 4 sectors a cluster (mkfs.fat, mtools) with an
// HFS+ volume written over their start: the deep scan finds the former
// volume's folders in the free blocks, settles its cluster size from their
// distances, and lists every file fls lists with the bytes icat reads, read
// where the saver reads them (the file's first cluster counted from the
// cluster base it carries, in one run), the photos in the one folder "Trip".
// (The root directory is overwritten: the folders it named go by cluster.)
TEST(HfsPlusDeepScan, FindsTheFilesOfAFormerFatVolumeWithTheirBytes)
{
    for (const int spc : {1, 4}) {
        SCOPED_TRACE(spc);
        const QString former = HfsFixture(QStringLiteral("former-fat-s%1.img").arg(spc));
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("over.img"));
        ASSERT_TRUE(QFile::copy(former, image));
        HfsVolumeWriter writer;
        ASSERT_TRUE(writer.WriteOver(image));
        HfsScanHarness harness;
        const QList<FoundItem> found = harness.Scan(image, 0, QFileInfo(image).size() / 512, false, true);
        QMap<QString, FoundItem> byName;
        for (const FoundItem& item : found)
            if (!item.folder && item.record && item.record->bFileSystem == 1)
                byName.insert(item.path.section(QLatin1Char('/'), -1), item);
        QFile bytes(image);
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        int files = 0;
        for (const ListedItem& it : ListWithFls(former)) {
            if (it.folder || it.deleted)
                continue;
            ++files;
            const FoundItem item = byName.value(it.path.section(QLatin1Char('/'), -1));
            ASSERT_TRUE(item.record) << it.path.toStdString() << " not found";
            if (it.path.startsWith(QLatin1String("Photos/Trip/")))
                EXPECT_EQ(item.path.section(QLatin1Char('/'), -2, -2), QStringLiteral("Trip"));
            const tagNTDIR& e = *item.record;
            EXPECT_EQ(e.bSectorsPerCluster, spc);
            ASSERT_TRUE(bytes.seek(qint64(e.qwDataAreaStart + e.bSectorsPerCluster * e.qwStartLocation) * 512));
            EXPECT_TRUE(bytes.read(e.llFileSize) == ReadWithIcat(former, it.inode)) << it.path.toStdString();
        }
        EXPECT_EQ(files, 4);
    }
}

// An NTFS volume (mkntfs, ntfscp) reformatted as HFS+ from the same start,
// the new volume's own blocks beyond the old one's: the deep scan lists the
// FILE records left in the free blocks under "NTFS Folders", each file with
// the size icat gives and, for those whose data lies in clusters, the bytes
// icat reads at the first data sector the record names, counted in the
// cluster size the sizes voted for. The program keeps one engine for all
// its scans: a second deep scan lists them again.
TEST(HfsPlusDeepScan, FindsTheFilesOfAFormerNtfsVolume)
{
    if (!pApp.m_pNTFileSys)
        pApp.m_pNTFileSys = new NTFileSys;   // as the program makes it at start
    const QString former = HfsFixture(QStringLiteral("former-ntfs.img"));
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("over.img"));
    ASSERT_TRUE(QFile::copy(former, image));
    {
        QFile out(image);
        ASSERT_TRUE(out.open(QIODevice::ReadWrite) && out.resize(24 << 20));
    }
    HfsVolumeWriter writer;
    writer.firstBlock = (20 << 20) / HfsVolumeWriter::kBlockSize;
    ASSERT_TRUE(writer.WriteOver(image));
    HfsScanHarness harness;
    QMap<QString, FoundItem> ntfs;
    int firstRound = 0;
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        ntfs.clear();
        for (const FoundItem& item : harness.Scan(image, 0, (24 << 20) / 512, false, true))
            if (item.path.startsWith(QLatin1String("NTFS Folders/")) && !item.folder)
                ntfs.insert(item.path.section(QLatin1Char('/'), -1), item);
        if (round == 1)
            firstRound = ntfs.size();
        EXPECT_EQ(ntfs.size(), firstRound);
    }
    EXPECT_EQ(harness.engine.m_ntfsRecords.sectorsPerCluster, 8);
    QFile bytes(image);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    const AbsoluteSectorRead readSectors = [&bytes](long long sector, unsigned long count, unsigned char* buffer) {
        const qint64 length = static_cast<qint64>(count) * 512;
        return bytes.seek(sector * 512) && bytes.read(reinterpret_cast<char*>(buffer), length) == length;
    };
    int files = 0, inClusters = 0;
    for (const ListedItem& listed : ListWithFls(former)) {
        if (listed.folder || listed.path.startsWith(QLatin1Char('$')) || listed.path.contains(QLatin1Char('/')))
            continue;
        ++files;
        ASSERT_TRUE(ntfs.contains(listed.path)) << listed.path.toStdString();
        const tagNTDIR& e = *ntfs.value(listed.path).record;
        EXPECT_EQ(e.bFileSystem, 2);
        const QByteArray theirs = ReadWithIcat(former, listed.inode);
        EXPECT_EQ(e.llFileSize, theirs.size()) << listed.path.toStdString();
        const long long first =
            ForeignNtfsDataSector(e, 1, harness.engine.m_ntfsRecords.sectorsPerCluster, 0, readSectors);
        if (first == 0)
            continue;   // kept in the record itself
        ++inClusters;
        ASSERT_TRUE(bytes.seek(first * 512));
        EXPECT_TRUE(bytes.read(e.llFileSize) == theirs) << listed.path.toStdString();
    }
    EXPECT_EQ(files, 4);
    EXPECT_EQ(inClusters, 3);
}

// Stop pressed before the quick scan found anything ends the scan there: no
// deep scan of the volume follows.
TEST(HfsScanDrivers, AStoppedQuickScanStartsNoDeepScan)
{
    long long start = 0, length = 0;
    HfsPartition(start, length);
    ASSERT_GT(start, 0);
    HfsScanHarness harness;
    harness.stopAtStart = true;
    pApp.m_bDeepSearchRunning = 0;
    const QList<FoundItem> found = harness.Scan(HfsFixture(QStringLiteral("hfsplus.iso")), start, length, false);
    pApp.m_bStopProcess = 0;
    EXPECT_EQ(pApp.m_bDeepScan, 0) << "a stopped quick scan switched to the deep scan";
    EXPECT_EQ(pApp.m_bQuickScan, 1);
    EXPECT_EQ(pApp.m_bDeepSearchRunning, 0);
    EXPECT_TRUE(found.isEmpty());
}

// A volume without any volume header or catalog node: the quick scan
// switches to the deep scan, which ends without entries.
TEST(HfsScanDrivers, AVolumeWithoutHeadersEndsAsADeepScanWithoutEntries)
{
    const QString path = QDir::temp().filePath(QStringLiteral("hfs-blank.img"));
    QFile blank(path);
    ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
    blank.write(QByteArray(64 * 1024, '\0'));
    blank.close();
    HfsScanHarness harness;
    const QList<FoundItem> found = harness.Scan(path, 0, 128, false);
    EXPECT_EQ(pApp.m_bDeepScan, 1);
    EXPECT_TRUE(found.isEmpty());
    QFile::remove(path);
}

// One catalog leaf in the middle of "Crowded" unreadable, on a source that
// fails any read touching it: every other node is still walked, so only the
// files whose records that leaf held are missing against fls, and the
// folder is named as read in part.
TEST(HfsPlusUnreadableCatalogNode, TheRestOfTheCatalogIsReadAndTheFolderNamed)
{
    long long start = 0, length = 0;
    HfsPartition(start, length);
    ASSERT_GT(start, 0);
    const QString image = HfsFixture(QStringLiteral("hfsplus.iso"));
    QSet<QString> listed;
    unsigned long crowded = 0;
    for (const ListedItem& item : ListWithFls(image, start)) {
        listed.insert(item.path);
        if (item.path == QLatin1String("Crowded"))
            crowded = item.inode.toULong();
    }
    ASSERT_GT(crowded, 2u);
    const QList<HfsFolderLeaf> leaves = HfsLeavesOfFolder(image, start, crowded);
    ASSERT_GE(leaves.size(), 3);
    const HfsFolderLeaf middle = leaves.at(leaves.size() / 2);
    ASSERT_GT(middle.files, 0);

    SetUnreadableSectors(image, {middle.offset / 512}, UnreadableRead::FailsWhole);
    HfsScanHarness harness;
    const QList<FoundItem> found = harness.Scan(image, start, length, false);
    const QStringList named = pApp.m_unreadableFolders;
    SetUnreadableSectors(QString(), {});
    QSet<QString> ours;
    for (const FoundItem& item : found)
        ours.insert(item.path);
    const QSet<QString> missing = listed - ours;
    EXPECT_EQ(missing.size(), middle.files);
    for (const QString& path : missing)
        EXPECT_TRUE(path.startsWith(QLatin1String("Crowded/"))) << path.toStdString();
    EXPECT_TRUE((ours - listed).isEmpty());
    EXPECT_EQ(named, QStringList{QStringLiteral("/Crowded")});
}

}  // namespace
