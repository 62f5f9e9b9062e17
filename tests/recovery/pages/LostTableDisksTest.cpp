// Disks whose start no longer tells what they hold, attached read-only as
// loop devices of their sector size and met as a person meets them in the
// data edition: FAT12, FAT16, FAT32, exFAT and NTFS volumes whose partition
// table was zeroed (make_sector_sweep.sh), a GPT disk whose two headers are
// zeroed and a whole device of ext4, a file system this program does not
// read (make_lost_table_disks.sh). Each is taken every way in: its tile on the
// drive page scanned quick or deep, the lost-volume search, and the tile's
// scan saved and reopened through Load Scan. Each way, the tile is offered
// and names no file system the disk's start does not hold, and Recover saves
// every live file of the volumes with the bytes icat reads, at the path fls
// lists and with the modification time fls gives; the photo of the ext4
// device, which no reader of this program names, is carved with its bytes.
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/about/DriveInformationDlg.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/pages/ResultsClicks.h"
#include "tests/recovery/pages/SavedAgainstFls.h"
#include "tests/recovery/saving/SavingHarness.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/TestLoopDisks.h"

#include <QFileInfo>
#include <QMap>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

enum class Way { TileQuick, TileDeep, LostVolumeSearch, Reopened };

struct LostRow
{
    std::string disk;         // "ntfs-s2048" of the sector sweep, or "gpt-headless", "ext4"
    unsigned int sector;      // the device's logical sector in bytes
    Way way;
};

const char* WayName(Way way)
{
    switch (way) {
    case Way::TileQuick: return "tile_quick";
    case Way::TileDeep: return "tile_deep";
    case Way::LostVolumeSearch: return "lost_volume_search";
    case Way::Reopened: return "reopened";
    }
    return "";
}

void PrintTo(const LostRow& row, std::ostream* out)
{
    *out << row.disk << ' ' << WayName(row.way);
}

QString OwnFolder()
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/lost-table/");
}

bool FromTheSweep(const LostRow& row)
{
    return row.disk != "gpt-headless" && row.disk != "ext4";
}

QString DiskImage(const LostRow& row)
{
    if (FromTheSweep(row))
        return QStringLiteral(SUITE_FIXTURE_DIR "/sector-sweep/%1-lost.img").arg(QString::fromStdString(row.disk));
    return OwnFolder() + QString::fromStdString(row.disk) + QStringLiteral(".img");
}

// The first sectors (in 512-byte units, as fls -o takes them) of the
// volumes the disk holds: the sweep's lie at 1 MiB.
QList<long long> VolumeStarts(const LostRow& row)
{
    if (FromTheSweep(row))
        return {2048};
    if (row.disk == "ext4")
        return {};
    QList<long long> starts;
    for (const char* volume : {"fat", "ntfs", "exfat"})
        starts << FileBytes(OwnFolder() + QLatin1String(volume) + QStringLiteral(".start")).trimmed().toLongLong();
    return starts;
}

class LostTableDisks : public ::testing::TestWithParam<LostRow>
{
protected:
    void SetUp() override
    {
        StartDataEditionForEveryKind(m_state.Folder());
        // The program as at its first start, whatever case ran before.
        FirstStartPreferences();
        // The shipped signature records, which the carving reads.
        pApp.m_strHeaderFilePath = QStringLiteral(SUITE_HEADER_FILE);
    }
    void TearDown() override
    {
        PutAwaySearch(m_search);
        PutAwayPages();
        m_first.reset();
    }

    // The drive page of the attached disk, through the first page's Next.
    void OpenTheDrivePage()
    {
        BuildDriveList();
        m_page = DrivePageThroughNext(m_first);
        ASSERT_NE(m_page, nullptr);
    }

    // The disk's one tile, its file system as the tile tells it.
    CustomDriveWidget* TheDisksTile(QString* fileSystem)
    {
        const tagDriveInfo* disk = nullptr;
        QList<const tagDriveInfo*> volumes;
        for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
            if (r->dwParentId == 0)
                disk = r;
        if (!disk)
            return nullptr;
        for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
            if (r->dwParentId == disk->dwId)
                volumes << r;
        if (volumes.size() != 1)
            return nullptr;
        *fileSystem = QString::fromLatin1(volumes.first()->szFileSystemName,
                                          static_cast<int>(qstrnlen(volumes.first()->szFileSystemName, 16)));
        return TileOfRecord(m_page, volumes.first());
    }

    // The tile clicked and scanned; the results once the scan ended.
    ScanResults* ScanTheTile(bool deep, QString* notice)
    {
        QString fileSystem;
        CustomDriveWidget* tile = TheDisksTile(&fileSystem);
        if (!tile) {
            ADD_FAILURE() << "the disk has no one tile on the drive page";
            return nullptr;
        }
        // Its start holds no file system this program reads: none is named
        // on the tile, nor one it does not hold in its information.
        EXPECT_EQ(fileSystem.toStdString(), "") << tile->toolTip().toStdString();
        QString information;
        AnswerNextModalWhere([](QDialog* dialog) { return qobject_cast<DriveInformationDlg*>(dialog) != nullptr; },
                             [&information](QDialog* dialog) {
                                 information = static_cast<DriveInformationDlg*>(dialog)->textEdit1->toPlainText();
                                 dialog->done(0);
                             });
        QTest::mouseClick(tile->m_pInfoButton, Qt::LeftButton);
        EXPECT_FALSE(information.isEmpty());
        for (const char* unheld : {"HFS", "FAT", "NTFS"})
            EXPECT_FALSE(information.contains(QLatin1String(unheld))) << information.toStdString();
        QTest::mouseClick(tile->m_pDriveButton, Qt::LeftButton);
        m_page->m_pDeepScanSwitch->setValue(deep ? 100 : 0);
        m_page->OnSetSliderImage();
        ShownMessages messages;
        QTest::mouseClick(m_page->m_pScanButton, Qt::LeftButton);
        ScanResults* results = pApp.m_pResultsWindow;
        const auto ended = [&messages] {
            return !pApp.m_bThreadBusy && (CompletionDialog() || messages.Joined().contains(QStringLiteral("No Data")));
        };
        if (!results || !WaitFor(ended, 120000)) {
            ADD_FAILURE() << "the scan did not end";
            return nullptr;
        }
        *notice = messages.Joined();
        if (!CompletionDialog())
            return nullptr;
        CompletionDialog()->close();
        return results && ResultsSettled(results) && MarkAll(results) ? results : nullptr;
    }

    // The lost-volume window: the disk searched, small volumes listed when
    // the first-start preferences hid them, the volume found at `start`
    // scanned. The results, else null.
    ScanResults* ScanTheLostVolumeAt(long long start, unsigned int sector, QStringList* found)
    {
        if (m_search && pApp.m_pResultsWindow)
            pApp.m_pResultsWindow->hide();
        PutAwaySearch(m_search);
        // The program as a person starts it, its drive page reached.
        if (!m_page)
            OpenTheDrivePage();
        if (!m_page)
            return nullptr;
        m_search = new SearchLostVolume(nullptr);
        m_search->show();
        m_search->ShowDriveList();
        QTreeWidget* tree = m_search->m_pDriveTree;
        if (tree->topLevelItemCount() != 1) {
            ADD_FAILURE() << "the window does not list the one disk";
            return nullptr;
        }
        const QString end = SearchListingSmallVolumes(m_search, tree->topLevelItem(0));
        if (end.isEmpty())
            return nullptr;
        EXPECT_TRUE(end.contains(QStringLiteral("Process Completed."))) << end.toStdString();
        QTreeWidgetItem* disk = tree->topLevelItem(0);
        QTreeWidgetItem* chosen = nullptr;
        found->clear();
        for (int i = 0; disk && i < disk->childCount(); ++i) {
            QTreeWidgetItem* row = disk->child(i);
            if (row->text(SearchLostVolume::IdTypeColumn) != QLatin1String("3"))
                continue;
            const QString at = row->text(SearchLostVolume::StartColumn).trimmed();
            *found << row->text(SearchLostVolume::FileSystemColumn) + QLatin1Char('@') + at;
            if (at.toLongLong() * sector == start * 512)
                chosen = row;
        }
        if (!chosen)
            return nullptr;
        ClickTreeRow(tree, chosen);
        QTest::mouseClick(m_search->m_pScanButton, Qt::LeftButton);
        ShownMessages messages;
        // The scan thread starts after the click: its end is its completion
        // dialog, or a notice instead.
        if (!WaitFor([&messages] { return (!pApp.m_bThreadBusy && CompletionDialog()) || !messages.shown.isEmpty(); },
                     120000)
            || !CompletionDialog()) {
            ADD_FAILURE() << "the scan did not end with its results: " << messages.Joined().toStdString();
            return nullptr;
        }
        CompletionDialog()->close();
        ScanResults* results = pApp.m_pResultsWindow;
        return results && ResultsSettled(results) && MarkAll(results) ? results : nullptr;
    }

    // The scan saved into `scanFile`, then reopened through Load Scan.
    ScanResults* Reopened(ScanResults* results, const QString& scanFile)
    {
        return SaveScanInto(results, scanFile) ? ReopenedThroughLoadScan(results, m_page, scanFile) : nullptr;
    }

    // Recover of what is marked into a new folder: what it wrote.
    QMap<QString, QFileInfo> Recover(ScanResults* results, const QString& name)
    {
        Person person;
        person.renameAll = true;
        const QString into = m_state.Folder() + QLatin1Char('/') + name;
        RecoverInto(results, into, person);
        EXPECT_TRUE(person.messages.join(QLatin1Char('\n')).contains(QStringLiteral("saved")))
            << Joined(person.messages);
        return SavedBelow(into);
    }

    WidgetTestState m_state;
    std::unique_ptr<MainWindow> m_first;
    DriveListWindow* m_page = nullptr;
    SearchLostVolume* m_search = nullptr;
    // Only the devices attached here are listed, never a disk of the machine.
    TestLoopDisks m_loops;
};

TEST_P(LostTableDisks, TheDiskIsOfferedAndItsFilesSavedWithTheirBytesNamesAndTimes)
{
    const LostRow& row = GetParam();
    const QString image = DiskImage(row);
    ASSERT_TRUE(QFile::exists(image)) << image.toStdString();
    const QList<long long> starts = VolumeStarts(row);
    const QMap<QString, Theirs> theirs = FilesAsFlsReadsThem(image, starts);
    ASSERT_EQ(theirs.isEmpty(), starts.isEmpty());
    if (::geteuid() != 0)
        GTEST_SKIP() << "loop devices need root";
    if (m_loops.Attach(image, row.sector).isEmpty())
        GTEST_SKIP() << "no loop device of " << row.sector << "-byte sectors can be attached here";

    // The ext4 device's photo, found by its signature: by its bytes alone.
    if (row.disk == "ext4") {
        QByteArray photo;
        for (const ListedItem& item : ListWithFls(image))
            if (item.path == QLatin1String("photo.jpg"))
                photo = ReadWithIcat(image, item.inode);
        ASSERT_FALSE(photo.isEmpty());
        if (row.way == Way::LostVolumeSearch) {
            QStringList found;
            ScanTheLostVolumeAt(0, row.sector, &found);
            EXPECT_TRUE(found.isEmpty()) << "the search lists a volume ext4 does not hold: " << Joined(found);
            return;
        }
        ASSERT_NO_FATAL_FAILURE(OpenTheDrivePage());
        QString notice;
        ScanResults* results = ScanTheTile(row.way == Way::TileDeep, &notice);
        ASSERT_NE(results, nullptr) << notice.toStdString();
        if (row.way == Way::Reopened)
            results = Reopened(results, m_state.Folder() + QStringLiteral("/ext4.scan"));
        ASSERT_NE(results, nullptr);
        bool carved = false;
        for (const QFileInfo& saved : Recover(results, QStringLiteral("saved")))
            carved = carved || FileBytes(saved.filePath()) == photo;
        EXPECT_TRUE(carved) << "the photo is not saved with its bytes";
        return;
    }

    Compared compared;
    if (row.way == Way::LostVolumeSearch) {
        // Each volume scanned on its own, as the search finds it.
        for (int i = 0; i < starts.size(); ++i) {
            QStringList found;
            ScanResults* results = ScanTheLostVolumeAt(starts.at(i), row.sector, &found);
            ASSERT_NE(results, nullptr) << "no volume found at " << starts.at(i) << ": " << Joined(found);
            const Compared one = CompareWithFls(theirs, Recover(results, QStringLiteral("saved-%1").arg(i)));
            for (auto it = one.placed.cbegin(); it != one.placed.cend(); ++it)
                compared.placed.insert(it.key(), it.value());
        }
        for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
            if (!compared.placed.contains(it.key()))
                compared.faults << it.key() + QStringLiteral(": not saved with its bytes and time");
    } else {
        ASSERT_NO_FATAL_FAILURE(OpenTheDrivePage());
        QString notice;
        ScanResults* results = ScanTheTile(row.way == Way::TileDeep, &notice);
        ASSERT_NE(results, nullptr) << notice.toStdString();
        compared = CompareWithFls(theirs, Recover(results, QStringLiteral("saved")));
        if (row.way == Way::Reopened) {
            // The reopened scan keeps the tree: each file where the scan had it.
            ASSERT_TRUE(MarkAll(results));
            ScanResults* reopened = Reopened(results, m_state.Folder() + QStringLiteral("/lost.scan"));
            ASSERT_NE(reopened, nullptr);
            const Compared again = CompareWithFls(theirs, Recover(reopened, QStringLiteral("reopened")));
            QStringList moved;
            for (auto it = compared.placed.cbegin(); it != compared.placed.cend(); ++it)
                if (again.placed.contains(it.key()) && again.placed.value(it.key()) != it.value())
                    moved << it.value() + QStringLiteral(" -> ") + again.placed.value(it.key());
            EXPECT_TRUE(moved.isEmpty()) << "the reopened scan moves files: " << Joined(moved);
            compared = again;
        }
    }
    std::printf("[ cell ] %s %s: %d of %d live files saved equal to icat with their names and times\n",
                row.disk.c_str(), WayName(row.way), static_cast<int>(compared.placed.size()),
                static_cast<int>(theirs.size()));
    EXPECT_TRUE(compared.faults.isEmpty()) << Joined(compared.faults);
}

// The fourteen disks taken one way in: a suite a way, each within a test's time.
std::vector<LostRow> LostRows(Way way)
{
    std::vector<LostRow> rows;
    for (const char* fileSystem : {"fat12", "fat16", "fat32", "exfat"})
        for (const unsigned int sector : {512u, 4096u})
            rows.push_back({std::string(fileSystem) + "-s" + std::to_string(sector), sector, way});
    for (const unsigned int sector : {512u, 1024u, 2048u, 4096u})
        rows.push_back({"ntfs-s" + std::to_string(sector), sector, way});
    rows.push_back({"gpt-headless", 512, way});
    rows.push_back({"ext4", 512, way});
    return rows;
}

std::string LostRowName(const ::testing::TestParamInfo<LostRow>& info)
{
    std::string name = info.param.disk + "_" + WayName(info.param.way);
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(TileQuick, LostTableDisks, ::testing::ValuesIn(LostRows(Way::TileQuick)), LostRowName);
INSTANTIATE_TEST_SUITE_P(TileDeep, LostTableDisks, ::testing::ValuesIn(LostRows(Way::TileDeep)), LostRowName);
INSTANTIATE_TEST_SUITE_P(Search, LostTableDisks, ::testing::ValuesIn(LostRows(Way::LostVolumeSearch)), LostRowName);
INSTANTIATE_TEST_SUITE_P(Reopened, LostTableDisks, ::testing::ValuesIn(LostRows(Way::Reopened)), LostRowName);

} // namespace
