/*
 * Scans FAT images, saves each result through ThreadForSavingScanInfo, empties the window and
 * loads the file back, then checks that what the scan found is still there. The order is fixed:
 * scan, describe the image on the drive record, point pApp.m_pDosPartition at the harness engine,
 * save, empty, load. The tests meet the scanner and the saving thread through the global pApp, so
 * each test has to leave its pointers and flags reset for the next. The parameterised test also
 * checks the file on disk with a separate decoder, so a writer and a reader that share the same
 * mistake do not pass.
 */
#include "ScanInfoTestSupport.h"
#include "tests/recovery/filesystems/fat/FatScanHarness.h"
#include "tests/recovery/filesystems/hfs/FormerHfsVolume.h"
#include "tests/support/JpegSignature.h"
#include "tests/support/VolumeRecord.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/scaninfo/ScanInfoFormat.h"
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char* image;
    bool deep;
    // Given to the scan and also stored on the drive record before the save.
    unsigned int multiplier;
};

class FatScanInfo : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override { pApp.m_nEdition = 16; }
    // Runs after a failed ASSERT too, so the pointer to the engine inside the test body's harness
    // does not reach the next test.
    void TearDown() override
    {
        pApp.m_pDosPartition = nullptr;
        pApp.m_bScanInfoLoaded = 0;
        pApp.m_bScanInfoSaved = 0;
    }
};

// Starts the save and blocks until the thread ends, so the caller can open the file at once. The
// thread gets a raw pointer into path, which the caller's string keeps alive through the wait. The
// result is taken before the wait and cannot tell whether the writing succeeded; the tests check
// m_bScanInfoSaved for that.
bool Save(ThreadForSavingScanInfo& thread, const QString& path, unsigned int request)
{
    const bool started = thread.SetInitialSettings(reinterpret_cast<const QChar*>(path.utf16()), true, request);
    thread.wait();
    return started;
}

// A scan saved and read back gives the same entries (ids, names, sizes,
// folder and deleted flags); an independent decoder reads the same names and
// sizes as fls lists.
TEST_P(FatScanInfo, SavedScanReloadsIntoTheSameEntries)
{
    const Case c = GetParam();
    const QString image = FatImage(QString::fromLatin1(c.image));
    FatScanHarness harness;
    harness.Scan(image, c.deep, c.multiplier);
    DescribeImage(harness.drive, image);
    harness.drive->dwSectorMultiplier = c.multiplier;
    pApp.m_pDosPartition = &harness.engine;
    const QList<SavedEntry> before = SavedEntries();
    // Two empty lists would compare equal after the reload, so the scan must have found something
    // first.
    ASSERT_GT(before.size(), 3);

    // Image and depth are both part of the name, as in fat12.img.quick.scan, so the cases do not
    // overwrite each other's files.
    const QString file = ScratchPath(QString::fromLatin1(c.image) + (c.deep ? ".deep.scan" : ".quick.scan"));
    ThreadForSavingScanInfo thread(nullptr, harness.Window());
    QSignalSpy completed(&thread, &ThreadForSavingScanInfo::CompleteProcess);
    ASSERT_TRUE(Save(thread, file, 3));
    EXPECT_EQ(thread.WriterCode(), ScanInfoFormat::kEngineFat);
    // wait() only notices a signal that arrives while it runs. Save has already waited for the
    // thread, so the signal may be recorded by now, and then the count decides.
    EXPECT_TRUE(completed.wait(2000) || completed.count() == 1);
    ASSERT_EQ(completed.count(), 1);
    // The signal hands back the request number given to Save.
    EXPECT_EQ(completed.at(0).at(0).toUInt(), 3u);
    EXPECT_EQ(pApp.m_bScanInfoSaved, 1);

    // The decoder's nodes: the stored root first, then every stored entry.
    const QJsonObject decoded = DecodeWithPython(file);
    EXPECT_EQ(decoded.value("identity").toString(), QString::fromLatin1(ScanInfoFormat::kDataIdentity));
    EXPECT_EQ(decoded.value("company").toString(), QString::fromLatin1(ScanInfoFormat::kCompanyLine));
    EXPECT_EQ(decoded.value("engine").toInt(), 2);
    EXPECT_EQ(decoded.value("kind").toInt(), 11);
    EXPECT_EQ(decoded.value("key_bytes").toInt(), 0);
    EXPECT_EQ(decoded.value("trailing").toInt(), 0) << "a node ran past the end";
    EXPECT_EQ(decoded.value("device_path").toString(), RecordPathTo(image));
    QSet<QString> decodedFiles;
    for (const QJsonValue& v : decoded.value("nodes").toArray()) {
        const QJsonObject n = v.toObject();
        // Folders stay out of both sets, so only file sizes are compared. Format 'f' with no
        // decimals makes the JSON double read like the integer text built from our entries:
        // 1234567 stays 1234567, where the default format would give 1.23457e+06.
        if (!n.value("folder").toBool())
            decodedFiles.insert(n.value("name").toString() + QLatin1Char('/')
                                + QString::number(n.value("size").toDouble(), 'f', 0));
    }
    QSet<QString> listedFiles;
    for (const ListedItem& item : ListWithFls(image)) {
        if (item.folder || item.deleted)
            continue;
        listedFiles.insert(item.path.section(QLatin1Char('/'), -1));
    }
    QSet<QString> decodedNames;
    // Cuts the size off again, so NOTE.TXT/120 becomes NOTE.TXT, because the fls set holds bare
    // names.
    for (const QString& s : decodedFiles)
        decodedNames.insert(s.section(QLatin1Char('/'), 0, -2));
    // A subset test, not equality: deleted files were left out of the fls set but may well be in
    // the saved scan.
    EXPECT_TRUE(decodedNames.contains(listedFiles))
        << "decoded: " << QStringList(decodedNames.values()).join(',').toStdString();
    QSet<QString> ourFiles;
    for (const SavedEntry& e : before)
        if (!e.folder)
            ourFiles.insert(e.path.section(QLatin1Char('/'), -1) + QLatin1Char('/') + QString::number(e.size));
    EXPECT_EQ(decodedFiles, ourFiles);

    // Reload into an emptied window.
    harness.Window()->CleanList();
    harness.Window()->OnInit();
    // Created after the save, so it counts only what the reload emits.
    QSignalSpy shown(&thread, &ThreadForSavingScanInfo::ShowRootChildItems);
    ASSERT_TRUE(thread.SetInitialSettings(reinterpret_cast<const QChar*>(file.utf16()), false, 0));
    thread.wait();
    ASSERT_EQ(shown.count(), 1);
    EXPECT_TRUE(shown.at(0).at(0).toBool());
    EXPECT_EQ(pApp.m_pCurrentDrive, &thread.LoadedDrive());
    EXPECT_EQ(pApp.m_strSourcePath, RecordPathTo(image));
    const QList<SavedEntry> after = SavedEntries();
    EXPECT_TRUE(after == before) << "before:\n" << Describe(before).toStdString() << "\nafter:\n"
                                 << Describe(after).toStdString();
    EXPECT_EQ(pApp.m_bScanInfoSaved, 1);
    // The current drive points into the local thread object, and TearDown does not reset it.
    pApp.m_pCurrentDrive = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Images, FatScanInfo,
                         ::testing::Values(Case{"fat12.img", false, 1}, Case{"fat16.img", false, 1},
                                           Case{"fat32.img", false, 1}, Case{"fat16-noboot.img", true, 1}));

// The place of the thumbnail that the scan located in a deleted photo is kept
// in the file and comes back with the reloaded entry, for the savers.
TEST(FatScanInfoThumbnail, DeletedPhotoKeepsItsThumbnailPlaceThroughAReload)
{
    pApp.m_nEdition = 16;
    const QString image = QStringLiteral(SUITE_FIXTURE_DIR "/deleted-photo/fat.img");
    FatScanHarness harness;
    LoadJpegSignature();
    harness.Scan(image, false);
    UnloadSignatures();
    DescribeImage(harness.drive, image);
    pApp.m_pDosPartition = &harness.engine;
    // Walks the global entry list and returns a copy, which outlives the CleanList below. A
    // missing photo and a photo without a place both give a default record.
    const auto photoPlace = [] {
        for (const tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext) {
            const char16_t* name = r->pName;
            const tagExtentInfo* place = r->pCarveExtra;
            if (name && QString::fromUtf16(name) == QStringLiteral("Holiday photo.jpg"))
                return place ? *place : tagExtentInfo{};
        }
        return tagExtentInfo{};
    };
    const tagExtentInfo before = photoPlace();
    // Without a thumbnail here, the comparisons after the reload could pass on two default
    // records.
    ASSERT_NE(before.dwPreviewLength, 0u) << "the scan located no thumbnail";

    const QString file = ScratchPath(QStringLiteral("deleted-photo.scan"));
    ThreadForSavingScanInfo thread(nullptr, harness.Window());
    ASSERT_TRUE(Save(thread, file, 3));
    ASSERT_EQ(pApp.m_bScanInfoSaved, 1);
    harness.Window()->CleanList();
    harness.Window()->OnInit();
    ASSERT_TRUE(thread.SetInitialSettings(reinterpret_cast<const QChar*>(file.utf16()), false, 0));
    thread.wait();
    const tagExtentInfo after = photoPlace();
    EXPECT_EQ(after.dwPreviewOffset, before.dwPreviewOffset);
    EXPECT_EQ(after.dwPreviewLength, before.dwPreviewLength);
    EXPECT_EQ(after.nThumbnailOffset, before.nThumbnailOffset);
    EXPECT_EQ(after.nThumbnailLength, before.nThumbnailLength);
    // This test has no fixture, so it resets by hand what refers to its local harness and thread.
    pApp.m_pDosPartition = nullptr;
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_bScanInfoLoaded = 0;
    pApp.m_bScanInfoSaved = 0;
}

// A FAT deep scan that met the catalog of a former HFS+ volume, saved and
// loaded again with the HFS+ engine emptied in between, as a new run of the
// program has it: the HFS+ engine stands for the former volume again and
// reads each recovered file's bytes, the ninth run from the extents leaf the
// scan met, as it did before the save.
TEST(FatScanInfoFormerHfs, ReloadedScanReadsTheRecoveredHfsPlusFiles)
{
    pApp.m_nEdition = 16;
    // Declared before the harness and the thread, so the image is removed only after both are
    // gone; the reloaded scan still needs it to read file bytes.
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("fat16-over-hfs.img"));
    ASSERT_TRUE(WriteFormerHfsVolume(FatImage(QStringLiteral("fat16.img")), image));
    FatScanHarness harness;
    harness.Scan(image, true);
    DescribeImage(harness.drive, image);
    pApp.m_pDosPartition = &harness.engine;
    // The same check runs before the save, so a failure after the reload points at the saving or
    // loading, not at the scan.
    ExpectFormerHfsFiles(FoundItems(1));

    const QString file = ScratchPath(QStringLiteral("fat16-over-hfs.scan"));
    ThreadForSavingScanInfo thread(nullptr, harness.Window());
    ASSERT_TRUE(Save(thread, file, 3));
    ASSERT_EQ(pApp.m_bScanInfoSaved, 1);
    harness.Window()->CleanList();
    harness.Window()->OnInit();
    // The HFS+ engine is global and emptied separately from the window. Left filled, it could
    // satisfy the last check from the first scan's state, even if the file had stored nothing for
    // it.
    pApp.m_pMacFileSys->CleanList();
    pApp.m_pMacFileSys->OnInit();
    ASSERT_TRUE(thread.SetInitialSettings(reinterpret_cast<const QChar*>(file.utf16()), false, 0));
    thread.wait();
    ExpectFormerHfsFiles(FoundItems(1));
    pApp.m_pDosPartition = nullptr;
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_bScanInfoLoaded = 0;
    pApp.m_bScanInfoSaved = 0;
}

}  // namespace
