// Every file system on devices of 512-, 1024-, 2048- and 4096-byte logical
// sectors, as a person meets them: the volume image attached read-only as a
// loop device of that sector size (losetup -r --sector-size), on its own or
// in a partition table counting the device's sectors. The drive page shows
// the one volume and its tile is scanned quick or deep; or, the table gone,
// the lost-volume search finds the volume where the table had it and scans
// it. Everything found is marked and Recover saves it: every file the
// outside reader copies out (mcopy, the sleuth kit, ntfscat, fsapfsmount) is
// saved with its bytes.
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/SharedWindows.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/pages/LostVolumeSearchClicks.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/pages/ResultsClicks.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/saving/ViewClicks.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/TestLoopDisks.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct SectorRow
{
    std::string fileSystem;   // fat12, fat16, fat32, exfat, ntfs, hfsplus, apfs
    unsigned int sector;      // the device's logical sector in bytes
    std::string table;        // "mbr" or "gpt" at 1 MiB; "lost": that table zeroed; empty: the whole device
    bool deep;                // the deep scan, else the quick one
};

void PrintTo(const SectorRow& row, std::ostream* out)
{
    *out << row.fileSystem << " on " << row.sector << ' ' << (row.table.empty() ? "whole" : row.table)
         << (row.deep ? " deep" : " quick");
}

QString SectorSweepPath(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/sector-sweep/") + name;
}

// HFS+ and APFS volumes count no device sectors: one volume serves all.
bool OneVolumeForEverySector(const SectorRow& row)
{
    return row.fileSystem == "hfsplus" || row.fileSystem == "apfs";
}

QString SweptVolumeName(const SectorRow& row)
{
    const QString fileSystem = QString::fromStdString(row.fileSystem);
    return OneVolumeForEverySector(row) ? fileSystem : QStringLiteral("%1-s%2").arg(fileSystem).arg(row.sector);
}

QString SweptImage(const SectorRow& row)
{
    if (row.table.empty())
        return SectorSweepPath(SweptVolumeName(row) + QStringLiteral(".img"));
    return SectorSweepPath(QStringLiteral("%1-s%2-%3.img").arg(QString::fromStdString(row.fileSystem)).arg(row.sector)
                         .arg(QString::fromStdString(row.table)));
}

// Why the outside reader could not copy the volume out, when it could not.
QString SweptUnread(const QString& volume)
{
    QFile list(SectorSweepPath(QStringLiteral("volumes.unread")));
    if (!list.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& line : list.readAll().split('\n'))
        if (line.startsWith(volume.toUtf8() + ' '))
            return QString::fromUtf8(line.mid(volume.toUtf8().size() + 1));
    return QString();
}

// Every plain file below a folder: path -> bytes.
QMap<QString, QByteArray> SweptFiles(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (QFileInfo(path).isSymLink())
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(path.mid(folder.size() + 1), file.readAll());
    }
    return files;
}

class SectorSweep : public ::testing::TestWithParam<SectorRow>
{
protected:
    void SetUp() override
    {
        StartDataEditionForEveryKind(m_state.Folder());
        // The program as at its first start, whatever case ran before.
        FirstStartPreferences();
        // The engines and the results window, as the program makes them at its start.
        AllocSharedWindows(false);
    }
    void TearDown() override
    {
        PutAwaySearch(m_search);
        if (pApp.m_pResultsWindow)
            pApp.m_pResultsWindow->hide();
        delete pApp.m_pDriveListWindow;
    }

    // The volume's tile on the drive page, scanned.
    void ScanFromTheDrivePage(const SectorRow& row)
    {
        const tagDriveInfo* disk = nullptr;
        QList<const tagDriveInfo*> volumes;
        for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
            if (r->dwParentId == 0)
                disk = r;
        ASSERT_NE(disk, nullptr) << "the drive list shows no disk";
        EXPECT_EQ(disk->dwSectorMultiplier * 512, row.sector);
        for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
            if (r->dwParentId == disk->dwId)
                volumes << r;
        ASSERT_EQ(volumes.size(), 1) << "the drive list shows the one volume";
        auto* page = new DriveListWindow;
        pApp.m_pDriveListWindow = page;
        page->show();
        CustomDriveWidget* tile = TileOfRecord(page, volumes.first());
        ASSERT_NE(tile, nullptr) << "the volume has no tile";
        tile->m_pDriveButton->click();
        page->m_pDeepScanSwitch->setValue(row.deep ? 100 : 0);
        page->OnSetSliderImage();
        page->m_pScanButton->click();
        ASSERT_TRUE(pApp.m_pResultsWindow && pApp.m_pResultsWindow->isVisible());
        EXPECT_EQ(pApp.m_bDeepScan, row.deep ? 1 : 0);
    }

    // The lost-volume window: the disk chosen and searched, small volumes
    // listed when the first-start preferences hid them, the one volume found
    // at 1 MiB, scanned.
    void ScanFromTheLostVolumeSearch(const SectorRow& row)
    {
        m_search = new SearchLostVolume(nullptr);
        m_search->show();
        m_search->ShowDriveList();
        QTreeWidget* tree = m_search->m_pDriveTree;
        ASSERT_EQ(tree->topLevelItemCount(), 1) << "the window lists the one disk";
        const QString end = SearchListingSmallVolumes(m_search, tree->topLevelItem(0));
        EXPECT_TRUE(end.contains(QStringLiteral("Process Completed."))) << end.toStdString();
        const QList<QTreeWidgetItem*> lost = LostVolumeRows(m_search);
        ASSERT_EQ(lost.size(), 1) << "found: " << RowTexts(lost).join(QLatin1String(", ")).toStdString();
        EXPECT_EQ(lost.first()->text(SearchLostVolume::StartColumn).trimmed(), QString::number(1048576 / row.sector));
        ClickTreeRow(m_search->m_pDriveTree, lost.first());
        ASSERT_TRUE(m_search->m_pScanButton->isEnabled());
        QTest::mouseClick(m_search->m_pScanButton, Qt::LeftButton);
        ASSERT_TRUE(pApp.m_pResultsWindow && pApp.m_pResultsWindow->isVisible());
    }

    WidgetTestState m_state;
    SearchLostVolume* m_search = nullptr;
    // Only the devices attached here are listed, never a disk of the machine.
    TestLoopDisks m_loops;
};

TEST_P(SectorSweep, TheVolumeIsListedScannedAndSavedAsTheOutsideReaderCopiesIt)
{
    const SectorRow& row = GetParam();
    const QString image = SweptImage(row);
    ASSERT_TRUE(QFile::exists(image)) << image.toStdString();
    const QString unread = SweptUnread(SweptVolumeName(row));
    if (!unread.isEmpty())
        GTEST_SKIP() << "the outside reader does not open " << SweptVolumeName(row).toStdString() << ": "
                     << unread.toStdString();
    const QMap<QString, QByteArray> theirs = [&] {
        QMap<QString, QByteArray> files;
        const QMap<QString, QByteArray> all = SweptFiles(SectorSweepPath(SweptVolumeName(row) + QStringLiteral(".ref")));
        // The volume's own files ("$UPCASE_TABLE", ...) are not a person's.
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            if (!it.key().startsWith(QLatin1Char('$')))
                files.insert(it.key(), it.value());
        return files;
    }();
    ASSERT_GE(theirs.size(), 4);
    if (::geteuid() != 0)
        GTEST_SKIP() << "loop devices need root";
    const QString device = m_loops.Attach(image, row.sector);
    if (device.isEmpty())
        GTEST_SKIP() << "no loop device of " << row.sector << "-byte sectors can be attached here";

    BuildDriveList();
    if (row.table == "lost") {
        ASSERT_NO_FATAL_FAILURE(ScanFromTheLostVolumeSearch(row));
    } else {
        ASSERT_NO_FATAL_FAILURE(ScanFromTheDrivePage(row));
    }
    // The scan ends with its completion dialog; a notice instead (nothing
    // found, a fault) is read and closed. The completion dialog is modal too,
    // and may show before the scan thread drops its busy flag: it is left open.
    QString notice;
    {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&notice] {
            if (auto* message = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                message && !qobject_cast<MsgInfoDlg*>(message)) {
                for (const QTextEdit* edit : message->findChildren<QTextEdit*>())
                    notice += edit->toPlainText();
                message->done(QDialog::Rejected);
            }
        });
        watch.start(50);
        ASSERT_TRUE(WaitFor([&notice] { return !notice.isEmpty() || (!pApp.m_bThreadBusy && CompletionDialog()); },
                            120000))
            << "the scan did not end";
    }
    ASSERT_TRUE(notice.isEmpty()) << "the scan ended with: " << notice.toStdString();
    CompletionDialog()->close();
    ScanResults* results = pApp.m_pResultsWindow;

    // Everything found marked, then Recover.
    ASSERT_GT(results->m_treeLeft->topLevelItemCount(), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(results));
    QTreeWidgetItem* top = results->m_treeLeft->topLevelItem(0);
    if (top->checkState(0) != Qt::Checked)
        ClickCheckBox(results->m_treeLeft, top);
    ASSERT_GT(pApp.m_nMarkedFiles, 0u);
    QTemporaryDir into;
    Person person;
    person.destination = into.path();
    person.renameAll = true;
    person.Watch();
    QTest::mouseClick(results->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&person] { return person.finished; }, 120000)) << "the save did not end";
    EXPECT_TRUE(WaitForThread(results->m_threadSaving));
    EXPECT_TRUE(person.messages.value(0).contains(QStringLiteral("saved")))
        << person.messages.join(QLatin1Char('|')).toStdString();

    // Each of their files saved at its path below the saved volume, with its bytes.
    const QMap<QString, QByteArray> saved = SweptFiles(into.path());
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        bool found = false;
        bool same = false;
        for (auto s = saved.cbegin(); s != saved.cend(); ++s)
            if (s.key().endsWith(QLatin1Char('/') + it.key())) {
                found = true;
                same = same || s.value() == it.value();
            }
        EXPECT_TRUE(found) << "not saved; saved: " << QStringList(saved.keys()).join(QLatin1String(", ")).toStdString();
        EXPECT_TRUE(!found || same) << "saved with other bytes";
    }
    results->hide();
}

std::vector<SectorRow> SectorRows()
{
    std::vector<SectorRow> rows;
    for (const char* fileSystem : {"fat12", "fat16", "fat32", "exfat", "ntfs", "hfsplus", "apfs"}) {
        const std::string table = std::string(fileSystem) == "hfsplus" || std::string(fileSystem) == "apfs" ? "gpt" : "mbr";
        for (const unsigned int sector : {512u, 1024u, 2048u, 4096u}) {
            rows.push_back({fileSystem, sector, {}, false});
            rows.push_back({fileSystem, sector, table, false});
            rows.push_back({fileSystem, sector, table, true});
            rows.push_back({fileSystem, sector, "lost", false});
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Devices, SectorSweep, ::testing::ValuesIn(SectorRows()), [](const auto& info) {
    const SectorRow& row = info.param;
    return row.fileSystem + "_on" + std::to_string(row.sector) + (row.table.empty() ? "_whole" : "_" + row.table)
           + (row.deep ? "_deep" : "_quick");
});

} // namespace
