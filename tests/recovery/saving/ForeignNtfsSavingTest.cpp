#include "HfsScanHarness.h"
#include "HfsVolumeWriter.h"
#include "NtfsScanHarness.h"
#include "SavingHarness.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/recovery/filesystems/exfat/ExFatScanHarness.h"
#include "tests/recovery/filesystems/fat/FatScanHarness.h"
#include "tests/support/SleuthKit.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <ctime>

namespace {

// What a save of the NTFS records met by a deep scan gave, checked against
// the NTFS volume the records came from.
struct Comparison
{
    int files = 0;          // records of a name the original holds once
    int bytesCompared = 0;
    QSet<QString> names;    // of the files compared
};

// Every record saved (its mark cleared) has the size and the modification
// time (to the minute) that fls gives for the original's live file of that
// name; its bytes are compared with icat's for every file of more than one
// cluster and for every `sample`-th other one.
Comparison CompareWithOriginal(const QList<FoundItem>& found, const QString& original, const QString& root,
                               int sample)
{
    QHash<QString, BodyItem> byName;
    QSet<QString> twice;
    for (const BodyItem& item : ListBodyWithFls(original)) {
        if (item.folder || item.deleted)
            continue;
        const QString name = item.path.section(QLatin1Char('/'), -1);
        if (byName.contains(name))
            twice.insert(name);
        byName.insert(name, item);
    }
    Comparison result;
    for (const FoundItem& item : found) {
        const QString name = item.path.section(QLatin1Char('/'), -1);
        if (item.folder || item.record->qwDataAreaStart != kNtfsRecordFromOtherEngine || item.deleted
            || !byName.contains(name) || twice.contains(name))
            continue;
        const BodyItem& listed = byName[name];
        const QString saved = root + QLatin1Char('/') + item.path;
        EXPECT_EQ(item.record->bTreeCheck, 1) << "not saved: " << item.path.toStdString();
        const QFileInfo info(saved);
        EXPECT_TRUE(info.isFile()) << item.path.toStdString();
        EXPECT_EQ(info.size(), listed.size) << item.path.toStdString();
        const long long want = listed.modified;   // saved to the second and below, as stored
        EXPECT_EQ(info.lastModified().toSecsSinceEpoch(), want) << item.path.toStdString();
        if (listed.size > 4096 || result.files % sample == 0) {
            EXPECT_TRUE(FileBytes(saved) == ReadWithIcat(original, listed.inode)) << item.path.toStdString();
            ++result.bytesCompared;
        }
        ++result.files;
        result.names.insert(name);
    }
    return result;
}

class ForeignNtfsSaving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("TZ", "UTC");   // NTFS times are UTC; the saved dates are set as local times
        tzset();
        pApp.m_nEdition = 16;
        pApp.m_nActiveParentHash = 1;
        pApp.m_strSaveSourcePath.clear();
        pApp.m_bFileFilterMode = 0;
        // The application makes its NTFS engine with its windows, before any scan.
        if (!pApp.m_pNTFileSys)
            pApp.m_pNTFileSys = new NTFileSys;
        ASSERT_TRUE(destination.isValid());
    }
    void Prepare(const QString& path, tagDriveInfo* drive, unsigned char fsCode)
    {
        image = path;
        imageHash = FileHash(image);
        drive->bFileSystem = fsCode;
        drive->dwParentId = 1;
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = 2;
    }
    void TearDown() override { EXPECT_EQ(FileHash(image), imageHash) << "the source image was written"; }
    QString Root() const { return destination.path() + QStringLiteral("/#Root"); }
    // A copy of the NTFS image `original` with the test-side HFS+ volume
    // written over it without clearing its free blocks, scanned deep by
    // `harness` and saved into `destination`; what the scan found.
    QList<FoundItem> SaveHfsOver(const QString& original, HfsScanHarness& harness, SavingReport& report)
    {
        const QString path = work.filePath(QStringLiteral("hfs-over-") + QFileInfo(original).fileName());
        const bool copied = work.isValid() && QFile::copy(original, path)
                            && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (!copied || !HfsVolumeWriter().WriteOver(path)) {
            ADD_FAILURE() << "no HFS+ volume over a copy of " << original.toStdString();
            return {};
        }
        tagDriveInfo drive{};
        drive.dwDiskType = 5;
        drive.dwSectorMultiplier = 1;
        pApp.m_pCurrentDrive = &drive;
        const QList<FoundItem> found = harness.Scan(path, 0, QFileInfo(path).size() / 512, false, true);
        Prepare(path, &drive, 0);
        pApp.m_pMacFileSys = &harness.engine;
        SavingRun run;
        report = run.Run(destination.path(), false);
        pApp.m_pMacFileSys = nullptr;
        pApp.m_pCurrentDrive = nullptr;
        return found;
    }

    QString image;
    QByteArray imageHash;
    QTemporaryDir destination;
    QTemporaryDir work;   // images a test writes; kept until the source check
};

// A FAT volume formatted over an NTFS volume: the old files the FAT deep
// scan lists under "NTFS Folders" are saved as the NTFS volume held them,
// resident, fragmented, sparse and compressed files alike, read in the NTFS
// cluster size that the scan's vote chose.
TEST_F(ForeignNtfsSaving, RecordsMetByTheFatDeepScan)
{
    FatScanHarness harness;
    const QString path = NtfsImage(QStringLiteral("fat12over.img"));
    const QList<FoundItem> found = harness.Scan(path, true);
    Prepare(path, harness.drive, 2);
    pApp.m_pDosPartition = &harness.engine;
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    pApp.m_pDosPartition = nullptr;
    EXPECT_EQ(report.notSupported, 0u);
    EXPECT_EQ(report.unreadableSectors, 0u);
    EXPECT_EQ(harness.engine.m_nNtfsSectorsPerCluster, 8);

    const Comparison compared =
        CompareWithOriginal(found, NtfsImage(QStringLiteral("ntfs512.img")), Root(), 100);
    EXPECT_GT(compared.files, 2000);
    EXPECT_GT(compared.bytesCompared, 25);
    if (NtfsImageMounted(QStringLiteral("ntfs512.img"))) {
        for (const char* name : {"small.txt", "Budget Overview.xls", "random.bin", "sparse.bin", "text.txt",
                                 "mixed.bin", "fragmented.bin", "camera.jpg"})
            EXPECT_TRUE(compared.names.contains(QString::fromLatin1(name))) << name;
    }
}

// An NTFS volume formatted over as exFAT from its own start, and one that
// lay 4 MiB into the space an exFAT volume later took: the exFAT deep scan's
// NTFS records are saved as icat reads them from the original, their
// clusters counted from where the NTFS volume began.
TEST_F(ForeignNtfsSaving, RecordsMetByTheExFatDeepScan)
{
    // (Behind the exFAT volume's start the old $MFT and its mirror both
    // lie, and some old metadata files are not saved: only the copy from
    // the same start is held to every file.)
    const struct
    {
        const char* image;
        bool everyFile;
    } cases[] = {{"exfat-overntfs-same.img", true}, {"exfat-overntfs.img", false}};
    for (const auto& [image, everyFile] : cases) {
        SCOPED_TRACE(image);
        QTemporaryDir into;
        ExFatScanHarness harness;
        const QString path = ExFatImage(QString::fromLatin1(image));
        const QList<FoundItem> found = harness.Scan(path, true);
        Prepare(path, harness.drive, 3);
        pApp.m_pExFAT = &harness.engine;
        SavingRun run;
        const SavingReport report = run.Run(into.path(), false);
        pApp.m_pExFAT = nullptr;
        EXPECT_EQ(report.notSupported, 0u);
        if (everyFile)
            EXPECT_EQ(report.failed, 0u);

        const Comparison compared = CompareWithOriginal(found, ExFatImage(QStringLiteral("ntfs-original.img")),
                                                        into.path() + QStringLiteral("/#Root"), 1);
        EXPECT_EQ(compared.files, 4);
        EXPECT_EQ(compared.bytesCompared, 4);
    }
}

// A file written in part on the NTFS volume a FAT and an exFAT volume were
// formatted over: both deep scans save it whole as icat reads it, zeros past
// its initialised size (they saved its first 40,000 of 100,000 bytes).
TEST_F(ForeignNtfsSaving, AFileWrittenInPartIsSavedWhole)
{
    const QString original = NtfsImage(QStringLiteral("initsize.img"));
    const struct
    {
        const char* image;
        unsigned char fsCode;
    } cases[] = {{"fat-over-initsize.img", 2}, {"exfat-over-initsize.img", 3}};
    for (const auto& [name, fsCode] : cases) {
        SCOPED_TRACE(name);
        QTemporaryDir into;
        const QString path = NtfsImage(QString::fromLatin1(name));
        FatScanHarness fat;
        ExFatScanHarness exfat;
        const QList<FoundItem> found = fsCode == 2 ? fat.Scan(path, true) : exfat.Scan(path, true);
        Prepare(path, fsCode == 2 ? fat.drive : exfat.drive, fsCode);
        pApp.m_pDosPartition = &fat.engine;
        pApp.m_pExFAT = &exfat.engine;
        SavingRun run;
        const SavingReport report = run.Run(into.path(), false);
        pApp.m_pDosPartition = nullptr;
        pApp.m_pExFAT = nullptr;
        EXPECT_EQ(report.notSupported, 0u);
        // Saved at the size fls gives, with icat's bytes (some of the old
        // volume's own files lie where the new volume's structures are).
        const Comparison compared = CompareWithOriginal(found, original, into.path() + QStringLiteral("/#Root"), 1);
        EXPECT_TRUE(compared.names.contains(QStringLiteral("written in part.bin")));
    }
}

// An HFS+ volume written over an NTFS volume without clearing its free
// blocks: the HFS+ deep scan lists the old files under "NTFS Folders" and
// saves them as the NTFS volume held them, in the cluster size the files'
// sizes voted for.
TEST_F(ForeignNtfsSaving, RecordsMetByTheHfsDeepScan)
{
    const QString original = NtfsImage(QStringLiteral("ntfs512.img"));
    HfsScanHarness harness;
    SavingReport report;
    const QList<FoundItem> found = SaveHfsOver(original, harness, report);
    const QList<ListedItem> listed = ListWithFls(image);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().path, HfsVolumeWriter().fileName);
    EXPECT_EQ(report.notSupported, 0u);
    EXPECT_EQ(report.unreadableSectors, 0u);
    EXPECT_EQ(harness.engine.m_ntfsRecords.sectorsPerCluster, 8);
    for (const FoundItem& item : found) {
        if (item.record->qwDataAreaStart == kNtfsRecordFromOtherEngine) {
            EXPECT_TRUE(item.path.startsWith(QStringLiteral("NTFS Folders/"))) << item.path.toStdString();
        }
    }

    const Comparison compared = CompareWithOriginal(found, original, Root(), 100);
    EXPECT_GT(compared.files, 2000);
    EXPECT_GT(compared.bytesCompared, 25);
    if (NtfsImageMounted(QStringLiteral("ntfs512.img"))) {
        for (const char* name : {"small.txt", "Budget Overview.xls", "random.bin", "text.txt", "fragmented.bin"})
            EXPECT_TRUE(compared.names.contains(QString::fromLatin1(name))) << name;
    }
}

// The same file under an HFS+ volume written over that NTFS volume: the HFS+
// deep scan saves it whole too (it saved its first 40,000 of 100,000 bytes).
TEST_F(ForeignNtfsSaving, AFileWrittenInPartUnderHfsPlusIsSavedWhole)
{
    const QString original = NtfsImage(QStringLiteral("initsize.img"));
    HfsScanHarness harness;
    SavingReport report;
    const QList<FoundItem> found = SaveHfsOver(original, harness, report);
    EXPECT_EQ(report.notSupported, 0u);
    const Comparison compared = CompareWithOriginal(found, original, Root(), 1);
    EXPECT_TRUE(compared.names.contains(QStringLiteral("written in part.bin")));
}

}  // namespace
