// Closing a start page as a person does: its title-bar button, the window
// manager's close (Alt+F4) and Ctrl+Q all go the close button's way.
#include "platform/plist/PlistFormat.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/widgets/LabServiceDialogs.h"
#include "recovery/widgets/TitleBarButtons.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/QuitKey.h"

#include <QDialog>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

struct Way
{
    const char* name;
    std::function<void(MainWindowFrame*)> close;
};

const Way kWays[] = {
    {"close button", [](MainWindowFrame* page) { QTest::mouseClick(page->m_pCloseButton, Qt::LeftButton); }},
    {"window manager", [](MainWindowFrame* page) { WindowManagerClose(page); }},
    {"Ctrl+Q", [](MainWindowFrame* page) { PressQuitKey(page); }},
};

struct Page
{
    const char* name;
    unsigned char edition;
    std::function<std::unique_ptr<MainWindowFrame>()> make;
};

const Page kPages[] = {
    {"what to recover, photo", 32, [] { return std::unique_ptr<MainWindowFrame>(std::make_unique<MainWindow>()); }},
    {"what to recover, data", 16, [] { return std::unique_ptr<MainWindowFrame>(std::make_unique<MainWindow>()); }},
    {"drive page, data", 16, [] { return std::unique_ptr<MainWindowFrame>(std::make_unique<DriveListWindow>()); }},
};

} // namespace

// Without the laboratory offer the program ends; with it the offer comes
// first and only its Close ends the program, the offer closed by the window
// manager keeps the page. Every step on the same page, the second close as
// the first.
TEST(PageClose, EveryWayGoesTheCloseButtonsWay)
{
    struct Step
    {
        bool consultation;    // LabConsultation in the property list
        const char* offer;    // the laboratory offer's answer; empty: the window manager closes it
        bool ends;
    };
    const Step steps[] = {{true, "", false}, {false, "", true}, {true, "CloseButton", true}, {true, "", false}};
    for (const Page& kind : kPages) {
        for (const Way& way : kWays) {
            WidgetTestState state;
            pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
            pApp.m_nEdition = kind.edition;
            const std::unique_ptr<MainWindowFrame> page = kind.make();
            for (const Step& step : steps) {
                SCOPED_TRACE(std::string(kind.name) + ", " + way.name + ", "
                             + (step.consultation ? "offer " : "no offer ") + step.offer);
                QSettings(pApp.m_strAppPlistPath, PlistFormat())
                    .setValue(QStringLiteral("LabConsultation"), step.consultation);
                page->show();
                bool offered = false;
                DialogAnswers answers({[&](QDialog* offer) {
                    offered = qobject_cast<LabConsultDlg*>(offer) != nullptr;
                    if (*step.offer)
                        offer->findChild<QPushButton*>(QLatin1String(step.offer))->click();
                    else
                        WindowManagerClose(offer);
                }});
                EXPECT_EQ(EndsTheProgram([&] { way.close(page.get()); }), step.ends);
                EXPECT_EQ(offered, step.consultation);
                EXPECT_TRUE(answers.m_unexpected.isEmpty()) << answers.m_unexpected.join(',').toStdString();
                EXPECT_EQ(page->isVisible(), !step.ends);
            }
            pApp.m_strAppPlistPath.clear();
        }
    }
}

// While the drive list is rebuilt the drive page's close does nothing, by
// any way: nothing is shown and the page and the program stay.
TEST(PageClose, TheDrivePageRefusesEveryWayWhileItsListIsRebuilt)
{
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        WidgetTestState state;
        pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
        pApp.m_nEdition = 16;
        DriveListWindow page;
        page.show();
        pApp.m_bDriveListRefreshing = 1;
        DialogCatcher dialogs;
        EXPECT_FALSE(EndsTheProgram([&] { way.close(&page); }));
        pApp.m_bDriveListRefreshing = 0;
        EXPECT_TRUE(dialogs.m_shown.isEmpty()) << dialogs.m_shown.join(',').toStdString();
        EXPECT_TRUE(page.isVisible());
        pApp.m_strAppPlistPath.clear();
    }
}
