// The APFS container and the HFS+ volume a Mac made, and the test writers'
// APFS and HFS+ volumes on disks whose table is gone, through every way a
// person comes to them: the drive page's tile (the volume alone, in a GPT
// partition, the whole disk whose table is gone, or the APFS container's
// tile beside that disk), the lost-volume search, each quick and deep, and
// each scan saved and reopened through Load Scan. A cell's scan is
// recovered, then saved, reopened and recovered again: both saves are
// compared, as two cells that differ only after the scan.
// In every cell the volume is offered and every file the outside reader
// copies out (fsapfsmount for APFS, the sleuth kit for HFS+) is saved with
// its bytes, at its path and with the modification time fls -m gives; no
// file is saved with other bytes.
#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/pages/LostVolumeSearchClicks.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/pages/ResultsClicks.h"
#include "tests/recovery/pages/SavedAgainstReference.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/TestLoopDisks.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QDir>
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

#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// One disk: where the volume lies on it and what its outside reader gave.
struct MacDisk
{
    const char* label;
    const char* image;       // the disk, below the fixtures
    unsigned int sector;     // the device's logical sector in bytes
    bool apfs;               // else HFS+
    long long start;         // the volume's first sector on the device
    bool lost;               // no table: the disk's tile is the whole disk
    const char* reference;   // the outside reader's copy of the files, below the fixtures
    const char* bare;        // the volume alone, for the reader's times
    const char* below = "";  // the volume's folder the reference holds ("" its root)
    int tiles = 1;           // the volumes the drive page shows of the disk
};

enum class Way
{
    Tile,
    Search,
};

struct Cell
{
    MacDisk disk;
    Way way;
    bool deep;
};

std::string CellName(const Cell& cell)
{
    return std::string(cell.disk.label) + (cell.way == Way::Tile ? "_Tile" : "_Search") + (cell.deep ? "Deep" : "Quick");
}

// The name the cell's reopened save is reported under.
std::string ReopenedName(const Cell& cell)
{
    return CellName(cell) + "_Reopened";
}

void PrintTo(const Cell& cell, std::ostream* out)
{
    *out << CellName(cell);
}

QString Fixture(const char* path)
{
    return FixturePath(path);
}

// The outside reader's files and times of a volume, read once for every
// cell of the program that compares with them.
const QMap<QString, QByteArray>& TheirFiles(const char* reference, const char* below)
{
    static std::map<std::string, QMap<QString, QByteArray>> read;
    const std::string key = std::string(reference) + '|' + below;
    if (read.count(key) == 0)
        read[key] = ReferenceFiles(Fixture(reference), QString::fromUtf8(below));
    return read[key];
}

const QMap<QString, long long>& TheirTimes(const char* bare, bool apfs)
{
    static std::map<std::string, QMap<QString, long long>> read;
    if (read.count(bare) == 0)
        read[bare] = ReaderTimes(Fixture(bare), apfs);
    return read[bare];
}

const tagDriveInfo* DiskRecord()
{
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
        if (r->dwParentId == 0)
            return r;
    return nullptr;
}

class MacVolumeWays : public ::testing::TestWithParam<Cell>
{
protected:
    void SetUp() override { StartDataEditionIn(m_state.Folder()); }

    void TearDown() override
    {
        PutAwaySearch(m_search);
        delete pApp.m_pDriveListWindow;
        pApp.m_pDriveListWindow = nullptr;
        pApp.m_pCurrentDrive = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            window->hide();
        DiskFacts::SetImageFolder(QString());
    }

    // The disk served as the machine's one disk: a file of the image folder
    // on 512-byte sectors, a loop device of its sectors otherwise.
    bool Serve(const MacDisk& disk)
    {
        if (disk.sector == 512) {
            const QString folder = m_state.Folder() + QStringLiteral("/disks");
            QDir().mkpath(folder);
            if (!QFile::link(Fixture(disk.image), folder + QLatin1Char('/') + QFileInfo(Fixture(disk.image)).fileName()))
                return false;
            DiskFacts::SetImageFolder(folder);
        } else if (::geteuid() != 0 || m_loops.Attach(Fixture(disk.image), disk.sector).isEmpty()) {
            return false;
        }
        BuildDriveList();
        return DiskRecord() != nullptr;
    }

    // The drive page's tile of the disk's one volume (the whole disk where
    // its table is gone; an APFS container there has its own tile beside
    // it), scanned.
    void ScanTheTile(const Cell& cell)
    {
        const tagDriveInfo* disk = DiskRecord();
        QList<const tagDriveInfo*> volumes;
        const tagDriveInfo* volume = nullptr;
        for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
            if (r->dwParentId == disk->dwId) {
                volumes << r;
                if ((qstrcmp(r->szFileSystemName, "APFS") == 0) == cell.disk.apfs)
                    volume = r;
            }
        ASSERT_EQ(volumes.size(), cell.disk.tiles) << "the drive page shows the disk's volumes";
        ASSERT_NE(volume, nullptr) << "no tile of the volume's kind";
        if (!cell.disk.lost || cell.disk.apfs) {
            EXPECT_EQ(static_cast<long long>(volume->llStartSector), cell.disk.start);
        }
        CustomDriveWidget* tile = TileOfRecord(m_page, volume);
        ASSERT_NE(tile, nullptr) << "the volume has no tile";
        tile->m_pDriveButton->click();
        m_page->m_pDeepScanSwitch->setValue(cell.deep ? 100 : 0);
        m_page->OnSetSliderImage();
        m_page->m_pScanButton->click();
    }

    // The lost-volume window: the disk searched, the volume found where it
    // lies chosen and scanned.
    void ScanFromTheSearch(const Cell& cell)
    {
        OpenOptionsStore()->setValue(QStringLiteral("HideSmallDisk"), false);
        m_search = new SearchLostVolume(nullptr);
        QString end;
        ASSERT_TRUE(SearchTheOneDisk(m_search, &end)) << "the search of the one disk did not end: " << end.toStdString();
        const QList<QTreeWidgetItem*> lost = LostVolumeRows(m_search);
        QTreeWidgetItem* found = nullptr;
        for (QTreeWidgetItem* row : lost)
            if (row->text(SearchLostVolume::StartColumn).trimmed() == QString::number(cell.disk.start))
                found = row;
        ASSERT_NE(found, nullptr) << "not listed at " << cell.disk.start << "; listed: " << Joined(RowTexts(lost))
                                  << "; " << end.toStdString();
        EXPECT_EQ(found->text(SearchLostVolume::FileSystemColumn), QLatin1String(cell.disk.apfs ? "APFS" : "HFS+"));
        ClickTreeRow(m_search->m_pDriveTree, found);
        ASSERT_TRUE(m_search->m_pScanButton->isEnabled());
        if (cell.deep) {
            QTest::mouseClick(m_search->m_pDeepScanSwitch, Qt::LeftButton);
            ASSERT_TRUE(WaitFor([this] { return m_search->m_pDeepScanSwitch->value() == 100; }, 3000));
        }
        QTest::mouseClick(m_search->m_pScanButton, Qt::LeftButton);
    }

    // The results saved with Save Scan, Back, Load Scan of that file on the
    // drive page, and its Recover: the reopened results, else null.
    ScanResults* Reopen(ScanResults* results)
    {
        const QString scanFile = m_state.Folder() + QStringLiteral("/ways.scan");
        if (!SaveScanInto(results, scanFile))
            return nullptr;
        results->m_btnBack->click();
        WaitFor([results] { return !results->isVisible(); }, 5000);
        if (m_search)
            m_search->hide();
        m_page->show();
        if (!WaitFor([this] { return m_page->isVisible() && !pApp.m_bThreadBusy; }, 30000))
            return nullptr;
        LoadScanWindow* load = ChooseSavedScan(m_page, scanFile);
        if (!load)
            return nullptr;
        // A refusal (the media not found) is read and closed; the reload's
        // completion dialog is left for the case.
        QTimer refusals;
        QObject::connect(&refusals, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                dialog && !qobject_cast<MsgInfoDlg*>(dialog)) {
                if (auto* edit = dialog->findChild<QTextEdit*>())
                    m_refusal = edit->toPlainText().simplified();
                dialog->done(0);
            }
        });
        refusals.start(50);
        QTest::mouseClick(load->m_pRecoverButton, Qt::LeftButton);
        if (!WaitFor([this] { return !m_refusal.isEmpty() || (!pApp.m_bThreadBusy && CompletionDialog()); }, 60000)
            || !m_refusal.isEmpty())
            return nullptr;
        CompletionDialog()->close();
        ScanResults* reopened = pApp.m_pResultsWindow;
        return reopened && ResultsSettled(reopened) ? reopened : nullptr;
    }

    // The disk served and the cell's way taken: the scan's results once it
    // ended (a failure, else).
    void Scan(const Cell& cell, ScanResults** results);

    // Everything of `results` marked and Recover into `into`: the saved
    // files by path below it (`saved`) and the save's notices.
    void SaveAll(ScanResults* results, const QString& into, QMap<QString, QString>* saved, QStringList* messages);

    // A look at one save: the name it is reported under, the saved files by
    // path below its folder and the save's notices.
    using SaveCheck =
        std::function<void(const std::string& name, const QMap<QString, QString>& saved, const QStringList& messages)>;

    // The cell's scan recovered, then saved, reopened through Load Scan and
    // recovered again into a folder of its own; `check` looks at each save.
    void ScanAndSaveTwice(const Cell& cell, const SaveCheck& check);

    WidgetTestState m_state;
    QTemporaryDir m_into;
    QTemporaryDir m_intoReopened;
    DriveListWindow* m_page = nullptr;
    SearchLostVolume* m_search = nullptr;
    QString m_refusal;   // what the reload said instead of reopening the scan
    TestLoopDisks m_loops;
};

void MacVolumeWays::Scan(const Cell& cell, ScanResults** results)
{
    if (!Serve(cell.disk))
        GTEST_SKIP() << "no loop device of " << cell.disk.sector << "-byte sectors can be attached here";
    m_page = new DriveListWindow;
    pApp.m_pDriveListWindow = m_page;
    m_page->show();
    if (cell.way == Way::Tile) {
        ASSERT_NO_FATAL_FAILURE(ScanTheTile(cell));
    } else {
        ASSERT_NO_FATAL_FAILURE(ScanFromTheSearch(cell));
    }
    QString notice;
    const bool ended = ScanEnded(&notice);
    if (!ended) {
        std::printf("[ cell ] %s and reopened: nothing saved (%s)\n", CellName(cell).c_str(),
                    qPrintable(notice.simplified().left(80)));
        FAIL() << "the scan ended with: " << notice.toStdString();
    }
    ASSERT_NE(pApp.m_pResultsWindow, nullptr);
    ASSERT_TRUE(ResultsSettled(pApp.m_pResultsWindow));
    *results = pApp.m_pResultsWindow;
}

void MacVolumeWays::SaveAll(ScanResults* results, const QString& into, QMap<QString, QString>* saved,
                            QStringList* messages)
{
    ASSERT_TRUE(MarkAll(results)) << "nothing found";
    Person person;
    person.renameAll = true;
    RecoverInto(results, into, person);
    *messages = person.messages;
    for (QDirIterator it(into, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        saved->insert(path.mid(into.size() + 1), path);
    }
    // No file is counted as saved that was not written.
    EXPECT_LE(SavedCountIn(person.messages), saved->size()) << Joined(person.messages);
}

void MacVolumeWays::ScanAndSaveTwice(const Cell& cell, const SaveCheck& check)
{
    ScanResults* results = nullptr;
    ASSERT_NO_FATAL_FAILURE(Scan(cell, &results));
    if (IsSkipped())
        return;
    QMap<QString, QString> saved;
    QStringList messages;
    ASSERT_NO_FATAL_FAILURE(SaveAll(results, m_into.path(), &saved, &messages));
    check(CellName(cell), saved, messages);
    ScanResults* reopened = Reopen(results);
    if (!reopened)
        std::printf("[ cell ] %s: nothing saved (not reopened: %s)\n", ReopenedName(cell).c_str(),
                    qPrintable(m_refusal.left(80)));
    ASSERT_NE(reopened, nullptr) << "the saved scan did not reopen: " << m_refusal.toStdString();
    QMap<QString, QString> savedAgain;
    ASSERT_NO_FATAL_FAILURE(SaveAll(reopened, m_intoReopened.path(), &savedAgain, &messages));
    check(ReopenedName(cell), savedAgain, messages);
}

TEST_P(MacVolumeWays, TheVolumeIsOfferedAndEveryFileSavedAsTheOutsideReaderReadsIt)
{
    const Cell& cell = GetParam();
    const MacDisk& disk = cell.disk;
    const QMap<QString, QByteArray>& theirs = TheirFiles(disk.reference, disk.below);
    ASSERT_GE(theirs.size(), 4) << disk.reference;
    const QMap<QString, long long>& times = TheirTimes(disk.bare, disk.apfs);
    ASSERT_FALSE(times.isEmpty()) << "the outside reader gave no times";
    const auto expectSavedAsTheReaderReadsThem = [&](const std::string& name, const QMap<QString, QString>& saved,
                                                     const QStringList& messages) {
        const Outcome o = CompareWithReference(theirs, times, saved);
        std::printf("[ cell ] %s: %d of %d saved equal, %d with their time; %d wrong; notice says %d saved\n",
                    name.c_str(), o.equal, int(theirs.size()), o.dated, int(o.wrong.size()), SavedCountIn(messages));
        EXPECT_TRUE(o.missing.isEmpty()) << name << " not saved: " << Joined(o.missing) << "; saved: " << Joined(saved.keys());
        EXPECT_TRUE(o.wrong.isEmpty()) << name << " saved with other bytes: " << Joined(o.wrong);
        EXPECT_TRUE(o.misdated.isEmpty()) << name << " saved with another time: " << Joined(o.misdated);
    };
    ScanAndSaveTwice(cell, expectSavedAsTheReaderReadsThem);
}

// The Mac's HFS+ volume and the writer's one after it behind 1 MiB of zeros:
// the whole disk's tile places the volume whose catalog it reads by that
// volume's header, and no file of the other is read with its blocks. Each
// file saved holds its own volume's bytes, and one volume is saved whole.
using TwoHfsPlusVolumes = MacVolumeWays;

TEST_P(TwoHfsPlusVolumes, NoFileIsSavedWithTheOtherVolumesBlocks)
{
    const Cell& cell = GetParam();
    const MacDisk writer{"", "", 512, false, 0, false, "macvol/hfsplus-writer.ref", "macvol/hfsplus-writer.img"};
    const QMap<QString, QByteArray>& mac = TheirFiles(cell.disk.reference, "");
    const QMap<QString, QByteArray>& theirs = TheirFiles(writer.reference, "");
    ASSERT_FALSE(mac.isEmpty());
    ASSERT_FALSE(theirs.isEmpty());
    const auto expectEachFileOfItsOwnVolume = [&](const std::string& name, const QMap<QString, QString>& saved,
                                                  const QStringList&) {
        const Outcome first = CompareWithReference(mac, TheirTimes(cell.disk.bare, cell.disk.apfs), saved);
        const Outcome second = CompareWithReference(theirs, TheirTimes(writer.bare, writer.apfs), saved);
        std::printf("[ cell ] %s: %d of %d and %d of %d saved equal; %d wrong\n", name.c_str(), first.equal,
                    int(mac.size()), second.equal, int(theirs.size()), int(first.wrong.size() + second.wrong.size()));
        EXPECT_TRUE(first.wrong.isEmpty() && second.wrong.isEmpty())
            << name << " saved with other bytes: " << Joined(first.wrong + second.wrong);
        EXPECT_TRUE(first.missing.isEmpty() || second.missing.isEmpty()) << name << " saved: " << Joined(saved.keys());
    };
    ScanAndSaveTwice(cell, expectEachFileOfItsOwnVolume);
}

// The deep scan of a disk's tile (then the same scan reopened).
std::vector<Cell> DeepTileCells(const MacDisk& disk)
{
    return {{disk, Way::Tile, true}};
}

INSTANTIATE_TEST_SUITE_P(Cells, TwoHfsPlusVolumes,
                         ::testing::ValuesIn(DeepTileCells({"HfsPlusTwoLost", "macvol/hfsplus-two-lost.img", 512, false,
                                                            2048, true, "macvol/hfsplus-mac.ref",
                                                            "macvol/hfsplus-mac.img"})),
                         [](const auto& info) { return CellName(info.param); });

// The Mac's volume 1 MiB into its HFS+ partition with both headers zeroed
// and the rest of every fork's last block written over: nothing proves
// where the volume begins, so none of its files is read from a guessed
// place; the end notice names each and why, and the reopened scan does the
// same.
using UnplacedHfsPlusVolume = MacVolumeWays;

TEST_P(UnplacedHfsPlusVolume, EveryFileIsNamedAndNoneSaved)
{
    const Cell& cell = GetParam();
    const QMap<QString, QByteArray>& theirs = TheirFiles(cell.disk.reference, "");
    ASSERT_GE(theirs.size(), 4);
    const auto expectEveryFileNamedAndNoneSaved = [&](const std::string& name, const QMap<QString, QString>& saved,
                                                      const QStringList& messages) {
        const QString notice = messages.join(QLatin1Char('\n'));
        const QString reason = QStringLiteral("its files do not prove where the volume began");
        QStringList unnamed;
        for (const QString& path : theirs.keys())
            if (!notice.contains(QFileInfo(path).fileName() + QStringLiteral(": ")))
                unnamed << path;
        std::printf("[ cell ] %s: %d of %d saved, %d named as not saved\n", name.c_str(), int(saved.size()),
                    int(theirs.size()), int(theirs.size() - unnamed.size()));
        EXPECT_TRUE(saved.isEmpty()) << name << " saved from a guessed place: " << Joined(saved.keys());
        EXPECT_EQ(SavedCountIn(messages), 0) << name << ": " << notice.toStdString();
        EXPECT_TRUE(notice.contains(reason)) << name << ": " << notice.toStdString();
        EXPECT_TRUE(unnamed.isEmpty()) << name << " not named: " << Joined(unnamed) << "; " << notice.toStdString();
    };
    ScanAndSaveTwice(cell, expectEveryFileNamedAndNoneSaved);
}

INSTANTIATE_TEST_SUITE_P(Cells, UnplacedHfsPlusVolume,
                         ::testing::ValuesIn(DeepTileCells({"HfsPlusMacSlack", "macvol/hfsplus-mac-slack-gpt.img", 512,
                                                            false, 2048, false, "macvol/hfsplus-mac.ref",
                                                            "macvol/hfsplus-mac.img"})),
                         [](const auto& info) { return CellName(info.param); });

const MacDisk kDisks[] = {
    // The container a Mac made: alone, at 2048 of a GPT, behind 1 MiB of zeros.
    {"ApfsMac", "macvol/apfs-mac.img", 512, true, 0, false, "macvol/apfs-mac.ref", "macvol/apfs-mac.img"},
    {"ApfsMacGpt", "macvol/apfs-mac-gpt.img", 512, true, 2048, false, "macvol/apfs-mac.ref", "macvol/apfs-mac.img"},
    {"ApfsMacLost", "macvol/apfs-mac-lost.img", 512, true, 2048, true, "macvol/apfs-mac.ref", "macvol/apfs-mac.img", "", 2},
    // The HFS+ volume a Mac made, the same ways.
    {"HfsPlusMac", "macvol/hfsplus-mac.img", 512, false, 0, false, "macvol/hfsplus-mac.ref", "macvol/hfsplus-mac.img"},
    {"HfsPlusMacGpt", "macvol/hfsplus-mac-gpt.img", 512, false, 2048, false, "macvol/hfsplus-mac.ref",
     "macvol/hfsplus-mac.img"},
    {"HfsPlusMacLost", "macvol/hfsplus-mac-lost.img", 512, false, 2048, true, "macvol/hfsplus-mac.ref",
     "macvol/hfsplus-mac.img"},
    // The two one after the other behind 1 MiB of zeros: the container's
    // tile beside the whole disk's.
    {"PairApfsLost", "macvol/apfs-hfsplus-lost.img", 512, true, 2048, true, "macvol/apfs-mac.ref",
     "macvol/apfs-mac.img", "", 2},
    {"PairHfsPlusLost", "macvol/apfs-hfsplus-lost.img", 512, false, 10160, true, "macvol/hfsplus-mac.ref",
     "macvol/hfsplus-mac.img", "", 2},
    // The writers' volumes at 1 MiB of disks whose GPT is gone.
    // (The sweep's reference holds the container's "Documents" folder.)
    {"ApfsLost512", "sector-sweep/apfs-s512-lost.img", 512, true, 2048, true, "sector-sweep/apfs.ref",
     "sector-sweep/apfs.img", "Documents/", 2},
    {"ApfsLost1024", "sector-sweep/apfs-s1024-lost.img", 1024, true, 1024, true, "sector-sweep/apfs.ref",
     "sector-sweep/apfs.img", "Documents/", 2},
    {"ApfsLost2048", "sector-sweep/apfs-s2048-lost.img", 2048, true, 512, true, "sector-sweep/apfs.ref",
     "sector-sweep/apfs.img", "Documents/", 2},
    {"ApfsLost4096", "sector-sweep/apfs-s4096-lost.img", 4096, true, 256, true, "sector-sweep/apfs.ref",
     "sector-sweep/apfs.img", "Documents/", 2},
    {"HfsPlusLost512", "sector-sweep/hfsplus-s512-lost.img", 512, false, 2048, true, "sector-sweep/hfsplus.ref",
     "sector-sweep/hfsplus.img"},
    {"HfsPlusLost1024", "sector-sweep/hfsplus-s1024-lost.img", 1024, false, 1024, true, "sector-sweep/hfsplus.ref",
     "sector-sweep/hfsplus.img"},
    {"HfsPlusLost2048", "sector-sweep/hfsplus-s2048-lost.img", 2048, false, 512, true, "sector-sweep/hfsplus.ref",
     "sector-sweep/hfsplus.img"},
    {"HfsPlusLost4096", "sector-sweep/hfsplus-s4096-lost.img", 4096, false, 256, true, "sector-sweep/hfsplus.ref",
     "sector-sweep/hfsplus.img"},
};

std::vector<Cell> Cells()
{
    std::vector<Cell> cells;
    for (const MacDisk& disk : kDisks)
        for (const Way way : {Way::Tile, Way::Search}) {
            // An HFS+ volume at the disk's start is the disk's own, never a
            // lost one.
            if (way == Way::Search && !disk.apfs && disk.start == 0)
                continue;
            for (const bool deep : {false, true})
                cells.push_back({disk, way, deep});
        }
    // The Mac's volume 1 MiB into its HFS+ partition with both of its
    // headers zeroed: only the deep scan finds its catalog, and only its
    // files place it.
    for (const Cell& cell : DeepTileCells({"HfsPlusMacMoved", "macvol/hfsplus-mac-moved-gpt.img", 512, false, 2048,
                                           false, "macvol/hfsplus-mac.ref", "macvol/hfsplus-mac.img"}))
        cells.push_back(cell);
    return cells;
}

INSTANTIATE_TEST_SUITE_P(Cells, MacVolumeWays, ::testing::ValuesIn(Cells()),
                         [](const auto& info) { return CellName(info.param); });

} // namespace
