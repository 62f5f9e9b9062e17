/*
 * Runs whole-disk carving scans over fixture images into a real ScanResults window and checks the
 * tree, the records and the progress bar that result. The fixture fills the global pApp and
 * creates the window. Each test then gives a RawFileSys to a SignatureCarver, passes the carver
 * with a ResultsRawTreeSink to WholeDiskScan and connects its signals before the scan starts.
 * Pending tree changes are applied after the scan, before the window is examined.
 */
#include "platform/plist/PlistFormat.h"
#include "CarvingTestSupport.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/ResultsRawTreeSink.h"
#include "recovery/carving/SignatureCarver.h"
#include "recovery/carving/WholeDiskScan.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/widgets/ScanningGraph.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Depth-first search on the decimal id in column 1. An item is tested before its children, so the
// first match in tree order wins; an empty list gives null, which ends the recursion.
QTreeWidgetItem* FindById(const QList<QTreeWidgetItem*>& items, unsigned long long id)
{
    for (QTreeWidgetItem* item : items) {
        if (item->text(1) == QString::number(id))
            return item;
        QList<QTreeWidgetItem*> children;
        for (int i = 0; i < item->childCount(); ++i)
            children << item->child(i);
        if (QTreeWidgetItem* found = FindById(children, id))
            return found;
    }
    return nullptr;
}

// A record without a name gives a null string, which equals no expected file name. A name that is
// present must end in a zero unit, as no length is passed.
QString NameOf(const tagNTDIR* r)
{
    return r->pName ? QString::fromUtf16(r->pName) : QString();
}

// The whole-disk scan of the photo edition into a real results window.
class ResultsTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static, so one directory serves every test here and lasts until the program exits.
        // setPath affects only QSettings objects created later, so both formats are redirected
        // before the window exists.
        static QTemporaryDir settingsDir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(PlistFormat(), QSettings::UserScope, settingsDir.path());
        std::memset(&m_drive, 0, sizeof m_drive);
        m_drive.dwParentId = 0;
        m_drive.dwDiskType = 5;
        // A plain pointer into this fixture object, which ends with its test; TearDown has to
        // clear it.
        pApp.m_pCurrentDrive = &m_drive;
        pApp.m_nEdition = 32;
        pApp.m_bCDMode = 0;
        pApp.m_bQuickScan = 0;
        pApp.m_bDeepScan = 1;
        pApp.m_bStopProcess = 0;
        // pApp outlives each test, so flags set by an earlier one are cleared before these three
        // are raised.
        std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
        pApp.m_bRecoverType[4] = pApp.m_bRecoverType[5] = pApp.m_bRecoverType[6] = 1;
        LoadPictureSignatures();
        m_window = std::make_unique<ScanResults>();
        m_window->OnInit();
        pApp.m_pScanResults = m_window.get();
    }
    void TearDown() override
    {
        // The list is emptied while the window still exists, and both global pointers are dropped
        // before the window is destroyed, so neither is left dangling.
        m_window->CleanList();
        pApp.m_pScanResults = nullptr;
        pApp.m_pResultsWindow = nullptr;
        m_window.reset();
        UnloadSignatures();
        pApp.m_pCurrentDrive = nullptr;
    }

    tagDriveInfo m_drive;
    std::unique_ptr<ScanResults> m_window;
};

TEST_F(ResultsTreeTest, CarvedFilesAppearUnderTheirTypeFoldersInThePhotosCategory)
{
    const QString image = FixtureFile(QStringLiteral("raw.img"));
    pApp.m_strSourcePath = image;
    RawFileSys detectors;
    detectors.SetPhysicalSectorSize(1, false);
    SignatureCarver carver;
    // The carver holds a plain pointer; detectors is declared first and therefore outlives it.
    carver.m_pRawFileSys = &detectors;
    carver.m_bFromImage = true;
    carver.m_kindRule = SignatureCarver::KindRule::WholeDisk;
    ResultsRawTreeSink sink;
    int progress = 0;
    int refresh = 0;
    QObject::connect(&sink, &ResultsRawTreeSink::OnProcessInfo, [&progress] { ++progress; });
    QObject::connect(&sink, &ResultsRawTreeSink::OnFileFoundForPID, [&refresh] { ++refresh; });
    WholeDiskScan scan(carver, sink);
    // Whole 512-byte sectors; a partial one at the end would be dropped, so 1,048,700 bytes give
    // 2048.
    scan.m_nSectorCount = QFile(image).size() / 512;
    scan.SearchPhysicalDiskForKnownFileTypes();
    m_window->ApplyPendingTreeChanges();

    const auto pictures = ReadManifest(QStringLiteral("raw.manifest"));
    EXPECT_EQ(refresh, static_cast<int>(pictures.size()));
    EXPECT_GT(progress, 0);
    // SetUp assigns m_pScanResults but not this pointer, so the match has to come from the code
    // being tested.
    EXPECT_EQ(pApp.m_pResultsWindow, m_window.get());

    QTreeWidgetItem* photos = FindById(m_window->TopLevelItems(), 2149481801ull);
    ASSERT_NE(photos, nullptr);
    QStringList typeFolders;
    // Any suffix from " (" on is cut before comparing: "JPEG (4)" becomes "JPEG".
    for (int i = 0; i < photos->childCount(); ++i)
        typeFolders << photos->child(i)->text(0).section(QStringLiteral(" ("), 0, 0);
    // Sorted so that the order in which the folders were created doesn't matter.
    typeFolders.sort();
    EXPECT_EQ(typeFolders, (QStringList{QStringLiteral("BMP"), QStringLiteral("GIF"), QStringLiteral("JPEG"),
                                        QStringLiteral("PNG"), QStringLiteral("TIFF")}));

    for (const PlacedPicture& p : pictures) {
        // Files are named by start sector: a JPEG at byte 1,048,576 is expected as "2048.JPEG".
        const QString expected = QStringLiteral("%1.%2").arg(p.offset / 512).arg(p.type);
        const tagNTDIR* found = nullptr;
        for (const tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            if (NameOf(r) == expected)
                found = r;
        ASSERT_NE(found, nullptr) << expected.toStdString();
        EXPECT_EQ(found->llFileSize, p.size);
        EXPECT_EQ(found->qwStartLocation, static_cast<uint64_t>(p.offset / 512));
        // The record's parent id leads to its folder in the tree, tying the record list to what
        // the window shows.
        QTreeWidgetItem* folder = FindById(m_window->TopLevelItems(), found->qwParentId);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->parent(), photos);
        EXPECT_TRUE(folder->text(0).startsWith(p.type));
    }
}

} // namespace

namespace {

// Once the first find has made the tree ("Creating Tree" in a deep scan), the
// bar keeps following the sectors read up to the end of a disk of a few
// chunks, and the window's graph shows the last value.
TEST_F(ResultsTreeTest, TheBarFollowsTheReadWhileTheTreeIsMade)
{
    const QString image = FixtureFile(QStringLiteral("fat32.img"));
    pApp.m_strSourcePath = image;
    RawFileSys detectors;
    detectors.SetPhysicalSectorSize(1, false);
    SignatureCarver carver;
    carver.m_pRawFileSys = &detectors;
    carver.m_bFromImage = true;
    carver.m_kindRule = SignatureCarver::KindRule::WholeDisk;
    ResultsRawTreeSink sink;
    QObject::connect(&sink, &ResultsRawTreeSink::OnSetMaxProgressValue, m_window.get(),
                     &ScanResults::SetMaxProgress_NTFS);
    QObject::connect(&sink, &ResultsRawTreeSink::OnSetProgressValue, m_window.get(),
                     &ScanResults::SetSearchFoldersProgress_NTFS);
    QList<unsigned long> whileMakingTheTree;
    // A second receiver of the same signal: it keeps the values the window also gets, but only
    // those sent once the tree phase has begun.
    QObject::connect(&sink, &ResultsRawTreeSink::OnSetProgressValue, [&whileMakingTheTree](unsigned long value) {
        if (pApp.m_bCreatingTreePhase)
            whileMakingTheTree << value;
    });
    // Reset because the flag is global; left raised, it would let values from before the first
    // find into the list.
    pApp.m_bCreatingTreePhase = 0;
    WholeDiskScan scan(carver, sink);
    scan.m_nSectorCount = QFile(image).size() / 512;
    ASSERT_GE(scan.m_nSectorCount, 4 * WholeDiskScan::kChunkSectors);
    scan.SearchPhysicalDiskForKnownFileTypes();
    m_window->ApplyPendingTreeChanges();

    EXPECT_EQ(m_window->m_lblScanProgress->text(), QStringLiteral("Creating Tree"));
    // Stops the test here if too few values came, since last() below needs a list that isn't
    // empty.
    ASSERT_GE(whileMakingTheTree.size(), 3) << "the bar stood still while the tree was made";
    // Equal neighbours pass, a step back fails: 25, 50, 50, 75 is sorted, 50, 25 is not.
    EXPECT_TRUE(std::is_sorted(whileMakingTheTree.cbegin(), whileMakingTheTree.cend()));
    EXPECT_GE(whileMakingTheTree.last(), 75u);
    EXPECT_EQ(m_window->m_graphScan->value(), static_cast<double>(whileMakingTheTree.last()));
}

} // namespace
