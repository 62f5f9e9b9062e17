#include "NtfsScanHarness.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include "platform/tools/ToolRunner.h"
#include "tests/support/MetadataPlaces.h"

#include <QFile>
#include <QtEndian>
#include <QMap>
#include <QSet>
#include <QVector>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

struct Volume
{
    const char* image;
    unsigned int multiplier;
    const char* reference = nullptr;   // the undamaged image fls and icat read
};

// The entries of a scan by path, without the volume's own files (their
// folder, record 11, is not listed, so they end under "Lost Folders").
QMap<QString, NtfsItem> ByPath(const QList<NtfsItem>& items)
{
    QMap<QString, NtfsItem> map;
    for (const NtfsItem& item : items)
        if (!item.path.startsWith(QLatin1String("Lost Folders")) && !item.path.contains(QLatin1String("/$")))
            map.insert(item.path, item);
    return map;
}

class NtfsQuickScan : public ::testing::TestWithParam<Volume>
{
};

// The quick scan lists what fls lists, with the same paths, sizes, deleted
// flags and times, and every file's bytes are those icat reads.
TEST_P(NtfsQuickScan, ListsWhatFlsListsWithTheSameBytes)
{
    const Volume& v = GetParam();
    const QString image = NtfsImage(QString::fromLatin1(v.image));
    const QString reference = NtfsImage(QString::fromLatin1(v.reference ? v.reference : v.image));
    NtfsScanHarness harness;
    const QMap<QString, NtfsItem> found = ByPath(harness.Scan(image, false, v.multiplier));
    EXPECT_EQ(pApp.m_bQuickScan, 1) << "the quick scan stayed a quick scan";
    const QList<BodyItem> listed = ListBodyWithFls(reference);
    ASSERT_GT(listed.size(), 2000);
    QTemporaryDir recovered;
    ASSERT_TRUE(RecoverWithTsk(reference, recovered.path()));
    int compared = 0;
    for (const BodyItem& want : listed) {
        ASSERT_TRUE(found.contains(want.path)) << want.path.toStdString();
        const NtfsItem& got = found[want.path];
        EXPECT_EQ(got.folder, want.folder) << want.path.toStdString();
        EXPECT_EQ(got.deleted, want.deleted) << want.path.toStdString();
        const tagNTDIR& r = *got.record;
        EXPECT_EQ(UnixTime(r.qwModifyDate, r.qwModifyTime), want.modified) << want.path.toStdString();
        EXPECT_EQ(UnixTime(r.qwCreateDate, r.qwCreateTime), want.created) << want.path.toStdString();
        if (want.folder)
            continue;
        EXPECT_EQ(got.size, want.size) << want.path.toStdString();
        // Every file outside the two crowded folders and a sample of them,
        // deleted ones too where the outside reader reads them whole.
        const bool crowd = want.path.startsWith(QLatin1String("many/")) || want.path.startsWith(QLatin1String("holes/"));
        QFile copy(recovered.filePath(want.path));
        if (crowd && compared % 50 != 0)
            copy.setFileName(QString());
        if (copy.open(QIODevice::ReadOnly) && copy.size() == want.size) {
            EXPECT_EQ(harness.Read(got), copy.readAll()) << want.path.toStdString();
        }
        ++compared;
    }
    EXPECT_GT(compared, 2000);
    EXPECT_EQ(found.size(), listed.size());
}

INSTANTIATE_TEST_SUITE_P(Images, NtfsQuickScan,
                         ::testing::Values(Volume{"ntfs512.img", 1}, Volume{"ntfs4096.img", 8},
                                           Volume{"ntfs512c1k.img", 1}, Volume{"noboot.img", 1, "ntfs512.img"},
                                           Volume{"nomft.img", 1, "ntfs512.img"},
                                           // The MFT in hundreds of runs, some in an extension record.
                                           Volume{"fragmft.img", 1},
                                           Volume{"fragmft-nomft.img", 1, "fragmft.img"}));

// Stop pressed before the quick scan found anything ends the scan there: no
// deep scan of the volume follows, whether the MFT was found or searched for.
TEST(NtfsStoppedQuickScan, StartsNoDeepScan)
{
    for (const char* name : {"ntfs512.img", "nomft.img"}) {
        SCOPED_TRACE(name);
        NtfsScanHarness harness;
        pApp.m_bDeepSearchRunning = 0;
        // Stop as the scan says what it reads first.
        bool stopped = false;
        const QMetaObject::Connection stop = QObject::connect(
            &harness.engine, &NTFileSys::ProcessInfo, &harness.engine,
            [&stopped](const QString& text) {
                if (!stopped && !text.isEmpty()) {
                    stopped = true;
                    pApp.m_bStopProcess = 1;
                }
            },
            Qt::DirectConnection);
        const QList<NtfsItem> found = harness.Scan(NtfsImage(QString::fromLatin1(name)), false);
        QObject::disconnect(stop);
        pApp.m_bStopProcess = 0;
        ASSERT_TRUE(stopped);
        EXPECT_EQ(pApp.m_bDeepScan, 0) << "a stopped quick scan switched to the deep scan";
        EXPECT_EQ(pApp.m_bQuickScan, 1);
        EXPECT_EQ(pApp.m_bDeepSearchRunning, 0);
        EXPECT_LT(found.size(), 20);
    }
}

// Each kind of file the mount made is there, read whole and in its preview.
TEST(NtfsFileData, EveryKindOfFileReadsAsIcatReadsIt)
{
    if (!NtfsImageMounted(QStringLiteral("ntfs512.img")))
        GTEST_SKIP() << "the image could not be mounted when it was made; its special files are missing";
    const QString image = NtfsImage(QStringLiteral("ntfs512.img"));
    NtfsScanHarness harness;
    const QMap<QString, NtfsItem> found = ByPath(harness.Scan(image, false));
    QMap<QString, QString> inodes;
    for (const BodyItem& item : ListBodyWithFls(image))
        inodes.insert(item.path, item.inode);
    struct Case
    {
        const char* path;
        uint8_t flag;   // entry flag the kind sets (0: none)
    };
    const Case cases[] = {{"Documents/small.txt", 0},  {"sparse.bin", 0},         {"packed/text.txt", 0x02},
                          {"packed/mixed.bin", 0x02},  {"fragmented.bin", 0},     {"attrlist.bin", 0},
                          {"trash/deleted.bin", 0x01}, {"Photos/camera.jpg", 0}};
    for (const Case& c : cases) {
        const QString path = QString::fromLatin1(c.path);
        ASSERT_TRUE(found.contains(path)) << c.path;
        const NtfsItem& item = found[path];
        if (c.flag) {
            EXPECT_TRUE(item.record->bEntryFlags & c.flag) << c.path;
        }
        const QByteArray bytes = ReadWithIcat(image, inodes.value(path));
        ASSERT_EQ(bytes.size(), item.size) << c.path;
        EXPECT_EQ(harness.Read(item), bytes) << c.path;
        const long long head = std::min<long long>(item.size, 100000);
        EXPECT_EQ(harness.Preview(item, head), bytes.left(static_cast<int>(head))) << c.path;
    }
}

// The MFT records of one file of "many" and of the folder "Reports 2024"
// unreadable, on a source that fails any read touching them: every other
// record of their window is still read, so only that file is missing
// against fls (the folder's files are found without it), and the folders
// whose index lists the two records are named as read in part.
TEST(NtfsUnreadableRecords, TheRestOfTheMftIsReadAndTheFoldersNamed)
{
    if (!NtfsImageMounted(QStringLiteral("ntfs512.img")))
        GTEST_SKIP() << "the image could not be mounted when it was made; its crowded folder is missing";
    const QString image = NtfsImage(QStringLiteral("ntfs512.img"));
    const QString lostFile = QStringLiteral("many/f1000.txt");
    const QString lostFolder = QStringLiteral("Documents/Reports 2024");
    QSet<QString> listed;
    QVector<long long> bad;
    for (const ListedItem& item : ListWithFls(image)) {
        if (item.deleted)
            continue;
        listed.insert(item.path);
        if (item.path == lostFile || item.path == lostFolder) {
            const long long at = NtfsRecordOffset(image, item.inode.section(QLatin1Char('-'), 0, 0).toULong());
            ASSERT_GT(at, 0) << item.path.toStdString();
            bad << at / 512;
        }
    }
    ASSERT_EQ(bad.size(), 2);
    ASSERT_TRUE(listed.contains(QStringLiteral("many/f1999.txt")));
    SetUnreadableSectors(image, bad, UnreadableRead::FailsWhole);
    NtfsScanHarness harness;
    const QList<NtfsItem> found = harness.Scan(image, false);
    const QStringList named = pApp.m_unreadableFolders;
    SetUnreadableSectors(QString(), {});
    EXPECT_EQ(pApp.m_bDeepScan, 0);
    QSet<QString> ours;
    for (const NtfsItem& item : found)
        if (!item.deleted)
            ours.insert(item.path);
    EXPECT_FALSE(ours.contains(lostFile));
    QStringList missing;
    for (const QString& path : listed)
        if (path != lostFile && !path.startsWith(lostFolder) && !ours.contains(path))
            missing << path;
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
    EXPECT_EQ(named, QStringList({QStringLiteral("/Documents"), QStringLiteral("/many")}));
}

// attrlist.bin keeps the later part of its run list in an extension record
// that its attribute list names. When that record is taken over by another
// file (its base reference names that file), its runs are none of
// attrlist.bin's: the data ends with the runs of the records before it, and
// nothing of the other file is read into it.
TEST(NtfsExtensionRecords, ARecordOfAnotherFileAddsNothingToTheData)
{
    if (!NtfsImageMounted(QStringLiteral("ntfs512.img")))
        GTEST_SKIP() << "the image could not be mounted when it was made; attrlist.bin is missing";
    const QString original = NtfsImage(QStringLiteral("ntfs512.img"));
    QMap<QString, QString> inodes;
    for (const ListedItem& item : ListWithFls(original))
        inodes.insert(item.path, item.inode);
    const QString inode = inodes.value(QStringLiteral("attrlist.bin"));
    const unsigned long base = inode.section(QLatin1Char('-'), 0, 0).toULong();
    const unsigned long other = inodes.value(QStringLiteral("fragmented.bin")).section(QLatin1Char('-'), 0, 0).toULong();
    ASSERT_GT(base, 0u);
    ASSERT_GT(other, 0u);
    // The extension record of the data's last runs, and the first cluster it maps.
    const ToolOutput istat = ToolRunner::Run(QStringLiteral("istat"), {original, QString::number(base)});
    ASSERT_EQ(istat.exitCode, 0);
    unsigned long extension = 0;
    unsigned long firstVcn = 0;
    for (const QByteArray& line : istat.text.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // "Type: 128-0 MFT Entry: 2087 VCN: 187"
        if (f.size() == 7 && f[0] == "Type:" && f[1].startsWith("128-") && f[4].toULong() != base
            && f[6].toULong() > firstVcn) {
            extension = f[4].toULong();
            firstVcn = f[6].toULong();
        }
    }
    ASSERT_GT(extension, 0u) << istat.text.constData();
    const QByteArray whole = ReadWithIcat(original, inode);
    ASSERT_EQ(whole.size(), 1105920);

    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("taken.img"));
    ASSERT_TRUE(QFile::copy(original, image));
    const long long at = NtfsRecordOffset(image, extension);
    ASSERT_GT(at, 0);
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(at + 0x20));
        QByteArray reference = file.read(8);
        ASSERT_EQ(qFromLittleEndian<quint64>(reference.constData()) & 0xFFFFFFFFFFFFull, base);
        qToLittleEndian<quint32>(static_cast<quint32>(other), reference.data());
        ASSERT_TRUE(file.seek(at + 0x20));
        ASSERT_EQ(file.write(reference), 8);
    }
    NtfsScanHarness harness;
    const QMap<QString, NtfsItem> found = ByPath(harness.Scan(image, false));
    ASSERT_TRUE(found.contains(QStringLiteral("attrlist.bin")));
    const unsigned int clusterBytes = harness.engine.m_nSectorsPerCluster * harness.engine.SectorBytes();
    ASSERT_EQ(clusterBytes, 4096u);
    const QByteArray read = harness.Read(found[QStringLiteral("attrlist.bin")]);
    EXPECT_EQ(read.size(), static_cast<int>(firstVcn * clusterBytes));
    EXPECT_TRUE(read == whole.left(static_cast<int>(firstVcn * clusterBytes)));
    // The file whose records were left alone reads whole.
    EXPECT_TRUE(harness.Read(found[QStringLiteral("fragmented.bin")])
                == ReadWithIcat(original, inodes.value(QStringLiteral("fragmented.bin"))));
}

}  // namespace

// Every scan leaves the volume's own folder $Extend out whole, and with it
// every folder and file below it (Windows keeps $RmMetadata, $Repair and
// $TxfLog there), not only its direct entries: none may come back as a lost
// user folder. The deep scan takes the records in from the MFT itself, or
// from the records a quick scan of the same volume read just before.
TEST(NtfsExtendFolder, EverythingBelowItIsLeftOut)
{
    const QString image = NtfsImage(QStringLiteral("extend.img"));
    if (!QFile::exists(image))
        GTEST_SKIP() << "the image could not be mounted when it was made";
    struct Way
    {
        const char* name;
        bool quickFirst;
        bool deep;
    };
    for (const Way& way : {Way{"quick", false, false}, Way{"deep", false, true}, Way{"deep after quick", true, true}}) {
        NtfsScanHarness harness;
        if (way.quickFirst) {
            harness.Scan(image, false);
            harness.keepMftPool = true;
        }
        bool kept = false;
        for (const NtfsItem& item : harness.Scan(image, way.deep)) {
            kept |= item.path == QLatin1String("kept.txt");
            EXPECT_FALSE(item.path.contains(QLatin1String("RmMetadata")) || item.path.contains(QLatin1String("$Txf"))
                         || item.path.contains(QLatin1String("$Repair"))
                         || item.path.startsWith(QLatin1String("Lost Folders")))
                << way.name << ": " << item.path.toStdString();
        }
        EXPECT_TRUE(kept) << way.name;
    }
}
