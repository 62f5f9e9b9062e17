#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/pages/SharedWindows.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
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
    UsePageKeys(state, true, true);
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
    UsePageKeys(state, true, true);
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

// The photo edition's page as a person reads it: every title whole, and the
// large switch follows the three kinds.
TEST(WhatToRecover, PhotoEditionShowsItsTitlesWholeAndCouplesItsThreeKinds)
{
    WidgetTestState state;
    UsePageKeys(state, true, false);
    pApp.m_nEdition = 32;
    MainWindow page;
    page.show();
    QCoreApplication::processEvents();
    if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
        page.grab().save(shots + QStringLiteral("/walk12b-what-to-recover-photo.png"));
    for (QLabel* title : page.findChildren<QLabel*>()) {
        if (title->isVisible() && !title->text().isEmpty() && !title->wordWrap())
            EXPECT_TRUE(ShowsWhole(title, title->text())) << title->text().toStdString();
    }
    EXPECT_TRUE(ShowsWhole(page.m_pNextButton, page.m_pNextButton->text()));

    Flip(page, MainWindow::Photos);
    ASSERT_TRUE(WaitFor([] { return pApp.m_bRecoverSwitch[MainWindow::Everything] == 0; }, 5000));
    ASSERT_TRUE(WaitFor([&page] { return Settled(page); }, 5000));
    EXPECT_EQ(pApp.m_bRecoverSwitch[MainWindow::Videos], 1);
    EXPECT_EQ(pApp.m_bRecoverSwitch[MainWindow::Audio], 1);
    EXPECT_TRUE(page.m_pNextButton->isEnabled());
    Flip(page, MainWindow::Photos);
    ASSERT_TRUE(WaitFor([] { return pApp.m_bRecoverSwitch[MainWindow::Everything] == 1; }, 5000));
    ASSERT_TRUE(WaitFor([&page] { return Settled(page); }, 5000));
    QTest::mouseClick(page.m_pNextButton, Qt::LeftButton);
    const unsigned char photoKinds[7] = {0, 0, 0, 0, 1, 1, 1};
    EXPECT_EQ(std::memcmp(pApp.m_bRecoverType, photoKinds, 7), 0);
    EXPECT_FALSE(page.isVisible());
    pApp.m_pDriveListWindow->OnBack();
    EXPECT_TRUE(page.isVisible());
    page.hide();
}

// The word of a switch's picture stands beside its handle, not under it:
// "ON" left of the handle that rests on the right, "OFF" right of the handle
// that rests on the left.
TEST(WhatToRecover, SwitchWordsStayClearOfTheHandle)
{
    const struct
    {
        const char* picture;
        int handle;
        bool on;
    } pictures[] = {{":/images/WithText/img_RecoverEverythingOn.png", 70, true},
                    {":/images/WithText/img_RecoverEverythingOff.png", 70, false},
                    {":/images/WithText/img_CustomOn.png", 63, true},
                    {":/images/WithText/img_CustomOff.png", 63, false}};
    for (const auto& p : pictures) {
        const QImage image = QImage(QString::fromLatin1(p.picture)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << p.picture;
        // Where the handle rests: 85 or 15 of the range 0 to 100.
        const int left = (p.on ? 85 : 15) * (image.width() - p.handle) / 100;
        int underHandle = 0, beside = 0;
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
            for (int x = 4; x < image.width() - 4; ++x) {
                if (qGray(image.pixel(x, y)) < 230)
                    continue;
                (x >= left && x < left + p.handle ? underHandle : beside)++;
            }
        }
        EXPECT_EQ(underHandle, 0) << p.picture;
        EXPECT_GT(beside, 20) << p.picture;
    }
}
