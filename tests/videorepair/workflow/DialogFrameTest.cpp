// The common frame of the workflow's dialogs: dragging, language layouts and
// re-translation.
#include "WorkflowHarness.h"

#include "videorepair/workflow/AdvanceRepairDialogs.h"
#include "videorepair/workflow/NoticeBoxes.h"
#include "videorepair/workflow/SaveDlgClass.h"
#include "videorepair/workflow/WorkflowGlobals.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {
// Sends the event straight to the widget, without the window system. The global position comes
// from where the widget is now, so the same local point means another screen point once the box
// has moved. For a move, button is NoButton and held tells which buttons are down.
void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint local)
{
    QMouseEvent event(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}
} // namespace

TEST(DialogFrame, DragsOnlyWithTheLeftButton)
{
    // The language flags are globals that outlive a test, so each test here sets them before it
    // builds a dialog.
    SetVideoLanguageFlags(0);
    DemoDlgClass box(nullptr);
    box.move(100, 100);
    box.show();
    const QPoint start = box.pos();
    // The same press and move with the right button must leave the box where it is.
    mouse(&box, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {10, 10});
    mouse(&box, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {40, 40});
    EXPECT_EQ(box.pos(), start);

    mouse(&box, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 10});
    mouse(&box, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {40, 30});
    // The box follows the pointer by the distance from the press: (40, 30) less (10, 10) is (30,
    // 20).
    EXPECT_EQ(box.pos() - start, QPoint(30, 20));
    const QPoint moved = box.pos();
    // The box has moved under the pointer, so local (10, 10) is now the screen point where the
    // move ended. Releasing there adds no distance.
    mouse(&box, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {10, 10});
    EXPECT_EQ(box.pos(), moved);
    // A release without a press does not move it.
    mouse(&box, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {50, 50});
    // A box that still held the old press point would jump by (40, 40) here.
    EXPECT_EQ(box.pos(), moved);
}

TEST(DialogFrame, LanguageSelectsTheRectangles)
{
    // The rectangles are x, y, width and height within the dialog. Languages 0 and 6 share the
    // button's rectangle but not the message's, so both are checked.
    struct Case {
        int language;
        QRect okRect;
        QRect messageRect;
    };
    const QList<Case> table{{0, {394, 140, 90, 26}, {130, 10, 321, 121}},
                            {1, {394, 140, 88, 25}, {130, 45, 351, 81}},
                            {2, {392, 138, 88, 25}, {130, 45, 351, 81}},
                            {4, {392, 140, 88, 25}, {130, 45, 361, 61}},
                            {6, {394, 140, 90, 26}, {130, 45, 321, 61}}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.language);
        // The flags come before the constructor, because the box lays itself out from them as it
        // is built; no language event is sent in this loop.
        SetVideoLanguageFlags(c.language);
        DemoDlgClass box(nullptr);
        EXPECT_EQ(box.OkBtn->geometry(), c.okRect);
        EXPECT_EQ(box.label_2->geometry(), c.messageRect);
        EXPECT_EQ(box.size(), QSize(498, 174));
        EXPECT_EQ(box.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
    }
    // German and French both set: German wins.
    SetVideoLanguageFlags(1);
    // SetVideoLanguageFlags(1) sets German, and the second flag is added by hand. The expected
    // rectangle is the one of language 1 in the table.
    bFrenchLocale = true;
    DemoDlgClass box(nullptr);
    EXPECT_EQ(box.OkBtn->geometry(), QRect(394, 140, 88, 25));

    // Switching the language while the notice with a tick exists resets its
    // message and applies the new rectangles.
    SetVideoLanguageFlags(0);
    ReferenceRepairedDlg tick(nullptr);
    // A text other than the default, so that the check below can tell that the event put the
    // default back.
    tick.label_2->setText("Repaired files saved successfully.");
    SetVideoLanguageFlags(3);
    // Qt sends this event when a translator is installed or removed, not when the flags change, so
    // the test sends it itself. With no catalogue loaded the text stays English, and only the
    // width of 361 shows the new language.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&tick, &change);
    EXPECT_EQ(tick.label_2->text(), "Video file repaired successfully!");
    EXPECT_EQ(tick.label_2->geometry().width(), 361);
    SetVideoLanguageFlags(0);
}

// Every text of the workflow's dialogs is whole in its widget: the radio and
// check box labels on one line within the dialog, and the introduction of the
// advance repair above its buttons.
TEST(DialogFrame, TextsWholeInEveryDialog)
{
    SetVideoLanguageFlags(0);
    SaveDlgClass save(nullptr);
    AdvancedRepairDlg intro(nullptr, QString());
    ReferenceFileDlg reference(nullptr, QString());
    // The longest message the notice with a tick shows.
    ReferenceRepairedDlg notice(nullptr);
    // The count of 2 replaces %n even without a catalogue, and arg fills in the folder, so the
    // text is measured at its full length.
    notice.label_2->setText(QCoreApplication::translate(
        "VideoRepairWindow", "%n repaired file(s) could not be saved: a file of the same name exists in the chosen "
                             "folder, or the copy failed. They stay in \"%1\".", nullptr, 2)
                                .arg("/tmp/Deravidiv-a1b2c3/0123456789abcdef/Repaired"));
    for (QDialog* dialog : {static_cast<QDialog*>(&save), static_cast<QDialog*>(&intro),
                            static_cast<QDialog*>(&reference), static_cast<QDialog*>(&notice)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text().isEmpty())
                continue;
            // A push button's size hint adds the style's own margins, so only its bare text is
            // measured, rounded up to whole pixels. For radio and check boxes the hint is right,
            // as it counts the indicator and the gap beside the label.
            const int needed = qobject_cast<QPushButton*>(button)
                                   ? int(std::ceil(QFontMetricsF(button->font()).horizontalAdvance(button->text())))
                                   : button->sizeHint().width();
            EXPECT_LE(needed, button->width()) << button->text().toStdString();
            // The right edge is mapped to the dialog, so a button inside a nested widget is
            // measured correctly too. A button at x 394 and 90 wide ends at 484, within a dialog
            // 498 wide.
            EXPECT_LE(button->mapTo(dialog, QPoint(button->width(), 0)).x(), dialog->width())
                << button->text().toStdString();
        }
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            // Only wrapped labels grow in height with their text. The height needed at the present
            // width must fit, or the last lines would be cut off.
            if (!label->wordWrap() || label->text().isEmpty())
                continue;
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                EXPECT_FALSE(label->geometry().intersects(button->geometry())) << button->text().toStdString();
        }
    }
}

// The question box answers in the dialog font until the language changes,
// then in the smaller bold face; the question itself keeps its font.
TEST(DialogFrame, QuestionAnswersTakeTheBoldFaceOnALanguageChange)
{
    SetVideoLanguageFlags(0);
    DemoMsgClass question(nullptr);
    // The size before the event, so that the 10 below is known to come from the language change
    // and not from the constructor.
    EXPECT_EQ(question.YesBtn->font().pointSize(), 13);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&question, &change);
    for (QPushButton* answer : {question.YesBtn, question.CancelBtn}) {
        SCOPED_TRACE(answer->text().toStdString());
        EXPECT_EQ(answer->font().pointSize(), 10);
        EXPECT_TRUE(answer->font().bold());
        EXPECT_EQ(answer->palette().color(QPalette::ButtonText), QColor(Qt::black));
        // Bold letters are wider at the same size, so the fit is measured again in the new face.
        EXPECT_LE(int(std::ceil(QFontMetricsF(answer->font()).horizontalAdvance(answer->text()))), answer->width());
    }
    EXPECT_EQ(question.YesBtn->text(), QStringLiteral("Yes"));
    EXPECT_EQ(question.CancelBtn->text(), QStringLiteral("No"));
    // The new face goes to the two answers alone. A font set on the whole dialog could reach the
    // question too, and this check would show it.
    EXPECT_EQ(question.label->font().pointSize(), 13);
}

// Escape and the window manager's close leave the save, the advance repair
// and the sample dialogs as their Cancel does: nothing of the choice stays
// behind them.
TEST(DialogFrame, EveryWayOutOfTheCancelDialogsIsTheirCancel)
{
    SetVideoLanguageFlags(0);
    const struct
    {
        // The name only marks which way failed; leave does the leaving. The first way finds the
        // button by its object name "cancle", which each of the three dialogs must therefore keep.
        const char* name;
        std::function<void(QDialog*)> leave;
    } ways[] = {
        {"Cancel", [](QDialog* dialog) { dialog->findChild<QPushButton*>("cancle")->click(); }},
        {"Escape", [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        {"window manager", [](QDialog* dialog) {
             QCloseEvent close;
             // The close goes to the native window, as one from the window system does, and not to
             // the dialog itself. That window exists only once the dialog has been shown.
             QCoreApplication::sendEvent(dialog->windowHandle(), &close);
         }},
    };
    // Shows the dialog, leaves it and tells whether it is gone. Events are processed after each
    // step, so that the dialog is really up before it is left and anything posted on the way out
    // has run before the caller checks.
    const auto shownThenLeft = [](QDialog* dialog, const std::function<void(QDialog*)>& leave) {
        dialog->show();
        QCoreApplication::processEvents();
        leave(dialog);
        QCoreApplication::processEvents();
        return !dialog->isVisible();
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way gets new dialogs, so nothing that an earlier way cleared can make a later one
        // pass.
        SaveDlgClass save(nullptr);
        // The flag, the path and the browse button are set as after a choice of a folder. Starting
        // from the cleared state, the checks would pass even if leaving did nothing.
        bSave = true;
        save.RefPath_Edit->setText("/home/videos");
        save.LocBrowse_Btn->setEnabled(true);
        EXPECT_TRUE(shownThenLeft(&save, way.leave));
        EXPECT_FALSE(bSave);
        EXPECT_TRUE(save.RefPath_Edit->toPlainText().isEmpty());
        EXPECT_FALSE(save.Save->isEnabled());
        EXPECT_FALSE(save.LocBrowse_Btn->isEnabled());

        AdvancedRepairDlg intro(nullptr, "/home/videos/a.mov");
        bAdvancedRepair = true;
        EXPECT_TRUE(shownThenLeft(&intro, way.leave));
        EXPECT_FALSE(bAdvancedRepair);

        ReferenceFileDlg sample(nullptr, "/home/videos/a.mov");
        // This dialog has two flags to clear. bSave is the same global that the save dialog clears
        // above, so it is set again here before the way out is tried.
        refChkBox = true;
        bSave = true;
        sample.RefPath_Edit->setText("/home/videos/sample.mov");
        EXPECT_TRUE(shownThenLeft(&sample, way.leave));
        EXPECT_FALSE(refChkBox);
        EXPECT_FALSE(bSave);
        EXPECT_TRUE(sample.RefPath_Edit->toPlainText().isEmpty());
    }
}
