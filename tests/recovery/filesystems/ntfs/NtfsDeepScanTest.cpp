#include "NtfsScanHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/support/JpegSignature.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QMap<QString, NtfsItem> ByPath(const QList<NtfsItem>& items)
{
    QMap<QString, NtfsItem> map;
    for (const NtfsItem& item : items)
        map.insert(item.path, item);
    return map;
}

// Every entry fls listed of `reference` is found at its path, deleted alike;
// each live file with its size, and every `every`-th with the bytes icat
// reads. `live` counts the live files.
void ExpectWhatFlsLists(NtfsScanHarness& harness, const QMap<QString, NtfsItem>& found, const QList<BodyItem>& listed,
                        const QString& reference, int every, int* live)
{
    *live = 0;
    for (const BodyItem& want : listed) {
        ASSERT_TRUE(found.contains(want.path)) << want.path.toStdString();
        const NtfsItem& got = found[want.path];
        EXPECT_EQ(got.deleted, want.deleted) << want.path.toStdString();
        if (want.folder || want.deleted)
            continue;
        EXPECT_EQ(got.size, want.size) << want.path.toStdString();
        if ((*live)++ % every == 0) {
            EXPECT_EQ(harness.Read(got), ReadWithIcat(reference, want.inode)) << want.path.toStdString();
        }
    }
}

// The deep scan of a healthy volume lists every file fls lists, at the same
// path, with the same bytes.
TEST(NtfsDeepScan, ListsTheFilesOfAHealthyVolume)
{
    const QString image = NtfsImage(QStringLiteral("ntfs512.img"));
    NtfsScanHarness harness;
    const QMap<QString, NtfsItem> found = ByPath(harness.Scan(image, true));
    int compared = 0;
    ExpectWhatFlsLists(harness, found, ListBodyWithFls(image), image, 50, &compared);
    EXPECT_GT(compared, 2000);
}

// The Deep Scan button after a quick scan that was stopped part way: the
// records the quick scan read are not the whole MFT, and the deep scan
// still lists every file fls lists.
TEST(NtfsDeepScan, AfterAStoppedQuickScanListsEveryFile)
{
    const QString image = NtfsImage(QStringLiteral("ntfs512.img"));
    NtfsScanHarness harness;
    harness.keepMftPool = true;
    bool stopped = false;
    const QMetaObject::Connection stop = QObject::connect(
        &harness.engine, &NTFileSys::ProcessInfo, &harness.engine,
        [&stopped](const QString& text) {
            if (!stopped && text.startsWith(QLatin1String("Processing METADATA 1024"))) {
                stopped = true;
                pApp.m_bStopProcess = 1;
            }
        },
        Qt::DirectConnection);
    harness.Scan(image, false);
    QObject::disconnect(stop);
    pApp.m_bStopProcess = 0;
    ASSERT_TRUE(stopped) << "the quick scan ended before it could be stopped";
    const QMap<QString, NtfsItem> found = ByPath(harness.Scan(image, true));
    int compared = 0;
    ExpectWhatFlsLists(harness, found, ListBodyWithFls(image), image, 50, &compared);
    EXPECT_GT(compared, 2000);
}

// An MFT in hundreds of runs, its run list going on in an extension record:
// the deep scan lists every file fls lists with the same bytes, also when
// the MFT's own record is lost and its mirror serves.
TEST(NtfsDeepScan, ListsTheFilesOfAVolumeWithAFragmentedMft)
{
    const QString reference = NtfsImage(QStringLiteral("fragmft.img"));
    if (!NtfsImageMounted(QStringLiteral("fragmft.img")))
        GTEST_SKIP() << "the image could not be mounted when it was made";
    const QList<BodyItem> listed = ListBodyWithFls(reference);
    ASSERT_GT(listed.size(), 4000);
    for (const QString& name : {QStringLiteral("fragmft.img"), QStringLiteral("fragmft-nomft.img")}) {
        NtfsScanHarness harness;
        const QMap<QString, NtfsItem> found = ByPath(harness.Scan(NtfsImage(name), true));
        int compared = 0;
        ExpectWhatFlsLists(harness, found, listed, reference, 40, &compared);
        EXPECT_GT(compared, 4000) << name.toStdString();
    }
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
    // The records of the first folders are gone: their files hang under
    // stand-ins named by the lost records' numbers.
    bool lostFolder = false;
    QStringList folders;
    for (const NtfsItem& item : items) {
        lostFolder |= item.path.startsWith(QLatin1String("Lost Folders/Folder "))
                      && item.path.endsWith(QLatin1String("/camera.jpg"));
        if (item.folder && !item.path.startsWith(QLatin1String("Raw Data")))
            folders << item.path;
    }
    EXPECT_TRUE(lostFolder) << folders.join(QLatin1Char('\n')).toStdString();
}

// A volume of 4096-byte sectors without its boot sectors, read as an image
// of 512-byte sectors: the records give their own size of 4096 bytes, and
// the deep scan lists the files fls lists with the bytes icat reads.
TEST(NtfsDeepScan, FindsThe4096ByteRecordsOfAVolumeWithoutBootSectors)
{
    const QString reference = NtfsImage(QStringLiteral("ntfs4096.img"));
    NtfsScanHarness harness;
    const QList<NtfsItem> items = harness.Scan(NtfsImage(QStringLiteral("noboot4096.img")), true, 1);
    QMap<QString, NtfsItem> byName;
    for (const NtfsItem& item : items)
        byName.insert(item.path.section(QLatin1Char('/'), -2), item);
    int compared = 0;
    for (const BodyItem& want : ListBodyWithFls(reference)) {
        if (want.folder || want.deleted || !want.path.startsWith(QLatin1String("many/")))
            continue;
        const QString key = want.path.section(QLatin1Char('/'), -2);
        ASSERT_TRUE(byName.contains(key)) << key.toStdString() << " among " << items.size();
        EXPECT_EQ(byName[key].size, want.size);
        if (compared++ % 100 == 0) {
            EXPECT_EQ(harness.Read(byName[key]), ReadWithIcat(reference, want.inode));
        }
    }
    EXPECT_EQ(compared, 2000);
}

// The folder and entry counts the status line, the file list and the saved
// scan information give are those of the found-entry list, also where files
// whose parents are lost hang under stand-in folders.
TEST(NtfsScanCounts, AreThoseOfTheFoundEntryList)
{
    for (const char* name : {"fatover.img", "nothing.img", "ntfs512.img"}) {
        SCOPED_TRACE(name);
        NtfsScanHarness harness;
        const QList<NtfsItem> items = harness.Scan(NtfsImage(QString::fromLatin1(name)), false);
        // The root is counted too; the list of paths leaves it out.
        unsigned long long folders = 1;
        for (const NtfsItem& item : items)
            folders += item.folder ? 1 : 0;
        ASSERT_GT(items.size(), 2000);
        EXPECT_EQ(pApp.m_nFoldersFound, folders);
        EXPECT_EQ(pApp.m_nEntriesFound, static_cast<unsigned long long>(items.size()) + 1);
    }
}

// A photo written into free clusters is carved under "Raw Data/JPEG" with
// its own size and bytes.
TEST(NtfsDeepScan, CarvesAPhotoFromFreeClusters)
{
    QFile original(NtfsImage(QStringLiteral("carve.img.jpg")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray photo = original.readAll();
    NtfsScanHarness harness;
    LoadJpegSignature();
    const QList<NtfsItem> items = harness.Scan(NtfsImage(QStringLiteral("carve.img")), true);
    UnloadSignatures();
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

// An archive whose length its bytes do not tell is listed at its size limit,
// but the free clusters behind it are still searched: the photo in the next
// cluster is carved whole. The free clusters are the same whether the
// volume's bitmap is read from its own record or, fragmented, through an
// attribute list; without any readable bitmap every cluster is searched, and
// the scan says so.
struct CarvedVolume
{
    const char* image;
    bool bitmapLost;
};

class NtfsFreeClusters : public ::testing::TestWithParam<CarvedVolume>
{
};

TEST_P(NtfsFreeClusters, PhotosBehindAnArchiveOfUnknownLengthAreStillCarved)
{
    const CarvedVolume& v = GetParam();
    QFile original(NtfsImage(QStringLiteral("carve.img.jpg")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray photo = original.readAll();
    QFile pair(NtfsImage(QStringLiteral("carve-archive.img.cluster")));
    ASSERT_TRUE(pair.open(QIODevice::ReadOnly));
    const unsigned long long archiveCluster = pair.readAll().trimmed().toULongLong();
    NtfsScanHarness harness;
    LoadJpegSignature();
    AddSignature("BZ2", 95, 7, QByteArray("BZh"));
    pApp.CreateHeaderHash();
    bool wholeVolumeSaid = false;
    QObject::connect(&harness.engine, &NTFileSys::ProcessInfo, [&wholeVolumeSaid](const QString& text) {
        wholeVolumeSaid |= text.contains(QLatin1String("every cluster is searched"));
    });
    const QList<NtfsItem> items = harness.Scan(NtfsImage(QString::fromLatin1(v.image)), true);
    UnloadSignatures();
    QStringList carved;
    bool archive = false;
    bool photoCarved = false;
    for (const NtfsItem& item : items) {
        if (!item.path.startsWith(QLatin1String("Raw Data/")) || !item.record)
            continue;
        carved << item.path + QLatin1Char(' ') + QString::number(item.size);
        archive = archive
                  || (item.path.startsWith(QLatin1String("Raw Data/BZ2/"))
                      && item.record->qwStartLocation == archiveCluster);
        photoCarved = photoCarved
                      || (item.path.startsWith(QLatin1String("Raw Data/JPEG/")) && item.size == photo.size()
                          && item.record->qwStartLocation == archiveCluster + 1);
    }
    EXPECT_TRUE(archive) << carved.join('\n').toStdString();
    EXPECT_TRUE(photoCarved) << carved.join('\n').toStdString();
    EXPECT_EQ(wholeVolumeSaid, v.bitmapLost);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, NtfsFreeClusters,
                         ::testing::Values(CarvedVolume{"carve-archive.img", false},
                                           CarvedVolume{"carve-bitmaplist.img", false},
                                           CarvedVolume{"carve-nobitmap.img", true}));

}  // namespace

namespace {

// One file that mdir -/ listed: its folder, its name (long when it has one) and size.
struct MdirFile
{
    QString folder;
    QString name;
    long long size = 0;
};

// mdir writes hours before ten with one digit.
QList<MdirFile> ReadMdir(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression entry(
        QStringLiteral("^(\\S+)\\s+(\\S*)\\s+(\\d+)\\s+\\d{4}-\\d\\d-\\d\\d\\s+\\d{1,2}:\\d\\d\\s*(.*)$"));
    QList<MdirFile> files;
    QString folder;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Directory for ::"))) {
            folder = line.mid(16);
            continue;
        }
        const QRegularExpressionMatch m = entry.match(line);
        if (!m.hasMatch())
            continue;
        MdirFile f;
        f.folder = folder;
        f.name = m.captured(4).isEmpty() ? m.captured(1) + QLatin1Char('.') + m.captured(2) : m.captured(4);
        f.size = m.captured(3).toLongLong();
        files.append(f);
    }
    return files;
}

}  // namespace

// A volume formatted over an older FAT volume: the old directories found in
// free clusters are listed under "FAT Folders", top-level ones (whose parent,
// the old root, has no "." entry) under a stand-in for the root cluster, with
// every file mdir listed, by its name and size, deleted.
TEST(NtfsDeepScan, ListsTheFoldersOfAnOlderFatVolume)
{
    const QList<MdirFile> want = ReadMdir(NtfsImage(QStringLiteral("reformatted.mdir")));
    ASSERT_EQ(want.size(), 3);
    NtfsScanHarness harness;
    const QList<NtfsItem> items = harness.Scan(NtfsImage(QStringLiteral("reformatted.img")), true);
    EXPECT_EQ(harness.engine.m_nFatSectorsPerCluster, 2);
    static const QRegularExpression topLevel(QStringLiteral("^FAT Folders/Folder 0/Folder \\d+/"));
    for (const MdirFile& file : want) {
        const NtfsItem* found = nullptr;
        for (const NtfsItem& item : items)
            if (!item.folder && item.path.endsWith(QLatin1Char('/') + file.name, Qt::CaseInsensitive))
                found = &item;
        ASSERT_NE(found, nullptr) << file.name.toStdString();
        EXPECT_EQ(found->size, file.size) << file.name.toStdString();
        EXPECT_TRUE(found->deleted);
        EXPECT_TRUE(topLevel.match(found->path).hasMatch()) << found->path.toStdString();
        if (file.folder == QLatin1String("/Old/Sub")) {
            EXPECT_TRUE(found->path.endsWith(QLatin1String("/Sub/A longer name.txt"))) << found->path.toStdString();
        }
    }
}
