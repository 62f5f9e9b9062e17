/*
 * Checks the stop and exit dialogs of the photo and video repair programs through their public
 * widgets: geometry per language, texts, window flags, dragging and stored answers. Each dialog
 * takes a parent, a program and a callback that supplies the language flags; the tests change what
 * the callback returns and compare the resulting layout. Flags builds those language sets and
 * Mouse delivers raw mouse events for the drag tests. The last test drives both dialogs through a
 * language change at run time.
 */
#include "common/dialogs/CloseApplicationDlg.h"
#include "common/dialogs/StopDlg.h"
#include "tests/support/MarkingTranslator.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sets each listed member to true through its member pointer, so the order of the list has no
// effect on the result.
RepairLanguageFlags Flags(std::initializer_list<bool RepairLanguageFlags::*> set)
{
    RepairLanguageFlags flags;
    for (auto flag : set)
        flags.*flag = true;
    return flags;
}

// Sends the event synchronously, so the dialog's position can be checked right after the call. The
// global point is computed from where the target is now, so the same local point means another
// screen point once the dialog has moved. For a move, button is NoButton and held carries the
// pressed buttons.
void Mouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// English together with Japanese must give the Japanese layout, with the buttons at 135 and not
// 140, so a later flag overrides an earlier one. With no flag set, the English layout applies. The
// dialog size stays the same throughout.
TEST(StopDlgTest, PhotoLayoutFollowsLastSetLanguage)
{
    struct Case
    {
        RepairLanguageFlags flags;
        QRect question;
        int buttonTop;
    } cases[] = {
        {Flags({&RepairLanguageFlags::bEnLocale}), QRect(130, 30, 341, 41), 140},
        {Flags({&RepairLanguageFlags::bGermanLocale}), QRect(130, 30, 301, 41), 135},
        {Flags({&RepairLanguageFlags::bFrenchLocale}), QRect(130, 30, 301, 61), 135},
        {Flags({&RepairLanguageFlags::bEnLocale, &RepairLanguageFlags::bJapanese}), QRect(130, 30, 301, 61), 135},
        {RepairLanguageFlags{}, QRect(130, 30, 341, 41), 140},
    };
    for (const Case& c : cases) {
        StopDlg dialog(nullptr, RepairProgram::Photo, [&] { return c.flags; });
        EXPECT_EQ(dialog.ui.label_2->geometry(), c.question);
        EXPECT_EQ(dialog.ui.OkBtn_2->geometry(), QRect(290, c.buttonTop, 90, 26));
        EXPECT_EQ(dialog.ui.OkBtn->geometry(), QRect(390, c.buttonTop, 90, 26));
        EXPECT_EQ(dialog.size(), QSize(498, 174));
    }
}

// The opposite precedence to the photo layout: German with French gives a question 301 wide, not
// the 350 of French alone. Chinese keeps the English sizes, including the 90 x 26 button.
TEST(StopDlgTest, VideoLayoutTakesFirstEuropeanLanguage)
{
    struct Case
    {
        RepairLanguageFlags flags;
        QSize question;
        QSize button;
    } cases[] = {
        {Flags({&RepairLanguageFlags::bEnLocale}), QSize(301, 41), QSize(90, 26)},
        {Flags({&RepairLanguageFlags::bFrenchLocale}), QSize(350, 41), QSize(88, 25)},
        {Flags({&RepairLanguageFlags::bGermanLocale, &RepairLanguageFlags::bFrenchLocale}), QSize(301, 41), QSize(88, 25)},
        {Flags({&RepairLanguageFlags::bSpanish}), QSize(301, 41), QSize(88, 25)},
        {Flags({&RepairLanguageFlags::bChinese}), QSize(301, 41), QSize(90, 26)},
    };
    for (const Case& c : cases) {
        StopDlg dialog(nullptr, RepairProgram::Video, [&] { return c.flags; });
        EXPECT_EQ(dialog.ui.label_2->size(), c.question);
        EXPECT_EQ(dialog.ui.OkBtn->geometry(), QRect(QPoint(390, 135), c.button));
        EXPECT_EQ(dialog.ui.label_3->geometry(), QRect(0, 0, 501, 29));
    }
}

// The dialog only shows the question: neither button closes it, so the code that uses it must
// connect them and hide it. The program decides the title and whether the dialog is application
// modal.
TEST(StopDlgTest, ShowsTheQuestionAndLeavesTheButtonsToItsUser)
{
    for (RepairProgram program : {RepairProgram::Photo, RepairProgram::Video}) {
        StopDlg dialog(nullptr, program, {});
        EXPECT_EQ(dialog.ui.label_2->text(), "Do you want to stop the current process?");
        EXPECT_EQ(dialog.ui.label_6->text(),
                  "You can't resume the process from this point. All the changes will be discarded. ");
        EXPECT_EQ(dialog.ui.OkBtn_2->text(), "Yes");
        EXPECT_EQ(dialog.ui.OkBtn->text(), "No");
        // Compared for equality, so any additional window hint fails the test too.
        EXPECT_EQ(dialog.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
        EXPECT_EQ(dialog.ui.label_3->text(),
                  program == RepairProgram::Photo ? "Stop Repair" : "Zuderaz Repair for Video");
        EXPECT_EQ(dialog.windowModality(),
                  program == RepairProgram::Photo ? Qt::NonModal : Qt::ApplicationModal);
        dialog.show();
        QTest::mouseClick(dialog.ui.OkBtn_2, Qt::LeftButton);
        QTest::mouseClick(dialog.ui.OkBtn, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST(StopDlgTest, PhotoDialogDragsOnlyByItsTitleStrip)
{
    StopDlg dialog(nullptr, RepairProgram::Photo, {});
    dialog.move(100, 100);
    dialog.show();
    // Read back after showing, so that the checks below are relative to the real position.
    const QPoint start = dialog.pos();

    // y = 27 is the first row below the title strip; the same drag from y = 26 moves the dialog
    // further down.
    Mouse(&dialog, QEvent::MouseButtonPress, QPoint(50, 27), Qt::LeftButton, Qt::LeftButton);
    Mouse(&dialog, QEvent::MouseMove, QPoint(90, 67), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dialog.pos(), start);
    Mouse(&dialog, QEvent::MouseButtonRelease, QPoint(90, 67), Qt::LeftButton, Qt::NoButton);

    // Inside the strip, but with the right button, which must not start a drag.
    Mouse(&dialog, QEvent::MouseButtonPress, QPoint(50, 26), Qt::RightButton, Qt::RightButton);
    Mouse(&dialog, QEvent::MouseMove, QPoint(90, 66), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(dialog.pos(), start);

    // From (50, 26) to (90, 66) the pointer travels 40 in each direction, and the dialog must
    // follow by exactly that.
    Mouse(&dialog, QEvent::MouseButtonPress, QPoint(50, 26), Qt::LeftButton, Qt::LeftButton);
    Mouse(&dialog, QEvent::MouseMove, QPoint(90, 66), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dialog.pos(), start + QPoint(40, 40));
    // The dialog has moved by (40, 40), so local (50, 26) is now the screen point where the
    // pointer stopped.
    Mouse(&dialog, QEvent::MouseButtonRelease, QPoint(50, 26), Qt::LeftButton, Qt::NoButton);
    // The left button is still reported as held, so this shows that the release itself ended the
    // drag.
    Mouse(&dialog, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dialog.pos(), start + QPoint(40, 40));
}

TEST(StopDlgTest, VideoDialogDragsFromAnywhere)
{
    StopDlg dialog(nullptr, RepairProgram::Video, {});
    dialog.move(100, 100);
    dialog.show();
    const QPoint start = dialog.pos();
    // y = 150 lies far below the title strip that limits the photo dialog.
    Mouse(&dialog, QEvent::MouseButtonPress, QPoint(200, 150), Qt::LeftButton, Qt::LeftButton);
    Mouse(&dialog, QEvent::MouseMove, QPoint(230, 170), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 20));
    // The release point is taken relative to the moved dialog: it lands where it is.
    Mouse(&dialog, QEvent::MouseButtonRelease, QPoint(200, 150), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 20));
}

// The dialog writes the object name of the clicked button through the pointer given to it, and
// hides. It can be shown again, and each new answer replaces the last.
TEST(CloseApplicationDlgTest, StoresTheClickedButtonAndEscapeMeansNo)
{
    for (RepairProgram program : {RepairProgram::Photo, RepairProgram::Video}) {
        QString answer;
        CloseApplicationDlg dialog(nullptr, &answer, program, {});
        EXPECT_EQ(dialog.objectName(), "CloseDlg");
        EXPECT_EQ(dialog.size(), QSize(494, 176));
        EXPECT_EQ(dialog.ui.label_2->text(), "Are you sure you want to exit?");

        dialog.show();
        QTest::mouseClick(dialog.ui.YesBtn, Qt::LeftButton);
        EXPECT_EQ(answer, "YesBtn");
        EXPECT_FALSE(dialog.isVisible());

        dialog.show();
        QTest::mouseClick(dialog.ui.NoBtn, Qt::LeftButton);
        EXPECT_EQ(answer, "NoBtn");

        // Set to the other answer first, since the NoBtn left by the previous click would let the
        // Escape check pass unnoticed.
        answer = QStringLiteral("YesBtn");
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(answer, "NoBtn");
        EXPECT_FALSE(dialog.isVisible());
    }
}

// The callback reads flags by reference, so each new value takes effect when SetFixedSizeWidget
// runs again. German followed by Chinese must give the English geometry, while English followed by
// Italian must not.
TEST(CloseApplicationDlgTest, VideoLayoutLastSetFlagWins)
{
    QString answer;
    RepairLanguageFlags flags = Flags({&RepairLanguageFlags::bEnLocale});
    CloseApplicationDlg dialog(nullptr, &answer, RepairProgram::Video, [&] { return flags; });
    const QRect english = dialog.ui.label_2->geometry();
    flags = Flags({&RepairLanguageFlags::bGermanLocale, &RepairLanguageFlags::bChinese});
    dialog.SetFixedSizeWidget();
    EXPECT_EQ(dialog.ui.label_2->geometry(), english);
    flags = Flags({&RepairLanguageFlags::bEnLocale, &RepairLanguageFlags::bItalian});
    dialog.SetFixedSizeWidget();
    EXPECT_NE(dialog.ui.label_2->geometry(), english);
}

TEST(RepairDialogsTest, LanguageChangeRetranslatesAndRelaysOut)
{
    RepairLanguageFlags flags = Flags({&RepairLanguageFlags::bEnLocale});
    QString answer;
    StopDlg stop(nullptr, RepairProgram::Photo, [&] { return flags; });
    CloseApplicationDlg close(nullptr, &answer, RepairProgram::Photo, [&] { return flags; });
    stop.show();
    close.show();

    MarkingTranslator translator;
    // Changed before the translator is installed, because the dialogs ask for the flags again
    // while handling the language change.
    flags = Flags({&RepairLanguageFlags::bFrenchLocale});
    QCoreApplication::installTranslator(&translator);
    // Qt posts the language change to top-level windows, so the events must be processed before
    // the texts are checked.
    QCoreApplication::processEvents();

    EXPECT_EQ(stop.ui.label_2->text(), "~Do you want to stop the current process?");
    EXPECT_EQ(stop.ui.OkBtn_2->text(), "~Yes");
    // The French size from the photo layout table, so the dialog was laid out again as well as
    // retranslated.
    EXPECT_EQ(stop.ui.label_2->size(), QSize(301, 61));
    EXPECT_EQ(close.ui.label_2->text(), "~Are you sure you want to exit?");
    EXPECT_EQ(close.ui.NoBtn->text(), "~No");
    EXPECT_EQ(close.windowTitle(), "~Exit");
    QCoreApplication::removeTranslator(&translator);
}
