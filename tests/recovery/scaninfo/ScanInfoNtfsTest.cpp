#include "ScanInfoTestSupport.h"
#include "tests/recovery/filesystems/hfs/FormerHfsVolume.h"
#include "tests/recovery/filesystems/ntfs/NtfsScanHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scaninfo/ScanInfoFormat.h"
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class NtfsScanInfo : public ::testing::TestWithParam<const char*>
{
};

// An NTFS scan saved and read back gives the same entries; the run table of
// the MFT comes back with it, so the files still read as before, and the
// saved scan knows the image it was made of (the records its files name
// are read back there).
TEST_P(NtfsScanInfo, SavedScanReloadsIntoTheSameEntries)
{
    pApp.m_nEdition = 16;
    const QString image = NtfsImage(QString::fromLatin1(GetParam()));
    if (!QFileInfo::exists(image))
        GTEST_SKIP() << "made only where the image could be mounted";
    NtfsScanHarness harness;
    const QList<NtfsItem> found = harness.Scan(image, false);
    DescribeImage(harness.drive, image);
    harness.drive->bFileSystem = 4;
    struct Release
    {
        ~Release() { pApp.m_pNTFileSys = nullptr; }
    } release;
    pApp.m_pNTFileSys = &harness.engine;
    const QList<SavedEntry> before = SavedEntries(5);
    ASSERT_GT(before.size(), 3);
    QByteArray firstFile;
    for (const NtfsItem& item : found)
        if (!item.folder && !item.deleted && item.size > 0 && firstFile.isEmpty())
            firstFile = harness.Read(item);
    ASSERT_FALSE(firstFile.isEmpty());

    const QString file = ScratchPath(QString::fromLatin1(GetParam()) + QStringLiteral(".scan"));
    ThreadForSavingScanInfo thread;
    ASSERT_TRUE(thread.SetInitialSettings(reinterpret_cast<const QChar*>(file.utf16()), true, 3));
    thread.wait();
    EXPECT_EQ(thread.WriterCode(), ScanInfoFormat::kEngineNtfs);
    ASSERT_EQ(pApp.m_bScanInfoSaved, 1);
    const QJsonObject decoded = DecodeWithPython(file);
    EXPECT_EQ(decoded.value("engine").toInt(), 4);
    EXPECT_EQ(decoded.value("trailing").toInt(), 0);
    EXPECT_GT(decoded.value("lists").toObject().value("records18").toInt(), 0) << "the MFT runs are stored";
    EXPECT_TRUE(thread.CheckIfDriveConnected(file)) << "the scanned image is not taken for its own";

    ScanResults window;
    thread.SetSink(&window);
    window.OnInit();
    ASSERT_TRUE(thread.SetInitialSettings(reinterpret_cast<const QChar*>(file.utf16()), false, 0));
    thread.wait();
    const QList<SavedEntry> after = SavedEntries(5);
    EXPECT_TRUE(after == before) << "before:\n" << Describe(before).toStdString() << "\nafter:\n"
                                 << Describe(after).toStdString();
    EXPECT_EQ(harness.engine.m_nMftRunCount * 18, harness.engine.m_nMftRunTableSize);
    EXPECT_GT(harness.engine.m_nMftRunCount, 0u);
    window.CleanList();
    pApp.m_pCurrentDrive = nullptr;
}

// links.img: files of several hard links, each link an entry of its own.
INSTANTIATE_TEST_SUITE_P(Images, NtfsScanInfo, ::testing::Values("ntfs512.img", "ntfs512c1k.img", "links.img"));

// An NTFS deep scan that met the catalog of a former HFS+ volume, saved and
// loaded again by engines made afresh: the new HFS+ engine stands for the
// former volume and reads the recovered files as the scan did.
TEST(NtfsScanInfoFormerHfs, ReloadedScanReadsTheRecoveredHfsPlusFiles)
{
    pApp.m_nEdition = 16;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString image = dir.filePath(QStringLiteral("ntfs-over-hfs.img"));
    ASSERT_TRUE(WriteFormerHfsVolume(NtfsImage(QStringLiteral("ntfs512.img")), image));
    NtfsScanHarness harness;
    harness.Scan(image, true);
    DescribeImage(harness.drive, image);
    harness.drive->bFileSystem = 4;
    std::unique_ptr<MacFileSys> scanned(pApp.m_pMacFileSys);
    std::unique_ptr<NTFileSys> reloaded;
    std::unique_ptr<MacFileSys> reloadedMac;
    struct Release
    {
        ~Release()
        {
            pApp.m_pNTFileSys = nullptr;
            pApp.m_pMacFileSys = nullptr;
            pApp.m_pCurrentDrive = nullptr;
            pApp.m_bScanInfoLoaded = 0;
            pApp.m_bScanInfoSaved = 0;
        }
    } release;
    pApp.m_pNTFileSys = &harness.engine;
    ASSERT_NE(scanned, nullptr);
    ExpectFormerHfsFiles(FoundItems(Ntfs::kRootId));

    const QString file = ScratchPath(QStringLiteral("ntfs-over-hfs.scan"));
    ThreadForSavingScanInfo thread(nullptr, harness.Window());
    ASSERT_TRUE(thread.SetInitialSettings(reinterpret_cast<const QChar*>(file.utf16()), true, 3));
    thread.wait();
    EXPECT_EQ(thread.WriterCode(), ScanInfoFormat::kEngineNtfs);
    ASSERT_EQ(pApp.m_bScanInfoSaved, 1);
    EXPECT_EQ(DecodeWithPython(file).value("trailing").toInt(), 0) << "a node or list ran past the end";

    harness.Window()->CleanList();
    harness.Window()->OnInit();
    pApp.m_pNTFileSys = nullptr;
    pApp.m_pMacFileSys = nullptr;
    ASSERT_TRUE(thread.SetInitialSettings(reinterpret_cast<const QChar*>(file.utf16()), false, 0));
    thread.wait();
    reloaded.reset(pApp.m_pNTFileSys);
    reloadedMac.reset(pApp.m_pMacFileSys);
    ASSERT_NE(reloaded, nullptr);
    ExpectFormerHfsFiles(FoundItems(Ntfs::kRootId));
    harness.Window()->CleanList();
}

}  // namespace
