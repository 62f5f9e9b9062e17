#include "NtfsScanHarness.h"
#include "SavingHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/FatClusterReader.h"
#include "tests/recovery/filesystems/exfat/ExFatScanHarness.h"
#include "tests/support/JpegSignature.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Layout
{
    const char* image;
    unsigned int multiplier = 1;   // the source's sector size / 512
};

// Saving after a scan of an exFAT image into a fresh folder; the image must
// be unchanged afterwards.
class ExFatSavingBase
{
protected:
    void Prepare(const QString& path, bool deep, unsigned int multiplier = 1)
    {
        image = path;
        imageHash = FileHash(image);
        found = harness.Scan(image, deep, multiplier);
        ReadyVolumeSave(harness.drive, 3);
        pApp.m_pExFAT = &harness.engine;
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = 2;
    }
    void Finish()
    {
        EXPECT_EQ(FileHash(image), imageHash) << "the source image was written";
        pApp.m_pExFAT = nullptr;
    }
    QString Saved(const QString& path) const { return destination.path() + QStringLiteral("/#Root/") + path; }
    unsigned long long FileCount() const
    {
        return static_cast<unsigned long long>(
            std::count_if(found.begin(), found.end(), [](const FoundItem& i) { return !i.folder; }));
    }

    ExFatScanHarness harness;
    QString image;
    QByteArray imageHash;
    QList<FoundItem> found;
    QTemporaryDir destination;
};

class ExFatSaving : public ExFatSavingBase, public ::testing::TestWithParam<Layout>
{
protected:
    void TearDown() override { Finish(); }
};

class ExFatSavingRun : public ExFatSavingBase, public ::testing::Test
{
protected:
    void TearDown() override { Finish(); }
};

// Every file the quick scan found is saved with the bytes icat reads: live
// files along their FAT chain or their contiguous run, a deleted file and
// the files of a deleted folder from their freed clusters.
TEST_P(ExFatSaving, SavesEveryFoundFileWithTheBytesIcatReads)
{
    const Layout layout = GetParam();
    Prepare(ExFatImage(QString::fromLatin1(layout.image)), false, layout.multiplier);
    ASSERT_TRUE(destination.isValid());
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false, static_cast<unsigned long>(found.size()));
    EXPECT_TRUE(report.rootMade);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.notSupported, 0u);
    EXPECT_EQ(report.unreadableSectors, 0u);
    EXPECT_EQ(report.saved, FileCount());

    QMap<QString, ListedItem> listed;
    for (const ListedItem& item : ListWithFls(image))
        listed.insert(Comparable(item.path, item.deleted), item);
    // The kinds of allocation the volume holds are all compared; the
    // crowded folders are sampled besides, to keep the test quick.
    const QStringList kinds = {
        QStringLiteral("Fragmented File.dat"), QStringLiteral("Interleaved.dat"), QStringLiteral("camera.jpg"),
        QStringLiteral("Contiguous Folder/contiguous member with a long name 07.bin"),
        QStringLiteral("Documents/Reports 2024/Quarter One/Very long file name of the first quarter.csv"),
        QStringLiteral("Notes for the team.txt"), QStringLiteral("Old/obsolete.bin"),
        QStringLiteral("Old/Former Plan.txt")};
    QStringList compared;
    int crowdedSeen = 0;
    for (const FoundItem& item : found) {
        if (item.folder)
            continue;
        const QString key = Comparable(item.path, item.deleted);
        ASSERT_TRUE(listed.contains(key)) << item.path.toStdString();
        const QByteArray saved = FileBytes(Saved(item.path));
        EXPECT_EQ(saved.size(), item.size) << item.path.toStdString();
        EXPECT_EQ(item.record->bTreeCheck, 1) << "a saved file loses its mark: " << item.path.toStdString();
        const bool crowded = item.path.startsWith(QLatin1String("Many Files/"))
                             || item.path.startsWith(QLatin1String("Contiguous Folder/"));
        if (crowded && !kinds.contains(item.path) && ++crowdedSeen % 7)
            continue;
        EXPECT_TRUE(saved == ReadWithIcat(image, listed.value(key).inode)) << item.path.toStdString();
        compared << item.path;
    }
    for (const QString& path : kinds)
        EXPECT_TRUE(compared.contains(path)) << path.toStdString();
    const FoundItem* fragmented = nullptr;
    for (const FoundItem& item : found)
        if (item.path == QLatin1String("Fragmented File.dat"))
            fragmented = &item;
    ASSERT_NE(fragmented, nullptr);
    EXPECT_EQ(fragmented->record->bEntryFlags & EntryFlag::RunListState, EntryFlag::RunListState)
        << "the fragmented file must be one that follows its chain";
}

INSTANTIATE_TEST_SUITE_P(Images, ExFatSaving,
                         ::testing::Values(Layout{"exfat-512.img"}, Layout{"exfat-64k.img"},
                                           Layout{"exfat-4ksector.img", 8}),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param.image);
                             name.remove(QStringLiteral(".img"));
                             name.replace(QLatin1Char('-'), QLatin1Char('_'));
                             return name.toStdString();
                         });

// The deep scan's finds that lie outside the volume's own files: photos
// carved from free clusters and the files of a former FAT volume are saved
// with their bytes (NTFS records: ForeignNtfsSavingTest).
TEST_F(ExFatSavingRun, SavesCarvedPhotos)
{
    LoadJpegSignature();
    Prepare(ExFatImage(QStringLiteral("exfat-carve.img")), true);
    UnloadSignatures();
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.failed, 0u);
    QMap<long long, QByteArray> carved;
    for (const FoundItem& item : found)
        if (!item.folder && item.path.startsWith(QLatin1String("Raw Data/JPEG/")))
            carved.insert(item.size, FileBytes(Saved(item.path)));
    ASSERT_EQ(carved.size(), 2);
    for (const char* name : {"lost-large.jpg", "lost-small.jpg"}) {
        const QByteArray expected = FileBytes(ExFatImage(QString::fromLatin1(name)));
        EXPECT_TRUE(carved.value(expected.size()) == expected) << name;
    }
}

TEST_F(ExFatSavingRun, SavesTheFilesOfAFormerFatVolumeAsIcatReadsThem)
{
    Prepare(ExFatImage(QStringLiteral("exfat-overfat.img")), true);
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.failed, 0u);
    QMap<QString, QString> former;   // path below the former root -> saved path
    for (const FoundItem& item : found) {
        const QStringList parts = item.path.split(QLatin1Char('/'));
        if (!item.folder && parts.size() > 3 && parts[0] == QLatin1String("FAT Folders"))
            former.insert(parts.mid(3).join(QLatin1Char('/')), Saved(item.path));
    }
    const QString original = ExFatImage(QStringLiteral("fat-original.img"));
    int compared = 0;
    for (const ListedItem& listed : ListWithFls(original)) {
        const int slash = listed.path.indexOf(QLatin1Char('/'));
        if (listed.folder || slash < 0)
            continue;
        const QString below = listed.path.mid(slash + 1);
        ASSERT_TRUE(former.contains(below)) << listed.path.toStdString();
        EXPECT_TRUE(FileBytes(former.value(below)) == ReadWithIcat(original, listed.inode)) << below.toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, 5);
}

// Saved files carry the modification times fls reads from their entry
// sets, to the minute; the creation date cannot be set here.
TEST_F(ExFatSavingRun, SavedFilesCarryTheirModificationTimes)
{
    qputenv("TZ", "UTC");   // the stamps were written in UTC; saved dates are set as local times
    tzset();
    Prepare(ExFatImage(QStringLiteral("exfat-512.img")), false);
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.failed, 0u);
    QMap<QString, BodyItem> listed;
    for (const BodyItem& item : ListBodyWithFls(image))
        listed.insert(Comparable(item.path, item.deleted), item);
    int compared = 0;
    for (const FoundItem& item : found) {
        const QString key = Comparable(item.path, item.deleted);
        if (item.folder || !listed.contains(key))
            continue;
        const long long modified = listed.value(key).modified;
        ASSERT_GT(modified, 0) << item.path.toStdString();
        const long long want = modified;   // saved to the second and below, as stored
        EXPECT_EQ(QFileInfo(Saved(item.path)).lastModified().toSecsSinceEpoch(), want) << item.path.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

// The abort question during a file of several clusters: "continue" saves
// everything, "save the file and abort" completes that file and ends the
// walk, "abort" leaves the file cut at a cluster end and ends the walk.
TEST_F(ExFatSavingRun, AbortAnswersDuringAChainedFile)
{
    Prepare(ExFatImage(QStringLiteral("exfat-64k.img")), false);
    const QString name = QStringLiteral("Fragmented File.dat");
    const FoundItem* item = nullptr;
    for (const FoundItem& f : found)
        if (f.path == name)
            item = &f;
    ASSERT_NE(item, nullptr);
    QByteArray expected;
    for (const ListedItem& listed : ListWithFls(image))
        if (listed.path == name)
            expected = ReadWithIcat(image, listed.inode);
    ASSERT_EQ(expected.size(), item->size);

    struct Case
    {
        int answer;
        bool fileComplete;
        bool walkEnded;
    };
    for (const Case c : {Case{0, true, false}, Case{1, true, true}, Case{2, false, true}}) {
        QTemporaryDir folder;
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = 2;
        SavingRun run;
        int asked = 0;
        int pieces = 0;
        run.onAbort = [&](const QString& asking) {
            ++asked;
            EXPECT_EQ(asking, name);
            return c.answer;
        };
        // The user asks to stop after the second cluster of the file.
        QObject::connect(&run.thread, &QSavingFilesThread::StepPrgTemp, &run.thread, [&]() {
            if (run.thread.m_strCurrentFile == name && ++pieces == 2)
                pApp.m_bStopProcess = 1;
        }, Qt::DirectConnection);
        const SavingReport report = run.Run(folder.path(), false);
        const QByteArray saved = FileBytes(folder.path() + QStringLiteral("/#Root/") + name);
        EXPECT_EQ(asked, 1) << c.answer;
        if (c.fileComplete) {
            EXPECT_TRUE(saved == expected) << c.answer;
            EXPECT_EQ(item->record->bTreeCheck, 1) << c.answer;
        } else {
            EXPECT_EQ(saved.size(), 2 * 65536) << c.answer;
            EXPECT_TRUE(saved == expected.left(saved.size())) << c.answer;
            EXPECT_EQ(item->record->bTreeCheck, 2) << "a cut file keeps its mark";
        }
        EXPECT_EQ(report.saved < FileCount(), c.walkEnded) << c.answer;
        EXPECT_EQ(pApp.m_bStopProcess, 0) << "the thread clears the stop at its end";
    }
}

// A run of sectors read in chunks, here one that ends just before the end
// of the source: whole sectors and a last partial one, with the bytes dd
// reads and nothing reported unreadable.
TEST(ExFatSectorRun, ReadsTheBytesDdReadsUpToTheEndOfTheSource)
{
    ExFatScanHarness harness;
    const QString image = ExFatImage(QStringLiteral("exfat-512.img"));
    harness.Scan(image, false);
    const long long sectors = QFileInfo(image).size() / 512;
    for (const long long size : {1000LL, 512LL * 3}) {
        FatClusterReader reader = FatClusterReader::SectorRun(harness.engine, sectors - 3, size);
        QByteArray read;
        const unsigned char* data = nullptr;
        size_t piece = 0;
        while (reader.Next(&data, &piece))
            read.append(reinterpret_cast<const char*>(data), static_cast<int>(piece));
        EXPECT_EQ(reader.UnreadableSectors(), 0u) << size;
        EXPECT_EQ(reader.BytesLeft(), 0) << size;
        QProcess dd;
        dd.start(QStringLiteral("dd"), {QStringLiteral("if=") + image, QStringLiteral("bs=512"),
                                        QStringLiteral("skip=%1").arg(sectors - 3), QStringLiteral("status=none")});
        ASSERT_TRUE(dd.waitForFinished(10000));
        EXPECT_TRUE(read == dd.readAllStandardOutput().left(static_cast<int>(size))) << size;
    }
}

}  // namespace
