// The Load Scan window as a person uses it, offscreen, and the saved-scan
// list of the settings store.
#include "ScanInfoTestSupport.h"
#include "tests/recovery/filesystems/fat/FatScanHarness.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "recovery/scaninfo/SavedScanList.h"
#include "recovery/update/UpdatePreference.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/TitleBarButtons.h"
#include "tests/support/TestDiskNames.h"
#include "tests/support/WaitFor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString Seed(const char* name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/scaninfo-seeds/") + QLatin1String(name);
}

// Answers the next file dialog with `path`.
void ChooseFile(const QString& path)
{
    AnswerNextModal([path](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        files->selectFile(path);
        QMetaObject::invokeMethod(files, "accept");
    });
}

// Closes the next message box, keeping its text.
void ReadMessage(QString* text)
{
    AnswerNextModal([text](QDialog* dialog) {
        if (auto* edit = dialog->findChild<QTextEdit*>())
            *text = edit->toPlainText();
        dialog->done(0);
    });
}

// Ten places reused in turn; the count keeps every save.
TEST(SavedScanList, TheEleventhSaveReusesTheFirstPlace)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    for (int i = 0; i < 12; ++i)
        RecordSavedScan(QStringLiteral("/saved/%1").arg(i));
    QStringList expected;
    for (int i = 0; i < 10; ++i)
        expected << QStringLiteral("/saved/%1").arg(i);
    expected[0] = QStringLiteral("/saved/10");
    expected[1] = QStringLiteral("/saved/11");
    EXPECT_EQ(SavedScanPaths(), expected);
    EXPECT_EQ(OpenOptionsStore()->value(QStringLiteral("SaveScanInformationCount")).toInt(), 12);
}

TEST(LoadScanWindowList, ListsValidSavedFilesOnceAndAddsByHand)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    RecordSavedScan(Seed("fat.scan"));
    RecordSavedScan(Seed("fat.scan"));                        // listed once
    RecordSavedScan(Seed("missing.scan"));                    // no file
    RecordSavedScan(Seed("fat.img"));                         // not a scan
    RecordSavedScan(Seed("ntfs.scan"));

    LoadScanWindow window;
    window.show();
    window.OnInitialize();
    QTreeWidget* list = window.m_pSavedScanList;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QTreeWidgetItem* first = list->topLevelItem(0);
    EXPECT_EQ(first->text(LoadScanWindow::NameColumn),
              QStringLiteral("fat.scan\n(") + QFileInfo(Seed("fat.scan")).absolutePath() + QLatin1Char(')'));
    EXPECT_EQ(first->text(LoadScanWindow::PathColumn), Seed("fat.scan"));
    EXPECT_EQ(first->text(LoadScanWindow::TypeColumn), QStringLiteral("7"));
    EXPECT_EQ(first->text(LoadScanWindow::DriveColumn), QStringLiteral("fat"));
    EXPECT_EQ(first->text(LoadScanWindow::DateColumn), QStringLiteral("2026-12-14 Mon 23:00:00"));
    EXPECT_TRUE(first->text(LoadScanWindow::SizeColumn).endsWith(QLatin1Char(' ')));
    EXPECT_TRUE(list->isColumnHidden(LoadScanWindow::TypeColumn));
    EXPECT_EQ(window.m_strSelectedPath, Seed("fat.scan"));
    EXPECT_TRUE(window.m_pRecoverButton->isEnabled());
    EXPECT_TRUE(window.m_pRemoveButton->isEnabled());

    // A file of the other edition: the clear refusal, nothing listed.
    const QString photo = ScratchPath(QStringLiteral("photo-edition.scan"));
    {
        QFile in(Seed("fat.scan"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        bytes.replace(QByteArray("Best Data"), QByteArray("Best Phto"));
        QFile out(photo);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    QString message;
    ChooseFile(photo);
    ReadMessage(&message);
    QTest::mouseClick(window.m_pAddButton, Qt::LeftButton);
    EXPECT_TRUE(message.contains(QStringLiteral("It is not a valid scan file.")));
    EXPECT_TRUE(message.contains(QStringLiteral("created by Zuderaz Data Recovery.")));
    EXPECT_EQ(list->topLevelItemCount(), 2);

    // An image file is passed over without a word; a valid file is added
    // and selected.
    ChooseFile(Seed("apfs.img"));
    QTest::mouseClick(window.m_pAddButton, Qt::LeftButton);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    ChooseFile(Seed("apfs.scan"));
    QTest::mouseClick(window.m_pAddButton, Qt::LeftButton);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(window.m_strSelectedPath, Seed("apfs.scan"));

    // Remove takes the selected row; Reset brings back what the store lists.
    QTest::mouseClick(window.m_pRemoveButton, Qt::LeftButton);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    list->clearSelection();
    QTest::mouseClick(window.m_pRemoveButton, Qt::LeftButton);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_FALSE(window.m_pRecoverButton->isEnabled());
    QTest::mouseClick(window.m_pResetButton, Qt::LeftButton);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_TRUE(window.m_pRecoverButton->isEnabled());
}

// A disk coming or going elsewhere rebuilds the drive list for the whole
// program: the shown window waits with it, then gives its list back as it was.
TEST(LoadScanWindowList, WaitsThroughTheProgramsDriveRefresh)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    RecordSavedScan(Seed("fat.scan"));
    SplashHub hub;
    LoadScanWindow window;
    window.show();
    window.OnInitialize();
    QTreeWidget* list = window.m_pSavedScanList;
    ASSERT_EQ(list->topLevelItemCount(), 1);

    emit hub.splash->WidgetDisable();
    EXPECT_EQ(pApp.m_bDriveListRefreshing, 1);
    EXPECT_TRUE(window.m_pStatusLabel->isVisible());
    EXPECT_TRUE(window.m_pAnimationLabel->isVisible());
    EXPECT_EQ(window.m_pStatusLabel->text(), QStringLiteral("   Refreshing Drive List, Please wait...   "));
    for (QPushButton* button : {window.m_pRecoverButton, window.m_pAddButton, window.m_pRemoveButton,
                                window.m_pResetButton, window.m_pBackButton, window.m_pForwardButton})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::NoSelection);

    emit hub.splash->IntimateToRefreshDrives();
    EXPECT_EQ(pApp.m_bDriveListRefreshing, 0);
    EXPECT_FALSE(window.m_pStatusLabel->isVisible());
    EXPECT_FALSE(window.m_pAnimationLabel->isVisible());
    EXPECT_TRUE(window.m_pRecoverButton->isEnabled());
    EXPECT_TRUE(window.m_pAddButton->isEnabled());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->topLevelItemCount(), 1);

    // A hidden window is left as it is.
    window.hide();
    emit hub.splash->WidgetDisable();
    EXPECT_EQ(pApp.m_bDriveListRefreshing, 0);
    window.show();
    EXPECT_TRUE(window.m_pRecoverButton->isEnabled());
    EXPECT_FALSE(window.m_pStatusLabel->isVisible());
}

// The rows of the list, by the path each one reopens.
QStringList ListedPaths(const LoadScanWindow& window)
{
    QStringList paths;
    for (int i = 0; i < window.m_pSavedScanList->topLevelItemCount(); ++i)
        paths << window.m_pSavedScanList->topLevelItem(i)->text(LoadScanWindow::PathColumn);
    return paths;
}

// A mouse click on a row of the list, as a person gives it.
void ClickRow(LoadScanWindow& window, int row)
{
    QTreeWidget* list = window.m_pSavedScanList;
    QTreeWidgetItem* item = list->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
}

// A copy of a seed whose details block says it was saved at `savedAt`.
QString SavedAtCopy(const char* seed, const char* name, const QString& savedAt)
{
    QFile in(Seed(seed));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    const QString seedDate = QStringLiteral("2026-12-14 Mon 23:00:00");
    const QByteArray from(reinterpret_cast<const char*>(seedDate.utf16()), 2 * seedDate.size());
    QByteArray to(reinterpret_cast<const char*>(savedAt.utf16()), 2 * savedAt.size());
    to.append(QByteArray(from.size() - to.size(), '\0'));
    EXPECT_TRUE(bytes.contains(from));
    bytes.replace(from, to);
    const QString path = ScratchPath(QLatin1String(name));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    return path;
}

// The window opens on the scan saved last, whichever row it is: the
// store's places are reused in turn, and the lost-volume scans come first.
// Reset and the refresh of Back into the window choose it again.
TEST(LoadScanWindowList, TheScanSavedLastIsChosen)
{
    WidgetTestState state;
    NoMachineDisks disks;
    pApp.m_nEdition = 16;
    const QString lost = SavedAtCopy("lost.lostscan", "lost.lostscan", QStringLiteral("2026-12-30 Wed 08:00:00"));
    RecordLostVolumeScan(lost);
    QStringList saved;
    for (int i = 0; i < 11; ++i) {
        // The eleventh save takes the first place; it is the newest, on the
        // last day of the year shortly before midnight.
        const QString at = i == 10 ? QStringLiteral("2026-12-31 Thu 23:59:30")
                                   : QStringLiteral("2026-12-%1 Sun 9:05:00").arg(10 + i);
        saved << SavedAtCopy(i % 2 ? "ntfs.scan" : "fat.scan", qPrintable(QStringLiteral("s%1.scan").arg(i)), at);
        RecordSavedScan(saved.last());
    }
    LoadScanWindow window;
    window.show();
    window.OnInitialize();
    QTreeWidget* list = window.m_pSavedScanList;
    ASSERT_EQ(list->topLevelItemCount(), 11);
    ASSERT_EQ(list->topLevelItem(1)->text(LoadScanWindow::PathColumn), saved.last());
    const auto chosen = [&] {
        return list->currentItem() ? list->currentItem()->text(LoadScanWindow::PathColumn) : QString();
    };
    EXPECT_EQ(chosen(), saved.last());
    EXPECT_EQ(window.m_strSelectedPath, saved.last());
    EXPECT_TRUE(window.m_pRecoverButton->isEnabled());

    ClickRow(window, 0);
    EXPECT_EQ(window.m_strSelectedPath, lost);
    QTest::mouseClick(window.m_pResetButton, Qt::LeftButton);
    EXPECT_EQ(chosen(), saved.last());
    EXPECT_EQ(window.m_strSelectedPath, saved.last());

    ClickRow(window, 0);
    window.OnThisPage();
    ASSERT_TRUE(WaitFor([&] { return !window.m_threadLoad.isRunning() && list->isEnabled(); }, 30000));
    EXPECT_EQ(chosen(), saved.last());
    EXPECT_EQ(window.m_strSelectedPath, saved.last());
}

// The windows the first task window makes live as long as the process; they
// go with the test.
struct SharedTaskWindows
{
    ~SharedTaskWindows()
    {
        delete pApp.m_pCreateImage;
        delete pApp.m_pPreferencesWindow;
        delete pApp.m_pUpdatePreference;
        pApp.m_pCreateImage = nullptr;
        pApp.m_pPreferencesWindow = nullptr;
        pApp.m_pUpdatePreference = nullptr;
    }
};

// Load Image and Create Image opened from the Load Scan window come back to
// it by Back, the second time as the first, and the start page stays hidden:
// the drive list is refreshed and the list read again, so a scan saved
// meanwhile is offered, the first row chosen.
TEST(LoadScanWindowFlow, BackFromATaskWindowListsTheScansSavedMeanwhile)
{
    struct Case
    {
        const char* className;
        QAction* MainWindowFrame::*entry;
    };
    for (const Case& c : {Case{"LoadImageWindow", &MainWindowFrame::m_pLoadImageAction},
                          Case{"CreateImage", &MainWindowFrame::m_pCreateImageAction}}) {
        SCOPED_TRACE(c.className);
        WidgetTestState state;
        NoMachineDisks disks;
        SharedTaskWindows shared;
        pApp.m_nEdition = 16;
        DriveListWindow start;
        RecordSavedScan(Seed("fat.scan"));
        LoadScanWindow window;
        window.show();
        window.OnInitialize();
        ASSERT_EQ(ListedPaths(window), QStringList{Seed("fat.scan")});

        for (int visit = 0; visit < 2; ++visit) {
            SCOPED_TRACE(visit);
            (window.*c.entry)->trigger();
            EXPECT_FALSE(window.isVisible());
            TaskWindowFrame* task = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible() && widget->inherits(c.className))
                    task = qobject_cast<TaskWindowFrame*>(widget);
            }
            ASSERT_NE(task, nullptr);
            const QString saved = Seed(visit == 0 ? "ntfs.scan" : "apfs.scan");
            RecordSavedScan(saved);

            QTest::mouseClick(task->m_pBackButton, Qt::LeftButton);
            EXPECT_TRUE(window.isVisible());
            EXPECT_FALSE(task->isVisible());
            EXPECT_FALSE(start.isVisible());
            ASSERT_TRUE(WaitFor([&] { return !window.m_threadLoad.isRunning() && ListedPaths(window).contains(saved); },
                                30000))
                << ListedPaths(window).join(QLatin1Char(',')).toStdString();
            QTest::qWait(0);
            EXPECT_EQ(ListedPaths(window).size(), visit + 2);
            EXPECT_TRUE(window.m_pSavedScanList->topLevelItem(0)->isSelected());
            EXPECT_EQ(window.m_strSelectedPath, Seed("fat.scan"));
            EXPECT_TRUE(window.m_pRecoverButton->isEnabled());
            EXPECT_TRUE(window.m_pSavedScanList->isEnabled());
        }
    }
}

// Closing the window by its title-bar button or by the window manager asks
// whether the program is to end: only Yes ends it; No, or the question
// closed unanswered, keeps the window and the program.
TEST(LoadScanWindowFlow, ClosingAsksAndOnlyYesEndsTheProgram)
{
    WidgetTestState state;
    NoMachineDisks disks;
    pApp.m_nEdition = 16;
    LoadScanWindow window;
    window.show();
    window.OnInitialize();
    ASSERT_TRUE(WaitFor([&window] { return !window.m_threadLoad.isRunning(); }, 30000));
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"close button", [&window] { QTest::mouseClick(window.m_pCloseButton, Qt::LeftButton); }},
        {"window manager", [&window] { WindowManagerClose(&window); }},
    };
    for (const auto& [way, close] : ways) {
        for (const char* answer : {"NoButton", "", "YesButton"}) {
            SCOPED_TRACE(std::string(way) + ", " + answer);
            window.show();
            QString asked;
            DialogAnswers answers({[&asked, answer = answer](QDialog* question) {
                for (const QTextEdit* edit : question->findChildren<QTextEdit*>())
                    asked += edit->toPlainText();
                if (auto* button = *answer ? question->findChild<QPushButton*>(QLatin1String(answer)) : nullptr)
                    button->click();
                else
                    question->reject();
            }});
            const bool yes = *answer == 'Y';
            EXPECT_EQ(EndsTheProgram(close), yes);
            EXPECT_TRUE(asked.contains(QStringLiteral("Do you want to close Zuderaz Data Recovery?")))
                << asked.toStdString();
            EXPECT_EQ(window.isVisible(), !yes);
        }
    }
}

// While the drive list is rebuilt (Back into the window, or a disk coming
// elsewhere) the list takes no click: the row clicked then is not the one
// Recover reopens, and what the list shows chosen afterwards is what Recover
// takes.
TEST(LoadScanWindowList, ClicksWhileTheDriveListIsRebuiltAreRefused)
{
    WidgetTestState state;
    NoMachineDisks disks;
    pApp.m_nEdition = 16;
    RecordSavedScan(Seed("fat.scan"));
    RecordSavedScan(Seed("ntfs.scan"));
    SplashHub hub;
    LoadScanWindow window;
    window.show();
    window.OnInitialize();
    ASSERT_EQ(ListedPaths(window), (QStringList{Seed("fat.scan"), Seed("ntfs.scan")}));
    QTreeWidget* list = window.m_pSavedScanList;

    emit hub.splash->WidgetDisable();
    ClickRow(window, 1);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                       list->visualItemRect(list->topLevelItem(1)).center());
    EXPECT_FALSE(window.m_threadLoad.isRunning()) << "a double click during the rebuild reopened a scan";
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0)) << "the clicked row looks chosen";
    EXPECT_FALSE(list->topLevelItem(1)->isSelected());
    EXPECT_EQ(window.m_strSelectedPath, Seed("fat.scan"));
    EXPECT_FALSE(window.m_pRecoverButton->isEnabled());
    EXPECT_FALSE(window.m_pForwardButton->isEnabled());
    emit hub.splash->IntimateToRefreshDrives();
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));

    // Afterwards a click is taken at once.
    ClickRow(window, 1);
    EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    EXPECT_EQ(window.m_strSelectedPath, Seed("ntfs.scan"));

    // The window's own refresh, as Back into it starts it: refused alike,
    // and the rebuilt list chooses its first row.
    window.OnThisPage();
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(window.m_pRecoverButton->isEnabled());
    ClickRow(window, 0);
    EXPECT_FALSE(list->topLevelItem(0)->isSelected());
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    ASSERT_TRUE(WaitFor([&] { return !window.m_threadLoad.isRunning() && list->isEnabled(); }, 30000));
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_FALSE(list->topLevelItem(1)->isSelected());
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_EQ(window.m_strSelectedPath, Seed("fat.scan"));

    // A control-click takes the choice away: Recover then reopens nothing,
    // whatever was chosen before.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->topLevelItem(0)).center());
    ASSERT_TRUE(list->selectedItems().isEmpty());
    QTest::mouseClick(window.m_pRecoverButton, Qt::LeftButton);
    EXPECT_FALSE(window.m_threadLoad.isRunning());
    EXPECT_FALSE(window.m_bReopenPending);
    EXPECT_FALSE(window.m_pRecoverButton->isEnabled());
}

// Save Scan from the results window writes the file the Load Scan window
// lists; Recover reopens it in a new results window with the same entries.
TEST(LoadScanWindowFlow, SavedFromResultsAndReopened)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    const QString image = FatImage(QStringLiteral("fat16.img"));
    auto harness = std::make_unique<FatScanHarness>();
    // The program-wide engine must not outlive the harness that owns it.
    struct Release
    {
        FatScanHarness* harness;
        ~Release()
        {
            if (harness && pApp.m_pDosPartition == &harness->engine)
                pApp.m_pDosPartition = nullptr;
        }
    } release{harness.get()};
    harness->Scan(image, false);
    DescribeImage(harness->drive, image);
    pApp.m_pDosPartition = &harness->engine;
    const QList<SavedEntry> before = SavedEntries();
    ASSERT_FALSE(pApp.m_hashFoundByExt.isEmpty());

    const QString file = ScratchPath(QStringLiteral("from-results.scan"));
    QFile::remove(file);
    ScanResults* results = harness->Window();
    QSignalSpy completed(&results->m_threadScanInfo, &ThreadForSavingScanInfo::CompleteProcess);
    ChooseFile(file);
    ASSERT_TRUE(results->SaveScanInformation(3));
    QString message;
    ReadMessage(&message);
    // The save may end before the spy starts waiting.
    if (completed.isEmpty())
        completed.wait(20000);
    ASSERT_EQ(completed.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!message.isEmpty(), 5000);
    EXPECT_TRUE(message.contains(QStringLiteral("Scan information is saved successfully.")));
    EXPECT_EQ(SavedScanPaths(), QStringList{file});
    EXPECT_TRUE(QFileInfo(file).size() > 5000);

    LoadScanWindow window;
    window.show();
    window.OnInitialize();
    ASSERT_EQ(window.m_pSavedScanList->topLevelItemCount(), 1);
    EXPECT_EQ(window.m_pSavedScanList->topLevelItem(0)->text(LoadScanWindow::DriveColumn),
              QStringLiteral("fat16.img"));
    pApp.m_pResultsWindow = nullptr;
    pApp.m_pDosPartition = nullptr;
    release.harness = nullptr;
    harness.reset();
    pApp.m_pDosPartition = new CDosPartition;

    QTest::mouseClick(window.m_pRecoverButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 60000);
    ScanResults* reopened = pApp.m_pResultsWindow;
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->isVisible());
    reopened->m_threadScanInfo.wait();
    QCoreApplication::processEvents();
    EXPECT_TRUE(SavedEntries() == before) << Describe(SavedEntries()).toStdString();
    EXPECT_EQ(pApp.m_bScanInfoSaved, 1);
    EXPECT_FALSE(reopened->m_actSaveScan->isEnabled()) << "a reopened scan offers Save Scan";
    reopened->hide();
    pApp.m_pCurrentDrive = nullptr;
}

// On a recovery system the file dialog starts where volumes are mounted, and a
// mount root itself (the system's read-only disk) is refused before anything is
// written or listed.
TEST(LoadScanWindowFlow, RecoverySystemRefusesAMountRootForTheScanFile)
{
    const QStringList roots = QSavingMainWindow::MountRoots();
    if (roots.isEmpty())
        GTEST_SKIP() << "no mount root on this system";
    WidgetTestState state;
    pApp.m_nEdition = 16;
    const unsigned char boot = pApp.m_nBootMode;
    pApp.m_nBootMode = 32;
    const QString image = FatImage(QStringLiteral("fat16.img"));
    auto harness = std::make_unique<FatScanHarness>();
    struct Release
    {
        FatScanHarness* harness;
        unsigned char boot;
        ~Release()
        {
            if (pApp.m_pDosPartition == &harness->engine)
                pApp.m_pDosPartition = nullptr;
            pApp.m_nBootMode = boot;
        }
    } release{harness.get(), boot};
    harness->Scan(image, false);
    DescribeImage(harness->drive, image);
    pApp.m_pDosPartition = &harness->engine;
    ASSERT_FALSE(pApp.m_hashFoundByExt.isEmpty());

    const QString file = roots.first() + QStringLiteral("/refused.scan");
    bool nonNative = false;
    QString startFolder;
    AnswerNextModalWhere([](QDialog* dialog) { return qobject_cast<QFileDialog*>(dialog) != nullptr; },
                         [&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        nonNative = files->testOption(QFileDialog::DontUseNativeDialog);
        startFolder = files->directory().absolutePath();
        files->selectFile(file);
        QMetaObject::invokeMethod(files, "accept");
    });
    QString message;
    AnswerNextModalWhere([](QDialog* dialog) { return qobject_cast<ExtendedMediumMessageDlg*>(dialog) != nullptr; },
                         [&message](QDialog* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>())
            message += label->text() + QLatin1Char('\n');
        for (QTextEdit* edit : dialog->findChildren<QTextEdit*>())
            message += edit->toPlainText() + QLatin1Char('\n');
        dialog->done(0);
    });
    ScanResults* results = harness->Window();
    EXPECT_FALSE(results->SaveScanInformation(3));
    EXPECT_TRUE(nonNative);
    EXPECT_EQ(startFolder, QDir(QStringLiteral("/media")).exists() ? QStringLiteral("/media") : startFolder);
    EXPECT_TRUE(message.contains(QStringLiteral("Selected destination path is read-only (restricted by the operating system).")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Select a different location to proceed."))) << message.toStdString();
    EXPECT_TRUE(SavedScanPaths().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
    results->hide();
    pApp.m_pCurrentDrive = nullptr;
}

}  // namespace
