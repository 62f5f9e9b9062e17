// A disc image in the image folder, as a person meets it: an optical drive
// on the drive page, picked and scanned, its sessions, tracks, file systems
// and folders in the results window.
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "tests/support/WaitFor.h"
#include "tests/recovery/filesystems/optical/OpticalHarness.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const QString& text)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

QStringList ChildTexts(const QTreeWidgetItem* parent)
{
    QStringList texts;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        texts << parent->child(i)->text(0);
    return texts;
}

class OpticalScanFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_strAppPlistPath = m_state.Folder() + QStringLiteral("/App.plist");
        WritePageKeys(pApp.m_strAppPlistPath, true, true);
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_FIXTURE_DIR "/optical/jr.iso"), m_folder.path() + QStringLiteral("/disc.iso")));
        DiskFacts::SetImageFolder(m_folder.path());
        BuildDriveList();
    }
    void TearDown() override
    {
        delete pApp.m_pDriveListWindow;
        DiskFacts::SetImageFolder(QString());
    }
    // Images of the optical fixtures in place of the data disc, linked into
    // the image folder (some are large but sparse), and the drives listed anew.
    void Serve(std::initializer_list<const char*> names)
    {
        ASSERT_TRUE(QFile::remove(m_folder.path() + QStringLiteral("/disc.iso")));
        for (const char* name : names)
            ASSERT_TRUE(QFile::link(QStringLiteral(SUITE_FIXTURE_DIR "/optical/") + QLatin1String(name),
                                    m_folder.path() + QLatin1Char('/') + QLatin1String(name)));
        DiskFacts::SetImageFolder(m_folder.path());
        BuildDriveList();
    }
    // The drive page after the start page, its disc tile picked and scanned:
    // the results window once the scan has ended, or null.
    static ScanResults* ScanTheDisc(MainWindow& first)
    {
        first.show();
        first.m_pNextButton->click();
        DriveListWindow* page = pApp.m_pDriveListWindow;
        if (!page)
            return nullptr;
        CustomDriveWidget* disc = nullptr;
        for (CustomDriveWidget* tile : qAsConst(page->m_listDriveTiles))
            if (tile->GetCustomDriveID().startsWith(QLatin1String("CD")))
                disc = tile;
        if (!disc)
            return nullptr;
        disc->m_pDriveButton->click();
        page->m_pScanButton->click();
        // The scan's engine sets the window it fills: read it once the scan has ended.
        if (!WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 60000))
            return nullptr;
        CompletionDialog()->close();
        return pApp.m_pResultsWindow;
    }

    WidgetTestState m_state;
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(OpticalScanFlow, DiscImageIsAnOpticalDriveWhoseScanShowsSessionsTracksAndFileSystems)
{
    pApp.m_nEdition = 16;
    MainWindow first;
    first.show();
    first.m_pNextButton->click();
    DriveListWindow* page = pApp.m_pDriveListWindow;
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());

    CustomDriveWidget* disc = nullptr;
    for (CustomDriveWidget* tile : qAsConst(page->m_listDriveTiles))
        if (tile->GetCustomDriveID().startsWith(QLatin1String("CD")))
            disc = tile;
    ASSERT_NE(disc, nullptr);
    Shot(QStringLiteral("hE-optical-1-drive-page"));
    disc->m_pDriveButton->click();
    EXPECT_EQ(pApp.m_bCDMode, 1);
    page->m_pScanButton->click();
    ScanResults* results = pApp.m_pResultsWindow;
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(results->isVisible());
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 60000));
    EXPECT_TRUE(CompletionDialog()->DataFoundLabel->text().contains(QStringLiteral("files found in")))
        << CompletionDialog()->DataFoundLabel->text().toStdString();
    // A disc is read whole by its one scan: the notice neither advises a Deep
    // Scan, which the results do not offer, nor claims one was made.
    EXPECT_FALSE(CompletionDialog()->DeepScanInfoLabel->isVisibleTo(CompletionDialog()))
        << CompletionDialog()->DeepScanInfoLabel->text().toStdString();
    EXPECT_FALSE(CompletionDialog()->BulbLabel->isVisibleTo(CompletionDialog()));
    EXPECT_TRUE(results->DeepScanButton->isHidden());
    CompletionDialog()->close();

    // "<drive> Drive-TESTDISC" → "Session 1" → "Track 1" → the four views.
    ASSERT_EQ(results->m_treeLeft->topLevelItemCount(), 1);
    QTreeWidgetItem* drive = results->m_treeLeft->topLevelItem(0);
    EXPECT_TRUE(drive->text(0).endsWith(QStringLiteral(" Drive-TESTDISC"))) << drive->text(0).toStdString();
    QTreeWidgetItem* track = ChildNamed(ChildNamed(drive, QStringLiteral("Session 1")), QStringLiteral("Track 1"));
    ASSERT_NE(track, nullptr) << ChildTexts(drive).join(", ").toStdString();
    EXPECT_EQ(ChildTexts(track), (QStringList{QStringLiteral("TESTDISC (ISO 9660)"), QStringLiteral("TESTDISC (Rock Ridge)"),
                                              QStringLiteral("TESTDISC (Joliet)"), QStringLiteral("Bootable Disc")}));
    // The ISO view keeps the short upper-case names; Rock Ridge and Joliet
    // the long ones, non-Latin names among them.
    ASSERT_EQ(track->childCount(), 4);
    QStringList iso = ChildTexts(track->child(0));
    QStringList rockRidge = ChildTexts(track->child(1));
    QStringList joliet = ChildTexts(track->child(2));
    iso.sort();
    rockRidge.sort();
    joliet.sort();
    EXPECT_EQ(iso, (QStringList{QStringLiteral("BOOT"), QStringLiteral("DOCS"), QStringLiteral("WIDE"),
                                QStringLiteral("________")}))
        << iso.join(", ").toStdString();
    const QStringList longNames{QStringLiteral("boot"), QStringLiteral("docs"), QStringLiteral("wide"),
                                QStringLiteral("Ελληνικά")};
    EXPECT_EQ(rockRidge, longNames);
    EXPECT_EQ(joliet, longNames);
    EXPECT_EQ(ChildTexts(ChildNamed(ChildNamed(track->child(2), QStringLiteral("docs")), QStringLiteral("deep"))),
              QStringList{QStringLiteral("a")});

    // Clicking a view's folder lists its files on the right.
    QTreeWidgetItem* wide = ChildNamed(track->child(2), QStringLiteral("wide"));
    ASSERT_NE(wide, nullptr);
    results->m_treeLeft->setCurrentItem(wide);
    emit results->m_treeLeft->itemClicked(wide, 0);
    ASSERT_TRUE(WaitFor([results] { return results->m_treeRight->topLevelItemCount() == 40; }, 10000))
        << results->m_treeRight->topLevelItemCount();
    Shot(QStringLiteral("hE-optical-2-results"));
    results->hide();
    first.hide();
}

// An audio disc image (raw frames and their cue sheet) in the image folder:
// its scan shows the session of the disc and, in it, its tracks with their
// lengths, ready to be saved as AIFF files.
TEST_F(OpticalScanFlow, AudioDiscShowsItsTracks)
{
    // The results of an earlier scan in this process go, as when their
    // window is put away.
    if (pApp.m_pResultsWindow)
        pApp.m_pResultsWindow->ReleaseFoundEntries();
    Serve({"audio.bin", "audio.cue"});

    pApp.m_nEdition = 16;
    MainWindow first;
    first.show();
    first.m_pNextButton->click();
    DriveListWindow* page = pApp.m_pDriveListWindow;
    ASSERT_NE(page, nullptr);
    CustomDriveWidget* disc = nullptr;
    int tiles = 0;
    for (CustomDriveWidget* tile : qAsConst(page->m_listDriveTiles))
        if (tile->GetCustomDriveID().startsWith(QLatin1String("CD"))) {
            disc = tile;
            ++tiles;
        }
    ASSERT_EQ(tiles, 1);   // the cue sheet is no drive of its own
    // No volume name: the tile reads the disc's label, its size and its file
    // system.
    const QStringList name = disc->m_pNameBox->text().split(QLatin1Char('\n'));
    ASSERT_EQ(name.size(), 2) << disc->m_pNameBox->text().toStdString();
    EXPECT_EQ(name.at(0), QStringLiteral("Audio CD"));
    EXPECT_EQ(name.at(1), DriveListWindow::GetSize(disc->GetCustomDriveSize().toLongLong()) + QStringLiteral(" CDDA"));
    disc->m_pDriveButton->click();
    page->m_pScanButton->click();
    ScanResults* results = pApp.m_pResultsWindow;
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 60000));
    CompletionDialog()->close();

    ASSERT_EQ(results->m_treeLeft->topLevelItemCount(), 1);
    QTreeWidgetItem* drive = results->m_treeLeft->topLevelItem(0);
    EXPECT_TRUE(drive->text(0).endsWith(QStringLiteral(" Drive-Audio CD"))) << drive->text(0).toStdString();
    QTreeWidgetItem* session = ChildNamed(drive, QStringLiteral("Session 1"));
    ASSERT_NE(session, nullptr) << ChildTexts(drive).join(", ").toStdString();
    results->m_treeLeft->setCurrentItem(session);
    emit results->m_treeLeft->itemClicked(session, 0);
    WaitFor([results] { return results->m_treeRight->topLevelItemCount() == 2; }, 10000);
    QStringList tracks;
    for (int i = 0; i < results->m_treeRight->topLevelItemCount(); ++i)
        tracks << results->m_treeRight->topLevelItem(i)->text(0);
    tracks.sort();
    EXPECT_EQ(tracks, (QStringList{QStringLiteral("Track 1"), QStringLiteral("Track 2")}));
    Shot(QStringLiteral("h7-audio-disc-results"));
    results->hide();
    first.hide();
}

// Two discs scanned one after the other, the first disc's results never put
// away: the second disc's tree and lists hold its own entries only, though
// its sessions and tracks take the same ids as the first disc's did.
TEST_F(OpticalScanFlow, SecondDiscShowsNoEntryOfTheFirst)
{
    pApp.m_nEdition = 16;
    auto rightTexts = [](ScanResults* results, QTreeWidgetItem* folder, int expected) {
        results->m_treeLeft->setCurrentItem(folder);
        emit results->m_treeLeft->itemClicked(folder, 0);
        WaitFor([results, expected] { return results->m_treeRight->topLevelItemCount() == expected; }, 10000);
        QStringList texts;
        for (int i = 0; i < results->m_treeRight->topLevelItemCount(); ++i)
            texts << results->m_treeRight->topLevelItem(i)->text(0);
        texts.sort();
        return texts;
    };

    // The data disc first: its session holds "Track 1", a data track.
    MainWindow first;
    ScanResults* results = ScanTheDisc(first);
    ASSERT_NE(results, nullptr);
    QTreeWidgetItem* session = ChildNamed(results->m_treeLeft->topLevelItem(0), QStringLiteral("Session 1"));
    ASSERT_NE(ChildNamed(session, QStringLiteral("Track 1")), nullptr);
    results->hide();
    first.hide();
    delete pApp.m_pDriveListWindow;

    // Then an audio disc of two tracks, picked on a new drive page.
    Serve({"audio.bin", "audio.cue"});
    MainWindow again;
    results = ScanTheDisc(again);
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->m_treeLeft->topLevelItemCount(), 1);
    QTreeWidgetItem* drive = results->m_treeLeft->topLevelItem(0);
    EXPECT_TRUE(drive->text(0).endsWith(QStringLiteral(" Drive-Audio CD"))) << drive->text(0).toStdString();
    EXPECT_EQ(ChildTexts(drive), QStringList{QStringLiteral("Session 1")});
    session = ChildNamed(drive, QStringLiteral("Session 1"));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->childCount(), 0) << ChildTexts(session).join(", ").toStdString();
    EXPECT_EQ(rightTexts(results, session, 2), (QStringList{QStringLiteral("Track 1"), QStringLiteral("Track 2")}));
    EXPECT_EQ(pApp.m_hashNTDirById.size(), 4) << "the root, the session and two tracks";
    results->hide();
    again.hide();
}

// A rewritable disc that keeps the UDF volume of an earlier session beside
// its current one, scanned from its tile: the track shows both volumes, the
// earlier one marked " [Old]"; with everything the scan found marked,
// Recover saves each volume into its own folder with the files udfclient
// extracts from it.
TEST_F(OpticalScanFlow, EarlierUdfVolumeOfARewritableDiscSavesAsUdfclientReadsIt)
{
    Serve({"udfold.iso", "udfold.iso.toc"});
    pApp.m_nEdition = 16;
    MainWindow first;
    ScanResults* results = ScanTheDisc(first);
    ASSERT_NE(results, nullptr);
    QTreeWidgetItem* drive = results->m_treeLeft->topLevelItem(0);
    QTreeWidgetItem* track = ChildNamed(ChildNamed(drive, QStringLiteral("Session 1")), QStringLiteral("Track 1"));
    ASSERT_NE(track, nullptr) << ChildTexts(drive).join(", ").toStdString();
    EXPECT_EQ(ChildTexts(track), (QStringList{QStringLiteral("CURRENT (UDF)"), QStringLiteral("EARLIER (UDF) [Old]")}));
    QTreeWidgetItem* earlier = ChildNamed(track, QStringLiteral("EARLIER (UDF) [Old]"));
    ASSERT_NE(earlier, nullptr);
    results->m_treeLeft->expandAll();
    results->m_treeLeft->setCurrentItem(earlier);
    emit results->m_treeLeft->itemClicked(earlier, 0);
    WaitFor([results] { return results->m_treeRight->topLevelItemCount() == 3; }, 10000);
    Shot(QStringLiteral("hE-optical-old-udf"));
    ASSERT_EQ(drive->checkState(0), Qt::Checked);

    QTemporaryDir into;
    Person person;
    person.destination = into.path();
    person.Watch();
    QTest::mouseClick(results->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&person] { return person.finished; }, 120000)) << "the save did not end";
    EXPECT_TRUE(WaitForThread(results->m_threadSaving));
    EXPECT_EQ(person.clashes, 0);
    EXPECT_TRUE(person.messages.value(0).contains(QStringLiteral("saved")))
        << person.messages.join(QLatin1Char('|')).toStdString();
    const QString track1 = into.path() + QStringLiteral("/#Root/Session 1/Track 1/");
    for (const QString& volume : {QStringLiteral("CURRENT"), QStringLiteral("EARLIER")}) {
        SCOPED_TRACE(volume.toStdString());
        const QMap<QString, QByteArray> expected =
            FilesBelow(QStringLiteral(SUITE_FIXTURE_DIR "/optical/udfold.iso.files/") + volume);
        ASSERT_FALSE(expected.isEmpty());
        const QMap<QString, QByteArray> saved =
            FilesBelow(track1 + volume + (volume == QLatin1String("EARLIER") ? QStringLiteral(" (UDF) [Old]") : QStringLiteral(" (UDF)")));
        EXPECT_EQ(QStringList(saved.keys()), QStringList(expected.keys()));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_TRUE(saved.value(it.key()) == it.value()) << it.key().toStdString();
    }
    results->hide();
    first.hide();
}
