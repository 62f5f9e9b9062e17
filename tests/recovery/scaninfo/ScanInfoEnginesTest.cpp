// Saved scans of the exFAT and HFS+ engines: a scan saved and reloaded gives
// the same entries, and the reloaded engine reads the files as icat does.
#include "ScanInfoTestSupport.h"
#include "tests/recovery/saving/SavingHarness.h"
#include "tests/recovery/filesystems/apfs/ApfsScanHarness.h"
#include "tests/recovery/filesystems/exfat/ExFatScanHarness.h"
#include "tests/recovery/filesystems/hfs/FormerHfsVolume.h"
#include "tests/recovery/filesystems/hfs/HfsScanHarness.h"
#include "tests/recovery/filesystems/hfs/HfsVolumeWriter.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/ApfsRecords.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/scaninfo/ScanInfoFormat.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

struct Restore
{
    ~Restore()
    {
        pApp.m_pExFAT = nullptr;
        pApp.m_pMacFileSys = nullptr;
        pApp.m_pAPFSEngine = nullptr;
        pApp.m_pT2M1ChipEngine = nullptr;
        pApp.m_pCurrentDrive = nullptr;
        pApp.m_bScanInfoLoaded = 0;
        pApp.m_bScanInfoSaved = 0;
    }
};

// Saves the result in the window, checks the file with the independent
// decoder against `engine`, then reloads it into the same window (emptied)
// and checks the entries under `rootId` are those of before.
void SaveAndReload(ScanResults* window, const QString& file, int engine, unsigned long long rootId,
                   const std::function<void()>& forgetEngine)
{
    const QList<SavedEntry> before = SavedEntries(rootId);
    ASSERT_GT(before.size(), 3);
    ThreadForSavingScanInfo thread(nullptr, window);
    ASSERT_TRUE(thread.SetInitialSettings(reinterpret_cast<const QChar*>(file.utf16()), true, 3));
    thread.wait();
    EXPECT_EQ(thread.WriterCode(), engine);
    ASSERT_EQ(pApp.m_bScanInfoSaved, 1);

    const QJsonObject decoded = DecodeWithPython(file);
    EXPECT_EQ(decoded.value("engine").toInt(), engine);
    EXPECT_EQ(decoded.value("kind").toInt(), 11);
    EXPECT_EQ(decoded.value("trailing").toInt(), 0) << "a node or list ran past the end";
    QSet<QString> decodedFiles, ourFiles;
    for (const QJsonValue& v : decoded.value("nodes").toArray()) {
        const QJsonObject n = v.toObject();
        if (!n.value("folder").toBool())
            decodedFiles.insert(n.value("name").toString() + QLatin1Char('/')
                                + QString::number(n.value("size").toDouble(), 'f', 0));
    }
    for (const SavedEntry& e : before)
        if (!e.folder)
            ourFiles.insert(e.path.section(QLatin1Char('/'), -1) + QLatin1Char('/') + QString::number(e.size));
    EXPECT_EQ(decodedFiles, ourFiles);

    window->CleanList();
    window->OnInit();
    forgetEngine();
    ASSERT_TRUE(thread.SetInitialSettings(reinterpret_cast<const QChar*>(file.utf16()), false, 0));
    thread.wait();
    const QList<SavedEntry> after = SavedEntries(rootId);
    EXPECT_TRUE(after == before) << "before:\n" << Describe(before).toStdString() << "\nafter:\n"
                                 << Describe(after).toStdString();
    EXPECT_EQ(pApp.m_pCurrentDrive, &thread.LoadedDrive());
    pApp.m_pCurrentDrive = nullptr;
}

struct ExFatCase
{
    const char* image;
    bool deep;
    unsigned int multiplier;
};

class ExFatScanInfo : public ::testing::TestWithParam<ExFatCase>
{
};

TEST_P(ExFatScanInfo, SavedScanReloadsAndReadsAsIcat)
{
    pApp.m_nEdition = 16;
    Restore restore;
    const ExFatCase c = GetParam();
    const QString image = ExFatImage(QString::fromLatin1(c.image));
    ExFatScanHarness harness;
    harness.Scan(image, c.deep, c.multiplier);
    DescribeImage(harness.drive, image);
    harness.drive->bFileSystem = 3;
    harness.drive->dwSectorMultiplier = c.multiplier;
    pApp.m_pExFAT = &harness.engine;

    const QString file = ScratchPath(QString::fromLatin1(c.image) + (c.deep ? ".deep.scan" : ".quick.scan"));
    SaveAndReload(harness.Window(), file, ScanInfoFormat::kEngineExFat, 1, [&harness] {
        // Nothing of the scanned engine survives but what the file restores.
        harness.engine.CleanUp();
        harness.engine.OnInitialize();
    });

    QMap<QString, ListedItem> listed;
    for (const ListedItem& item : ListWithFls(image))
        listed.insert(Comparable(item.path, item.deleted), item);
    int compared = 0;
    for (const FoundItem& item : FoundItems()) {
        const auto it = listed.constFind(Comparable(item.path, item.deleted));
        if (item.folder || item.size == 0 || it == listed.constEnd() || (it->inode.toULongLong() % 7 && compared > 8))
            continue;
        ++compared;
        EXPECT_TRUE(harness.Read(item) == ReadWithIcat(image, it->inode)) << item.path.toStdString();
    }
    EXPECT_GT(compared, 5);
}

INSTANTIATE_TEST_SUITE_P(Images, ExFatScanInfo,
                         ::testing::Values(ExFatCase{"exfat-512.img", false, 1}, ExFatCase{"exfat-4k.img", true, 1},
                                           ExFatCase{"exfat-4ksector.img", false, 8}));

// Clusters of 32 MiB on 512-byte sectors are 65,536 sectors, past 16 bits: a
// reloaded scan of such a volume recovers every file with the bytes icat reads.
TEST(ExFatScanInfoLargeClusters, ReloadedScanRecoversTheFilesAsIcatReadsThem)
{
    pApp.m_nEdition = 16;
    Restore restore;
    const QString image = ExFatImage(QStringLiteral("exfat-32m.img"));
    ExFatScanHarness harness;
    harness.Scan(image, false, 1);
    ASSERT_EQ(harness.engine.m_nSectorsPerCluster, 65536u);
    DescribeImage(harness.drive, image);
    harness.drive->bFileSystem = 3;
    pApp.m_pExFAT = &harness.engine;
    SaveAndReload(harness.Window(), ScratchPath(QStringLiteral("exfat-32m.scan")), ScanInfoFormat::kEngineExFat, 1,
                  [&harness] {
                      harness.engine.CleanUp();
                      harness.engine.OnInitialize();
                  });
    EXPECT_EQ(harness.engine.m_nSectorsPerCluster, 65536u);

    QTemporaryDir destination;
    ASSERT_TRUE(destination.isValid());
    ReadyVolumeSave(harness.drive, 3);
    pApp.m_pCurrentDrive = harness.drive;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;
    const QList<FoundItem> found = FoundItems();
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false, static_cast<unsigned long>(found.size()));
    EXPECT_EQ(report.failed, 0u);
    QMap<QString, ListedItem> listed;
    for (const ListedItem& item : ListWithFls(image))
        listed.insert(Comparable(item.path, item.deleted), item);
    int compared = 0;
    for (const FoundItem& item : found) {
        const auto it = listed.constFind(Comparable(item.path, item.deleted));
        if (item.folder || it == listed.constEnd())
            continue;
        EXPECT_TRUE(FileBytes(destination.path() + QStringLiteral("/#Root/") + item.path) == ReadWithIcat(image, it->inode))
            << item.path.toStdString();
        ++compared;
    }
    // Four live files and a deleted one.
    EXPECT_EQ(compared, 5);
}

// A file of an earlier version holds the 16-bit field alone and still gives
// its sectors per cluster.
TEST(ExFatScanInfoLargeClusters, AFileOfEarlierVersionsKeepsItsSectorsPerCluster)
{
    pApp.m_nEdition = 16;
    Restore restore;
    QFile file(QStringLiteral(SUITE_FIXTURE_DIR "/scaninfo-seeds/exfat.scan"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ScanInfoReader reader(file);
    ASSERT_TRUE(reader.ReadHeader(ScanInfoIdentity()));
    unsigned char head[ScanInfoFormat::kEngineHeaderBytes];
    std::memcpy(head, &reader.Header(), sizeof head);
    CexFAT engine;
    engine.SetParametersFromScanFile(head);
    EXPECT_EQ(engine.m_nSectorsPerCluster, 8u);
}

// The drive record of an HFS+ image as the reload checks it, current while
// the object lives, and `engine` as the program's HFS+ engine.
class HfsDrive
{
public:
    HfsDrive(const QString& image, MacFileSys& engine)
        : m_drive(static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo))))
    {
        DescribeImage(m_drive, image);
        m_drive->bFileSystem = 0;
        m_drive->dwSectorMultiplier = 1;
        pApp.m_pCurrentDrive = m_drive;
        pApp.m_pMacFileSys = &engine;
    }
    ~HfsDrive() { std::free(m_drive); }
    HfsDrive(const HfsDrive&) = delete;
    HfsDrive& operator=(const HfsDrive&) = delete;

private:
    tagDriveInfo* m_drive;
};

// A deep scan of an HFS+ volume whose volume headers and catalog header node
// are lost, saved and loaded again with the engine emptied in between: the
// file of twenty runs, twelve of them named by extents-overflow leaves that
// the scan met, reads as icat reads it on the sound volume, as do the others.
TEST(HfsScanInfo, ReloadedDeepScanReadsTheRunsOfTheExtentsLeavesItMet)
{
    pApp.m_nEdition = 16;
    Restore restore;
    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("sound.img"));
    {
        QFile image(sound);
        ASSERT_TRUE(image.open(QIODevice::WriteOnly) && image.resize(4 << 20));
    }
    HfsVolumeWriter writer;
    writer.fuller = true;
    HfsVolumeWriter::Layout layout;
    ASSERT_TRUE(writer.WriteOver(sound, &layout));
    const QString damaged = dir.filePath(QStringLiteral("damaged.img"));
    ASSERT_TRUE(QFile::copy(sound, damaged));
    {
        QFile image(damaged);
        ASSERT_TRUE(image.open(QIODevice::ReadWrite));
        for (const qint64 at : {qint64(1024), qint64((4 << 20) - 1024), qint64(layout.catalogBlock) * writer.kBlockSize}) {
            ASSERT_TRUE(image.seek(at));
            image.write(QByteArray(512, '\0'));
        }
    }
    HfsScanHarness harness;
    harness.Scan(damaged, 0, (4 << 20) / 512, false);
    ASSERT_EQ(pApp.m_bDeepScan, 1);
    ASSERT_FALSE(harness.engine.m_extentsLeaves.empty());
    const HfsDrive drive(damaged, harness.engine);

    const QString file = ScratchPath(QStringLiteral("hfsplus-deep.scan"));
    SaveAndReload(pApp.m_pScanResults, file, ScanInfoFormat::kEngineHfsPlus, 2, [&harness] {
        harness.engine.CleanList();
        harness.engine.OnInit();
    });
    QMap<QString, ListedItem> listed;
    for (const ListedItem& item : ListWithFls(sound))
        listed.insert(item.path, item);
    int compared = 0;
    for (const FoundItem& item : FoundItems(2)) {
        const auto it = listed.constFind(item.path);
        if (item.folder || it == listed.constEnd())
            continue;
        ++compared;
        EXPECT_TRUE(harness.Read(item) == ReadWithIcat(sound, it->inode)) << item.path.toStdString();
    }
    EXPECT_TRUE(listed.contains(QStringLiteral("Docs/scattered.bin")));
    EXPECT_GE(compared, 4);
}

// An exFAT deep scan that met the catalog of a former HFS+ volume, saved and
// loaded again with both engines emptied in between: the HFS+ engine stands
// for the former volume again and reads the recovered files as before.
TEST(ExFatScanInfoFormerHfs, ReloadedScanReadsTheRecoveredHfsPlusFiles)
{
    pApp.m_nEdition = 16;
    Restore restore;
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("exfat-over-hfs.img"));
    ASSERT_TRUE(WriteFormerHfsVolume(ExFatImage(QStringLiteral("exfat-moved.img")), image));
    ExFatScanHarness harness;
    harness.Scan(image, true);
    DescribeImage(harness.drive, image);
    harness.drive->bFileSystem = 3;
    pApp.m_pExFAT = &harness.engine;
    ExpectFormerHfsFiles(FoundItems(1));
    MacFileSys* mac = pApp.m_pMacFileSys;
    ASSERT_NE(mac, nullptr);

    const QString file = ScratchPath(QStringLiteral("exfat-over-hfs.scan"));
    SaveAndReload(harness.Window(), file, ScanInfoFormat::kEngineExFat, 1, [&harness, mac] {
        harness.engine.CleanUp();
        harness.engine.OnInitialize();
        mac->CleanList();
        mac->OnInit();
    });
    pApp.m_pMacFileSys = mac;
    ExpectFormerHfsFiles(FoundItems(1));

    // As a file saved before the former volume's place was kept: those
    // header bytes zero, the volume read from the scanned start as then.
    QFile older(file);
    ASSERT_TRUE(older.open(QIODevice::ReadWrite));
    ASSERT_TRUE(older.seek(ScanInfoFormat::kHfsPlacedField));
    const QByteArray none(static_cast<int>(ScanInfoFormat::kHfsPlacedSectorsField + 8 - ScanInfoFormat::kHfsPlacedField),
                          '\0');
    ASSERT_EQ(older.write(none), none.size());
    older.close();
    harness.Window()->CleanList();
    harness.Window()->OnInit();
    harness.engine.CleanUp();
    harness.engine.OnInitialize();
    mac->CleanList();
    mac->OnInit();
    ThreadForSavingScanInfo thread(nullptr, harness.Window());
    ASSERT_TRUE(thread.SetInitialSettings(reinterpret_cast<const QChar*>(file.utf16()), false, 0));
    thread.wait();
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_pMacFileSys = mac;
    ExpectFormerHfsFiles(FoundItems(1));
}

TEST(HfsScanInfo, SavedScanReloadsAndReadsAsIcat)
{
    pApp.m_nEdition = 16;
    Restore restore;
    long long start = 0, length = 0;
    HfsPartition(start, length);
    ASSERT_GT(start, 0);
    const QString image = HfsFixture(QStringLiteral("hfsplus.iso"));
    HfsScanHarness harness;
    harness.Scan(image, start, length, false);
    const HfsDrive drive(image, harness.engine);
    ASSERT_GT(harness.engine.m_catalogFile.Count(), 0u);

    const QString file = ScratchPath(QStringLiteral("hfsplus.scan"));
    SaveAndReload(pApp.m_pScanResults, file, ScanInfoFormat::kEngineHfsPlus, 2, [&harness] {
        harness.engine.CleanList();
        harness.engine.OnInit();
    });
    EXPECT_EQ(harness.engine.m_nStartSector, static_cast<uint64_t>(start));
    EXPECT_GT(harness.engine.m_catalogFile.Count(), 0u);

    QMap<QString, ListedItem> listed;
    for (const ListedItem& item : ListWithFls(image, start))
        listed.insert(item.path, item);
    int compared = 0;
    for (const FoundItem& item : FoundItems(2)) {
        const auto it = listed.constFind(item.path);
        if (item.folder || item.size == 0 || it == listed.constEnd()
            || (item.path.startsWith(QLatin1String("Crowded/")) && it->inode.toULongLong() % 13))
            continue;
        ++compared;
        const bool fork = item.record->pHfsExtra != nullptr;
        ASSERT_TRUE(fork) << item.path.toStdString();
        EXPECT_TRUE(harness.Read(item) == ReadWithIcat(image, it->inode, start)) << item.path.toStdString();
    }
    EXPECT_GT(compared, 5);
}

// The HFS+ engine's header fields where the file layout puts them, written by
// this test over a saved file as a writer of that layout would write them
// after a deep scan that met a former FAT and NTFS volume: the foreign-FAT
// geometry and counters at 0, 8, 28, 32, 111 and 87 to 89, the NTFS sectors
// per cluster at 205. The engine code at 84 is 0 for classic HFS too. The
// reloaded result reads as the outside tools read the volume.
namespace {

struct HfsLayoutCase
{
    const char* image;
    bool classic;
};

void PutForeignDeepScanFields(const QString& file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray head = f.read(305);
    ASSERT_EQ(head.size(), 305);
    const auto put32 = [&head](int at, quint32 v) { std::memcpy(head.data() + at, &v, 4); };
    put32(0, 0x00012345);
    put32(8, 0x00000777);
    put32(28, 3);
    put32(32, 4096);
    put32(111, 0x00020000);
    head[84] = 0;
    head[87] = 4;
    head[88] = 1;
    head[89] = 2;
    const quint16 ntfsClusterSectors = 8;
    std::memcpy(head.data() + 205, &ntfsClusterSectors, 2);
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(head), head.size());
}

quint32 HeaderField32(const QString& file, int at)
{
    QFile f(file);
    quint32 v = 0;
    if (f.open(QIODevice::ReadOnly) && f.seek(at))
        f.read(reinterpret_cast<char*>(&v), 4);
    return v;
}

}  // namespace

class HfsScanInfoLayout : public ::testing::TestWithParam<HfsLayoutCase>
{
};

TEST_P(HfsScanInfoLayout, FileOfTheLayoutReloadsAndReadsAsTheOutsideTools)
{
    const HfsLayoutCase c = GetParam();
    pApp.m_nEdition = 16;
    Restore restore;
    long long start = 0, length = 0;
    const QString image = HfsFixture(QString::fromLatin1(c.image));
    if (c.classic)
        length = QFileInfo(image).size() / 512;
    else
        HfsPartition(start, length);
    HfsScanHarness harness;
    harness.Scan(image, start, length, c.classic);
    auto* drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    struct Free
    {
        tagDriveInfo* d;
        ~Free() { std::free(d); }
    } release{drive};
    DescribeImage(drive, image);
    drive->bFileSystem = c.classic ? 1 : 0;
    drive->dwSectorMultiplier = 1;
    drive->llStartSector = start;
    pApp.m_pCurrentDrive = drive;
    pApp.m_pMacFileSys = &harness.engine;
    const uint32_t blockSize = harness.engine.m_nBlockSize;
    const uint64_t catalogExtents = harness.engine.m_catalogFile.Count();

    const QString file = ScratchPath(QStringLiteral("hfs-layout-%1.scan").arg(c.classic));
    ThreadForSavingScanInfo thread(nullptr, pApp.m_pScanResults);
    ASSERT_TRUE(thread.SetInitialSettings(reinterpret_cast<const QChar*>(file.utf16()), true, 3));
    thread.wait();
    ASSERT_EQ(pApp.m_bScanInfoSaved, 1);
    // Written where the layout says: sectors per block at 211 and the counts
    // of the extent records at 273 and 277; nothing of the engine's own at
    // 0, 8 and 87 or at 205 when no NTFS volume was met.
    EXPECT_EQ(HeaderField32(file, 211) & 0xFFFF, blockSize / 512);
    EXPECT_EQ(HeaderField32(file, 277), catalogExtents);
    EXPECT_EQ(HeaderField32(file, 273), harness.engine.m_extentsFile.Count());
    EXPECT_EQ(HeaderField32(file, 0), 0u);
    EXPECT_EQ(HeaderField32(file, 8), 0u);
    EXPECT_EQ(HeaderField32(file, 84) & 0xFF0000FF, 0u) << "engine code 0, no foreign FAT sectors per cluster";
    EXPECT_EQ(HeaderField32(file, 205) & 0xFFFF, 0u);

    PutForeignDeepScanFields(file);
    pApp.m_pScanResults->CleanList();
    pApp.m_pScanResults->OnInit();
    harness.engine.CleanList();
    harness.engine.OnInit();
    ASSERT_TRUE(thread.SetInitialSettings(reinterpret_cast<const QChar*>(file.utf16()), false, 0));
    thread.wait();
    EXPECT_EQ(harness.engine.m_nBlockSize, blockSize);
    EXPECT_EQ(harness.engine.m_catalogFile.Count(), catalogExtents);

    QMap<QString, QByteArray> expected;
    if (c.classic) {
        const QDir out(HfsFixture(QStringLiteral("classic-out")));
        for (QDirIterator it(out.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            QFile f(path);
            expected.insert(out.relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        }
    } else {
        for (const ListedItem& item : ListWithFls(image, start))
            if (!item.path.startsWith(QLatin1String("Crowded/")) && !item.deleted)
                expected.insert(item.path, ReadWithIcat(image, item.inode, start));
    }
    int compared = 0;
    for (const FoundItem& item : FoundItems(2)) {
        const auto it = expected.constFind(item.path);
        if (item.folder || item.size == 0 || it == expected.constEnd())
            continue;
        ++compared;
        EXPECT_TRUE(harness.Read(item) == it.value()) << item.path.toStdString();
    }
    EXPECT_GE(compared, 3);
    pApp.m_pCurrentDrive = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Volumes, HfsScanInfoLayout,
                         ::testing::Values(HfsLayoutCase{"hfsplus.iso", false}, HfsLayoutCase{"classic.img", true}),
                         [](const ::testing::TestParamInfo<HfsLayoutCase>& info) {
                             return std::string(info.param.classic ? "ClassicHfs" : "HfsPlus");
                         });

// The quick scan of the APFS container `image`, saved to `file` and
// reloaded into the same window by SaveAndReload; `beforeSave` may change
// what the scan found first.
void ScanSaveAndReloadApfs(ApfsScanHarness& harness, const QString& image, const QString& file,
                           const std::function<void()>& beforeSave = {})
{
    ASSERT_TRUE(harness.Open(image, 1));
    harness.Scan(false);
    DescribeImage(harness.drive, image);
    harness.drive->bFileSystem = 6;
    pApp.m_pAPFSEngine = &harness.engine;
    if (beforeSave)
        beforeSave();
    SaveAndReload(harness.Window(), file, ScanInfoFormat::kEngineApfs, 2, [&harness] {
        harness.engine.CleanUp();
        harness.engine.OnInitialize();
    });
}

// The extents of an APFS result come back with it: the reloaded entries read
// the bytes the fixture writer recorded.
TEST(ApfsScanInfo, SavedScanReloadsAndReadsTheRecordedBytes)
{
    pApp.m_nEdition = 16;
    Restore restore;
    const QJsonObject manifest = ApfsManifest();
    ApfsScanHarness harness;
    const QString file = ScratchPath(QStringLiteral("apfs-clean.scan"));
    ASSERT_NO_FATAL_FAILURE(ScanSaveAndReloadApfs(harness, ApfsImage(QStringLiteral("clean.img")), file));
    const QJsonObject lists = DecodeWithPython(file).value("lists").toObject();
    EXPECT_GT(lists.value("extententrycount").toInt(), 0);
    // Each compressed file's attribute, as the header of its bytes.
    int compressed = 0;
    for (const QJsonValue& value : manifest.value(QStringLiteral("files")).toArray())
        compressed += value.toObject().value(QStringLiteral("compressed")).toBool() ? 1 : 0;
    ASSERT_GT(compressed, 0);
    EXPECT_EQ(lists.value("compressionlist").toArray().size(), compressed);
    for (const QJsonValue& value : lists.value("compressionlist").toArray())
        EXPECT_TRUE(value.toObject().value("attribute").toString().startsWith(QLatin1String("66706d63")));

    QMap<QString, FoundItem> found;
    for (const FoundItem& item : FoundItems(2))
        found.insert(item.path, item);
    int compared = 0;
    for (const QJsonValue& value : manifest.value(QStringLiteral("files")).toArray()) {
        const QJsonObject f = value.toObject();
        const QString path = f.value(QStringLiteral("path")).toString();
        if (f.value(QStringLiteral("size")).toInt() == 0 || f.value(QStringLiteral("compressed")).toBool())
            continue;
        ASSERT_TRUE(found.contains(path)) << path.toStdString();
        const QByteArray ours = harness.Read(found.value(path));
        EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(ours, QCryptographicHash::Md5).toHex()),
                  f.value(QStringLiteral("md5")).toString())
            << path.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 3);
}

// A hole its volume records no extent for (the sparse extent taken out of
// the scan's chain): the saved scan keeps it, so the reloaded file reads
// zeros there and its data after it at its own place.
TEST(ApfsScanInfo, HoleWithoutAnExtentReloadsAsZeros)
{
    pApp.m_nEdition = 16;
    Restore restore;
    const QString path = QStringLiteral("Photos/sparse.dat");
    QString md5;
    for (const QJsonValue& value : ApfsManifest().value(QStringLiteral("files")).toArray())
        if (value.toObject().value(QStringLiteral("path")).toString() == path)
            md5 = value.toObject().value(QStringLiteral("md5")).toString();
    ASSERT_FALSE(md5.isEmpty());
    ApfsScanHarness harness;
    const QString file = ScratchPath(QStringLiteral("apfs-gap.scan"));
    int gaps = 0;
    ASSERT_NO_FATAL_FAILURE(ScanSaveAndReloadApfs(harness, ApfsImage(QStringLiteral("clean.img")), file, [&] {
        for (const FoundItem& item : FoundItems(2)) {
            if (item.path != path)
                continue;
            _APFSExtentsOfFile* kept =
                pApp.m_hashExtentsById.value(static_cast<uint32_t>(item.record->qwEntryId), nullptr);
            ASSERT_NE(kept, nullptr);
            for (_APFSFileExtent** link = &kept->pExtents; *link; link = &(*link)->pNext) {
                _APFSFileExtent* e = *link;
                if (e->qwPhysicalBlock == 0 && (e->qwLengthAndFlags & 0x00FFFFFFFFFFFFFFull) != 0) {
                    *link = e->pNext;
                    std::free(e);
                    ++gaps;
                    break;
                }
            }
        }
    }));
    ASSERT_EQ(gaps, 1);
    for (const FoundItem& item : FoundItems(2))
        if (item.path == path) {
            const QByteArray ours = harness.Read(item);
            EXPECT_EQ(QCryptographicHash::hash(ours, QCryptographicHash::Md5).toHex().toStdString(),
                      md5.toStdString());
            return;
        }
    ADD_FAILURE() << "the reloaded scan lists no " << path.toStdString();
}

// A container of 64 KiB blocks, a size the header's 16-bit field cannot
// hold: the reloaded scan reads with that block size, and each file with
// the bytes the outside reader copied out.
TEST(ApfsScanInfo, SavedScanOfAContainerOf64KiBBlocksReloadsAndReads)
{
    pApp.m_nEdition = 16;
    Restore restore;
    const QString reference = QStringLiteral(SUITE_FIXTURE_DIR "/apfs-sizes/bs65536.ref");
    ApfsScanHarness harness;
    const QString file = ScratchPath(QStringLiteral("apfs-64k.scan"));
    ASSERT_NO_FATAL_FAILURE(
        ScanSaveAndReloadApfs(harness, QStringLiteral(SUITE_FIXTURE_DIR "/apfs-sizes/bs65536.img"), file));
    EXPECT_EQ(harness.engine.m_nBlockSize, 65536u);
    EXPECT_EQ(DecodeWithPython(file).value("lists").toObject().value("blocksize").toInt(), 65536);

    QMap<QString, FoundItem> found;
    for (const FoundItem& item : FoundItems(2))
        found.insert(item.path, item);
    int compared = 0;
    for (QDirIterator it(reference, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString inside = path.mid(reference.size() + 1);
        QFile theirs(path);
        ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
        ASSERT_TRUE(found.contains(inside)) << inside.toStdString();
        EXPECT_TRUE(harness.Read(found.value(inside)) == theirs.readAll()) << inside.toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, 3);
}

// The extent list of a T2/Apple-silicon result as (id, start, length, flags)
// rows in list order.
QList<QList<qulonglong>> T2M1ExtentRows()
{
    QList<QList<qulonglong>> rows;
    for (const _APFSExtentsOfFile* f = pApp.m_pT2M1ListHead; f; f = f->pNext)
        for (const _APFSFileExtent* e = f->pExtents; e; e = e->pNext)
            rows.append({f->dwFileId, e->qwPhysicalBlock, e->qwLengthAndFlags & 0x00FFFFFFFFFFFFFFull,
                         e->qwLengthAndFlags >> 56});
    return rows;
}

// A T2/Apple-silicon deep scan (a walked folder tree plus the leaf records of
// an image) saved and reloaded: the same tree and the same extents, which
// the independent decoder reads from the file too.
TEST(T2M1ScanInfo, SavedScanReloadsWithItsTreeAndExtents)
{
    pApp.m_nEdition = 16;
    Restore restore;
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/volume");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("volume/Földer/Deep")));
    const struct
    {
        const char* path;
        int size;
    } files[] = {{"top.txt", 10}, {"empty.bin", 0}, {"Földer/café.txt", 100}, {"Földer/Deep/deep.jpg", 5000}};
    for (const auto& f : files) {
        QFile out(root + QLatin1Char('/') + QString::fromUtf8(f.path));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(f.size, 'x'));
    }

    const QString image = QFileInfo(ApfsImage(QStringLiteral("omap-zeroed.img"))).absoluteFilePath();
    ASSERT_LT(image.size(), 128);
    auto* drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    DescribeImage(drive, image);
    // The engine reads an image by the record's name text.
    std::memcpy(drive->wszVolumeName, image.utf16(), 2u * static_cast<unsigned>(image.size()));
    std::memcpy(drive->wszDisplayName, image.utf16(), 2u * static_cast<unsigned>(image.size()));
    drive->dwNameLength = 2u * static_cast<unsigned>(image.size());
    std::memcpy(drive->wszMountPoint, root.utf16(), 2u * static_cast<unsigned>(qMin(root.size(), 259)));
    drive->dwMountPointLength = 2u * static_cast<unsigned>(qMin(root.size(), 259));
    drive->dwSectorMultiplier = 1;
    drive->bFileSystem = ScanInfoFormat::kEngineT2M1;
    drive->llSectorCount = QFile(image).size() / 512;

    auto window = std::make_unique<ScanResults>();
    T2M1ChipEngine engine;
    window->CleanList();
    window->OnInit();
    pApp.m_pScanResults = window.get();
    pApp.m_pResultsWindow = window.get();
    pApp.m_pCurrentDrive = drive;
    pApp.m_pT2M1ChipEngine = &engine;
    pApp.m_bRecoverType[0] = 1;
    pApp.m_bImageSource = 1;
    pApp.m_nEntriesFound = 0;
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 1;
    pApp.m_bDeepSearchRunning = 1;
    engine.Initialize();
    engine.SetParameters(root, true);
    engine.SearchDirsAdvance();
    pApp.m_bDeepSearchRunning = 0;

    const QList<QList<qulonglong>> extents = T2M1ExtentRows();
    ASSERT_FALSE(extents.isEmpty()) << "the leaf records give files with extents";
    const QString file = ScratchPath(QStringLiteral("t2m1.scan"));
    SaveAndReload(window.get(), file, ScanInfoFormat::kEngineT2M1, T2M1ChipEngine::kRoot, [&engine] {
        engine.CleanUp();
        engine.Initialize();
    });
    EXPECT_EQ(T2M1ExtentRows(), extents);

    const QJsonObject decoded = DecodeWithPython(file);
    const QJsonObject lists = decoded.value("lists").toObject();
    QList<QList<qulonglong>> decodedRows;
    for (const QJsonValue& entry : lists.value("extentlist").toArray())
        for (const QJsonValue& extent : entry.toObject().value("extents").toArray()) {
            const QJsonArray e = extent.toArray();
            decodedRows.append({static_cast<qulonglong>(entry.toObject().value("id").toDouble()),
                                static_cast<qulonglong>(e.at(0).toDouble()), static_cast<qulonglong>(e.at(1).toDouble()),
                                static_cast<qulonglong>(e.at(2).toDouble())});
        }
    EXPECT_EQ(decodedRows, extents);
    EXPECT_EQ(lists.value("blocksize").toInt(), 4096);
    EXPECT_EQ(decoded.value("key_bytes").toInt(), 0);

    engine.CleanUp();
    window->CleanList();
    pApp.m_pScanResults = nullptr;
    pApp.m_pResultsWindow = nullptr;
    std::free(drive);
}

}  // namespace
