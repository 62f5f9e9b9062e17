/*
 * Drives the dialog with keys, mouse and clicks, checking through signal spies that only its own
 * buttons close it, and that its button geometry follows the language.
 */
#include "recovery/pages/RemovableDialogs.h"
#include "recovery/widgets/TitleBarButtons.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(RemovableDialog, OnlyItsButtonsEndItAndItsButtonsFollowTheLanguage)
{
    WidgetTestState state;
    pApp.m_nEdition = 32;
    QRemovableRecovery dialog;
    QSignalSpy all(&dialog, &QRemovableRecovery::ShowAllDrives);
    QSignalSpy scan(&dialog, &QRemovableRecovery::StartRecovery);
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(620, 385));
    EXPECT_EQ(dialog.m_pStartScanButton->geometry(), QRect(498, 310, 104, 34));

    // A plain QDialog closes on Escape, and Return may press a default button; here neither may
    // hide the dialog or emit a signal.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(scan.count() + all.count(), 0);

    // A drag below the caption does not move it.
    const QPoint before = dialog.pos();
    PressAt(&dialog, QPoint(100, 60));
    MoveTo(&dialog, QPoint(160, 120), Qt::LeftButton);
    ReleaseAt(&dialog, QPoint(160, 120));
    EXPECT_EQ(dialog.pos(), before);

    dialog.m_pCloseButton->click();
    EXPECT_EQ(all.count(), 1);
    EXPECT_FALSE(dialog.isVisible());

    // The same object is shown again, so both spies keep their earlier counts.
    dialog.show();
    dialog.m_pStartScanButton->click();
    EXPECT_EQ(scan.count(), 1);
    EXPECT_FALSE(dialog.isVisible());

    SetLanguage(LanguageFrench);
    // The French start button grows from 104 to 130 wide and starts at 472, not 498, keeping its
    // right edge at 602.
    dialog.SetFixedSizeWidget();
    EXPECT_EQ(dialog.m_pStartScanButton->geometry(), QRect(472, 310, 130, 34));
    EXPECT_EQ(dialog.m_pShowDrivesBtn->geometry(), QRect(10, 345, 180, 25));
}
