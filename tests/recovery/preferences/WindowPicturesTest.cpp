/*
 * Brings up the program's windows with sample data and saves a picture of the whole screen for
 * each state. Preferences is opened from the menu and led through its pages by clicks and tab
 * changes, while the other windows are built directly. Each window is hidden before a different
 * one is shown, because the pictures take in everything on the screen. Only the picture tool's
 * success is checked; the looks are left to the viewer.
 */
#include "tests/recovery/preferences/PreferencesFixture.h"

#include "recovery/about/AboutDlg.h"
#include "recovery/about/DriveInformationDlg.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/preferences/AdvancePreference.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "recovery/update/QDownloadApp.h"
#include "recovery/update/QMinorUpdate.h"
#include "recovery/update/UpdatePreference.h"
#include "recovery/update/UpdateRules.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

// Pictures of every window for a person to look at: run under xvfb-run with
// SUITE_WINDOW_PICTURES naming a folder; skipped otherwise.
TEST(WindowPictures, EveryWindowOnTheScreen)
{
    const QString folder = qEnvironmentVariable("SUITE_WINDOW_PICTURES");
    if (folder.isEmpty())
        GTEST_SKIP() << "no picture folder";
    SignatureFixture fixture(16);
    fixture.Load({{1, 6, 1, 1, "JPEG Image", "jpg"}, {2, 6, 1, 1, "PNG Image", "png"}, {3, 3, 1, 1, "QuickTime Movie", "mov"},
                  {40, 2, 1, 1, "Word Document", "doc"}, {241, 8, 1, 0, "zzz File", "zzz"}});
    auto shoot = [&folder](QWidget* window, const QString& name) {
        window->move(40, 40);
        window->show();
        window->raise();
        // The wait keeps the event loop running so that the window gets painted. RunTool then
        // blocks this thread, and nothing more would be drawn while the picture is taken.
        QTest::qWait(400);
        RunTool(QStringLiteral("import"), {"-window", "root", folder + "/" + name + ".png"});
    };
    OpenedFromTheMenu opened(fixture.Tree());
    QPreferencesMainWindow* window = opened.window;
    shoot(window, "preferences-general");
    QTest::mouseClick(window->m_pFileListButton, Qt::LeftButton);
    shoot(window, "preferences-file-types");
    QTest::mouseClick(window->m_pAdvanceButton, Qt::LeftButton);
    shoot(window, "preferences-add-learn");
    QTest::mouseClick(window->m_pAdvancePreference->KnowRadioButton, Qt::LeftButton, {}, QPoint(6, 10));
    shoot(window, "preferences-add-by-hand");
    window->m_pAdvancePreference->tabWidget->setCurrentIndex(1);
    shoot(window, "preferences-edit");
    window->m_pAdvancePreference->tabWidget->setCurrentIndex(2);
    shoot(window, "preferences-filter");
    window->hide();

    UpdatePreference update;
    shoot(&update, "update-settings");
    update.hide();
    // Filled in before the offer window is built, since its constructor is given nothing.
    FillSoftwareUpdate(QStringLiteral("Minor"), QStringLiteral("16.3.0.1"), QStringLiteral("Minor Update"));
    QMinorUpdate offer;
    shoot(&offer, "update-offer");
    offer.hide();
    QDownloadApp download;
    shoot(&download, "update-download-failed");
    download.hide();
    AboutDlg about;
    shoot(&about, "about");
    about.hide();
    tagDriveInfo root;
    // Fields not set below read as zero, and the six letters copied next get their terminator from
    // here.
    std::memset(&root, 0, sizeof root);
    std::char_traits<char16_t>::copy(root.wszDisplayName, u"System", 6);
    std::strcpy(root.szSizeText, "100 GB");
    root.dwParentId = 1;
    root.bBootVolume = 1;
    root.bMounted = 1;
    // Agrees with the size text: 209715200 * 512 bytes are 107374182400, which is 100 * 1024^3.
    root.llSectorCount = 209715200;
    DriveInformationDlg drive;
    // The dialog gets a pointer to `root`, which is declared first and so outlives it.
    drive.GetDriveDetails(&root);
    shoot(&drive, "drive-information");
}
