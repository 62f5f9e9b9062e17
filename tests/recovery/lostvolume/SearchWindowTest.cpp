// The lost-volume window as a person uses it: choose the wiped disk, Search,
// the found volumes appear under it; Stop on a long search; Scan a found FAT
// volume into the results window.
#include "platform/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "tests/recovery/lostvolume/LostVolumeImages.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/FoundItems.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using Column = SearchLostVolume::Column;

// Clicks a row of the tree where a person would.
void ClickRow(QTreeWidget* tree, QTreeWidgetItem* row)
{
    tree->scrollToItem(row);
    const QRect place = tree->visualItemRect(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
}

// The lost-volume rows under a disk row, in tree order.
QList<QTreeWidgetItem*> LostRows(QTreeWidgetItem* disk)
{
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < disk->childCount(); ++i) {
        if (disk->child(i)->text(Column::IdTypeColumn) == QLatin1String("3"))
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
    for (int i = 0; i < lost.size(); ++i) {
        QTreeWidgetItem* row = lost.at(i);
        EXPECT_EQ(row->text(Column::NameColumn), QStringLiteral("Lost Volume %1").arg(i + 1));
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

TEST_F(SearchWindow, StopEndsTheSearchWithProcessAborted)
{
    SearchDisk(QStringLiteral("large"), false);
    ASSERT_TRUE(m_window->m_SearchThread.isRunning() || pApp.m_bThreadBusy);
    AnswerQuestion([](ExtendedMessageDlg* dialog) { return dialog->YesButton; });
    QTest::mouseClick(m_window->m_pStopButton, Qt::LeftButton);
    // The end notice comes once the thread has seen the stop.
    CatchNextMessage(&m_endText);
    ASSERT_TRUE(WaitFor([this] { return m_window->PageState() == 1 && !pApp.m_bThreadBusy; }, 60000));
    EXPECT_TRUE(m_endText.contains(QStringLiteral("Process Aborted."))) << m_endText.toStdString();
    EXPECT_TRUE(m_endText.contains(QStringLiteral("Total Lost/Deleted Volumes Found: 0"))) << m_endText.toStdString();
    EXPECT_FALSE(m_window->m_pForwardButton->isEnabled());
    EXPECT_FALSE(m_window->m_pStopButton->isVisible());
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
    EXPECT_EQ(lost.at(0)->text(Column::NameColumn), QStringLiteral("Lost Volume 1"));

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
