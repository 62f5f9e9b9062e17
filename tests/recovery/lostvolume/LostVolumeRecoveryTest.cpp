// Damaged disks searched, scanned and recovered through the lost-volume window
// as a person does: Search, one row per volume where the intact disk had it,
// the row picked, Scan, Recover; every saved file has the bytes icat reads
// from the intact twin.
#include "recovery/DiskManager/DriveList.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/results/ScanResults.h"
#include "tests/recovery/lostvolume/LostVolumeImages.h"
#include "tests/recovery/lostvolume/LostVolumeWindow.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/FoundItems.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/WaitFor.h"

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace {

using Column = SearchLostVolume::Column;

QString DamagedDisk(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/damaged-disks/") + name;
}

// One row the search must show: file system, start and sector count (0: any).
struct Row
{
    const char* fileSystem;
    long long start;
    long long count;
};

struct Disk
{
    const char* name;        // <name>.img, its twin <name>.intact.img
    std::vector<Row> rows;
    int recover;             // the row scanned and recovered, -1 none
    const char* volumeName;  // the first row's name, empty: not checked
};

void PrintTo(const Disk& disk, std::ostream* out)
{
    *out << disk.name;
}

class DamagedDisks : public LostVolumeWindow, public ::testing::WithParamInterface<Disk>
{
protected:
    void SetUp() override
    {
        LostVolumeWindow::SetUp();
        MakeEngines();
    }
};

TEST_P(DamagedDisks, EveryVolumeIsOneRowAndItsFilesAreSavedAsIcatReadsThem)
{
    const Disk& d = GetParam();
    const QString image = QLatin1String(d.name) + QStringLiteral(".img");
    Open(DamagedDisk(image), false);
    const QList<QTreeWidgetItem*> rows = Search(image);
    ASSERT_EQ(m_person.notices.size(), 1);
    EXPECT_TRUE(m_person.notices.first().contains(QStringLiteral("Total Lost/Deleted Volumes Found: %1").arg(d.rows.size())))
        << m_person.notices.first().toStdString();
    QStringList shown;
    for (QTreeWidgetItem* row : rows)
        shown << row->text(Column::NameColumn) + QLatin1Char(' ') + row->text(Column::FileSystemColumn) + QLatin1Char(' ')
                     + row->text(Column::StartColumn).trimmed();
    ASSERT_EQ(rows.size(), static_cast<int>(d.rows.size())) << shown.join(QStringLiteral(", ")).toStdString();
    for (size_t i = 0; i < d.rows.size(); ++i) {
        SCOPED_TRACE(shown.at(static_cast<int>(i)).toStdString());
        const tagDriveInfo* record = RecordOf(rows.at(static_cast<int>(i)));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(rows.at(static_cast<int>(i))->text(Column::FileSystemColumn), QLatin1String(d.rows[i].fileSystem));
        EXPECT_EQ(static_cast<long long>(record->llStartSector), d.rows[i].start);
        if (d.rows[i].count != 0) {
            EXPECT_EQ(static_cast<long long>(record->llSectorCount), d.rows[i].count);
        }
    }
    if (*d.volumeName) {
        EXPECT_EQ(rows.first()->text(Column::NameColumn), QLatin1String(d.volumeName));
    }
    if (d.recover < 0)
        return;

    // Scan the row: the results window lists the volume's files.
    QTreeWidgetItem* picked = rows.at(d.recover);
    const long long start = d.rows[static_cast<size_t>(d.recover)].start;
    ClickRow(m_window->m_pDriveTree, picked);
    ASSERT_TRUE(m_window->m_pScanButton->isEnabled());
    QTest::mouseClick(m_window->m_pScanButton, Qt::LeftButton);
    // The scan's engine sets the window it fills: read it once the scan has ended.
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 120000))
        << m_person.notices.join(QLatin1Char('\n')).toStdString();
    ScanResults* results = pApp.m_pResultsWindow;
    ASSERT_NE(results, nullptr);
    CompletionDialog()->close();
    for (const FoundItem& item : FoundItems()) {
        // The volume's own files are no lost files.
        EXPECT_FALSE(item.path.contains(QLatin1Char('$'))) << item.path.toStdString();
    }

    // Recover with everything marked, as the scan leaves it.
    QTemporaryDir destination;
    m_person.destination = destination.path();
    const int before = m_person.notices.size();
    QTest::mouseClick(results->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return m_person.notices.size() > before && !results->m_threadSaving.isRunning(); }, 120000));
    EXPECT_TRUE(m_person.notices.last().contains(QStringLiteral("file(s) saved."))) << m_person.notices.last().toStdString();
    QStringList saved;
    QDirIterator walk(destination.path(), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext())
        saved << walk.next();

    const QString twin = DamagedDisk(QLatin1String(d.name) + QStringLiteral(".intact.img"));
    int compared = 0;
    for (const ListedItem& item : ListWithFls(twin, start)) {
        if (item.folder || item.deleted)
            continue;
        const QByteArray theirs = ReadWithIcat(twin, item.inode, start);
        if (theirs.isEmpty())
            continue;   // an empty file is not reported
        SCOPED_TRACE(item.path.toStdString());
        QString ours;
        for (const QString& path : saved) {
            if (path.endsWith(QLatin1Char('/') + item.path))
                ours = path;
        }
        ASSERT_FALSE(ours.isEmpty()) << saved.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(Bytes(ours) == theirs);
        ++compared;
    }
    EXPECT_GE(compared, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, DamagedDisks,
    ::testing::Values(
        // Only the backup boot sector six sectors in is left of the start.
        Disk{"fat32gpt", {{"FAT32", 2048, 73728}}, 0, ""},
        Disk{"fat32whole", {{"FAT32", 0, 73728}}, 0, ""},
        // The MFT and the backup boot sector in the last sector.
        Disk{"ntfswhole", {{"NTFS", 0, 0}}, 0, ""},
        // Found by its boot sector, not again from its folders, and ending
        // where the FAT32 behind it begins.
        Disk{"fat16fat32", {{"FAT", 2048, 202752}, {"FAT32", 204800, 73728}}, 0, ""},
        // Rebuilt from its folders, at its start.
        Disk{"fat16noboot", {{"FAT", 2048, 0}}, 0, ""},
        // A container with its one checkpoint.
        Disk{"apfsfresh", {{"APFS", 2048, 262144}}, -1, "FRESHAPFS"},
        // Placed by its alternate header and the volume size it states.
        Disk{"hfsprimary", {{"HFS+", 2048, 131072}}, 0, ""}),
    [](const ::testing::TestParamInfo<Disk>& info) { return std::string(info.param.name); });

// The preference hides volumes of 512 MB or less; the end notice and the
// window say how many it hid and how to list them.
TEST_F(LostVolumeWindow, HiddenSmallVolumesAreToldWithTheWayToShowThem)
{
    Open(DamagedDisk(QStringLiteral("small.img")), true);
    const QList<QTreeWidgetItem*> hidden = Search(QStringLiteral("small.img"));
    EXPECT_TRUE(hidden.isEmpty());
    ASSERT_EQ(m_person.notices.size(), 1);
    const QString notice = m_person.notices.first();
    EXPECT_TRUE(notice.contains(QStringLiteral("Total Lost/Deleted Volumes Found: 0"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("Volumes of 512 MB or less hidden by the preferences: 2"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("untick \"Hide partitions with size less than or equal to\" in Preferences")))
        << notice.toStdString();
    EXPECT_TRUE(m_window->m_pHiddenLabel->isVisible());
    EXPECT_TRUE(m_window->m_pHiddenLabel->text().contains(QStringLiteral("hidden by the preferences: 2")));

    // With the box unticked both are listed and nothing is said of hiding.
    OpenOptionsStore()->setValue(QStringLiteral("HideSmallDisk"), false);
    m_person.notices.clear();
    const QList<QTreeWidgetItem*> shown = Search(QStringLiteral("small.img"));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0)->text(Column::StartColumn).trimmed(), QStringLiteral("2048"));
    EXPECT_EQ(shown.at(1)->text(Column::StartColumn).trimmed(), QStringLiteral("34816"));
    ASSERT_EQ(m_person.notices.size(), 1);
    EXPECT_FALSE(m_person.notices.first().contains(QStringLiteral("hidden"))) << m_person.notices.first().toStdString();
    EXPECT_FALSE(m_window->m_pHiddenLabel->isVisible());
}

} // namespace
