/*
 * These tests build real page windows and work them through their actions and simulated mouse
 * input, then check menus, geometry, messages, started programs and written plists. Where a test
 * sets the edition or the program's own plist, it does so in the shared pApp before building the
 * window. Answers to modal dialogs are armed before the action that opens them, since the test
 * cannot go on by itself while such a dialog runs. Paths put into pApp are cleared at the end, so
 * that no later test works with them.
 */
#include "StartMarker.h"
#include "platform/bundle/BundleLauncher.h"
#include "platform/bundle/BundlePaths.h"
#include "platform/plist/PlistFormat.h"
#include "recovery/about/AboutDlg.h"
#include "recovery/core/StartUp.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/widgets/CaptionDrag.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/widgets/TitleBarButtons.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <memory>

#include <gtest/gtest.h>

namespace {

QByteArray Plist(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body + "</dict>\n</plist>\n";
}

// Lists what a person would see, in menu order, with "-" for a separator. Hidden separators drop
// out like hidden entries, so comparing the whole list also checks where the dividing lines are.
QStringList VisibleEntries(QMenu* menu)
{
    QStringList entries;
    for (QAction* action : menu->actions()) {
        if (action->isVisible())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return entries;
}

} // namespace

TEST(PageChrome, MoreToolsOffersTheEntriesOfTheEdition)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"), Plist("<key>EnablePage</key><true/>"));
    pApp.m_nEdition = 32;
    MainWindow photo;
    // Visibility is compared with membership in this list, so an entry that is wrongly shown fails
    // just like one that is wrongly hidden. Separators are left out of the comparison.
    const QList<QAction*> photoEntries{photo.m_pVideoRepairAction, photo.m_pPhotoRepairAction, photo.m_pCompareEditionsAction};
    for (QAction* action : photo.m_pMoreToolsMenu->actions()) {
        if (!action->isSeparator()) {
            EXPECT_EQ(action->isVisible(), photoEntries.contains(action)) << action->text().toStdString();
        }
    }
    EXPECT_FALSE(photo.m_pNonBootingMacLink->isVisibleTo(&photo));
    EXPECT_EQ(photo.m_pMoreToolsButton->size(), QSize(100, 22));

    // Edition and language both change before the second window is built. The first window stays
    // alive, but its checks are already done and do not see the new values.
    pApp.m_nEdition = 16;
    SetLanguage(LanguageJapanese);
    MainWindow data;
    EXPECT_EQ(VisibleEntries(data.m_pMoreToolsMenu),
              (QStringList{"Recover from Non-booting Mac", "-", "Monitor Drive", "-", "Repair Video", "-",
                           "Repair Photo", "-", "Compare Editions"}));
    // Linux is no macOS 10.13 to 12: the non-booting entry is listed but disabled.
    EXPECT_FALSE(data.m_pNonBootingMacAction->isEnabled());
    EXPECT_EQ(data.m_pMoreToolsButton->size(), QSize(120, 22));
    EXPECT_EQ(VisibleEntries(data.m_pResumeMenu), (QStringList{"Save Scan", "Load Scan", "-", "Create Image", "Load Image"}));
    // Being listed and being enabled are separate: Save Scan is among the visible entries above
    // and still has to be disabled.
    EXPECT_FALSE(data.m_pSaveScanAction->isEnabled());
    // The expected list ends in a separator, as no visible entry follows the one after Update.
    EXPECT_EQ(VisibleEntries(data.m_pSettingsMenu), (QStringList{"Settings...", "-", "Update...", "-"}));
    EXPECT_EQ(data.m_pAboutAction->text(), QStringLiteral("&About Zuderaz Data Recovery"));
    pApp.m_strAppPlistPath.clear();
}

// Compare Editions opens its page through the desktop; where that cannot be
// done (no link, or no program for web pages) it says so, with the address.
TEST(PageChrome, CompareEditionsSaysWhenItCannotOpenItsPage)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_nEdition = 16;
    const QByteArray link = "https://example.com/compare";
    struct Case
    {
        QByteArray plist;
        const char* scheme;   // caught by the test: a program that opens it
        bool message;
        bool withAddress;
    };
    // The rows are a link that a catcher opens, the same link with no catcher, and no link at all.
    // The first expects silence, the second a message with the address, and the third a message
    // without one, as there is no address to show.
    const Case cases[] = {{"<key>CompareEditionLink_EN</key><string>" + link + "</string>", "https", false, false},
                          {"<key>CompareEditionLink_EN</key><string>" + link + "</string>", "", true, true},
                          {"", "", true, false}};
    for (const Case& c : cases) {
        pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"), Plist(c.plist));
        MainWindow page;
        // Held by pointer because only a row with a scheme gets a catcher. It is destroyed at the
        // end of its pass, so the first row's catcher cannot take the link of the second.
        std::unique_ptr<UrlCatcher> catcher;
        if (*c.scheme)
            catcher = std::make_unique<UrlCatcher>(std::initializer_list<const char*>{c.scheme});
        QString text;
        // Armed only for rows that expect a message; otherwise the answer would still be waiting
        // when the next row opens its dialog.
        if (c.message) {
            AnswerNextModal([&text](QDialog* shown) {
                for (const QTextEdit* edit : shown->findChildren<QTextEdit*>())
                    text += edit->toPlainText();
                shown->accept();
            });
        }
        page.m_pCompareEditionsAction->trigger();
        // Lets events queued by the trigger run before the URLs and the text are examined.
        QApplication::processEvents();
        SCOPED_TRACE(c.plist.toStdString());
        if (catcher) {
            EXPECT_EQ(catcher->urls, QList<QUrl>{QUrl(QString::fromLatin1(link))});
        }
        // Both checks compare against a flag, so they also test for absence. In the first row no
        // dialog fills text, it stays empty, and both searches have to give false.
        EXPECT_EQ(text.contains(QStringLiteral("could not be opened")), c.message) << text.toStdString();
        EXPECT_EQ(text.contains(QString::fromLatin1(link)), c.withAddress) << text.toStdString();
    }
    pApp.m_strAppPlistPath.clear();
}

// The data edition's Monitor Drive says plainly that there is no drive
// monitor here, and the page stays.
TEST(PageChrome, MonitorDriveSaysItIsNotAvailable)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_nEdition = 16;
    pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"), Plist("<key>EnablePage</key><true/>"));
    MainWindow page;
    page.show();
    QString text;
    AnswerNextModal([&text](QDialog* shown) {
        for (const QTextEdit* edit : shown->findChildren<QTextEdit*>())
            text += edit->toPlainText();
        // With SUITE_SHOTS_DIR set, a picture of the message is saved there; without it the test
        // runs the same and writes no picture. The dialog has to be grabbed before it is closed.
        const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR");
        if (!shots.isEmpty())
            shown->grab().save(shots + QStringLiteral("/monitor-drive-not-available.png"));
        shown->close();
    });
    // A person cannot choose a disabled entry, so triggering it from code would prove little
    // unless it is enabled.
    ASSERT_TRUE(page.m_pDriveMonitorAction->isEnabled());
    page.m_pDriveMonitorAction->trigger();
    // The text is read right after trigger() returns, so the message has to be shown and closed
    // within that call.
    EXPECT_TRUE(text.contains(QStringLiteral("Drive monitoring is not available on this system."))) << text.toStdString();
    EXPECT_TRUE(page.isVisible());
    pApp.m_strAppPlistPath.clear();
}

TEST(PageChrome, PagesAreFramelessAndDragByTheirSixtySevenPixelCaption)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_nEdition = 16;
    pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"),
                                        Plist("<key>EnablePage</key><false/><key>LabService</key><true/>"));
    DriveListWindow page;
    EXPECT_TRUE(page.windowFlags() & Qt::FramelessWindowHint);
    // Without a system frame the desktop still lets the page be minimised.
    EXPECT_TRUE(page.windowFlags() & Qt::WindowMinimizeButtonHint);
    // isVisibleTo tells whether the button would show once the page does, which is why it can be
    // asked before page.show().
    EXPECT_FALSE(page.m_pBackButton->isVisibleTo(&page));
    EXPECT_TRUE(page.m_pLabServiceButton->isVisibleTo(&page));
    EXPECT_EQ(page.m_pLabServiceButton->toolTip(), QStringLiteral("Zuderaz Laboratory Services"));
    // The bar has no parent widget, so it is not part of this page's layout. The title bar test at
    // the end shows the other side: a page built while an earlier one is alive has no bar of its
    // own.
    ASSERT_NE(page.m_pMenuBar, nullptr);
    EXPECT_EQ(page.m_pMenuBar->parent(), nullptr);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.m_pTitleBarStrip->height(), 67);
    // A caption 67 pixels high covers rows 0 to 66, so 66 is the last row that starts a drag and
    // 67 the first that does not. Each press is released before the next, so the second starts
    // afresh.
    PressAt(&page, {300, 66});
    EXPECT_TRUE(dragged);
    ReleaseAt(&page, {300, 66});
    PressAt(&page, {300, 67});
    EXPECT_FALSE(dragged);
    ReleaseAt(&page, {300, 67});

    // The title bar's own buttons take their presses: no drag starts there.
    const QPoint start = page.pos();
    PressAt(&page, {400, 10});
    MoveTo(&page, {430, 30}, Qt::LeftButton);
    ReleaseAt(&page, {430, 30});
    // The pointer goes from (400, 10) to (430, 30), and the page has to follow by the difference,
    // (30, 20).
    EXPECT_EQ(page.pos(), start + QPoint(30, 20));
    pApp.m_strAppPlistPath.clear();
}

TEST(PageChrome, RepairPhotoStartsTheSiblingOrStaysOpenWithAMessage)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_nEdition = 32;
    pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"), Plist("<key>EnablePage</key><true/>"));
    const QString marker = tree.Path(QStringLiteral("started"));
    tree.WriteScript(QStringLiteral("Rureduzid.app/Contents/MacOS/Rureduzid"),
                     "echo \"$@\" > '" + marker.toUtf8() + "'\n");

    pApp.m_strPhotoRepairAppPath = tree.Path(QStringLiteral("Missing.app"));
    MainWindow page;
    page.show();
    bool reported = false;
    // Only a dialog of the expected class sets reported and gets its OK button clicked; a dialog
    // of another class leaves reported false.
    AnswerNextModal([&reported](QDialog* shown) {
        auto* message = qobject_cast<ExtendedSmallMessageDlg*>(shown);
        reported = message != nullptr;
        if (message)
            message->OkButton->click();
    });
    page.m_pPhotoRepairAction->trigger();
    EXPECT_TRUE(reported);
    EXPECT_TRUE(page.isVisible());

    // The same window is used again, now with a bundle that exists. This also shows that the
    // failed attempt left the entry working.
    pApp.m_strPhotoRepairAppPath = tree.Path(QStringLiteral("Rureduzid.app"));
    page.m_pPhotoRepairAction->trigger();
    // The script runs in a process of its own, so its marker has to be waited for.
    EXPECT_TRUE(WaitForFile(marker, 10000));
    EXPECT_FALSE(page.isVisible());
    pApp.m_strAppPlistPath.clear();
    pApp.m_strPhotoRepairAppPath.clear();
}

// The entry opens the photo-repair bundle where the built bundle puts it: a
// copy of the suite's layout keeps the built launcher, with a stand-in at the
// place of the built program that records how it was started.
TEST(PageChrome, RepairPhotoStartsTheBuiltSiblingThroughItsLauncher)
{
    WidgetTestState state;
    const QString builtFolder = QFileInfo(QStringLiteral(VUVAZOVE_PROGRAM)).absolutePath();
    const QDir built(OuterBundleParent(builtFolder));
    pApp.m_nEdition = 32;
    // The lookup runs twice. This first run, on the built folder, finds the real launcher; the
    // second, on the copied layout, points pApp into the temporary tree, so that the trigger
    // starts the copy.
    GetOtherAppsPlistPath(builtFolder);
    const QString launcher = BundleExecutable(pApp.m_strPhotoRepairAppPath);
    ASSERT_FALSE(launcher.isEmpty()) << pApp.m_strPhotoRepairAppPath.toStdString();

    TestTree tree;
    const QString started = tree.Path(QStringLiteral("started"));
    // Paths relative to the folder around the outer bundle are used again below the tree. Launcher
    // and program thus keep their positions towards each other, which matters to a launcher that
    // finds its program by relative path.
    tree.WriteScript(built.relativeFilePath(launcher), ReadFile(launcher));
    tree.WriteScript(built.relativeFilePath(QStringLiteral(RUREDUZID_PROGRAM)),
                     "echo \"$@\" > '" + started.toUtf8() + "'\n");
    GetOtherAppsPlistPath(tree.MakeDir(built.relativeFilePath(builtFolder)));
    pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"), Plist("<key>EnablePage</key><true/>"));

    MainWindow page;
    page.show();
    // Scoped: an answer left waiting for a dialog that never came would
    // answer a later test's.
    DialogCatcher reported;
    page.m_pPhotoRepairAction->trigger();
    ASSERT_TRUE(WaitForFile(started, 10000));
    EXPECT_EQ(ReadFile(started).trimmed(), QByteArray(SUITE_START_MARKER));
    EXPECT_TRUE(reported.m_shown.isEmpty()) << reported.m_shown.join(',').toStdString();
    EXPECT_FALSE(page.isVisible());
    pApp.m_strAppPlistPath.clear();
    pApp.m_strPhotoRepairAppPath.clear();
    pApp.m_strPhotoRepairPlistPath.clear();
    pApp.m_strVideoRepairAppPath.clear();
    pApp.m_strVideoRepairPlistPath.clear();
}

TEST(PageChrome, LanguageRoutineWritesOnlyListsHoldingTheKeyAndRetranslatesDialogs)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_nEdition = 32;
    pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"),
                                        Plist("<key>LanguageType</key><integer>0</integer><key>EnablePage</key><true/>"));
    pApp.m_strPhotoRepairPlistPath = tree.Write(QStringLiteral("photo.plist"), Plist("<key>LanguageType</key><integer>0</integer>"));
    // Kept in a variable because the file is later compared with it byte for byte. A routine that
    // added the key, or merely rewrote the file in another layout, would fail that check.
    const QByteArray withoutKey = Plist("<key>KBLink_EN</key><string>x</string>");
    pApp.m_strVideoRepairPlistPath = tree.Write(QStringLiteral("video.plist"), withoutKey);
    pApp.m_strDriveMonitorPlistPath = tree.Write(QStringLiteral("monitor.plist"), Plist("<key>LanguageType</key><integer>0</integer>"));

    MainWindow page;
    // Built while the language is still English, so its 402 by 177 size is the starting point for
    // the change to 420 by 190 below.
    ExtendedSmallMessageDlg open(2);
    ASSERT_EQ(open.size(), QSize(402, 177));
    page.LoadGermanLanguages();
    EXPECT_TRUE(pApp.m_bGerman);
    EXPECT_EQ(QSettings(pApp.m_strAppPlistPath, PlistFormat()).value(QStringLiteral("LanguageType")).toInt(), 1);
    EXPECT_EQ(QSettings(pApp.m_strPhotoRepairPlistPath, PlistFormat()).value(QStringLiteral("LanguageType")).toInt(), 1);
    EXPECT_EQ(ReadFile(pApp.m_strVideoRepairPlistPath), withoutKey);
    // The photo edition never touches the drive monitor's list.
    EXPECT_EQ(QSettings(pApp.m_strDriveMonitorPlistPath, PlistFormat()).value(QStringLiteral("LanguageType")).toInt(), 0);

    // The language-change event reaches the open dialog, which takes the German geometry.
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers the event before it returns, so the new size can be checked at once,
    // without running the event loop.
    QApplication::sendEvent(&open, &change);
    EXPECT_EQ(open.size(), QSize(420, 190));
    // Checks the way back too: the German flag has to be dropped again. The paths are still set at
    // this point, so they are cleared only afterwards.
    page.LoadEnglishLanguages();
    EXPECT_FALSE(pApp.m_bGerman);
    pApp.m_strAppPlistPath.clear();
    pApp.m_strPhotoRepairPlistPath.clear();
    pApp.m_strVideoRepairPlistPath.clear();
    pApp.m_strDriveMonitorPlistPath.clear();
}

namespace {

// The frame as the whole-disk page carries it.
class PhysicalDiskFrame : public MainWindowFrame
{
public:
    // Calls just these three builders, which is why the test below expects a Back button, a
    // settings menu and a resume menu, but a null More Tools button.
    PhysicalDiskFrame() : MainWindowFrame(PhysicalDiskPage, nullptr)
    {
        CreateTitlebarLayout();
        CreateMenuSettings();
        CreateResumeAction();
    }
    QString HelpPageFile() const override { return QStringLiteral("Scan_a_Hard_Drive.htm"); }
};

} // namespace

TEST(PageChrome, WholeDiskPageHasAnEmptyLanguagesSubmenuAndBackForward)
{
    WidgetTestState state;
    // Set before the frame is built, so the check mark tested below has to come from construction
    // and not from a later switch.
    SetLanguage(LanguageGerman);
    PhysicalDiskFrame page;
    EXPECT_EQ(page.m_pMoreToolsButton, nullptr);
    EXPECT_TRUE(page.m_pBackButton->isVisibleTo(page.m_pTitleBarStrip));
    ASSERT_NE(page.m_pLanguagesMenu, nullptr);
    EXPECT_TRUE(page.m_pLanguagesMenu->actions().isEmpty());
    // A submenu hangs in its parent menu by an action, so the last settings action has to lead to
    // this menu. It is empty, yet the language actions exist and are reached through
    // m_pLanguageActions, which is indexed by LanguageType.
    EXPECT_EQ(page.m_pSettingsMenu->actions().last()->menu(), page.m_pLanguagesMenu);
    // The entry of the language in force carries the only check mark.
    int checked = 0;
    for (QAction* action : page.m_pLanguageActions)
        checked += action->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(page.m_pLanguageActions[LanguageGerman]->isChecked());
    EXPECT_EQ(page.m_pResumeMenu->font().pointSize(), 13);
}

// Where the desktop shows no menu bar of its own, each page carries the
// process's menus in its title bar: a person opens About and the Help menu
// there, also on a page that did not build them.
TEST(PageChrome, TitleBarCarriesAboutAndHelpWhereTheDesktopShowsNoMenuBar)
{
    WidgetTestState state;
    TestTree tree;
    pApp.m_nEdition = 32;
    pApp.m_strAppPlistPath = tree.Write(QStringLiteral("own.plist"), Plist("<key>EnablePage</key><true/>"));
    // Built first so that it holds the menu bar, and kept alive though never shown, because the
    // second page displays menus and actions that belong to it.
    MainWindow first;
    ASSERT_NE(first.m_pMenuBar, nullptr);
    ASSERT_FALSE(first.m_pMenuBar->isNativeMenuBar());
    DriveListWindow page;
    EXPECT_EQ(page.m_pMenuBar, nullptr);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* bar = page.findChild<QMenuBar*>(QStringLiteral("MenuBarStandIn"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // In the caption, clear of the window buttons.
    EXPECT_LT(bar->mapTo(&page, QPoint(0, bar->height())).y(), 31);
    // mapTo converts to page coordinates: the bar's lower edge has to lie above row 31, and its
    // left edge at column 66 or further right.
    EXPECT_GE(bar->mapTo(&page, QPoint(0, 0)).x(), 66);
    const QList<QAction*> menus = bar->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_FALSE(menus[0]->text().isEmpty());
    EXPECT_EQ(menus[1]->text(), QStringLiteral("&Help"));
    EXPECT_EQ(VisibleEntries(menus[1]->menu()),
              (QStringList{"&Help Topics...", "Email to Zuderaz Support", "View Support Section", "Submit Enquiry",
                           "View Knowledgebase Articles"}));

    // Clicks the title as a person would, instead of opening the menu from code, so the bar has to
    // be reachable and react to the mouse. The menu may appear a little later, hence the wait.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menus[0]).center());
    QMenu* application = menus[0]->menu();
    ASSERT_TRUE(QTest::qWaitFor([application] { return application->isVisible(); }));
    EXPECT_EQ(VisibleEntries(application), QStringList{"&About Zuderaz Photo Recovery"});
    // The position is looked up with the first window's About action. This works because the menu
    // on the second page holds that same action object, not a copy.
    QTest::mouseClick(application, Qt::LeftButton, Qt::NoModifier,
                      application->actionGeometry(first.m_pAboutAction).center());
    // Searches all top-level windows, since the test has no pointer to the dialog, and polls
    // because it may open after the click has returned.
    const auto shownAbout = [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<AboutDlg*>(window) && window->isVisible())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(shownAbout));
    // findChildren returns a separate list, so deleting the dialogs while going through it does
    // not disturb the loop. They are children of the first window, not of the page that was
    // clicked.
    for (AboutDlg* about : first.findChildren<AboutDlg*>())
        delete about;
    pApp.m_strAppPlistPath.clear();
}
