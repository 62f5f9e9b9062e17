#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/pages/SharedWindows.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QFrame>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A click as a person makes it: the switch glides to its other end.
void Flip(MainWindow& page, MainWindow::SwitchIndex index)
{
    QTest::mouseClick(page.m_pSwitch[index], Qt::LeftButton);
}

bool Settled(MainWindow& page)
{
    for (RecoverSwitch* control : page.m_pSwitch) {
        if (control && control->value() != 15 && control->value() != 85)
            return false;
    }
    return true;
}

} // namespace

TEST(WhatToRecover, DataEditionSwitchesCoupleAndNextSetsTheRecoverTypes)
{
    WidgetTestState state;
    pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
    WritePageKeys(pApp.m_strAppPlistPath, true, true);
    pApp.m_nEdition = 16;
    MainWindow page;
    page.show();
    for (int index = 0; index < MainWindow::SwitchCount; ++index)
        EXPECT_EQ(pApp.m_bRecoverSwitch[index], 1) << index;
    EXPECT_TRUE(page.m_pNextButton->isEnabled());
    ASSERT_NE(pApp.m_pDriveListWindow, nullptr);

    // E-mails off: the large switch follows, the other kinds stay on.
    Flip(page, MainWindow::Emails);
    ASSERT_TRUE(WaitFor([] { return pApp.m_bRecoverSwitch[MainWindow::Everything] == 0; }, 5000));
    ASSERT_TRUE(WaitFor([&page] { return Settled(page); }, 5000));
    EXPECT_EQ(pApp.m_bRecoverSwitch[MainWindow::Emails], 0);
    EXPECT_EQ(pApp.m_bRecoverSwitch[MainWindow::Documents], 1);
    EXPECT_TRUE(page.m_pNextButton->isEnabled());

    page.OnNextButtonClicked();
    const unsigned char withoutMail[7] = {0, 1, 0, 0, 1, 1, 1};
    EXPECT_EQ(std::memcmp(pApp.m_bRecoverType, withoutMail, 7), 0);
    EXPECT_FALSE(page.isVisible());
    EXPECT_TRUE(pApp.m_pDriveListWindow->isVisible());
    EXPECT_TRUE(pApp.m_pDriveListWindow->m_pDeepScanFrame->isHidden());

    // Back shows this page again as it was left.
    pApp.m_pDriveListWindow->OnBack();
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(pApp.m_bRecoverSwitch[MainWindow::Emails], 0);

    // E-mails on again: everything is on; then the large switch off turns
    // every kind off and Next with it.
    Flip(page, MainWindow::Emails);
    ASSERT_TRUE(WaitFor([] { return pApp.m_bRecoverSwitch[MainWindow::Everything] == 1; }, 5000));
    ASSERT_TRUE(WaitFor([&page] { return Settled(page); }, 5000));
    page.OnNextButtonClicked();
    const unsigned char everything[7] = {1, 1, 0, 1, 1, 1, 1};
    EXPECT_EQ(std::memcmp(pApp.m_bRecoverType, everything, 7), 0);
    pApp.m_pDriveListWindow->OnBack();

    Flip(page, MainWindow::Everything);
    ASSERT_TRUE(WaitFor([] { return pApp.m_bRecoverSwitch[MainWindow::Photos] == 0; }, 5000));
    ASSERT_TRUE(WaitFor([&page] { return Settled(page); }, 5000));
    for (int index = 0; index < MainWindow::SwitchCount; ++index)
        EXPECT_EQ(pApp.m_bRecoverSwitch[index], 0) << index;
    EXPECT_FALSE(page.m_pNextButton->isEnabled());
    page.hide();
}

// The first window's start records that the feedback survey may ask; an
// answer the person gave before stays as it is.
TEST(SharedWindows, FirstStartLetsTheSurveyAskAndKeepsAnEarlierAnswer)
{
    WidgetTestState state;
    pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
    WritePageKeys(pApp.m_strAppPlistPath, true, true);
    pApp.m_nEdition = 16;
    OpenOptionsStore()->setValue(QStringLiteral("FeedbackPageShow"), false);
    MainWindow page;
    EXPECT_FALSE(OpenOptionsStore()->value(QStringLiteral("FeedbackPageShow")).toBool());

    OpenOptionsStore()->remove(QStringLiteral("FeedbackPageShow"));
    AllocSharedWindows(true);
    const auto options = OpenOptionsStore();
    ASSERT_TRUE(options->contains(QStringLiteral("FeedbackPageShow")));
    EXPECT_TRUE(options->value(QStringLiteral("FeedbackPageShow")).toBool());
}
