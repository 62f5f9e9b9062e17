/*
 * Triggers the actions of the drive page and checks which top-level windows are visible
 * afterwards, where they stand and which ones outlive a visit. The tests share the application
 * object: edition and property list path are set first, then a page is made, which also makes the
 * long-lived windows kept there. A task window takes the page's place on the screen, and its Back
 * button leads to a start page. Windows made for one visit are deleted later through the event
 * queue, so the tests flush that queue before they look.
 */
#include "recovery/about/AboutDlg.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "recovery/update/UpdatePreference.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Wraps ready-made key and value elements in a complete property list; the body is not escaped, so
// it must be valid XML already.
QByteArray Plist(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body + "</dict>\n</plist>\n";
}

// The visible top-level windows of one class.
QList<QWidget*> Shown(const char* className)
{
    QList<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // inherits() also accepts derived classes, so asking for "MainWindowFrame" finds the
        // what-to-recover page and the drive page alike.
        if (widget->isVisible() && widget->inherits(className))
            shown << widget;
    }
    return shown;
}

// The long-lived windows go with the test that made them.
struct LongLivedWindows
{
    ~LongLivedWindows()
    {
        // Deleting a null pointer does nothing, so this also works where no page was made. The
        // pointers are cleared because the application object outlives the test and would
        // otherwise hold the addresses of deleted windows.
        delete pApp.m_pPreferencesWindow;
        delete pApp.m_pUpdatePreference;
        delete pApp.m_pCreateImage;
        pApp.m_pPreferencesWindow = nullptr;
        pApp.m_pUpdatePreference = nullptr;
        pApp.m_pCreateImage = nullptr;
    }
};

// The pages a run starts on: the what-to-recover page where the property
// list's "EnablePage" is true, else the drive page (made in both cases).
struct StartPages
{
    // Members are built in the order they are declared, not in the order written here: the tree
    // first, then the property list, then the drive page. Moving m_plist above the tree or below
    // the drive page would break that.
    explicit StartPages(bool enablePage) : m_plist(WritePlist(tree, enablePage))
    {
        if (enablePage) {
            // Made in the constructor's body, so after the drive page, which is already complete
            // by then.
            choicePage = std::make_unique<MainWindow>();
            start = choicePage.get();
        }
    }
    ~StartPages() { pApp.m_strAppPlistPath.clear(); }

    WidgetTestState state;
    TestTree tree;
    LongLivedWindows windows;

private:
    // The result carries no information; it only lets the write run as the initializer of a
    // member, ahead of the pages. Being static, it can't touch members that are not built yet.
    static bool WritePlist(TestTree& tree, bool enablePage)
    {
        pApp.m_nEdition = 16;
        pApp.m_strAppPlistPath = tree.Write(
            QStringLiteral("own.plist"),
            Plist(enablePage ? "<key>EnablePage</key><true/>" : "<key>EnablePage</key><false/>"));
        return true;
    }
    // Written before the pages are made: they read it.
    bool m_plist;

public:
    DriveListWindow drivePage;
    std::unique_ptr<MainWindow> choicePage;
    // Not owned: it points at one of the two pages held by this struct and is valid only as long
    // as the struct.
    MainWindowFrame* start = &drivePage;
};

} // namespace

TEST(WindowSwitch, TaskEntriesHandTheirPlaceToTheirWindowAndBackComesHome)
{
    struct Case {
        const char* name;
        unsigned char edition;
        // A pointer to member, so one loop can trigger a different action of whichever page it has
        // just made.
        QAction* DriveListWindow::*action;
        const char* className;
        // True for a window made for one visit and deleted after it, false for Create Image, which
        // is kept in the application object.
        bool freshEachTime;
        const char* content;   // the list the window shows
    };
    const Case cases[] = {
        {"Load Scan, data", 16, &DriveListWindow::m_pLoadScanAction, "LoadScanWindow", true, "m_pSavedScanList"},
        {"Load Scan, photo", 32, &DriveListWindow::m_pLoadScanAction, "LoadScanWindow", true, "m_pSavedScanList"},
        {"Create Image, data", 16, &DriveListWindow::m_pCreateImageAction, "CreateImage", false, "m_pDriveTree"},
        {"Load Image, photo", 32, &DriveListWindow::m_pLoadImageAction, "LoadImageWindow", true, "m_pImageTree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetTestState state;
        TestTree tree;
        // Declared before the page, so it is destroyed after it: the page goes first, then the
        // long-lived windows.
        LongLivedWindows windows;
        pApp.m_nEdition = c.edition;
        pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"), Plist("<key>EnablePage</key><false/>"));
        DriveListWindow page;
        ASSERT_NE(pApp.m_pCreateImage, nullptr) << "the first page makes the Create Image window";
        // Larger than the task windows' minimum of 960 by 650, so a task window can take over this
        // size unchanged.
        page.setGeometry(140, 90, 1010, 700);
        page.show();
        // The place is read only once the window is on the screen, since the window system may
        // still adjust it while showing it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        const QRect place = page.geometry();

        // Becomes null by itself when the window is deleted, which is how the end of the round
        // tells a window made for one visit from the kept one.
        QPointer<QWidget> first;
        // The second round shows that the way there and back can be repeated, with the kept window
        // reused.
        for (int round = 0; round < 2; ++round) {
            (page.*c.action)->trigger();
            EXPECT_FALSE(page.isVisible());
            // The page's geometry goes to a store that depends on the edition, and it must already
            // be there once the action has hidden the page.
            const QString store = c.edition == 16 ? QStringLiteral("DovaRevezaziGeometrySettings")
                                                  : QStringLiteral("VovirUdarorudGeometrySettings");
            QSettings settings(QStringLiteral("Zuderaz"), store);
            EXPECT_EQ(settings.value(QStringLiteral("geometry")).toByteArray(), page.saveGeometry());
            EXPECT_FALSE(settings.value(QStringLiteral("state")).toByteArray().isEmpty());

            const QList<QWidget*> shown = Shown(c.className);
            ASSERT_EQ(shown.size(), 1);
            auto* window = qobject_cast<TaskWindowFrame*>(shown.first());
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
            EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
            EXPECT_EQ(window->minimumSize(), QSize(960, 650));
            EXPECT_EQ(window->geometry(), place);
            EXPECT_NE(window->findChild<QTreeWidget*>(QLatin1String(c.content)), nullptr);
            EXPECT_EQ(window->m_pWindowTitleLabel->text(), pApp.m_strProductTitle);
            if (c.freshEachTime)
                EXPECT_NE(window, first.data());
            else
                EXPECT_EQ(window, static_cast<QWidget*>(pApp.m_pCreateImage));
            first = window;

            // Back shows the page at the place the window was left at.
            window->move(place.topLeft() + QPoint(25, 15));
            QTest::mouseClick(window->m_pBackButton, Qt::LeftButton);
            // A window deleted with deleteLater() stays alive until its deferred delete event is
            // handled. Sending those events here makes it happen inside the test, which doesn't
            // return to an event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(page.isVisible());
            // The page was at (140, 90), so it must now be at (165, 105).
            EXPECT_EQ(page.pos(), place.topLeft() + QPoint(25, 15));
            EXPECT_TRUE(Shown(c.className).isEmpty());
            EXPECT_EQ(first.isNull(), c.freshEachTime) << "a window made for one visit goes away with it";
            // The page has followed the window, so it is put back for the next round, which
            // compares with the same place.
            page.setGeometry(place);
        }
        pApp.m_strAppPlistPath.clear();
    }
}

// Load Scan opened from another task window: Back leads to the start page
// (the what-to-recover page when it is in use, else the drive page), and the
// window it was opened from stays hidden.
TEST(WindowSwitch, LoadScanBackLeadsToTheStartPageNotToItsOpener)
{
    for (const bool enablePage : {false, true}) {
        SCOPED_TRACE(enablePage ? "what-to-recover page" : "drive page");
        StartPages pages(enablePage);
        DriveListWindow& drivePage = pages.drivePage;
        MainWindowFrame* start = pages.start;
        // Tells the application object which page the run started on. Only the page in use is
        // registered, and Back must lead there.
        if (enablePage)
            pApp.m_pFirstMainWindow = pages.choicePage.get();
        else
            pApp.m_pFirstDriveListWindow = &drivePage;
        drivePage.show();
        drivePage.m_pCreateImageAction->trigger();
        CreateImage* opener = pApp.m_pCreateImage;
        ASSERT_TRUE(opener->isVisible());
        // Called directly on the Create Image window, so that the opener is a task window and not
        // a page.
        opener->OnLoadScanWindow();
        EXPECT_FALSE(opener->isVisible());
        const QList<QWidget*> shown = Shown("LoadScanWindow");
        ASSERT_EQ(shown.size(), 1);
        // Watches the window without owning it, so the check after Back can see that it was
        // deleted.
        QPointer<LoadScanWindow> window = static_cast<LoadScanWindow*>(shown.first());

        QTest::mouseClick(window->m_pBackButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(start->isVisible());
        EXPECT_FALSE(opener->isVisible());
        EXPECT_TRUE(window.isNull()) << "Back asked no close question and the window went away";
        EXPECT_EQ(pApp.m_pCurrentDrive, nullptr);
        // Cleared before the pages are destroyed at the end of this pass, or the application
        // object would keep pointing at a page that is gone.
        pApp.m_pFirstMainWindow = nullptr;
        pApp.m_pFirstDriveListWindow = nullptr;
    }
}

// Create Image is one window for every page that opens it. Opened from the
// drive page, then from a Load Image window, its Back leads each time to the
// start page (the what-to-recover page when it is in use, else the drive
// page) and shows no other page.
TEST(WindowSwitch, CreateImageBackShowsOnlyTheStartPageWhicheverPageOpenedIt)
{
    for (const bool enablePage : {false, true}) {
        SCOPED_TRACE(enablePage ? "what-to-recover page" : "drive page");
        StartPages pages(enablePage);
        DriveListWindow& drivePage = pages.drivePage;
        MainWindowFrame* start = pages.start;
        // Sorted by address, because the order of the top-level windows is not fixed and the lists
        // are compared element by element.
        const auto shownPages = [] {
            QList<QWidget*> pages = Shown("MainWindowFrame");
            std::sort(pages.begin(), pages.end());
            return pages;
        };

        // From the drive page.
        start->hide();
        // The start page was hidden first, so its being visible later is the work of Back. Where
        // the drive page is itself the start page, this shows it again.
        drivePage.show();
        drivePage.m_pCreateImageAction->trigger();
        CreateImage* image = pApp.m_pCreateImage;
        ASSERT_TRUE(image->isVisible());
        QTest::mouseClick(image->m_pBackButton, Qt::LeftButton);
        EXPECT_EQ(shownPages(), QList<QWidget*>{start});

        // From a Load Image window opened on the drive page.
        start->hide();
        drivePage.show();
        drivePage.m_pLoadImageAction->trigger();
        const QList<QWidget*> loads = Shown("LoadImageWindow");
        ASSERT_EQ(loads.size(), 1);
        QPointer<QWidget> load = loads.first();
        // The same Create Image window as before, now reached through Load Image, which hides
        // itself in turn. The pointer taken in the first half is used again to show that.
        static_cast<LoadImageWindow*>(load.data())->m_pCreateImageAction->trigger();
        ASSERT_TRUE(image->isVisible());
        EXPECT_FALSE(load->isVisible());
        QTest::mouseClick(image->m_pBackButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shownPages(), QList<QWidget*>{start});
        EXPECT_EQ(pApp.m_pCurrentDrive, nullptr);

        // Does nothing if the Load Image window is already gone, since the pointer is null then.
        delete load.data();
        start->hide();
    }
}

TEST(WindowSwitch, LoadImageStartsWithDeepScanOffWhenTheSliderIsOffered)
{
    WidgetTestState state;
    TestTree tree;
    LongLivedWindows windows;
    pApp.m_nEdition = 16;
    pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"),
                                        Plist("<key>EnablePage</key><false/><key>DeepScanSlider</key><true/>"));
    DriveListWindow page;
    page.show();
    // Switched on beforehand, so the zero found below shows that opening Load Image resets it.
    pApp.m_bDeepScanDrivePage = 1;
    page.m_pLoadImageAction->trigger();
    const QList<QWidget*> shown = Shown("LoadImageWindow");
    ASSERT_EQ(shown.size(), 1);
    auto* window = static_cast<LoadImageWindow*>(shown.first());
    EXPECT_EQ(pApp.m_bDeepScanDrivePage, 0);
    EXPECT_EQ(window->m_pDeepScanSwitch->value(), 0);
    EXPECT_FALSE(window->m_pDeepScanFrame->isVisible());
    // Made for this visit and not among the long-lived windows, and Back is not pressed here, so
    // the test deletes it.
    delete window;
    pApp.m_strAppPlistPath.clear();
}

TEST(WindowSwitch, SettingsAndUpdateReuseOneDialogAndAboutMakesANewBox)
{
    for (const unsigned char edition : {16, 32}) {
        SCOPED_TRACE(edition);
        WidgetTestState state;
        TestTree tree;
        LongLivedWindows windows;
        pApp.m_nEdition = edition;
        pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"), Plist("<key>EnablePage</key><false/>"));
        DriveListWindow page;
        // Both dialogs exist as soon as the page is made. Their addresses are taken before an
        // action is triggered, to compare with later.
        QPreferencesMainWindow* preferences = pApp.m_pPreferencesWindow;
        UpdatePreference* update = pApp.m_pUpdatePreference;
        ASSERT_NE(preferences, nullptr);
        ASSERT_NE(update, nullptr);
        const QString product = edition == 16 ? QStringLiteral("Zuderaz Data Recovery") : QStringLiteral("Zuderaz Photo Recovery");

        // The dialogs are not closed between the rounds, so the second trigger meets them still
        // open and must not add another.
        for (int round = 0; round < 2; ++round) {
            page.m_pSettingsAction->trigger();
            page.m_pUpdateAction->trigger();
            EXPECT_EQ(pApp.m_pPreferencesWindow, preferences);
            EXPECT_EQ(pApp.m_pUpdatePreference, update);
            EXPECT_EQ(Shown("QPreferencesMainWindow").size(), 1);
            EXPECT_EQ(Shown("UpdatePreference").size(), 1);
        }
        // The height depends on the edition: 460 for 32 and 530 for 16.
        EXPECT_EQ(preferences->size(), QSize(462, edition == 32 ? 460 : 530));
        EXPECT_EQ(preferences->m_pCaptionLabel->text(), QStringLiteral("Settings"));
        EXPECT_EQ(update->size(), QSize(480, 220));
        EXPECT_EQ(update->m_pCaptionLabel->text(), QStringLiteral("Update"));
        for (QDialog* dialog : {static_cast<QDialog*>(preferences), static_cast<QDialog*>(update)}) {
            EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
            EXPECT_EQ(dialog->windowTitle(), product);
            // Found by object name, so the loop can treat the two dialog types alike. Closing only
            // hides them: they are still read afterwards and deleted with the long-lived windows.
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CloseButton")), Qt::LeftButton);
            EXPECT_FALSE(dialog->isVisible());
        }

        page.m_pAboutAction->trigger();
        // Triggered twice with the first box still open, so two separate boxes must be visible
        // together.
        page.m_pAboutAction->trigger();
        const QList<QWidget*> boxes = Shown("AboutDlg");
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_NE(boxes[0], boxes[1]);
        auto* about = static_cast<AboutDlg*>(boxes[0]);
        EXPECT_EQ(about->size(), QSize(526, 360));
        EXPECT_EQ(about->windowTitle(), product);
        EXPECT_EQ(about->m_pCaptionLabel->text(), QStringLiteral("About"));
        EXPECT_EQ(about->label_18->text(), product);
        // The number is the same for both editions, 16 and 32; the colon is part of this label's
        // text.
        EXPECT_EQ(about->label_17->text(), QStringLiteral(": 16.3.0.0"));
        // Unlike the two dialogs above, an About box is deleted when it is closed, so the pointer
        // must be null after the queue is flushed.
        QPointer<QWidget> closed = about;
        QTest::mouseClick(about->CloseButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closed.isNull());
        // The second box was never closed, so it has to be deleted by hand or it would still be
        // visible in the next pass.
        delete boxes[1];
        pApp.m_strAppPlistPath.clear();
    }
}
