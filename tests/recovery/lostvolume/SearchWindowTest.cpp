// The lost-volume window as a person uses it: choose the wiped disk, Search,
// the found volumes appear under it; Stop on a long search; Scan a found FAT
// volume into the results window.
#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFacts.h"
#include "platform/plist/PlistFormat.h"
#include "platform/tools/ToolRunner.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/Translations.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "recovery/scaninfo/SavedScanList.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/PasswordDialogs.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/widgets/Switches.h"
#include "recovery/widgets/TitleBarButtons.h"
#include "tests/recovery/lostvolume/LostVolumeImages.h"
#include "tests/recovery/lostvolume/LostVolumeWindow.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/FoundItems.h"
#include "tests/support/TestDiskNames.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Column = SearchLostVolume::Column;

// The lost-volume rows under a disk row, in tree order: kind 3 in the
// search's view, 2 in a reopened file's.
QList<QTreeWidgetItem*> LostRows(QTreeWidgetItem* disk, const char* kind = "3")
{
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < disk->childCount(); ++i) {
        if (disk->child(i)->text(Column::IdTypeColumn) == QLatin1String(kind))
            rows << disk->child(i);
    }
    return rows;
}

QTreeWidgetItem* DiskRow(QTreeWidget* tree, const QString& fileName)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(Column::NameColumn).contains(fileName))
            return tree->topLevelItem(i);
    }
    return nullptr;
}

// Answers the next question box with the button `pick` chooses.
void AnswerQuestion(std::function<QPushButton*(ExtendedMessageDlg*)> pick, QString* text = nullptr)
{
    AnswerNextModal([pick, text](QDialog* dialog) {
        auto* question = qobject_cast<ExtendedMessageDlg*>(dialog);
        if (!question) {
            dialog->reject();
            return;
        }
        if (text)
            *text = question->textEdit->toPlainText();
        QPushButton* button = pick(question);
        button->setChecked(true);
        question->accept();
    });
}

class SearchWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_strAppPlistPath = m_state.Folder() + QStringLiteral("/App.plist");
        WritePageKeys(pApp.m_strAppPlistPath, true, false);
        pApp.m_nEdition = 16;
        // The folder of disks: the wiped disk, and a large empty one whose
        // search lasts long enough to be stopped.
        const QString disks = m_state.Folder() + QStringLiteral("/disks");
        QDir().mkpath(disks);
        ASSERT_TRUE(QFile::link(LostVolumeImage(QStringLiteral("wiped.img")), disks + QStringLiteral("/wiped.img")));
        QFile big(disks + QStringLiteral("/large.img"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(64LL << 30));
        big.close();
        DiskFacts::SetImageFolder(disks);
        BuildDriveList();
        m_window = new SearchLostVolume(nullptr);
        m_window->show();
        m_window->ShowDriveList();
    }
    void TearDown() override
    {
        pApp.m_bStopProcess = 1;
        m_window->m_SearchThread.wait();
        pApp.m_bStopProcess = 0;
        delete m_window;
        pApp.m_pCurrentDrive = nullptr;
        DiskFacts::SetImageFolder(QString());
        FreeDriveList();
    }

    // Chooses a disk and presses Search; unless told otherwise the end notice
    // is closed and its text kept.
    void SearchDisk(const QString& fileName, bool catchEnd = true)
    {
        QTreeWidgetItem* disk = DiskRow(m_window->m_pDriveTree, fileName);
        ASSERT_NE(disk, nullptr);
        ClickRow(m_window->m_pDriveTree, disk);
        ASSERT_TRUE(m_window->m_pSearchButton->isEnabled());
        if (catchEnd)
            CatchNextMessage(&m_endText);
        QTest::mouseClick(m_window->m_pSearchButton, Qt::LeftButton);
    }

    // Searches the wiped disk, chooses the row of `chosen` (the first found
    // volume, or the disk of that name), saves the search and opens Load Scan:
    // its row for the file names the searched disk.
    void ListSavedSearchWithRowChosen(const QString& chosen);

    WidgetTestState m_state;
    SearchLostVolume* m_window = nullptr;
    QString m_endText;
};

} // namespace

TEST_F(SearchWindow, SearchListsTheLostVolumesUnderTheDiskAndScansOne)
{
    // Before a search the disk shows none of its volumes: its partition table is gone.
    QTreeWidgetItem* disk = DiskRow(m_window->m_pDriveTree, QStringLiteral("wiped"));
    ASSERT_NE(disk, nullptr);
    EXPECT_TRUE(LostRows(disk).isEmpty());
    EXPECT_FALSE(m_window->m_pSearchButton->isEnabled());

    SearchDisk(QStringLiteral("wiped"));
    EXPECT_TRUE(m_window->m_pStopButton->isVisible());
    EXPECT_FALSE(m_window->m_pSearchButton->isVisible());
    Shot(QStringLiteral("hG-lost-volume-searching"));
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 2 && !pApp.m_bThreadBusy; }, 120000));
    EXPECT_TRUE(m_endText.contains(QStringLiteral("Process Completed."))) << m_endText.toStdString();
    EXPECT_TRUE(m_endText.contains(QStringLiteral("Total Lost/Deleted Volumes Found: 5"))) << m_endText.toStdString();
    EXPECT_EQ(m_window->m_pHeadingLabel->text(), QStringLiteral("Select Lost Volume to Recover Data"));

    disk = DiskRow(m_window->m_pDriveTree, QStringLiteral("wiped"));
    ASSERT_NE(disk, nullptr);
    const QList<QTreeWidgetItem*> lost = LostRows(disk);
    ASSERT_EQ(lost.size(), 5);
    QStringList systems;
    // Each volume by the label it carries; the unlabelled HFS+ one by its number.
    const QStringList lostNames = {QStringLiteral("LOSTFAT16"), QStringLiteral("LOSTFAT32"), QStringLiteral("LOSTEXFAT"),
                                   QStringLiteral("LOSTNTFS"), QStringLiteral("Lost Volume 5")};
    for (int i = 0; i < lost.size(); ++i) {
        QTreeWidgetItem* row = lost.at(i);
        EXPECT_EQ(row->text(Column::NameColumn), lostNames.value(i));
        EXPECT_EQ(row->text(Column::KindColumn), QStringLiteral("Lost Volume"));
        EXPECT_EQ(row->text(Column::IdTypeColumn), QStringLiteral("3"));
        systems << row->text(Column::FileSystemColumn);
    }
    EXPECT_EQ(systems, QStringList({QStringLiteral("FAT"), QStringLiteral("FAT32"), QStringLiteral("ExFAT"),
                                    QStringLiteral("NTFS"), QStringLiteral("HFS+")}));
    EXPECT_EQ(lost.at(0)->text(Column::StartColumn).trimmed(), QStringLiteral("2048"));
    EXPECT_TRUE(m_window->m_pScanButton->isVisible());
    EXPECT_FALSE(m_window->m_pScanButton->isEnabled());
    Shot(QStringLiteral("hG-lost-volume-found"));

    // Scan the FAT16 volume: the results window lists its file.
    ClickRow(m_window->m_pDriveTree, lost.at(0));
    ASSERT_TRUE(m_window->m_pScanButton->isEnabled());
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    EXPECT_EQ(pApp.m_pCurrentDrive->dwVolumeKind, 1u);
    QTest::mouseClick(m_window->m_pScanButton, Qt::LeftButton);
    ScanResults* results = pApp.m_pResultsWindow;
    ASSERT_NE(results, nullptr);
    EXPECT_FALSE(m_window->isVisible());
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 60000));
    CompletionDialog()->close();
    QStringList names;
    for (const FoundItem& item : FoundItems())
        names << item.path;
    EXPECT_TRUE(names.contains(QStringLiteral("NOTE16.TXT")) || names.contains(QStringLiteral("/NOTE16.TXT")))
        << names.join(QLatin1Char(' ')).toStdString();
    Shot(QStringLiteral("hG-lost-volume-results"));
    results->hide();
}

// Stop's question holds the search where it stands until it is answered: No
// lets it go on, Yes ends it.
TEST_F(SearchWindow, StopEndsTheSearchWithProcessAborted)
{
    SearchDisk(QStringLiteral("large"), false);
    ASSERT_TRUE(m_window->m_SearchThread.isRunning() || pApp.m_bThreadBusy);
    ASSERT_TRUE(WaitFor([this] { return !m_window->m_pSectorLabel->text().isEmpty(); }, 10000));
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        bool asked = false;
        bool stoodStill = false;
        QString lineAnswered;
        AnswerNextModal([&](QDialog* dialog) {
            auto* question = qobject_cast<ExtendedMessageDlg*>(dialog);
            ASSERT_NE(question, nullptr);
            asked = true;
            const QString line = m_window->m_pSectorLabel->text();
            QPointer<ExtendedMessageDlg> asking = question;
            // Answered a while later from the question's own loop: what the
            // search does meanwhile shows on the window.
            QTimer::singleShot(300, [&, asking, line, yes] {
                lineAnswered = m_window->m_pSectorLabel->text();
                stoodStill = m_window->m_SearchThread.isRunning() && line == lineAnswered;
                if (asking)
                    QTest::mouseClick(yes ? asking->YesButton : asking->NoButton, Qt::LeftButton);
            });
        });
        QTest::mouseClick(m_window->m_pStopButton, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !lineAnswered.isEmpty(); }, 10000));
        EXPECT_TRUE(asked);
        EXPECT_TRUE(stoodStill) << "the search went on under its question";
        if (!yes) {
            EXPECT_TRUE(WaitFor([&] { return m_window->m_pSectorLabel->text() != lineAnswered; }, 10000))
                << "No did not let the search go on";
        }
    }
    // The end notice comes once the thread has seen the stop.
    CatchNextMessage(&m_endText);
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 1 && !pApp.m_bThreadBusy; }, 60000));
    EXPECT_TRUE(m_endText.contains(QStringLiteral("Process Aborted."))) << m_endText.toStdString();
    EXPECT_TRUE(m_endText.contains(QStringLiteral("Total Lost/Deleted Volumes Found: 0"))) << m_endText.toStdString();
    EXPECT_FALSE(m_window->m_pForwardButton->isEnabled());
    EXPECT_FALSE(m_window->m_pStopButton->isVisible());
}

// A stop that lands as the thread starts, before it has read a sector: the
// notice counts nothing found, not the volumes an earlier search counted.
TEST_F(SearchWindow, StopAsTheSearchStartsCountsNoVolumes)
{
    pApp.m_nLostVolumeCount = 5;
    const QMetaObject::Connection stop = QObject::connect(
        &m_window->m_SearchThread, &QSearchVolumeThread::ShowSearchVolProgress, &m_window->m_SearchThread,
        [] { pApp.m_bStopProcess = 1; },
        Qt::DirectConnection);
    SearchDisk(QStringLiteral("large"));
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 1 && !pApp.m_bThreadBusy; }, 60000));
    QObject::disconnect(stop);
    EXPECT_TRUE(m_endText.contains(QStringLiteral("Process Aborted."))) << m_endText.toStdString();
    EXPECT_TRUE(m_endText.contains(QStringLiteral("Total Lost/Deleted Volumes Found: 0"))) << m_endText.toStdString();
}

TEST_F(SearchWindow, SecondSearchAsksAndFreshSearchReplacesTheList)
{
    SearchDisk(QStringLiteral("wiped"));
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 2 && !pApp.m_bThreadBusy; }, 120000));
    const std::vector<tagDriveInfo*> before = LostRecords();
    ASSERT_EQ(before.size(), 5u);
    QTreeWidgetItem* disk = DiskRow(m_window->m_pDriveTree, QStringLiteral("wiped"));
    ClickRow(m_window->m_pDriveTree, disk);
    QString question;
    AnswerQuestion([](ExtendedMessageDlg* dialog) { return dialog->ProceedButton; }, &question);
    CatchNextMessage(&m_endText);
    // The question comes first; the end notice after the new search.
    QTest::mouseClick(m_window->m_pSearchButton, Qt::LeftButton);
    EXPECT_TRUE(question.contains(QStringLiteral("already contains lost/deleted volume(s) list?")));
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 2 && !pApp.m_bThreadBusy; }, 120000));
    EXPECT_EQ(LostRecords().size(), 5u);
    disk = DiskRow(m_window->m_pDriveTree, QStringLiteral("wiped"));
    ASSERT_NE(disk, nullptr);
    const QList<QTreeWidgetItem*> lost = LostRows(disk);
    ASSERT_EQ(lost.size(), 5);
    EXPECT_EQ(lost.at(0)->text(Column::NameColumn), QStringLiteral("LOSTFAT16"));

    // Back offers to save the unsaved result first; No takes the lost
    // volumes out of the drive list.
    QSignalSpy back(m_window, &SearchLostVolume::OnGoBack);
    QString offer;
    AnswerQuestion([](ExtendedMessageDlg* dialog) { return dialog->NoButton; }, &offer);
    QTest::mouseClick(m_window->m_pBackButton, Qt::LeftButton);
    EXPECT_TRUE(offer.contains(QStringLiteral("Save Scan Information for Lost Volumes?"))) << offer.toStdString();
    EXPECT_EQ(back.count(), 1);
    EXPECT_TRUE(LostRecords().empty());
}

// The existing-list question closed with Escape keeps the old list: each
// search adds only what is not listed yet, and the window lists every volume
// once, the kept ones and the new ones, with Save Scan offering them all.
TEST_F(SearchWindow, EscapeOnTheQuestionKeepsTheListAndAddsTheNewVolumesOnce)
{
    // A first search stopped once two volumes are found.
    const QMetaObject::Connection stop = QObject::connect(
        &m_window->m_SearchThread, &QSearchVolumeThread::VolumeFoundCount, &m_window->m_SearchThread,
        [](unsigned int count) {
            if (count >= 2)
                pApp.m_bStopProcess = 1;
        },
        Qt::DirectConnection);
    SearchDisk(QStringLiteral("wiped"));
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 1 && !pApp.m_bThreadBusy; }, 120000));
    QObject::disconnect(stop);
    ASSERT_EQ(LostRecords().size(), 2u);
    const QStringList lostNames = {QStringLiteral("LOSTFAT16"), QStringLiteral("LOSTFAT32"), QStringLiteral("LOSTEXFAT"),
                                   QStringLiteral("LOSTNTFS"), QStringLiteral("Lost Volume 5")};
    // Then the rest of the disk found, then nothing new.
    for (const char* found : {"Total Lost/Deleted Volumes Found: 3", "Total Lost/Deleted Volumes Found: 0"}) {
        SCOPED_TRACE(found);
        ClickRow(m_window->m_pDriveTree, DiskRow(m_window->m_pDriveTree, QStringLiteral("wiped")));
        QString question;
        AnswerNextModal([&question](QDialog* dialog) {
            if (auto* asked = qobject_cast<ExtendedMessageDlg*>(dialog))
                question = asked->textEdit->toPlainText();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        CatchNextMessage(&m_endText);
        QTest::mouseClick(m_window->m_pSearchButton, Qt::LeftButton);
        EXPECT_TRUE(question.contains(QStringLiteral("already contains lost/deleted volume(s) list?")))
            << question.toStdString();
        ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 2 && !pApp.m_bThreadBusy; }, 120000));
        EXPECT_TRUE(m_endText.contains(QLatin1String(found))) << m_endText.toStdString();

        const std::vector<tagDriveInfo*> records = LostRecords();
        ASSERT_EQ(records.size(), 5u);
        QTreeWidgetItem* disk = DiskRow(m_window->m_pDriveTree, QStringLiteral("wiped"));
        ASSERT_NE(disk, nullptr);
        QStringList names;
        QStringList rowIds;
        for (QTreeWidgetItem* row : LostRows(disk)) {
            names << row->text(Column::NameColumn);
            rowIds << row->text(Column::IdColumn);
        }
        QStringList recordIds;
        QList<unsigned long long> starts;
        for (const tagDriveInfo* record : records) {
            recordIds << QString::number(record->dwId);
            starts << record->llStartSector;
        }
        EXPECT_EQ(names, lostNames) << names.join(QLatin1String(", ")).toStdString();
        EXPECT_EQ(rowIds, recordIds);
        EXPECT_EQ(m_window->m_startSectors, starts);
        EXPECT_TRUE(m_window->m_pSaveScanAction->isEnabled());
    }
}

// A fresh search that ends before it finds a volume leaves nothing to save:
// Save Scan is off and leaving does not offer to save the volumes gone.
TEST_F(SearchWindow, FreshSearchThatFindsNothingLeavesNothingToSave)
{
    SearchDisk(QStringLiteral("wiped"));
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 2 && !pApp.m_bThreadBusy; }, 120000));
    ASSERT_TRUE(m_window->m_pSaveScanAction->isEnabled());
    ClickRow(m_window->m_pDriveTree, DiskRow(m_window->m_pDriveTree, QStringLiteral("wiped")));
    const QMetaObject::Connection stop = QObject::connect(
        &m_window->m_SearchThread, &QSearchVolumeThread::ShowSearchVolProgress, &m_window->m_SearchThread,
        [] { pApp.m_bStopProcess = 1; }, Qt::DirectConnection);
    AnswerQuestion([](ExtendedMessageDlg* dialog) { return dialog->ProceedButton; });
    CatchNextMessage(&m_endText);
    QTest::mouseClick(m_window->m_pSearchButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 1 && !pApp.m_bThreadBusy; }, 60000));
    QObject::disconnect(stop);
    ASSERT_TRUE(m_endText.contains(QStringLiteral("Total Lost/Deleted Volumes Found: 0"))) << m_endText.toStdString();
    EXPECT_TRUE(LostRecords().empty());
    Shot(QStringLiteral("hG-lost-volume-fresh-search-found-nothing"));
    EXPECT_FALSE(m_window->m_pSaveScanAction->isEnabled());

    QSignalSpy back(m_window, &SearchLostVolume::OnGoBack);
    {
        DialogCatcher catcher;
        m_window->OnSaveScanWindow();
        QTest::mouseClick(m_window->m_pBackButton, Qt::LeftButton);
        EXPECT_TRUE(catcher.m_shown.isEmpty()) << catcher.m_shown.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(back.count(), 1);
}

// A volume belongs to its own disk only: disk1 does not gather disk10's volumes.
TEST(SearchWindowMembership, MatchesWholeDiskNames)
{
    tagDriveInfo disk1{}, disk10{}, volume{};
    disk1.dwDevicePathLength = PutUtf16(disk1.wszDevicePath, 64, QStringLiteral("/dev/rdisk1"));
    disk10.dwDevicePathLength = PutUtf16(disk10.wszDevicePath, 64, QStringLiteral("/dev/rdisk10"));
    volume.dwParentId = 7;
    struct Case
    {
        const char* path;
        bool extensionRequired;
        bool inDisk1;
        bool inDisk10;
    };
    const Case cases[] = {
        {"/dev/rdisk1", false, true, false},
        {"/dev/rdisk10", false, false, true},
        {"/dev/rdisk1s2", true, true, false},
        {"/dev/rdisk10s2", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        volume.dwDevicePathLength = PutUtf16(volume.wszDevicePath, 64, QLatin1String(c.path));
        volume.bSIPRestricted = c.extensionRequired;
        EXPECT_EQ(SearchLostVolume::BelongsToDisk(&volume, &disk1), c.inDisk1);
        EXPECT_EQ(SearchLostVolume::BelongsToDisk(&volume, &disk10), c.inDisk10);
    }
}

// A locked Core Storage volume clicked in the tree asks for its passphrase.
// This system has no Core Storage: the tool's stand-in refuses and the user
// is told so; a wrong passphrase or Cancel also drop the selection; a
// passphrase never appears in the tool's arguments.
TEST_F(SearchWindow, LockedCoreStorageVolumeIsUnlockedOrTheSelectionDropped)
{
    QTreeWidgetItem* diskRow = DiskRow(m_window->m_pDriveTree, QStringLiteral("wiped"));
    ASSERT_NE(diskRow, nullptr);
    tagDriveInfo* disk = nullptr;
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwId == diskRow->text(Column::IdColumn).toUInt())
            disk = record;
    }
    ASSERT_NE(disk, nullptr);
    auto* volume = static_cast<tagDriveInfo*>(calloc(1, sizeof(tagDriveInfo)));
    std::memcpy(volume->wszDevicePath, disk->wszDevicePath, sizeof volume->wszDevicePath);
    volume->dwDevicePathLength = disk->dwDevicePathLength;
    volume->dwNameLength = PutUtf16(volume->wszVolumeName, 128, QStringLiteral("Secret"));
    PutUtf16(volume->wszDisplayName, 128, QStringLiteral("Secret"));
    PutLatin1(volume->szFileSystemName, 15, QStringLiteral("HFS+"));
    volume->dwId = dwGlobalId++;
    volume->dwParentId = disk->dwId;
    volume->bCoreStorage = 1;
    const QString identifier = QStringLiteral("5A4E3C2B-0000-1111-2222-333344445555");
    PutLatin1(volume->szLogicalVolumeUUID, 63, identifier);
    AppendToDriveList(volume);
    m_window->ShowDriveList();

    const QString failed = QStringLiteral("Logical Volume failed to unlock.");
    const struct
    {
        const char* what;
        bool standIn;       // a hand-written answer in place of this system's
        const char* printed;
        bool unlock;        // Unlock pressed, else Cancel
        const char* message;
    } cases[] = {
        {"this system", false, "", true, "Core Storage volumes cannot be unlocked on this system."},
        {"wrong passphrase", true, "Started CoreStorage operation\nError: -69749: Unable to unlock\n", true,
         "The password entered might be wrong."},
        {"cancel", true, "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList seenArgs;
        QByteArray seenInput;
        if (c.standIn) {
            const QString printed = QLatin1String(c.printed);
            ToolRunner::SetInputStandIn(QStringLiteral("diskutil"), [&seenArgs, &seenInput, printed](const QStringList& args, const QByteArray& input) {
                seenArgs = args;
                seenInput = input;
                return ToolOutput::Printed(printed, 1);
            });
        }
        QString message;
        const bool unlock = c.unlock;
        AnswerNextModal([&message, unlock](QDialog* dialog) {
            auto* ask = qobject_cast<EFSPasswordDlg*>(dialog);
            ASSERT_NE(ask, nullptr);
            QTest::keyClicks(ask->PasswordLineEdit, QStringLiteral("pass phrase"));
            if (!unlock) {
                ask->CancelButton->click();
                return;
            }
            CatchNextMessage(&message);
            ask->UnlockButton->click();
        });
        QTreeWidgetItem* wiped = DiskRow(m_window->m_pDriveTree, QStringLiteral("wiped"));
        ASSERT_NE(wiped, nullptr);
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < wiped->childCount(); ++i) {
            if (wiped->child(i)->text(Column::IdColumn).toUInt() == volume->dwId)
                row = wiped->child(i);
        }
        ASSERT_NE(row, nullptr);
        ClickRow(m_window->m_pDriveTree, row);
        ToolRunner::SetInputStandIn(QStringLiteral("diskutil"), {});
        EXPECT_TRUE(message.contains(QLatin1String(c.message))) << message.toStdString();
        if (*c.message && QLatin1String(c.message) != failed) {
            EXPECT_TRUE(message.contains(failed)) << message.toStdString();
        }
        EXPECT_EQ(pApp.m_pCurrentDrive, nullptr);
        EXPECT_TRUE(m_window->m_pDriveTree->selectedItems().isEmpty());
        EXPECT_FALSE(m_window->m_pScanButton->isEnabled());
        EXPECT_FALSE(m_window->m_pForwardButton->isEnabled());
        if (c.standIn && c.unlock) {
            EXPECT_EQ(seenArgs, (QStringList{QStringLiteral("corestorage"), QStringLiteral("unlockVolume"), identifier,
                                             QStringLiteral("-stdinpassphrase")}));
            EXPECT_EQ(seenInput, QByteArray("pass phrase\n"));
        } else if (c.standIn) {
            EXPECT_TRUE(seenArgs.isEmpty());
        }
    }
}

namespace {

// Answers the next file dialog with `path`, as a person who types it and
// presses Save would; the next message box's text goes to `message`.
void ChooseFileThenRead(const QString& path, QString* message)
{
    AnswerNextModal([path, message](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        files->selectFile(path);
        CatchNextMessage(message);
        // Past the dialog's own replace question: what follows is the window's.
        static_cast<QDialog*>(files)->done(QDialog::Accepted);
    });
}

// The row of the Load Scan list that lists the file at `path`, or null.
QTreeWidgetItem* ListedScan(const LoadScanWindow& load, const QString& path)
{
    for (int i = 0; i < load.m_pSavedScanList->topLevelItemCount(); ++i)
        if (load.m_pSavedScanList->topLevelItem(i)->text(LoadScanWindow::PathColumn) == path)
            return load.m_pSavedScanList->topLevelItem(i);
    return nullptr;
}

} // namespace

// The found volumes are saved to a lost-volume scan file, never onto the
// searched image; Load Scan lists the file and reopens it in a new window.
TEST_F(SearchWindow, SaveScanWritesAFileThatLoadScanListsAndReopens)
{
    SearchDisk(QStringLiteral("wiped"));
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 2 && !pApp.m_bThreadBusy; }, 120000));
    ASSERT_TRUE(m_window->m_pSaveScanAction->isEnabled());

    // The searched image itself as the destination: refused, the image untouched.
    const QString image = QFileInfo(LostVolumeImage(QStringLiteral("wiped.img"))).canonicalFilePath();
    const QFileInfo imageBefore(image);
    pApp.m_bLostVolumeSaving = 0;
    QString refusal;
    ChooseFileThenRead(image, &refusal);
    m_window->m_pSaveScanAction->trigger();
    EXPECT_TRUE(refusal.contains(QStringLiteral("Source and destination volume are same."))) << refusal.toStdString();
    const QFileInfo imageAfter(image);
    EXPECT_EQ(imageAfter.size(), imageBefore.size());
    EXPECT_EQ(imageAfter.lastModified(), imageBefore.lastModified());
    EXPECT_FALSE(LostVolumeScanPaths().contains(image));
    EXPECT_EQ(pApp.m_bLostVolumeSaving, 0);

    // A folder elsewhere: saved, and the Save Scan command has done its work.
    const QString saved = m_state.Folder() + QStringLiteral("/wiped.lostscan");
    QString notice;
    ChooseFileThenRead(saved, &notice);
    m_window->m_pSaveScanAction->trigger();
    EXPECT_TRUE(notice.contains(QStringLiteral("Lost Volumes Scan Information is saved successfully.")))
        << notice.toStdString();
    ASSERT_TRUE(QFileInfo(saved).size() > 5 * 2531);
    EXPECT_TRUE(LostVolumeScanPaths().contains(saved));
    EXPECT_FALSE(m_window->m_pSaveScanAction->isEnabled());

    // Load Scan lists the file; Recover reopens it with the five volumes.
    LoadScanWindow load;
    load.show();
    load.OnInitialize();
    QTreeWidgetItem* listed = ListedScan(load, saved);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->text(LoadScanWindow::DriveColumn),
              DiskRow(m_window->m_pDriveTree, QStringLiteral("wiped"))->text(Column::NameColumn));
    Shot(QStringLiteral("hG-lost-volume-load-scan"));
    ClickRow(load.m_pSavedScanList, listed);
    ASSERT_TRUE(load.m_pRecoverButton->isEnabled());
    SearchLostVolume* before = pApp.m_pSearchLostVolume;
    QTest::mouseClick(load.m_pRecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([before] { return pApp.m_pSearchLostVolume && pApp.m_pSearchLostVolume != before; }, 30000));
    SearchLostVolume* reopened = pApp.m_pSearchLostVolume;
    EXPECT_FALSE(load.isVisible());
    EXPECT_TRUE(reopened->isVisible());
    EXPECT_EQ(reopened->m_pHeadingLabel->text(), QStringLiteral("Searched Lost Partition History"));
    // One row for the searched disk, its lost volumes under it as logical volumes.
    ASSERT_EQ(reopened->m_pDriveTree->topLevelItemCount(), 1);
    QTreeWidgetItem* disk = reopened->m_pDriveTree->topLevelItem(0);
    const tagDriveInfo* searched = pDriveListStart;
    while (searched && searched->dwId != disk->text(Column::IdColumn).toUInt())
        searched = searched->pNext;
    ASSERT_NE(searched, nullptr);
    const bool searchedImage = searched->dwDiskType == 5 || searched->dwDiskType == 8;
    EXPECT_EQ(disk->text(Column::KindColumn),
              searchedImage ? QStringLiteral("Drive Image") : QStringLiteral("Physical Drive"));
    EXPECT_EQ(disk->text(Column::IdTypeColumn), searchedImage ? QStringLiteral("11") : QStringLiteral("4"));
    EXPECT_EQ(disk->text(Column::FileSystemColumn), QStringLiteral("--"));
    EXPECT_EQ(disk->text(Column::StartColumn), QStringLiteral("-- "));
    EXPECT_EQ(disk->text(Column::SizeColumn), SearchLostVolume::SizeOfDrive(searched) + QLatin1Char(' '));
    EXPECT_TRUE(disk->isExpanded());
    // A change of language words the disk's kind anew.
    disk->setText(Column::KindColumn, QString());
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(reopened, &change);
    EXPECT_EQ(disk->text(Column::KindColumn),
              searchedImage ? QStringLiteral("Drive Image") : QStringLiteral("Physical Drive"));
    const QList<QTreeWidgetItem*> lost = LostRows(disk, "2");
    ASSERT_EQ(lost.size(), 5);
    QStringList systems;
    for (QTreeWidgetItem* row : lost) {
        systems << row->text(Column::FileSystemColumn);
        EXPECT_EQ(row->text(Column::KindColumn), QStringLiteral("Logical Volume"));
    }
    EXPECT_EQ(systems, QStringList({QStringLiteral("FAT"), QStringLiteral("FAT32"), QStringLiteral("ExFAT"),
                                    QStringLiteral("NTFS"), QStringLiteral("HFS+")}));
    EXPECT_EQ(lost.at(3)->text(Column::StartColumn), QStringLiteral("397312 "));
    EXPECT_TRUE(reopened->m_pBackButton->isEnabled());
    EXPECT_FALSE(reopened->m_pForwardButton->isEnabled());
    EXPECT_FALSE(reopened->m_pSearchButton->isVisible());
    EXPECT_TRUE(reopened->m_pScanButton->isVisible());
    EXPECT_FALSE(reopened->m_pScanButton->isEnabled());
    Shot(QStringLiteral("hG-lost-volume-reopened"));
    // The disk's row offers nothing to do: Forward stays off and the current drive stays as it was.
    const tagDriveInfo* current = pApp.m_pCurrentDrive;
    ClickRow(reopened->m_pDriveTree, disk);
    EXPECT_FALSE(reopened->m_pForwardButton->isEnabled());
    EXPECT_FALSE(reopened->m_pSearchButton->isEnabled());
    EXPECT_FALSE(reopened->m_pScanButton->isVisible());
    EXPECT_EQ(pApp.m_pCurrentDrive, current);
    reopened->hide();
    pApp.m_pSearchLostVolume = nullptr;
    delete reopened;
}

void SearchWindow::ListSavedSearchWithRowChosen(const QString& chosen)
{
    SearchDisk(QStringLiteral("wiped"));
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 2 && !pApp.m_bThreadBusy; }, 120000));
    QTreeWidgetItem* disk = DiskRow(m_window->m_pDriveTree, QStringLiteral("wiped"));
    ASSERT_NE(disk, nullptr);
    EXPECT_FALSE(disk->text(Column::NameColumn).isEmpty());
    const QList<QTreeWidgetItem*> lost = LostRows(disk);
    ASSERT_FALSE(lost.isEmpty());
    QTreeWidgetItem* row = chosen == QLatin1String("volume") ? lost.first() : DiskRow(m_window->m_pDriveTree, chosen);
    ASSERT_NE(row, nullptr);
    ClickRow(m_window->m_pDriveTree, row);
    const QString saved = m_state.Folder() + QLatin1Char('/') + chosen + QStringLiteral("-chosen.lostscan");
    QString notice;
    ChooseFileThenRead(saved, &notice);
    m_window->m_pSaveScanAction->trigger();
    ASSERT_TRUE(notice.contains(QStringLiteral("saved successfully"))) << notice.toStdString();

    LoadScanWindow load;
    load.show();
    load.OnInitialize();
    QTreeWidgetItem* listed = ListedScan(load, saved);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->text(LoadScanWindow::DriveColumn), disk->text(Column::NameColumn));
    Shot(QStringLiteral("hG-lost-volume-load-scan-") + chosen + QStringLiteral("-chosen"));
}

// The search saved with a row chosen, as a person does before scanning a found
// volume or before searching the other disk: Load Scan names the searched
// disk, as the window does, never the other disk whose row was chosen.
TEST_F(SearchWindow, LoadScanNamesTheSearchedDiskOfASavedSearch)
{
    ListSavedSearchWithRowChosen(QStringLiteral("volume"));
}

TEST_F(SearchWindow, LoadScanNamesTheSearchedDiskWithAnotherDiskChosen)
{
    ListSavedSearchWithRowChosen(QStringLiteral("large"));
}

// With two saved lost-volume scans listed, Recover reopens the one chosen, not
// the one the list shows first when it is built again.
TEST_F(SearchWindow, LoadScanReopensTheChosenOfTwoLostVolumeScans)
{
    ASSERT_TRUE(QFile::link(LostVolumeImage(QStringLiteral("ntfslast.img")),
                            m_state.Folder() + QStringLiteral("/disks/ntfslast.img")));
    BuildDriveList();
    m_window->ShowDriveList();
    QStringList saved;
    for (const char* disk : {"wiped", "ntfslast"}) {
        SearchDisk(QLatin1String(disk));
        ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 2 && !pApp.m_bThreadBusy; }, 120000));
        saved << m_state.Folder() + QLatin1Char('/') + QLatin1String(disk) + QStringLiteral(".lostscan");
        QString notice;
        ChooseFileThenRead(saved.last(), &notice);
        m_window->m_pSaveScanAction->trigger();
        ASSERT_TRUE(notice.contains(QStringLiteral("saved successfully"))) << notice.toStdString();
    }

    LoadScanWindow load;
    load.show();
    load.OnInitialize();
    ASSERT_GE(load.m_pSavedScanList->topLevelItemCount(), 2);
    // Whichever is listed first, the other is chosen.
    const QString first = load.m_pSavedScanList->topLevelItem(0)->text(LoadScanWindow::PathColumn);
    ASSERT_TRUE(saved.contains(first));
    const QString chosen = first == saved.at(0) ? saved.at(1) : saved.at(0);
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < load.m_pSavedScanList->topLevelItemCount(); ++i) {
        if (load.m_pSavedScanList->topLevelItem(i)->text(LoadScanWindow::PathColumn) == chosen)
            row = load.m_pSavedScanList->topLevelItem(i);
    }
    ASSERT_NE(row, nullptr);
    ClickRow(load.m_pSavedScanList, row);
    ASSERT_TRUE(load.m_pRecoverButton->isEnabled());
    SearchLostVolume* before = pApp.m_pSearchLostVolume;
    QTest::mouseClick(load.m_pRecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([before] { return pApp.m_pSearchLostVolume && pApp.m_pSearchLostVolume != before; }, 30000));
    SearchLostVolume* reopened = pApp.m_pSearchLostVolume;
    // The second file holds the volumes of both searched disks, the first
    // those of the wiped disk alone.
    QStringList disks;
    for (int i = 0; i < reopened->m_pDriveTree->topLevelItemCount(); ++i)
        disks << reopened->m_pDriveTree->topLevelItem(i)->text(Column::NameColumn);
    const QStringList expected = chosen == saved.at(0) ? QStringList{QStringLiteral("wiped Media")}
                                                       : QStringList{QStringLiteral("wiped Media"), QStringLiteral("ntfslast Media")};
    EXPECT_EQ(disks, expected);
    reopened->hide();
    pApp.m_pSearchLostVolume = nullptr;
    delete reopened;
}

// Disk names are handed out afresh at every start: a lost-volume scan file
// reopened after another disk came first reads the searched disk where it is
// listed now, not the disk that has its old name; with the searched disk
// gone it asks for it and opens nothing.
TEST_F(SearchWindow, AReopenedLostVolumeScanReadsTheSearchedDiskUnderItsNameOfNow)
{
    SearchDisk(QStringLiteral("wiped"));
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 2 && !pApp.m_bThreadBusy; }, 120000));
    const QString saved = m_state.Folder() + QStringLiteral("/wiped.lostscan");
    QString notice;
    ChooseFileThenRead(saved, &notice);
    m_window->m_pSaveScanAction->trigger();
    ASSERT_TRUE(notice.contains(QStringLiteral("saved successfully"))) << notice.toStdString();
    const QString disks = m_state.Folder() + QStringLiteral("/disks");
    const QString oldName = DevicePathOf(pApp.m_pCurrentDrive ? pApp.m_pCurrentDrive : pDriveListStart);

    // As after a restart with another disk attached first.
    ASSERT_TRUE(QFile::link(LostVolumeImage(QStringLiteral("ntfslast.img")), disks + QStringLiteral("/a-first.img")));
    DiskFacts::SetImageFolder(QString());
    DiskFacts::SetImageFolder(disks);
    pApp.m_pCurrentDrive = nullptr;   // as the pages drop it when the list is rebuilt
    BuildDriveList();
    const QFileInfo wiped(disks + QStringLiteral("/wiped.img"));

    const auto reopen = [&](QString* question) {
        LoadScanWindow load;
        load.show();
        load.OnInitialize();
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < load.m_pSavedScanList->topLevelItemCount(); ++i)
            if (load.m_pSavedScanList->topLevelItem(i)->text(LoadScanWindow::PathColumn) == saved)
                row = load.m_pSavedScanList->topLevelItem(i);
        ASSERT_NE(row, nullptr);
        ClickRow(load.m_pSavedScanList, row);
        if (question)
            CatchNextMessage(question);
        QTest::mouseClick(load.m_pRecoverButton, Qt::LeftButton);
        QTest::qWait(200);
    };
    SearchLostVolume* before = pApp.m_pSearchLostVolume;
    reopen(nullptr);
    ASSERT_TRUE(WaitFor([before] { return pApp.m_pSearchLostVolume && pApp.m_pSearchLostVolume != before; }, 30000));
    SearchLostVolume* reopened = pApp.m_pSearchLostVolume;
    int records = 0;
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext, ++records)
        EXPECT_EQ(QFileInfo(DeviceNames::Resolve(DevicePathOf(r))), wiped)
            << DevicePathOf(r).toStdString() << " (saved as " << oldName.toStdString() << ")";
    EXPECT_EQ(records, 6);
    reopened->hide();
    pApp.m_pSearchLostVolume = nullptr;
    delete reopened;

    // The searched disk gone: the person is asked to connect it.
    ASSERT_TRUE(QFile::remove(disks + QStringLiteral("/wiped.img")));
    DiskFacts::SetImageFolder(QString());
    DiskFacts::SetImageFolder(disks);
    pApp.m_pCurrentDrive = nullptr;   // as the pages drop it when the list is rebuilt
    BuildDriveList();
    QString question;
    reopen(&question);
    EXPECT_TRUE(question.contains(QStringLiteral("Please make sure to connect the media"))) << question.toStdString();
    EXPECT_EQ(pApp.m_pSearchLostVolume, nullptr);
}

namespace {

// The visible top-level window of a class, or none.
template <typename Window>
Window* ShownWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

// Leaving for the image windows with found volumes not yet saved: Cancel
// stays, No drops the lost volumes and with them the question.
TEST_F(SearchWindow, ImageWindowsOfferToSaveTheLostVolumesFirst)
{
    WritePageKeys(pApp.m_strAppPlistPath, true, true);
    SearchDisk(QStringLiteral("wiped"));
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 2 && !pApp.m_bThreadBusy; }, 120000));
    ASSERT_EQ(LostRecords().size(), 5u);

    QString question;
    AnswerQuestion([](ExtendedMessageDlg* dialog) { return dialog->CancelButton; }, &question);
    m_window->m_pCreateImageAction->trigger();
    EXPECT_TRUE(question.contains(QStringLiteral("Save Scan Information for Lost Volumes?"))) << question.toStdString();
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(ShownWindow<CreateImage>(), nullptr);
    EXPECT_EQ(LostRecords().size(), 5u);

    // No: the lost volumes leave the drive list; Load Image opens with Deep Scan off.
    pApp.m_bDeepScanDrivePage = 1;
    question.clear();
    AnswerQuestion([](ExtendedMessageDlg* dialog) { return dialog->NoButton; }, &question);
    m_window->m_pLoadImageAction->trigger();
    EXPECT_FALSE(question.isEmpty());
    EXPECT_TRUE(LostRecords().empty());
    EXPECT_FALSE(m_window->isVisible());
    LoadImageWindow* load = ShownWindow<LoadImageWindow>();
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(pApp.m_bDeepScanDrivePage, 0);
    EXPECT_EQ(load->m_pDeepScanSwitch->value(), 0);
    EXPECT_FALSE(load->m_pDeepScanFrame->isVisible());
    delete load;

    // The volumes dropped leave nothing to save: no question again, Create
    // Image opens once the drives are listed anew.
    m_window->OnThisPage();
    {
        DialogCatcher catcher;
        m_window->m_pCreateImageAction->trigger();
        ASSERT_TRUE(WaitFor([] { return pApp.m_pCreateImage && pApp.m_pCreateImage->isVisible(); }, 60000));
        EXPECT_TRUE(catcher.m_shown.isEmpty()) << catcher.m_shown.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_FALSE(m_window->isVisible());
    pApp.m_pCreateImage->hide();
}

// Closing asks first: with found volumes not yet saved the save question
// (Cancel keeps the window and the volumes), otherwise the close question
// with the edition's name (No keeps the window, Yes ends it).
TEST_F(SearchWindow, ClosingOffersToSaveTheLostVolumesOrAsksToClose)
{
    QString question;
    AnswerQuestion([](ExtendedMessageDlg* dialog) { return dialog->NoButton; }, &question);
    QTest::mouseClick(m_window->m_pCloseButton, Qt::LeftButton);
    EXPECT_TRUE(question.contains(QStringLiteral("Do you want to close Zuderaz Data Recovery?")))
        << question.toStdString();
    EXPECT_TRUE(m_window->isVisible());

    SearchDisk(QStringLiteral("wiped"));
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 2 && !pApp.m_bThreadBusy; }, 120000));
    ASSERT_EQ(LostRecords().size(), 5u);
    question.clear();
    AnswerQuestion([](ExtendedMessageDlg* dialog) { return dialog->CancelButton; }, &question);
    QTest::mouseClick(m_window->m_pCloseButton, Qt::LeftButton);
    EXPECT_TRUE(question.contains(QStringLiteral("Save Scan Information for Lost Volumes?"))) << question.toStdString();
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(LostRecords().size(), 5u);

    // No ends the program; its ending is taken back with the loop that ran
    // it, or every later loop of this process (a dialog's) would end at once.
    question.clear();
    AnswerQuestion([](ExtendedMessageDlg* dialog) { return dialog->NoButton; }, &question);
    EXPECT_TRUE(EndsTheProgram([this] { QTest::mouseClick(m_window->m_pCloseButton, Qt::LeftButton); }));
    EXPECT_TRUE(question.contains(QStringLiteral("Save Scan Information for Lost Volumes?"))) << question.toStdString();
    EXPECT_FALSE(m_window->isVisible());
}

// Where the property list offers Deep Scan, a chosen volume shows the switch,
// off; turned on it asks the scan for a deep one; choosing a disk hides it
// and turns it off again.
TEST_F(SearchWindow, DeepScanSwitchIsOfferedForAChosenVolume)
{
    WritePageKeys(pApp.m_strAppPlistPath, true, true);
    delete m_window;
    m_window = new SearchLostVolume(nullptr);
    m_window->show();
    m_window->ShowDriveList();
    ASSERT_NE(m_window->m_pDeepScanSwitch, nullptr);
    EXPECT_FALSE(m_window->m_pDeepScanFrame->isVisible());
    EXPECT_EQ(m_window->m_pDeepScanLabel->text(), QStringLiteral("Deep Scan"));

    SearchDisk(QStringLiteral("wiped"));
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 2 && !pApp.m_bThreadBusy; }, 120000));
    QTreeWidgetItem* disk = DiskRow(m_window->m_pDriveTree, QStringLiteral("wiped"));
    ASSERT_NE(disk, nullptr);
    const QList<QTreeWidgetItem*> lost = LostRows(disk);
    ASSERT_FALSE(lost.isEmpty());
    ClickRow(m_window->m_pDriveTree, lost.first());
    EXPECT_TRUE(m_window->m_pDeepScanFrame->isVisible());
    EXPECT_EQ(m_window->m_pDeepScanSwitch->value(), 0);
    EXPECT_EQ(pApp.m_bDeepScanDrivePage, 0);

    QTest::mouseClick(m_window->m_pDeepScanSwitch, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([this] { return m_window->m_pDeepScanSwitch->value() == 100; }, 3000));
    EXPECT_EQ(pApp.m_bDeepScanDrivePage, 1);

    ClickRow(m_window->m_pDriveTree, disk);
    EXPECT_FALSE(m_window->m_pDeepScanFrame->isVisible());
    EXPECT_EQ(m_window->m_pDeepScanSwitch->value(), 0);
    EXPECT_EQ(pApp.m_bDeepScanDrivePage, 0);
}

namespace {

bool Listed(const QString& fileName)
{
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (Utf16Text(record->wszDisplayName, record->dwNameLength, 128).contains(fileName))
            return true;
    }
    return false;
}

} // namespace

// With nothing unsaved, Create Image and Load Scan first rebuild the drive
// list, then their window takes this window's place: a disk attached
// meanwhile is listed.
TEST_F(SearchWindow, ImageAndLoadScanWithNothingUnsavedRefreshTheDrivesFirst)
{
    const auto attach = [this](const QString& fileName) {
        QFile attached(m_state.Folder() + QStringLiteral("/disks/") + fileName);
        ASSERT_TRUE(attached.open(QIODevice::WriteOnly));
        ASSERT_TRUE(attached.resize(16LL << 20));
    };
    attach(QStringLiteral("attached.img"));
    ASSERT_FALSE(Listed(QStringLiteral("attached")));
    m_window->m_pCreateImageAction->trigger();
    ASSERT_TRUE(WaitFor([] { return pApp.m_pCreateImage && pApp.m_pCreateImage->isVisible(); }, 60000));
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(pApp.m_bDriveListRefreshing, 0);
    EXPECT_TRUE(m_window->m_pBackButton->isEnabled());
    EXPECT_TRUE(Listed(QStringLiteral("attached")));
    pApp.m_pCreateImage->hide();

    m_window->OnThisPage();
    attach(QStringLiteral("later.img"));
    ASSERT_FALSE(Listed(QStringLiteral("later")));
    m_window->m_pLoadScanAction->trigger();
    ASSERT_TRUE(WaitFor([] { return ShownWindow<LoadScanWindow>() != nullptr; }, 60000));
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(pApp.m_bDriveListRefreshing, 0);
    EXPECT_TRUE(Listed(QStringLiteral("later")));
    delete ShownWindow<LoadScanWindow>();
}

// The size text of a record: the stored text of volumes, drives and discs;
// an image's from its byte size, cut after two decimals.
TEST(SearchWindowSizes, SizeOfDriveCutsAnImageSizeAndKeepsStoredTexts)
{
    WidgetTestState state;
    const long long tib = 1LL << 40;
    struct Case
    {
        uint32_t diskType;
        uint32_t parent;
        long long bytes;
        const char* stored;
        const char* expected;
    };
    const Case cases[] = {
        {5, 0, tib, "", "1 TB"},
        {8, 0, static_cast<long long>(1.9999999999 * double(tib)), "", "2 TB"},
        {5, 0, static_cast<long long>(1.81898940 * double(tib)), "", "1.82 TB"},
        {5, 0, 3LL << 29, "", "1.5 GB"},
        {8, 0, 2LL << 20, "", "2 MB"},
        {5, 0, 0, "", "0 KB"},
        {1, 0, tib, "931.5 GB", "931.5 GB"},
        {2, 0, tib, "650 MB", "650 MB"},
        {5, 7, tib, "12 GB", "12 GB"},
    };
    for (const Case& c : cases) {
        tagDriveInfo record{};
        record.dwDiskType = c.diskType;
        record.dwParentId = c.parent;
        record.llDiskSize = c.bytes;
        std::strncpy(record.szSizeText, c.stored, sizeof record.szSizeText - 1);
        EXPECT_EQ(SearchLostVolume::SizeOfDrive(&record), QString::fromLatin1(c.expected)) << c.expected;
    }
}

namespace {

// Opens `menu` where its button would and clicks its entries along `path`,
// one submenu after the other, as a person does; the screen is kept as
// `shot` once the last submenu is open.
void ChooseInMenu(QMenu* menu, const QStringList& path, const QString& shot = QString())
{
    menu->popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (const QString& entry : path) {
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && action->text() == entry)
                chosen = action;
        }
        ASSERT_NE(chosen, nullptr) << entry.toStdString();
        QTest::mouseMove(menu, menu->actionGeometry(chosen).center());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
        if (!chosen->menu())
            return;
        menu = chosen->menu();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000)) << entry.toStdString();
        if (!shot.isEmpty())
            Shot(shot);
    }
}

QStringList Entries(const QMenu* menu)
{
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            entries << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString());
    }
    return entries;
}

} // namespace

// The data edition starts in Chinese as delivered; its lost-volume window's
// Languages submenu offers every language whose catalogue the program
// carries, and a person switches the whole program there: the window speaks
// the chosen language at once, the check mark follows and the property list
// keeps the choice for the next start. English the same way, then Chinese
// again.
TEST(SearchWindowLanguages, TheSubmenuOffersTheCarriedLanguagesAndSwitchesTheProgram)
{
    WidgetTestState state;
    NoMachineDisks noDisks;
    pApp.m_nEdition = 16;
    pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
    WritePageKeys(pApp.m_strAppPlistPath, true, false);
    QSettings(pApp.m_strAppPlistPath, PlistFormat()).setValue(QStringLiteral("LanguageType"), 6);
    SetLanguage(LanguageChinese);
    LoadCatalogues(pApp, QStringLiteral(SUITE_BUNDLE_DIR "/DazuzevDodezirorer.app/Contents/Resources/"
                                                          "DazuzevDodezirorer.app/Contents/Resources"));
    {
        SearchLostVolume window;
        window.show();
        window.ShowDriveList();
        EXPECT_EQ(window.m_pSettingsAction->text(), QStringLiteral("设置..."));
        EXPECT_EQ(Entries(window.m_pLanguagesMenu), (QStringList{"English", "German", "French", "Italian", "Spanish",
                                                                 "Japanese", "Chinese *"}));
        const struct
        {
            const char* entry;
            int code;
            const char* settings;
        } choices[] = {{"German", 1, "Einstellungen..."}, {"English", 0, "Settings..."}, {"Chinese", 6, "设置..."}};
        for (const auto& choice : choices) {
            SCOPED_TRACE(choice.entry);
            ChooseInMenu(window.m_pSettingsMenu, {window.m_pLanguagesMenu->title(), QLatin1String(choice.entry)},
                         choice.code == 1 ? QStringLiteral("lost-volume-languages") : QString());
            QApplication::processEvents();
            EXPECT_EQ(window.m_pSettingsAction->text(), QString::fromUtf8(choice.settings));
            EXPECT_EQ(QSettings(pApp.m_strAppPlistPath, PlistFormat()).value(QStringLiteral("LanguageType")).toInt(),
                      choice.code);
            EXPECT_EQ(Entries(window.m_pLanguagesMenu).filter(QStringLiteral(" *")),
                      QStringList{QLatin1String(choice.entry) + QStringLiteral(" *")});
            EXPECT_FALSE(window.m_pSettingsMenu->isVisible());
        }
    }
    for (int language = 0; language < LanguageCount; ++language) {
        QCoreApplication::removeTranslator(&pApp.translatorQt(language));
        QCoreApplication::removeTranslator(&pApp.translatorApp(language));
        pApp.languageOffered(language) = 0;
    }
    pApp.m_strAppPlistPath.clear();
}
