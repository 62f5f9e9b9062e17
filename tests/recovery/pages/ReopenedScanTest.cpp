// Paths that reopen or repeat work, each with a second disk of the same size
// listed before the scanned one: the volume is scanned from the drive page,
// its scan saved, Back, Load Scan, Recover, then everything recovered; every
// saved file is compared with what the sleuth kit reads from the scanned
// image. A drive list that cannot tell two disks apart (no serial numbers,
// as with loop devices and many card readers) must not lead the save to the
// other disk's bytes.
#include "platform/DeviceNames.h"
#include "platform/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "recovery/widgets/DriveTile.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One case: the image scanned, the image of the same size listed before it,
// and where the scanned image's file system starts for the sleuth kit.
struct Reopening
{
    std::string name;
    std::string scanned;
    std::string other;
    long long fsSector = 0;
    enum Path
    {
        Reopened,
        // The other disk holds the same volume (a copy): nothing tells the
        // two apart, so the reload is refused and nothing is saved.
        BesideItsCopy,
        // The scanned disk is detached after the reload and attached again
        // under another name: the save is refused, nothing is written.
        AttachedAgain,
    } path = Reopened;
};

void PrintTo(const Reopening& row, std::ostream* os)
{
    *os << row.name;
}

QString Fixture(const std::string& path)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/") + QString::fromStdString(path);
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first listed volume record of the disk served from `image`.
const tagDriveInfo* VolumeOf(const QString& image)
{
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
        if (r->dwParentId != 0 && QFileInfo(DeviceNames::Resolve(DevicePathOf(r))) == QFileInfo(image))
            return r;
    return nullptr;
}

CustomDriveWidget* TileOf(DriveListWindow* page, const tagDriveInfo* record)
{
    for (CustomDriveWidget* tile : qAsConst(page->m_listDriveTiles))
        if (record && tile->GetCustomDriveID() == QString::number(record->dwId))
            return tile;
    return nullptr;
}

LoadScanWindow* ShownLoadScanWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<LoadScanWindow*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

// Files saved below a folder, by path relative to it.
QStringList SavedPaths(const QString& folder)
{
    QStringList paths;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        paths << it.next().mid(folder.size() + 1);
    return paths;
}

class ReopenedScan : public ::testing::TestWithParam<Reopening>
{
protected:
    void SetUp() override
    {
        pApp.m_strAppPlistPath = m_state.Folder() + QStringLiteral("/App.plist");
        WritePageKeys(pApp.m_strAppPlistPath, false, true);
        pApp.m_nEdition = 16;
    }
    void TearDown() override
    {
        delete pApp.m_pDriveListWindow;
        pApp.m_pDriveListWindow = nullptr;
        DiskFacts::SetImageFolder(QString());
    }

    // The two disks: the other first in the list, the scanned one after it.
    bool ServeDisks(const Reopening& row)
    {
        m_disks = m_state.Folder() + QStringLiteral("/disks");
        QDir().mkpath(m_disks);
        m_scanned = m_disks + QStringLiteral("/b-scanned.img");
        const QString other = m_disks + QStringLiteral("/a-other.img");
        if (!QFile::copy(Fixture(row.scanned), m_scanned) || !QFile::copy(Fixture(row.other), other))
            return false;
        if (QFileInfo(m_scanned).size() != QFileInfo(other).size())
            return false;
        DiskFacts::SetImageFolder(m_disks);
        BuildDriveList();
        return true;
    }

    WidgetTestState m_state;
    QString m_disks;
    QString m_scanned;
};

}  // namespace

TEST_P(ReopenedScan, SavesTheScannedDisksBytesBesideATwinOfItsSize)
{
    const Reopening& row = GetParam();
    ASSERT_TRUE(ServeDisks(row));
    const tagDriveInfo* volume = VolumeOf(m_scanned);
    ASSERT_NE(volume, nullptr);
    const tagDriveInfo* twin = VolumeOf(m_disks + QStringLiteral("/a-other.img"));
    ASSERT_NE(twin, nullptr);
    // The hard case: the drive list tells the two apart by nothing it keeps,
    // and the other comes first.
    ASSERT_EQ(QByteArray(volume->szSerialNumber), QByteArray(twin->szSerialNumber));
    bool twinFirst = false;
    for (const tagDriveInfo* r = pDriveListStart; r && r != volume; r = r->pNext)
        twinFirst = twinFirst || r == twin;
    ASSERT_TRUE(twinFirst);

    auto* page = new DriveListWindow;
    pApp.m_pDriveListWindow = page;
    page->show();
    CustomDriveWidget* tile = TileOf(page, volume);
    ASSERT_NE(tile, nullptr);
    tile->m_pDriveButton->click();
    page->m_pScanButton->click();
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 120000));
    CompletionDialog()->close();
    ScanResults* results = pApp.m_pResultsWindow;
    ASSERT_NE(results, nullptr);

    // Save Scan: the file dialog, then the notice.
    const QString scanFile = m_state.Folder() + QStringLiteral("/reopened.scan");
    AnswerNextModal([scanFile](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        files->selectFile(scanFile);
        QMetaObject::invokeMethod(files, "accept");
    });
    QString notice;
    AnswerNextModal([&notice](QDialog* dialog) {
        if (auto* edit = dialog->findChild<QTextEdit*>())
            notice = edit->toPlainText();
        dialog->done(0);
    });
    results->m_actSaveScan->trigger();
    ASSERT_TRUE(WaitFor([&notice] { return !notice.isEmpty() && !pApp.m_bThreadBusy; }, 60000));
    ASSERT_TRUE(notice.contains(QStringLiteral("saved successfully"))) << notice.toStdString();

    // Back to the drive page, Load Scan, the saved scan, Recover.
    results->m_btnBack->click();
    ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 5000));
    page->m_pLoadScanAction->trigger();
    LoadScanWindow* load = ShownLoadScanWindow();
    ASSERT_NE(load, nullptr);
    QTreeWidget* list = load->m_pSavedScanList;
    QTreeWidgetItem* listed = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (int i = 0; i < list->topLevelItemCount() && !listed; ++i)
            if (list->topLevelItem(i)->text(LoadScanWindow::PathColumn) == scanFile)
                listed = list->topLevelItem(i);
        return listed != nullptr;
    }, 30000));
    list->scrollToItem(listed);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(listed).center());
    ASSERT_EQ(load->m_strSelectedPath, scanFile);
    ASSERT_TRUE(load->m_pRecoverButton->isEnabled());
    // A refusal is read and closed; the watch ends with the window.
    QString refusal;
    QTimer refusals;
    QObject::connect(&refusals, &QTimer::timeout, [&refusal] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (auto* edit = dialog->findChild<QTextEdit*>())
                refusal = edit->toPlainText();
            dialog->done(0);
        }
    });
    refusals.start(50);
    QTest::mouseClick(load->m_pRecoverButton, Qt::LeftButton);
    if (row.path == Reopening::BesideItsCopy) {
        ASSERT_TRUE(WaitFor([&refusal] { return !refusal.isEmpty(); }, 60000));
        EXPECT_TRUE(refusal.contains(QStringLiteral("More than one connected drive could be the media")))
            << refusal.toStdString();
        EXPECT_TRUE(load->isVisible());
        EXPECT_EQ(pApp.m_pResultsWindow, results) << "a reload was started";
        std::printf("[ figure ] %s: refused, 0 files saved\n", row.name.c_str());
        load->hide();
        page->hide();
        return;
    }
    ASSERT_TRUE(WaitFor([load] { return !load->isVisible(); }, 60000)) << refusal.toStdString();
    refusals.stop();
    ScanResults* reopened = pApp.m_pResultsWindow;
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(WaitForThread(reopened->m_threadScanInfo));
    // The reload ends as a scan does, with its notice of what was found.
    ASSERT_TRUE(WaitFor([] { return CompletionDialog() != nullptr; }, 30000));
    CompletionDialog()->close();
    ASSERT_TRUE(WaitFor([reopened] {
        return reopened->RecoverButton->isEnabled() && !pApp.m_bShowingItems && !pApp.m_bThumbnailsLoading
               && !pApp.m_bMarkingChildren;
    }, 30000)) << "showing " << int(pApp.m_bShowingItems) << " enabled " << reopened->RecoverButton->isEnabled();

    if (row.path == Reopening::AttachedAgain) {
        ASSERT_TRUE(QFile::rename(m_scanned, m_disks + QStringLiteral("/c-scanned.img")));
        m_scanned = m_disks + QStringLiteral("/c-scanned.img");
        BuildDriveList();
    }

    // Everything found starts marked: Recover saves it all.
    QTemporaryDir into;
    Person person;
    person.destination = into.path();
    person.renameAll = true;
    person.Watch();
    QTest::mouseClick(reopened->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&person] { return person.finished; }, 120000)) << "the save did not end";
    EXPECT_TRUE(WaitForThread(reopened->m_threadSaving));
    if (row.path == Reopening::AttachedAgain) {
        EXPECT_TRUE(person.messages.join(QLatin1Char('|')).contains(QStringLiteral("The scanned disk has changed.")))
            << person.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(SavedPaths(into.path()), QStringList());
        std::printf("[ figure ] %s: %d files saved after the disk came back under another name\n", row.name.c_str(),
                    int(SavedPaths(into.path()).size()));
        reopened->hide();
        page->hide();
        return;
    }

    // Every live file the sleuth kit lists, saved under its path with its bytes.
    const QString root = into.path() + QStringLiteral("/#Root/");
    const QStringList saved = SavedPaths(into.path());
    int counted = 0, equal = 0;
    for (const ListedItem& item : ListWithFls(m_scanned, row.fsSector)) {
        if (item.folder || item.deleted || !QFileInfo::exists(root + item.path))
            continue;
        ++counted;
        if (Bytes(root + item.path) == ReadWithIcat(m_scanned, item.inode, row.fsSector))
            ++equal;
        else
            ADD_FAILURE() << "not the scanned disk's bytes: " << item.path.toStdString();
    }
    std::printf("[ figure ] %s: %d of %d files equal to icat (%d saved)\n", row.name.c_str(), equal, counted,
                static_cast<int>(saved.size()));
    EXPECT_GT(counted, 0) << person.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(equal, counted);
    reopened->hide();
    page->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, ReopenedScan,
    ::testing::Values(Reopening{"Fat16", "fat/fat16.img", "fat/fat16-archive.img"},
                      Reopening{"ExFat", "exfat/exfat-packed.img", "exfat/exfat-4k.img"},
                      Reopening{"Ntfs", "ntfs-sweep/s512-c4096.img", "ntfs-sweep/s512-c2048.img"},
                      Reopening{"Fat16BesideItsCopy", "fat/fat16.img", "fat/fat16.img", 0, Reopening::BesideItsCopy},
                      Reopening{"Fat16AttachedAgain", "fat/fat16.img", "fat/fat16-archive.img", 0,
                                Reopening::AttachedAgain}),
    [](const ::testing::TestParamInfo<Reopening>& info) { return info.param.name; });
