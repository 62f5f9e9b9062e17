// Disks without a partition table as a person meets them on the drive page
// of the data edition: one of a FAT32, an NTFS and an exFAT volume end to end
// behind a first MiB of zeros beside one of a FAT16 volume, and such a disk
// on its own whose FAT32 volume has one folder.
#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/pages/ResultsClicks.h"
#include "tests/recovery/saving/SavingHarness.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/FoundItems.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/TestTree.h"

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <utility>

namespace {

constexpr long long kFatStart = 2048;
constexpr long long kNtfsStart = 83968;
constexpr long long kExFatStart = 116736;

// The folder `name` that the fixture script `script` fills, made once per
// test program.
QString MadeFolder(const QString& name, const QString& script)
{
    static TestTree tree;
    static QHash<QString, QString> made;
    if (!made.contains(name)) {
        const QString path = tree.MakeDir(name);
        EXPECT_EQ(QProcess::execute(QStringLiteral(SUITE_SOURCE_DIR "/tests/fixtures/") + script, {path}), 0);
        made.insert(name, path);
    }
    return made.value(name);
}

QString TwoDiskFolder()
{
    return MadeFolder(QStringLiteral("two-disks"), QStringLiteral("make_three_volume_disk.sh"));
}

QString TablelessFolder()
{
    return MadeFolder(QStringLiteral("tableless"), QStringLiteral("make_tableless_disk.sh"));
}

QString ThreeVolumes()
{
    return TwoDiskFolder() + QStringLiteral("/three-volumes.img");
}

QString OtherDisk()
{
    return TwoDiskFolder() + QStringLiteral("/other-disk.img");
}

bool ServedFrom(const tagDriveInfo* record, const QString& image)
{
    return record && QFileInfo(DeviceNames::Resolve(DevicePathOf(record))) == QFileInfo(image);
}

// The disks of a folder served as the machine's disks, on the drive page of
// the data edition.
class ServedDisks : public ::testing::Test
{
protected:
    virtual QString Folder() const = 0;

    void SetUp() override
    {
        pApp.m_strAppPlistPath = m_state.Folder() + QStringLiteral("/App.plist");
        WritePageKeys(pApp.m_strAppPlistPath, true, true);
        pApp.m_nEdition = 16;
        DiskFacts::SetImageFolder(Folder());
        BuildDriveList();
        // The first page is made on the list of these disks.
        m_first = std::make_unique<MainWindow>();
        m_first->show();
        m_first->m_pNextButton->click();
        m_page = pApp.m_pDriveListWindow;
    }
    void TearDown() override
    {
        PutAwayPages();
        m_first.reset();
    }

    CustomDriveWidget* TileOf(const QString& image) const
    {
        for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
            if (record->dwParentId != 0 && ServedFrom(record, image))
                return TileOfRecord(m_page, record);
        }
        return nullptr;
    }

    // Back from `results`, Load Scan, the saved scan `scanFile` and Recover:
    // the reopened results, settled and all marked, else null.
    ScanResults* Reopened(ScanResults* results, const QString& scanFile)
    {
        return ReopenedThroughLoadScan(results, m_page, scanFile);
    }

    // Scan clicked on the tile of `image`; the results once the scan ended
    // with its completion dialog (closed then), else null.
    ScanResults* Scan(const QString& image, ShownMessages& messages, bool deep = false)
    {
        CustomDriveWidget* tile = TileOf(image);
        if (!tile) {
            ADD_FAILURE() << "no tile of " << image.toStdString();
            return nullptr;
        }
        QTest::mouseClick(tile->m_pDriveButton, Qt::LeftButton);
        if (deep) {
            m_page->m_pDeepScanSwitch->setValue(100);
            m_page->OnSetSliderImage();
        }
        QTest::mouseClick(m_page->m_pScanButton, Qt::LeftButton);
        ScanResults* results = pApp.m_pResultsWindow;
        const auto ended = [&messages] {
            return !pApp.m_bThreadBusy && (CompletionDialog() || messages.Joined().contains(QStringLiteral("No Data")));
        };
        if (!results || !results->isVisible() || !WaitFor(ended, 120000) || !CompletionDialog())
            return nullptr;
        CompletionDialog()->close();
        return results;
    }

    WidgetTestState m_state;
    std::unique_ptr<MainWindow> m_first;
    DriveListWindow* m_page = nullptr;
};

class TwoDisks : public ServedDisks
{
protected:
    QString Folder() const override { return TwoDiskFolder(); }
};

// Disks on which a former volume lies in the free space of another, served
// by links: an HFS+ volume 20 MiB in formatted over by an exFAT one
// (make_former_volume_sweep.sh), and an NTFS volume repartitioned into an
// HFS+ one that starts after it did (make_former_ntfs_disks.sh).
class FormerVolumeDisks : public ServedDisks
{
protected:
    static QString Fixtures() { return QStringLiteral(SUITE_FIXTURE_DIR "/former-volumes"); }
    static QString NtfsFixtures() { return QStringLiteral(SUITE_FIXTURE_DIR "/former-ntfs"); }
    QString Folder() const override
    {
        static const QString folder = [] {
            static TestTree tree;
            const QString made = tree.MakeDir(QStringLiteral("former-volumes"));
            QFile::link(Fixtures() + QStringLiteral("/hfs-in-exfat.img"), made + QStringLiteral("/hfs-in-exfat.img"));
            QFile::link(NtfsFixtures() + QStringLiteral("/hfs-after.img"), made + QStringLiteral("/hfs-after.img"));
            return made;
        }();
        return folder;
    }
};

class TablelessDisk : public ServedDisks
{
protected:
    QString Folder() const override { return TablelessFolder(); }
    static QString Disk() { return TablelessFolder() + QStringLiteral("/tableless.img"); }

    // The files of the disk's volumes as fls and icat read them at each
    // volume's offset, by name (the names differ), the live and the deleted.
    void ReadOriginals(const QStringList& volumes)
    {
        for (const QString& volume : volumes) {
            const long long start =
                FileBytes(TablelessFolder() + QLatin1Char('/') + volume + QStringLiteral(".start")).trimmed().toLongLong();
            ASSERT_GT(start, 0) << volume.toStdString();
            for (const ListedItem& item : ListWithFls(Disk(), start)) {
                const QString name = item.path.section(QLatin1Char('/'), -1);
                if (!item.folder && !name.startsWith(QLatin1Char('$')) && !name.contains(QLatin1String("Label Entry")))
                    (item.deleted ? m_deleted : m_live).insert(name, ReadWithIcat(Disk(), item.inode, start));
            }
        }
    }

    // What Recover wrote into `into`, against the originals.
    struct Saved
    {
        QStringList written;
        QStringList unequal;       // with other bytes than the original ("(zeros)": nothing but zeros)
        QStringList missing;       // live originals not saved with their bytes
    };
    Saved Compare(const QString& into) const
    {
        Saved saved;
        QSet<QString> whole;
        for (QDirIterator it(into, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            const QString name = QFileInfo(path).fileName();
            saved.written << name;
            const QByteArray bytes = FileBytes(path);
            if (m_live.contains(name) && bytes == m_live.value(name)) {
                whole.insert(name);
            } else if (m_live.contains(name) || (m_deleted.contains(name) && bytes != m_deleted.value(name))) {
                saved.unequal << name + (bytes.count('\0') == bytes.size() ? QStringLiteral(" (zeros)") : QString());
            }
        }
        for (auto it = m_live.constBegin(); it != m_live.constEnd(); ++it)
            if (!whole.contains(it.key()))
                saved.missing << it.key();
        return saved;
    }

    QHash<QString, QByteArray> m_live;
    QHash<QString, QByteArray> m_deleted;
};

} // namespace

// The disk's tile holds no volume the drive list knows: the quick scan finds
// nothing and turns into a deep scan, which meets the former FAT and NTFS
// volumes' folders and files. They are the results: the status line counts
// them, no "No Data Found !" is said, and Recover saves every marked file
// with the bytes fls and icat read from the volumes.
TEST_F(TwoDisks, WhatTheDeepScanOfTheDiskFindsIsShownCountedAndSaved)
{
    ASSERT_TRUE(m_page && m_page->isVisible());
    ShownMessages messages;
    ScanResults* results = Scan(ThreeVolumes(), messages);
    ASSERT_NE(results, nullptr) << messages.Joined().toStdString();
    messages.timer.stop();
    Shot(QStringLiteral("three-volumes-results"));
    EXPECT_FALSE(messages.Joined().contains(QStringLiteral("No Data Found"))) << messages.Joined().toStdString();
    EXPECT_EQ(pApp.m_bDeepScan, 1);

    int files = 0;
    for (const FoundItem& item : FoundItems())
        files += item.folder ? 0 : 1;
    int folders = 0;
    for (QTreeWidgetItemIterator it(results->m_treeLeft); *it; ++it)
        ++folders;
    static const QRegularExpression counts(QStringLiteral("Marked .* in (\\d+) files in (\\d+) folders"));
    const QRegularExpressionMatch status = counts.match(results->m_lblStatus->text());
    ASSERT_TRUE(status.hasMatch()) << results->m_lblStatus->text().toStdString();
    EXPECT_EQ(status.captured(1).toInt(), files);
    EXPECT_EQ(status.captured(2).toInt(), folders);
    EXPECT_GT(folders, 0);

    // The originals as the outside readers read them: those of the FAT and
    // exFAT volumes by their path below the volume's folder (both hold a
    // README.TXT), the NTFS volume's by name.
    QHash<QString, QByteArray> originals;
    for (const auto& [start, folder] : {std::pair{kFatStart, "FAT Folders/FATPART/"},
                                        std::pair{kNtfsStart, ""}, std::pair{kExFatStart, "FAT Folders/EXPART/"}}) {
        for (const ListedItem& item : ListWithFls(ThreeVolumes(), start)) {
            const QString name = item.path.section(QLatin1Char('/'), -1);
            if (!item.folder && !item.deleted && !name.startsWith(QLatin1Char('$')))
                originals.insert(*folder ? QLatin1String(folder) + item.path : name,
                                 ReadWithIcat(ThreeVolumes(), item.inode, start));
        }
    }
    ASSERT_TRUE(originals.contains(QStringLiteral("large.bin")) && originals.contains(QStringLiteral("FAT Folders/FATPART/Photos/picture 5.jpg")));

    Person person;
    const QString into = m_state.Folder() + QStringLiteral("/saved");
    RecoverInto(results, into, person);
    QStringList saved;
    QStringList unequal;
    const QString root = into + QStringLiteral("/#Root/");
    for (QDirIterator it(into, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        const QString below = path.mid(root.size());
        saved << name;
        const QString key = originals.contains(below) ? below : name;
        if (originals.contains(key) && FileBytes(path) != originals.value(key))
            unequal << below;
    }
    // Every marked file is accounted for: saved, saved in part (the volume's
    // own $Secure and $Quota), or skipped where the mirror's copy of a
    // record meets its name in the same folder.
    const QString notice = person.messages.join(QLatin1Char('\n'));
    const auto told = [&notice](const char* line) {
        const QRegularExpressionMatch match = QRegularExpression(QLatin1String(line)).match(notice);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    const int partly = told("(\\d+) file\\(s\\) could not be saved completely");
    const int skipped = told("(\\d+) file\\(s\\) skipped");
    const QStringList cut = NamedBelow(person.messages, QStringLiteral("Kept as far as they were written"));
    std::printf("[ figure ] %d files found in %d folders: %d written, %d claimed saved, %d in part, %d skipped "
                "(%d name clashes)\n",
                files, folders, static_cast<int>(saved.size()), SavedCountIn(person.messages), partly, skipped,
                person.clashes);
    EXPECT_EQ(SavedCountIn(person.messages) + partly + skipped, files) << Joined(person.messages);
    EXPECT_EQ(saved.size(), SavedCountIn(person.messages) + cut.size()) << Joined(saved);
    EXPECT_EQ(skipped, person.clashes);
    EXPECT_EQ(unequal, QStringList());
    for (const char* name : {"large.bin", "notes.txt", "picture 1.jpg", "picture 5.jpg", "letter.txt", "README.TXT",
                             "Budget Overview.xls", "Very long file name of the first quarter.csv", "Fragmented File.dat"})
        EXPECT_TRUE(saved.contains(QLatin1String(name))) << name << ": " << Joined(saved);
}

// Back from the results of one disk, the drive list is being built again
// when the person clicks the other disk's tile. The click is taken: the tile
// shows chosen while "Refreshing Drive List, Please wait..." is up, stays
// chosen in the rebuilt list, and Scan scans that disk, not the one before.
TEST_F(TwoDisks, ATileClickedWhileTheListIsRebuiltIsTheOneScanned)
{
    ASSERT_TRUE(m_page && m_page->isVisible());
    ShownMessages messages;
    ScanResults* first = Scan(OtherDisk(), messages);
    ASSERT_NE(first, nullptr) << messages.Joined().toStdString();
    ASSERT_TRUE(ServedFrom(first->DriveRecord(), OtherDisk()));
    messages.timer.stop();
    ClickBack(first, false);
    ASSERT_TRUE(WaitFor([this] { return m_page->isVisible() && !pApp.m_bThreadBusy; }, 30000));
    CustomDriveWidget* other = TileOf(ThreeVolumes());
    ASSERT_NE(other, nullptr);
    {
        // The rebuild waits at its start for the list until the click is made.
        std::unique_lock<QMutex> rebuildHeld(DriveListBuildLock());
        m_page->m_DriveRefreshThread.start();
        ASSERT_TRUE(WaitFor([this] { return m_page->m_pRefreshLabel->isVisible(); }, 10000));
        QTest::mouseClick(other->m_pDriveButton, Qt::LeftButton);
        Shot(QStringLiteral("drive-page-click-while-refreshing"));
        EXPECT_TRUE(other->m_pDriveButton->isChecked()) << "the click did not show";
        EXPECT_FALSE(m_page->m_pScanButton->isEnabled());
    }
    ASSERT_TRUE(WaitFor([this] { return !m_page->m_DriveRefreshThread.isRunning() && !pApp.m_bDriveListRefreshing; },
                        30000));
    Shot(QStringLiteral("drive-page-after-refresh"));
    CustomDriveWidget* chosen = TileOf(ThreeVolumes());
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->m_pDriveButton->isChecked());
    EXPECT_FALSE(TileOf(OtherDisk())->m_pDriveButton->isChecked());
    EXPECT_TRUE(ServedFrom(pApp.m_pCurrentDrive, ThreeVolumes()));

    QTest::mouseClick(m_page->m_pScanButton, Qt::LeftButton);
    ScanResults* second = pApp.m_pResultsWindow;
    ASSERT_TRUE(second && second->isVisible());
    EXPECT_TRUE(ServedFrom(second->DriveRecord(), ThreeVolumes())) << "the disk chosen before was scanned";
    ShownMessages ending;
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 120000)) << ending.Joined().toStdString();
}

// The disk of FAT32, NTFS and exFAT volumes without a table, scanned from its
// tile: the deep scan meets all three former volumes. Every file saved from
// them holds the bytes fls and icat read at its volume's offset, every live
// file of the three is saved (the FAT root's too), and no file is counted as
// saved that was not written whole.
TEST_F(TablelessDisk, EachFormerVolumesFilesAreSavedWithItsOwnGeometry)
{
    ASSERT_TRUE(m_page && m_page->isVisible());
    ShownMessages messages;
    ScanResults* results = Scan(Disk(), messages);
    ASSERT_NE(results, nullptr) << messages.Joined().toStdString();
    messages.timer.stop();
    Shot(QStringLiteral("tableless-results"));
    ASSERT_NO_FATAL_FAILURE(ReadOriginals({QStringLiteral("fat"), QStringLiteral("ntfs"), QStringLiteral("exfat")}));
    ASSERT_EQ(m_live.size(), 11) << Joined(m_live.keys());

    Person person;
    const QString into = m_state.Folder() + QStringLiteral("/saved");
    RecoverInto(results, into, person);
    const Saved saved = Compare(into);
    const QString notice = person.messages.join(QLatin1Char('\n'));
    const QStringList cut = NamedBelow(person.messages, QStringLiteral("Kept as far as they were written"));
    std::printf("[ figure ] files of the three volumes saved equal to the outside reader: %d of %d written "
                "(%d live files of %d); %d claimed saved\n",
                static_cast<int>(saved.written.size() - saved.unequal.size()), static_cast<int>(saved.written.size()),
                static_cast<int>(m_live.size() - saved.missing.size()), static_cast<int>(m_live.size()),
                SavedCountIn(person.messages));
    EXPECT_EQ(saved.unequal, QStringList()) << notice.toStdString();
    EXPECT_EQ(saved.missing, QStringList()) << Joined(saved.written);
    // Saved files are those written whole; the others are named.
    EXPECT_EQ(saved.written.size(), SavedCountIn(person.messages) + cut.size()) << notice.toStdString();
}

// The same disk scanned a second time after Back, then that scan saved,
// reopened through Load Scan and recovered: the former FAT and exFAT
// volumes' files are found and saved with their bytes each time.
TEST_F(TablelessDisk, ScannedAgainAndReopenedTheFormerVolumesAreSavedAlike)
{
    ASSERT_TRUE(m_page && m_page->isVisible());
    ShownMessages messages;
    ScanResults* first = Scan(Disk(), messages);
    ASSERT_NE(first, nullptr) << messages.Joined().toStdString();
    ClickBack(first, false);
    ASSERT_TRUE(WaitFor([this] { return m_page->isVisible() && !pApp.m_bThreadBusy; }, 30000));
    ScanResults* second = Scan(Disk(), messages);
    ASSERT_NE(second, nullptr) << messages.Joined().toStdString();
    messages.timer.stop();
    ASSERT_NO_FATAL_FAILURE(ReadOriginals({QStringLiteral("fat"), QStringLiteral("exfat")}));
    ASSERT_EQ(m_live.size(), 8) << Joined(m_live.keys());

    Person again;
    RecoverInto(second, m_state.Folder() + QStringLiteral("/again"), again);
    const Saved scannedAgain = Compare(m_state.Folder() + QStringLiteral("/again"));
    EXPECT_EQ(scannedAgain.unequal, QStringList()) << Joined(again.messages);
    EXPECT_EQ(scannedAgain.missing, QStringList()) << Joined(scannedAgain.written);

    const QString scanFile = m_state.Folder() + QStringLiteral("/tableless.scan");
    ASSERT_TRUE(MarkAll(second));
    ASSERT_TRUE(SaveScanInto(second, scanFile));
    ScanResults* reopened = Reopened(second, scanFile);
    ASSERT_NE(reopened, nullptr);
    Person person;
    RecoverInto(reopened, m_state.Folder() + QStringLiteral("/reopened"), person);
    const Saved saved = Compare(m_state.Folder() + QStringLiteral("/reopened"));
    std::printf("[ figure ] former FAT and exFAT files saved equal to the outside reader: %d of %d after a second "
                "scan, %d of %d from the reopened scan\n",
                static_cast<int>(m_live.size() - scannedAgain.missing.size()), static_cast<int>(m_live.size()),
                static_cast<int>(m_live.size() - saved.missing.size()), static_cast<int>(m_live.size()));
    EXPECT_EQ(saved.unequal, QStringList()) << Joined(person.messages);
    EXPECT_EQ(saved.missing, QStringList()) << Joined(saved.written);
}

// The exFAT volume of a disk on which an HFS+ volume lay further in, deep
// scanned from its tile: the former volume's files, placed by its volume
// header, are saved with its bytes; so they are again once that scan has
// been saved, reopened through Load Scan and recovered, the place of the
// former volume kept in the saved scan.
TEST_F(FormerVolumeDisks, ReopenedTheFormerHfsVolumesFilesAreSavedWithItsBytes)
{
    ASSERT_TRUE(m_page && m_page->isVisible());
    const QString disk = Folder() + QStringLiteral("/hfs-in-exfat.img");
    const QString listing = QString::fromLatin1(FileBytes(Fixtures() + QStringLiteral("/hfs-in-exfat.img.former")));
    ASSERT_TRUE(listing.startsWith(QLatin1String("hfs "))) << listing.toStdString();
    const long long start = listing.section(QLatin1Char(' '), 1, 1).trimmed().toLongLong();
    QMultiHash<QString, QByteArray> theirs;   // by name
    for (const ListedItem& item : ListWithFls(disk, start)) {
        const QString name = item.path.section(QLatin1Char('/'), -1);
        if (!item.folder && !item.deleted && !name.startsWith(QLatin1Char('$')))
            theirs.insert(name, ReadWithIcat(disk, item.inode, start));
    }
    ASSERT_GT(theirs.size(), 20);

    // Of the files saved into `into`, those that bear a former file's name:
    // how many, and how many of them hold one such file's bytes.
    const auto compare = [&theirs](const QString& into, int& equal) {
        int named = 0;
        equal = 0;
        for (QDirIterator it(into, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            const QString name = QFileInfo(path).fileName();
            if (!theirs.contains(name))
                continue;
            ++named;
            if (theirs.values(name).contains(FileBytes(path)))
                ++equal;
            else
                ADD_FAILURE() << path.toStdString() << " saved with other bytes";
        }
        return named;
    };

    ShownMessages messages;
    ScanResults* results = Scan(disk, messages, true);
    ASSERT_NE(results, nullptr) << messages.Joined().toStdString();
    messages.timer.stop();
    ASSERT_TRUE(MarkAll(results));
    const QString scanFile = m_state.Folder() + QStringLiteral("/former-hfs.scan");
    ASSERT_TRUE(SaveScanInto(results, scanFile));
    ASSERT_TRUE(ResultsSettled(results));
    Person scanned;
    RecoverInto(results, m_state.Folder() + QStringLiteral("/scanned"), scanned);
    int equalScanned = 0;
    const int namedScanned = compare(m_state.Folder() + QStringLiteral("/scanned"), equalScanned);

    ScanResults* reopened = Reopened(results, scanFile);
    ASSERT_NE(reopened, nullptr);
    Person person;
    RecoverInto(reopened, m_state.Folder() + QStringLiteral("/reopened"), person);
    int equalReopened = 0;
    const int namedReopened = compare(m_state.Folder() + QStringLiteral("/reopened"), equalReopened);
    std::printf("[ figure ] former HFS+ files saved equal to the outside reader: %d of %d from the scan, %d of %d "
                "from the reopened scan (%d files)\n",
                equalScanned, namedScanned, equalReopened, namedReopened, static_cast<int>(theirs.size()));
    EXPECT_EQ(namedScanned, theirs.size());
    EXPECT_EQ(namedReopened, namedScanned) << Joined(person.messages);
}

// The HFS+ volume of a disk repartitioned over an NTFS volume, deep scanned
// from its tile, Back, and deep scanned again in the same run: each time the
// former volume's FILE records are listed under "NTFS Folders", and the
// second scan's Recover saves them with the bytes icat reads of the NTFS
// volume as it was.
TEST_F(FormerVolumeDisks, ADeepScanAgainListsTheFormerNtfsFilesAgain)
{
    ASSERT_TRUE(m_page && m_page->isVisible());
    const QString disk = Folder() + QStringLiteral("/hfs-after.img");
    const QString original = NtfsFixtures() + QStringLiteral("/ntfs-former.img");
    QMultiHash<QString, QByteArray> theirs;   // by name
    for (const ListedItem& item : ListWithFls(original, 0)) {
        const QString name = item.path.section(QLatin1Char('/'), -1);
        if (!item.folder && !item.deleted && !name.startsWith(QLatin1Char('$')))
            theirs.insert(name, ReadWithIcat(original, item.inode, 0));
    }
    ASSERT_EQ(theirs.size(), 5);
    const auto listedNtfsFiles = [] {
        int files = 0;
        for (const FoundItem& item : FoundItems())
            files += !item.folder && item.path.contains(QLatin1String("NTFS Folders/")) ? 1 : 0;
        return files;
    };

    ShownMessages messages;
    ScanResults* first = Scan(disk, messages, true);
    ASSERT_NE(first, nullptr) << messages.Joined().toStdString();
    const int firstListed = listedNtfsFiles();
    ClickBack(first, false);
    ASSERT_TRUE(WaitFor([this] { return m_page->isVisible() && !pApp.m_bThreadBusy; }, 30000));
    ScanResults* second = Scan(disk, messages, true);
    ASSERT_NE(second, nullptr) << messages.Joined().toStdString();
    messages.timer.stop();
    const int secondListed = listedNtfsFiles();
    ASSERT_TRUE(MarkAll(second));
    Person person;
    const QString into = m_state.Folder() + QStringLiteral("/again");
    RecoverInto(second, into, person);
    int equal = 0;
    for (QDirIterator it(into, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/NTFS Folders/")) && theirs.values(QFileInfo(path).fileName()).contains(FileBytes(path)))
            ++equal;
    }
    std::printf("[ figure ] former NTFS files listed: %d by the first deep scan, %d by the second; %d of %d saved "
                "equal to the outside reader\n",
                firstListed, secondListed, equal, static_cast<int>(theirs.size()));
    EXPECT_GE(firstListed, theirs.size());
    EXPECT_EQ(secondListed, firstListed);
    EXPECT_EQ(equal, theirs.size()) << Joined(person.messages);
}
