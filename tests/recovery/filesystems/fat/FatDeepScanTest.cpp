#include "FatScanHarness.h"
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "tests/support/JpegSignature.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct BootFacts
{
    unsigned int sectorsPerCluster;
    unsigned int reserved;
    unsigned int fatSectors;
};

BootFacts ReadBootFacts(const QString& image)
{
    QFile file(image);
    file.open(QIODevice::ReadOnly);
    const QByteArray boot = file.read(512);
    const auto* b = reinterpret_cast<const unsigned char*>(boot.constData());
    const unsigned int fat16 = b[22] | (b[23] << 8);
    const unsigned int fat32 = b[36] | (b[37] << 8) | (b[38] << 16) | (static_cast<unsigned int>(b[39]) << 24);
    return {b[13], static_cast<unsigned int>(b[14] | (b[15] << 8)), fat16 ? fat16 : fat32};
}

QString LastPart(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

struct Damaged
{
    const char* damaged;
    const char* original;
};

class FatDeepScan : public ::testing::TestWithParam<Damaged>
{
};

// With both boot sectors zeroed the deep scan finds the geometry mkfs.fat
// used from the directory clusters alone, and the files under found folders.
TEST_P(FatDeepScan, RecoversTheGeometryAndTheFilesWithoutBootSectors)
{
    const BootFacts facts = ReadBootFacts(FatImage(QString::fromLatin1(GetParam().original)));
    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(FatImage(QString::fromLatin1(GetParam().damaged)), true);
    EXPECT_EQ(harness.engine.m_nSectorsPerCluster, facts.sectorsPerCluster);
    EXPECT_EQ(harness.engine.m_nFatSectors, facts.fatSectors);
    EXPECT_EQ(static_cast<unsigned int>(harness.engine.m_nReservedSectors), facts.reserved);

    // The root directory is intact, so every live file keeps its path.
    QSet<QString> paths;
    for (const FoundItem& item : found)
        paths.insert(item.path);
    for (const ListedItem& listed : ListWithFls(FatImage(QString::fromLatin1(GetParam().original)))) {
        if (!listed.deleted) {
            EXPECT_TRUE(paths.contains(listed.path)) << listed.path.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Images, FatDeepScan,
                         ::testing::Values(Damaged{"fat32-noboot.img", "fat32.img"},
                                           Damaged{"fat16-noboot.img", "fat16.img"}),
                         [](const auto& info) {
                             return std::string(info.param.damaged[3] == '3' ? "fat32" : "fat16");
                         });

// Without boot sector and root directory, the folders of the root are found
// by their "." and ".." entries and shown as "Folder N" with their files.
TEST(FatDeepScanWithoutRoot, FindsTheSubfoldersAsFoundFolders)
{
    const BootFacts facts = ReadBootFacts(FatImage(QStringLiteral("fat16.img")));
    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(FatImage(QStringLiteral("fat16-noroot.img")), true);
    EXPECT_EQ(harness.engine.m_nSectorsPerCluster, facts.sectorsPerCluster);
    EXPECT_EQ(harness.engine.m_nFatSectors, facts.fatSectors);
    EXPECT_EQ(static_cast<unsigned int>(harness.engine.m_nReservedSectors), facts.reserved);
    QSet<QString> names;
    bool underFoundFolder = false;
    for (const FoundItem& item : found) {
        if (item.folder)
            continue;
        names.insert(LastPart(item.path));
        underFoundFolder = underFoundFolder || item.path.startsWith(QLatin1String("Folder "));
    }
    EXPECT_TRUE(underFoundFolder) << "files of lost folders hang under \"Folder N\"";
    for (const ListedItem& listed : ListWithFls(FatImage(QStringLiteral("fat16.img")))) {
        if (listed.folder || listed.deleted || !listed.path.contains(QLatin1Char('/')))
            continue;
        EXPECT_TRUE(names.contains(LastPart(listed.path))) << listed.path.toStdString();
    }
}

// Boot sectors and root cluster gone, the FAT intact: a folder that mdeltree
// deleted from a folder of the lost root is read from its parent's entries
// and stays under the folder that stands for that parent, its file with the
// bytes icat reads from the sound twin.
TEST(FatDeepScanWithoutRoot, KeepsADeletedSubfolderUnderItsParent)
{
    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(FatImage(QStringLiteral("fat32-deletedsub-noroot.img")), true);
    QString docs;   // what stands for Docs: the folder that holds note.txt
    for (const FoundItem& item : found) {
        if (!item.folder && LastPart(item.path) == QLatin1String("note.txt"))
            docs = item.path.section(QLatin1Char('/'), 0, -2);
    }
    ASSERT_FALSE(docs.isEmpty());
    const QString twin = FatImage(QStringLiteral("fat32-deletedsub.img"));
    const QByteArray data = ReadPathWithIcat(twin, QStringLiteral("Docs/Sub/_ata.bin"));
    ASSERT_FALSE(data.isEmpty());
    int placed = 0;
    for (const FoundItem& item : found) {
        if (item.folder || Comparable(item.path, true).section(QLatin1Char('/'), -1) != QLatin1String("?ata.bin"))
            continue;
        ++placed;
        EXPECT_EQ(item.path.section(QLatin1Char('/'), 0, -2).toStdString(), (docs + QStringLiteral("/Sub")).toStdString());
        EXPECT_EQ(harness.Read(item), data) << item.path.toStdString();
    }
    EXPECT_EQ(placed, 1);
}

// A volume that keeps a FAT disk image as a file, its boot sectors zeroed
// (make_image_file_volumes.sh): the image's folders outnumber the volume's,
// yet the deep scan lays out the volume's own geometry, finds every live file
// of the volume at its path with the bytes icat reads from its sound twin,
// and gives no file of the image other bytes than its own.
class FatDeepScanOfImageHolder : public ::testing::TestWithParam<const char*>
{
};

TEST_P(FatDeepScanOfImageHolder, LaysOutTheVolumeNotTheImageInItsFile)
{
    const QString fixtures = QStringLiteral(SUITE_FIXTURE_DIR "/image-files/");
    const QString kind = QString::fromLatin1(GetParam()).section(QLatin1Char(' '), 0, 0);
    const QString state = QString::fromLatin1(GetParam()).section(QLatin1Char(' '), 1);
    const QString sound = fixtures + kind + QLatin1Char('-') + state + QStringLiteral(".img");
    const BootFacts facts = ReadBootFacts(sound);
    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(fixtures + kind + QStringLiteral("-wiped-") + state + QStringLiteral(".img"), true);
    EXPECT_EQ(harness.engine.m_nSectorsPerCluster, facts.sectorsPerCluster);
    EXPECT_EQ(harness.engine.m_nFatSectors, facts.fatSectors);
    EXPECT_EQ(static_cast<unsigned int>(harness.engine.m_nReservedSectors), facts.reserved);

    // The image's files, "inner part N.bin" in "Folder N"; those the scan
    // files under "FAT Folders" are read with the image's own geometry when
    // saved, which the image-file sweep checks.
    QHash<QString, FoundItem> byPath;
    int innerWrong = 0;
    for (const FoundItem& item : found) {
        if (item.folder)
            continue;
        byPath.insert(item.path, item);
        const QString name = LastPart(item.path);
        if (!name.startsWith(QLatin1String("inner part ")) || item.path.startsWith(QLatin1String("FAT Folders/")))
            continue;
        QFile inner(fixtures + kind + QStringLiteral(".inner.ref/Folder ")
                    + name.section(QLatin1Char(' '), 2, 2).section(QLatin1Char('.'), 0, 0) + QLatin1Char('/') + name);
        if (!inner.open(QIODevice::ReadOnly) || harness.Read(item) != inner.readAll()) {
            ++innerWrong;
            ADD_FAILURE() << "a file of the image with other bytes: " << item.path.toStdString();
        }
    }
    const QList<ListedItem> listed = ListWithFls(sound);
    const QHash<QString, QByteArray> bytes = ReadLiveFiles(sound, listed);
    int outer = 0, same = 0;
    for (const ListedItem& file : listed) {
        if (file.folder || file.deleted)
            continue;
        ++outer;
        const auto at = byPath.constFind(file.path);
        if (at != byPath.constEnd() && harness.Read(at.value()) == bytes.value(file.inode))
            ++same;
        else
            ADD_FAILURE() << "not found with its bytes: " << file.path.toStdString();
    }
    EXPECT_EQ(same, outer) << "of the volume's files found at their paths with their bytes";
    EXPECT_EQ(innerWrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FatDeepScanOfImageHolder,
                         ::testing::Values("fat-on-fat16 live", "fat-on-fat16 deleted", "fat-on-fat32 live",
                                           "fat-on-fat32 deleted"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(FatDeepScanOfSoundVolume, FindsEveryLiveFile)
{
    struct Sound
    {
        const char* image;
        unsigned int multiplier;
    };
    for (const Sound& sound : {Sound{"fat12.img", 1}, Sound{"fat16-onefat.img", 1}, Sound{"fat16-4k.img", 8}}) {
        FatScanHarness harness;
        const QString image = FatImage(QString::fromLatin1(sound.image));
        const QList<FoundItem> found = harness.Scan(image, true, sound.multiplier);
        QSet<QString> names;
        for (const FoundItem& item : found)
            names.insert(LastPart(item.path));
        for (const ListedItem& listed : ListWithFls(image)) {
            if (!listed.deleted) {
                EXPECT_TRUE(names.contains(LastPart(listed.path))) << sound.image << ": " << listed.path.toStdString();
            }
        }
    }
}

}  // namespace

namespace {

// A photo of the lost root directory is carved from its clusters and listed
// under "Raw Data" with its exact bytes.
TEST(FatDeepScanCarving, CarvesAPhotoOfTheLostRoot)
{
    LoadJpegSignature();
    QFile photo(FatImage(QStringLiteral("camera.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    const QByteArray expected = photo.readAll();
    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(FatImage(QStringLiteral("fat16-noroot.img")), true);
    bool carved = false;
    QStringList seen;
    for (const FoundItem& item : found) {
        seen << item.path + QLatin1Char(' ') + QString::number(item.size);
        if (item.folder || !item.path.startsWith(QLatin1String("Raw Data/")) || item.size != expected.size())
            continue;
        FoundItem contiguous = item;
        contiguous.deleted = true;   // carved files are read as one run
        carved = carved || harness.Read(contiguous) == expected;
    }
    UnloadSignatures();
    EXPECT_TRUE(carved) << seen.join(QLatin1Char('\n')).toStdString();
}

// The root directory wiped while the FAT still marks the photos' clusters as
// used: the deep scan carves each photo from those clusters with its bytes.
TEST(FatDeepScanCarving, CarvesThePhotosOfAWipedRootFromClustersStillMarked)
{
    LoadJpegSignature();
    QSet<QByteArray> expected;
    for (int n = 1; n <= 4; ++n) {
        QFile photo(FatImage(QStringLiteral("wiped%1.jpg").arg(n)));
        ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
        expected.insert(photo.readAll());
    }
    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(FatImage(QStringLiteral("fat16-wipedroot.img")), true);
    QSet<QByteArray> carved;
    QStringList seen;
    for (const FoundItem& item : found) {
        seen << item.path + QLatin1Char(' ') + QString::number(item.size);
        if (item.folder || !item.path.startsWith(QLatin1String("Raw Data/")))
            continue;
        FoundItem contiguous = item;
        contiguous.deleted = true;   // carved files are read as one run
        const QByteArray bytes = harness.Read(contiguous);
        if (expected.contains(bytes))
            carved.insert(bytes);
    }
    UnloadSignatures();
    EXPECT_EQ(carved.size(), 4) << seen.join(QLatin1Char('\n')).toStdString();
}

// An archive whose length its bytes do not tell is listed at its size limit,
// but that size is a guess: the clusters behind it are still searched, the
// photo in the very next cluster is carved whole and the deleted folder
// behind the photo is found with its file (its deleted name loses its first
// letter).
TEST(FatDeepScanCarving, FilesBehindAnArchiveOfUnknownLengthAreStillCarved)
{
    LoadJpegSignature();
    AddSignature("BZ2", 95, 7, QByteArray("BZh"));
    pApp.CreateHeaderHash();
    QFile photo(FatImage(QStringLiteral("camera.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    const QByteArray expected = photo.readAll();
    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(FatImage(QStringLiteral("fat16-archive.img")), true);
    UnloadSignatures();
    QStringList carved;
    bool photoCarved = false;
    bool letterFound = false;
    for (const FoundItem& item : found) {
        letterFound = letterFound
                      || (item.path.startsWith(QLatin1String("Folder ")) && item.path.endsWith(QLatin1String("etter.txt"))
                          && item.size == 3000
                          && harness.Read(item).startsWith("Later/letter.txt-3000-"));
        if (item.folder || !item.path.startsWith(QLatin1String("Raw Data/")))
            continue;
        carved << item.path + QLatin1Char(' ') + QString::number(item.size);
        if (item.path.startsWith(QLatin1String("Raw Data/JPEG/")) && item.size == expected.size()) {
            FoundItem contiguous = item;
            contiguous.deleted = true;   // carved files are read as one run
            photoCarved = photoCarved || harness.Read(contiguous) == expected;
        }
    }
    // The archive of cluster 2 at its 10 MiB limit, the photo of cluster 3.
    EXPECT_TRUE(carved.contains(QStringLiteral("Raw Data/BZ2/2.BZ2 10485760"))) << carved.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(photoCarved) << carved.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(letterFound) << carved.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

namespace {

// A folder whose parent directory is gone hangs under "Lost Folders" in a
// stand-in named after the parent's cluster ("Folder N"), with its own files.
TEST(FatDeepScanLostFolders, PlacesAFolderWithoutParentUnderLostFolders)
{
    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(FatImage(QStringLiteral("fat16-lostparent.img")), true);
    bool placed = false;
    QStringList seen;
    for (const FoundItem& item : found) {
        seen << item.path;
        placed = placed
                 || (item.path.startsWith(QLatin1String("Lost Folders/Folder "))
                     && item.path.endsWith(QLatin1String("/Quarter One/Very long file name of the first quarter.csv")));
    }
    EXPECT_TRUE(placed) << seen.join(QLatin1Char('\n')).toStdString();
}

// A volume that the lost-volume search described: the quick scan takes the
// geometry from the drive record instead of the missing boot sector.
TEST(FatQuickScanOfLostVolume, TakesTheGeometryFromTheDriveRecord)
{
    const BootFacts facts = ReadBootFacts(FatImage(QStringLiteral("fat16.img")));
    FatScanHarness harness;
    harness.drive->bLostVerified = 1;
    harness.drive->bSectorsPerCluster = static_cast<uint8_t>(facts.sectorsPerCluster);
    harness.drive->llFATSectors = facts.fatSectors;
    harness.drive->dwFATStart = facts.reserved;
    harness.drive->wRootEntries = 32;
    harness.drive->bPartitionType = 1;
    harness.drive->dwVolumeKind = 1;
    const QList<FoundItem> found = harness.Scan(FatImage(QStringLiteral("fat16-noboot.img")), false);
    harness.drive->bLostVerified = 0;
    EXPECT_EQ(pApp.m_bDeepScan, 0);
    QSet<QString> paths;
    for (const FoundItem& item : found)
        paths.insert(item.path);
    for (const ListedItem& listed : ListWithFls(FatImage(QStringLiteral("fat16.img")))) {
        if (!listed.deleted) {
            EXPECT_TRUE(paths.contains(listed.path)) << listed.path.toStdString();
        }
    }
}

// A rejected boot sector ends an aborted quick scan; otherwise the scan
// continues as a deep scan by itself.
TEST(FatQuickScanRestart, RejectedBootSectorEndsAnAbortedScanAndElseGoesDeep)
{
    FatScanHarness harness;
    pApp.m_bStopProcess = 1;
    harness.engine.CleanUp();
    harness.engine.OnInitialize();
    harness.engine.SetParameters(0, QFileInfo(FatImage(QStringLiteral("fat16-noboot.img"))).size() / 512,
                                 FatImage(QStringLiteral("fat16-noboot.img")), 1);
    harness.engine._SearchDirsStandard();
    EXPECT_EQ(pApp.m_nEntriesFound, 0u);
    EXPECT_EQ(harness.engine.m_pFat, nullptr);
    pApp.m_bStopProcess = 0;

    QStringList shown;
    QObject::connect(harness.Window(), &ScanResults::ShowSwitchToDeepScanMode,
                     [&shown](bool show) { shown << QStringLiteral("switch %1").arg(show); });
    QObject::connect(harness.Window(), &ScanResults::ShowSwitchToDeepScanModeClose,
                     [&shown] { shown << QStringLiteral("close"); });
    // The switch runs none of the window's events on the scan thread: a call
    // queued before the scan is still waiting when it ends.
    bool queuedRan = false;
    QObject guiObject;
    QMetaObject::invokeMethod(&guiObject, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
    const QList<FoundItem> found = harness.Scan(FatImage(QStringLiteral("fat16-noboot.img")), false);
    EXPECT_FALSE(queuedRan);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("switch 0"), QStringLiteral("close")}));
    EXPECT_EQ(pApp.m_bDeepScan, 1);
    EXPECT_EQ(harness.engine.m_bDeepSearch, 1);
    EXPECT_FALSE(found.isEmpty());
}

// A 512-byte-sector volume read through a 4096-byte device whose root folder
// is wiped: the quick scan finds nothing and goes deep over the same range of
// the volume's own sectors, not a range scaled twice.
TEST(FatQuickScanRestart, KeepsTheVolumesOwnSectorsOnADeviceOfAnotherSize)
{
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("fat16-emptyroot.img"));
    ASSERT_TRUE(QFile::copy(FatImage(QStringLiteral("fat16.img")), image));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray boot = file.read(512);
    const auto word = [&boot](int at) { return static_cast<uint8_t>(boot[at]) | static_cast<uint8_t>(boot[at + 1]) << 8; };
    ASSERT_EQ(word(11), 512);
    const qint64 root = (word(14) + static_cast<uint8_t>(boot[16]) * word(22)) * 512LL;
    ASSERT_TRUE(file.seek(root));
    file.write(QByteArray(word(17) * 32, '\0'));
    file.close();

    FatScanHarness harness;
    const long long deviceSectors = QFileInfo(image).size() / 4096;
    const QList<FoundItem> found = harness.Scan(image, false, 8);
    EXPECT_EQ(harness.engine.m_bDeepSearch, 1) << "the quick scan went deep";
    EXPECT_EQ(harness.engine.m_nSectorMultiplier, 1u);
    EXPECT_EQ(harness.engine.m_nSavedStartSector, 0);
    EXPECT_EQ(harness.engine.m_nSavedEndSector, deviceSectors * 8);
    EXPECT_FALSE(found.isEmpty());
}

}  // namespace

namespace {

bool RunTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

uint16_t Word(const QByteArray& bytes, qint64 at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[static_cast<int>(at)])
                                 | static_cast<uint8_t>(bytes[static_cast<int>(at + 1)]) << 8);
}

// A FAT16 volume of 4 KiB clusters whose folder SUB of 160 small files fills
// two clusters; SUB's chain is then zeroed in both FATs and its root entry
// marked deleted, so that only the search of the data area finds its
// clusters. Returns the files mtools wrote, by name.
QHash<QString, QByteArray> MakeLostFolderOfSmallFiles(const QString& folder, const QString& image,
                                                      unsigned int sectorBytes)
{
    QHash<QString, QByteArray> files;
    const QString sectors = QString::number(sectorBytes);
    const QString perCluster = QString::number(4096 / sectorBytes);
    if (!RunTool(QStringLiteral("mkfs.fat"), {QStringLiteral("-C"), QStringLiteral("-F"), QStringLiteral("16"),
                                              QStringLiteral("-S"), sectors, QStringLiteral("-s"), perCluster, image,
                                              QStringLiteral("32768")}))
        return files;
    QStringList copy{QStringLiteral("-i"), image};
    for (int i = 1; i <= 160; ++i) {
        const QString name = QStringLiteral("F%1.DAT").arg(i);
        QByteArray bytes(600 + (i * 37) % 1100, '\0');
        for (int b = 0; b < bytes.size(); ++b)
            bytes[b] = static_cast<char>((b * 131 + i * 17) % 251);
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        files.insert(name, bytes);
        copy << file.fileName();
    }
    QFile keep(folder + QStringLiteral("/KEEP.BIN"));
    if (!keep.open(QIODevice::WriteOnly) || keep.write(QByteArray(3000, 'k')) != 3000)
        return {};
    keep.close();
    copy << QStringLiteral("::SUB/");
    if (!RunTool(QStringLiteral("mmd"), {QStringLiteral("-i"), image, QStringLiteral("::SUB")})
        || !RunTool(QStringLiteral("mcopy"), copy)
        || !RunTool(QStringLiteral("mcopy"), {QStringLiteral("-i"), image, keep.fileName(), QStringLiteral("::")}))
        return {};

    QFile volume(image);
    if (!volume.open(QIODevice::ReadWrite))
        return {};
    const QByteArray boot = volume.read(512);
    const qint64 bps = Word(boot, 11);
    const qint64 fatBytes = Word(boot, 22) * bps;
    const qint64 fat = Word(boot, 14) * bps;
    const qint64 root = fat + static_cast<uint8_t>(boot[16]) * fatBytes;
    volume.seek(root);
    QByteArray entries = volume.read(Word(boot, 17) * 32);
    const int sub = entries.indexOf("SUB        ");
    if (sub < 0 || sub % 32 != 0)
        return {};
    volume.seek(root + sub);
    volume.write("\xE5", 1);
    volume.seek(fat);
    const QByteArray table = volume.read(fatBytes);
    unsigned int cluster = Word(entries, sub + 26);
    int clusters = 0;
    while (cluster >= 2 && cluster < 0xFFF8 && clusters < 100) {
        const unsigned int next = Word(table, cluster * 2);
        for (int copyIndex = 0; copyIndex < 2; ++copyIndex) {
            volume.seek(fat + copyIndex * fatBytes + cluster * 2);
            volume.write(QByteArray(2, '\0'));
        }
        cluster = next;
        ++clusters;
    }
    if (clusters != 2)
        return {};
    return files;
}

// A folder whose chain is gone is found again cluster by cluster: its later
// cluster, which holds only small files, is taken for a lost directory at
// every sector size, and each file is read back as mtools wrote it.
TEST(FatDeepScanLostDirectories, FindsEveryFileOfAFolderOfSmallFilesAtEverySectorSize)
{
    for (const unsigned int sectorBytes : {512u, 1024u, 2048u, 4096u}) {
        QTemporaryDir folder(QStringLiteral(QT_TESTCASE_BUILDDIR "/fat-lost-dir-XXXXXX"));
        ASSERT_TRUE(folder.isValid());
        const QString image = folder.filePath(QStringLiteral("small-files.img"));
        const QHash<QString, QByteArray> written = MakeLostFolderOfSmallFiles(folder.path(), image, sectorBytes);
        ASSERT_EQ(written.size(), 160) << sectorBytes << "-byte sectors";

        FatScanHarness harness;
        const QList<FoundItem> found = harness.Scan(image, true, sectorBytes / 512);
        QHash<QString, FoundItem> byName;
        for (const FoundItem& item : found)
            if (!item.folder)
                byName.insert(LastPart(item.path), item);
        int equal = 0;
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            const auto at = byName.constFind(it.key());
            if (at == byName.cend()) {
                ADD_FAILURE() << sectorBytes << "-byte sectors: " << it.key().toStdString() << " not found";
                continue;
            }
            if (harness.Read(at.value()) == it.value())
                ++equal;
            else
                ADD_FAILURE() << sectorBytes << "-byte sectors: " << it.key().toStdString() << " differs";
        }
        EXPECT_EQ(equal, 160) << sectorBytes << "-byte sectors";
    }
}

}  // namespace

namespace {

// A FAT16 volume without folders of its own that keeps a FAT disk image as a
// file, its boot sector zeroed (mkfs.fat, mtools, dd): only the image's
// folders tell a layout, and a layout that takes the volume's FATs with a
// root reaching to the image's data is not the volume's. No file found
// (live or deleted) is given other bytes than its own: the volume's are
// those icat reads from its sound twin, the image's those of the image.
TEST(FatDeepScanOfFlatImageHolder, GivesNoFileTheBytesOfOtherSectors)
{
    const QString sound = FatImage(QStringLiteral("fat16-flat-holder-sound.img"));
    const QString inner = FatImage(QStringLiteral("fat16-flat-holder.inner.img"));
    QHash<QString, QByteArray> theirs;   // by file name, unique over both volumes
    for (const QString& image : {sound, inner}) {
        const QList<ListedItem> listed = ListWithFls(image);
        const QHash<QString, QByteArray> bytes = ReadLiveFiles(image, listed);
        for (const ListedItem& item : listed)
            if (!item.folder && !item.deleted)
                theirs.insert(LastPart(item.path), bytes.value(item.inode));
    }
    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(FatImage(QStringLiteral("fat16-flat-holder.img")), true);
    int same = 0, wrong = 0;
    for (const FoundItem& item : found) {
        const auto at = theirs.constFind(LastPart(item.path));
        if (item.folder || at == theirs.constEnd())
            continue;
        if (harness.Read(item) == at.value()) {
            ++same;
        } else {
            ++wrong;
            ADD_FAILURE() << "read from other sectors: " << item.path.toStdString();
        }
    }
    std::printf("[ figure ] files found with their own bytes: %d, with other bytes: %d\n", same, wrong);
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(same, 12) << "the image's files";
}

}  // namespace
