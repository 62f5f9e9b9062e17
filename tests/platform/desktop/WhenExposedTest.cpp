// A dialog the program closes itself once the window system shows it, and
// shows again at once: under X the server's word of the hiding has not come
// in yet, and the window still reads as exposed. Run again by ctest under
// xvfb-run with the xcb platform, where a close before the new map draws
// Qt's X error.

#include "platform/desktop/WhenExposed.h"
#include "tests/support/PrintedMessages.h"

#include <QDialog>
#include <QGuiApplication>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

TEST(WhenExposed, ClosesADialogShownAgainAtOnceOnlyOnceItIsOnTheScreen)
{
    PrintedMessages printed;
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.resize(240, 120);
    int closes = 0;
    std::function<void()> showAndClose = [&] {
        dialog.show();
        WhenExposed(&dialog, [&] {
            EXPECT_TRUE(OnScreen(&dialog)) << "closed before it was on the screen, time " << closes + 1;
            dialog.close();
            if (++closes < 6)
                showAndClose();
        });
    };
    showAndClose();
    ASSERT_TRUE(QTest::qWaitFor([&closes] { return closes == 6; }, 10000));
    EXPECT_FALSE(dialog.isVisible());
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // Time for the X server's late answers.
    QTest::qWait(300);
    EXPECT_TRUE(PrintedMessages::XcbErrors().isEmpty()) << PrintedMessages::XcbErrors().join('\n').toStdString();
}

// Nothing runs for a dialog deleted before the window system showed it.
TEST(WhenExposed, RunsNothingForADialogDeletedBeforeItIsShown)
{
    auto* dialog = new QDialog;
    dialog->show();
    bool ran = false;
    WhenExposed(dialog, [&ran] { ran = true; });
    delete dialog;
    // Past the longest wait for a window that is never shown.
    QTest::qWait(1300);
    EXPECT_FALSE(ran);
}
