/*
 * Checks the look and behaviour shared by the frameless dialogs: size, captions and titles per
 * edition and language, dragging by the title strip, and the ways a dialog may be closed. A table
 * of factories drives the size test, while the other tests build the dialogs they need. Edition
 * and language are global state read by the dialogs, so tests set them before construction or send
 * a language change afterwards. Modal dialogs block in exec, so their answers are queued with
 * AnswerNextModal beforehand. WidgetTestState is created first in each test.
 */
#include "recovery/widgets/CaptionDrag.h"
#include "recovery/widgets/DeepScanInfoDlg.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/LabServiceDialogs.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/PasswordDialogs.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/widgets/SmallDialogs.h"
#include "platform/desktop/TextFit.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One row of the size test: a dialog, how to make it and what it should look like.
struct DialogCase
{
    const char* name;
    // Returns a new dialog that the caller owns. Making it on demand matters because the table is
    // built before main, when no QApplication exists yet, and because each edition and language
    // needs a fresh dialog.
    std::function<FramelessDialog*()> make;
    // Expected window size per language: English, German, French, Italian, Spanish, Japanese, Chinese.
    QSize sizes[LanguageCount];
    const char* caption;
};

// Sizes shared by the message dialogs. They stand above the table because objects in one file are
// initialised in the order they are written.
const QSize k402(402, 177), k420(420, 190), k470(470, 203), k480(480, 220);

// Each size list is indexed by the LanguageType value, so its order must match that enumeration.
// For LabServiceDlg, index 2 is French and gives 640 by 285, the widest of its row.
const DialogCase kDialogs[] = {
    {"ExtendedSmallMsg", [] { return new ExtendedSmallMessageDlg(2); }, {k402, k420, k402, k402, k402, k402, k402}, ""},
    {"ExtendedMediumMsg", [] { return new ExtendedMediumMessageDlg(3); }, {k470, k480, k480, k480, k480, k470, k470}, ""},
    {"ExtendedMsg", [] { return new ExtendedMessageDlg(1); }, {k470, k480, k480, k480, k480, k470, k470}, ""},
    {"MsgDlg", [] { return new MsgInfoDlg; }, {{558, 241}, {558, 241}, {558, 241}, {558, 241}, {558, 241}, {558, 241}, {558, 241}}, ""},
    {"MaskDlg", [] { return new FileMask; }, {{400, 151}, {400, 151}, {400, 151}, {400, 151}, {400, 151}, {400, 151}, {400, 151}}, "Deleted List"},
    {"SwitchToDeepScanDlg", [] { return new SwitchToDeepScanDialog; }, {{410, 170}, {410, 170}, {410, 170}, {410, 170}, {410, 170}, {410, 170}, {410, 170}}, "Deep Scan"},
    {"DeepScanDlg", [] { return new DeepScanInfoDlg; }, {{450, 212}, {450, 212}, {450, 212}, {450, 212}, {450, 212}, {450, 212}, {450, 212}}, "Deep Scan"},
    {"LabServiceDlg", [] { return new LabServiceDlg; }, {{550, 254}, {570, 285}, {640, 285}, {550, 254}, {580, 285}, {550, 274}, {550, 254}}, "Zuderaz Laboratory Services"},
    {"LabConsultMsg", [] { return new LabConsultDlg; }, {{550, 254}, {570, 285}, {640, 285}, {550, 254}, {580, 285}, {550, 274}, {550, 254}}, "Zuderaz Laboratory Services"},
    {"LabConsultForDataMsg", [] { return new LabConsultDlgForData; }, {{550, 254}, {570, 285}, {640, 285}, {550, 254}, {580, 285}, {550, 274}, {550, 254}}, "Zuderaz Laboratory Services"},
    {"ImageCreatedMessageMsg", [] { return new ImageCreatedMessageDlg; }, {{410, 177}, {410, 177}, {410, 177}, {410, 177}, {410, 177}, {410, 177}, {410, 177}}, ""},
    {"EFSPassDlg", [] { return new EFSPasswordDlg; }, {{464, 170}, {464, 170}, {464, 170}, {464, 170}, {464, 170}, {464, 170}, {464, 170}}, "Unlock drive"},
    {"APFSPassDlg", [] { return new APFSPasswordDlg; }, {{464, 170}, {464, 170}, {464, 170}, {464, 170}, {464, 170}, {464, 170}, {464, 170}}, "Unlock drive"},
    {"QFullVersionDialog", [] { return new FullVersionDlg; }, {{464, 220}, {462, 220}, {462, 220}, {462, 220}, {462, 220}, {464, 220}, {462, 220}}, ""},
    {"CleanInfoDlg", [] { return new ProgressDlg; }, {{400, 160}, {400, 160}, {400, 160}, {400, 160}, {400, 160}, {400, 160}, {400, 160}}, ""},
};

} // namespace

TEST(DialogFrame, EveryDialogTakesItsEditionTitleLanguageSizeAndCaption)
{
    WidgetTestState state;
    for (const DialogCase& dialogCase : kDialogs) {
        for (unsigned char edition : {32, 16}) {
            pApp.m_nEdition = edition;
            for (int language = 0; language < LanguageCount; ++language) {
                // Set before the dialog is made, as its texts and geometry are expected to be
                // right from construction, with no language event sent.
                SetLanguage(LanguageType(language));
                std::unique_ptr<FramelessDialog> dialog(dialogCase.make());
                const QString where = QStringLiteral("%1 edition %2 language %3")
                                          .arg(QLatin1String(dialogCase.name)).arg(edition).arg(language);
                EXPECT_EQ(dialog->objectName(), QLatin1String(dialogCase.name)) << where.toStdString();
                // The laboratory dialogs name the product in the data edition only,
                // and grow down where this desktop's face needs more lines.
                const bool lab = QByteArray(dialogCase.name).startsWith("Lab");
                // So do the dialogs whose texts wrap at this desktop's face.
                const bool wraps = lab || QByteArray(dialogCase.name) == "DeepScanDlg"
                                   || QByteArray(dialogCase.name) == "APFSPassDlg"
                                   || QByteArray(dialogCase.name) == "QFullVersionDialog";
                // Where text wraps, the height depends on the font at hand, so the table gives a
                // lower limit: LabServiceDlg in German must be exactly 570 wide but may be taller
                // than 285. The other dialogs must match in both directions.
                if (wraps) {
                    EXPECT_EQ(dialog->width(), dialogCase.sizes[language].width()) << where.toStdString();
                    EXPECT_GE(dialog->height(), dialogCase.sizes[language].height()) << where.toStdString();
                } else {
                    EXPECT_EQ(dialog->size(), dialogCase.sizes[language]) << where.toStdString();
                }
                // Equal limits mean the window cannot be resized.
                EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << where.toStdString();
                // Edition 32 gives the photo title, except that laboratory dialogs have none
                // there; edition 16 gives the data title to all of them.
                EXPECT_EQ(dialog->windowTitle(), edition == 32 ? (lab ? QString() : QStringLiteral("Zuderaz Photo Recovery"))
                                                               : QStringLiteral("Zuderaz Data Recovery"))
                    << where.toStdString();
                EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint) << where.toStdString();
                EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal) << where.toStdString();
                // Stops the test here, since the next checks read through this pointer.
                ASSERT_NE(dialog->m_pCaptionLabel, nullptr);
                EXPECT_EQ(dialog->m_pCaptionLabel->text(), QLatin1String(dialogCase.caption)) << where.toStdString();
                // The title strip fills rows 0 to 29 and the body starts at row 30, the same limit
                // the drag test uses.
                EXPECT_EQ(dialog->m_pTitleLabel->y(), 0);
                EXPECT_EQ(dialog->m_pTitleLabel->height(), 30) << where.toStdString();
                EXPECT_EQ(dialog->m_pBackgroundFrame->y(), 30) << where.toStdString();
            }
        }
    }
}

// The laboratory offers show every text whole in every language: the link
// rows follow the description, nothing overlaps, nothing leaves the body.
TEST(DialogFrame, LaboratoryOffersShowEveryTextWhole)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    const std::function<FramelessDialog*()> makers[] = {[] { return new LabServiceDlg; },
                                                        [] { return new LabConsultDlg; },
                                                        [] { return new LabConsultDlgForData; }};
    for (const auto& make : makers) {
        for (int language = 0; language < LanguageCount; ++language) {
            SetLanguage(LanguageType(language));
            std::unique_ptr<FramelessDialog> dialog(make());
            // Showing the dialog and handling the pending events lets the layout settle before
            // anything is measured.
            dialog->show();
            QCoreApplication::processEvents();
            const std::string where = dialog->objectName().toStdString() + " language " + std::to_string(language);
            QWidget* body = dialog->m_pBackgroundFrame;
            QList<QWidget*> texts;
            // Empty labels are left out: they show nothing, so they may lie under or across other
            // widgets.
            for (QLabel* label : body->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label;
            for (QPushButton* button : body->findChildren<QPushButton*>())
                texts << button;
            for (QWidget* widget : texts) {
                // Labels and buttons both have a text property, which saves telling them apart for
                // the failure message.
                const QString text = widget->property("text").toString();
                auto* label = qobject_cast<QLabel*>(widget);
                // A wrapped label can run out of height at its given width, a single line can run
                // out of width, so each kind is measured in its own direction.
                if (label && label->wordWrap())
                    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << where << " " << text.toStdString();
                else
                    EXPECT_LE(TextFitWidth(widget), widget->width()) << where << " " << text.toStdString();
                // A geometry is relative to the widget's parent, so this check and the overlap
                // check rely on the texts being direct children of the body.
                EXPECT_TRUE(body->rect().contains(widget->geometry())) << where << " " << text.toStdString();
                for (QWidget* other : texts)
                    if (other != widget)
                        EXPECT_FALSE(widget->geometry().intersects(other->geometry()))
                            << where << " " << text.toStdString() << " / " << other->property("text").toString().toStdString();
            }
        }
    }
}

TEST(DialogFrame, ChineseGeometryWinsOverJapaneseAndGermanOverAll)
{
    WidgetTestState state;
    // Both flags are set together to see which one wins; going through the languages one at a time
    // would not show that.
    pApp.m_bJapanese = 1;
    pApp.m_bChinese = 1;
    {
        // The inner block destroys these dialogs before the flags change, and lets the same names
        // be used again below.
        ExtendedMessageDlg question(1);
        // Japanese would widen Cancel to 130; Chinese keeps the English 103.
        EXPECT_EQ(question.CancelButton->size(), QSize(103, 20));
        SwitchToDeepScanDialog deepScan;
        EXPECT_EQ(deepScan.DetailsLabel->height(), 81);
    }
    // With Japanese alone left on, its wider Cancel button and taller details label must appear,
    // which shows that the first half really suppressed them.
    pApp.m_bChinese = 0;
    SwitchToDeepScanDialog deepScan;
    EXPECT_EQ(deepScan.DetailsLabel->height(), 90);
    ExtendedMessageDlg question(1);
    EXPECT_EQ(question.CancelButton->size(), QSize(130, 20));
    EXPECT_EQ(question.ProceedButton->size(), QSize(150, 20));
}

TEST(DialogFrame, LanguageMethodsWriteTheTableWithoutApplyingIt)
{
    WidgetTestState state;
    ExtendedSmallMessageDlg dialog(2);
    // The call changes the stored geometry to 420 by 190 while the window keeps its 402 by 177.
    // Code that calls such a method has to apply the geometry itself to make it visible.
    dialog.SetGermanGeometry();
    EXPECT_EQ(dialog.Geometry().size, QSize(420, 190));
    EXPECT_EQ(dialog.size(), QSize(402, 177));
    dialog.SetEnglishGeometry();
    EXPECT_EQ(dialog.Geometry().size, QSize(402, 177));
}

TEST(DialogFrame, DragStartsOnlyInTheTopThirtyPixelsWithTheLeftButton)
{
    WidgetTestState state;
    ExtendedMediumMessageDlg dialog(2);
    dialog.move(100, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The points lie on the edges: row 29 is the last that drags and row 30 the first that does
    // not, and column 469 is the last of a dialog 470 wide. The right button does not drag even
    // inside the strip.
    const struct { QPoint at; Qt::MouseButton button; bool drags; } cases[] = {
        {{10, 29}, Qt::LeftButton, true},
        {{10, 30}, Qt::LeftButton, false},
        {{469, 0}, Qt::LeftButton, true},
        {{10, 10}, Qt::RightButton, false},
    };
    for (const auto& c : cases) {
        // The flag is shared by the whole process, so it is cleared first to keep one case from
        // deciding the next.
        dragged = false;
        PressAt(&dialog, c.at, c.button);
        EXPECT_EQ(dragged, c.drags) << c.at.x() << "," << c.at.y();
        ReleaseAt(&dialog, c.at, c.button);
        EXPECT_FALSE(dragged);
    }

    // The grabbed point stays under the pointer; moving with no button held moves nothing.
    const QPoint start = dialog.frameGeometry().topLeft();
    PressAt(&dialog, {50, 10});
    const QPoint grabbedGlobal = dialog.mapToGlobal(QPoint(50, 10));
    // The pointer goes from (50, 10) to (90, 35) in the dialog's own coordinates, so the window
    // must follow by (40, 25).
    MoveTo(&dialog, {50 + 40, 10 + 25}, Qt::LeftButton);
    EXPECT_EQ(dialog.frameGeometry().topLeft(), start + QPoint(40, 25));
    EXPECT_EQ(dialog.mapToGlobal(QPoint(50, 10)), grabbedGlobal + QPoint(40, 25));
    const QPoint afterMove = dialog.frameGeometry().topLeft();
    // The drag has not been released yet, so the flag alone must not move the window: the button
    // state of the move event counts too.
    MoveTo(&dialog, {200, 100}, Qt::NoButton);
    EXPECT_EQ(dialog.frameGeometry().topLeft(), afterMove);
    ReleaseAt(&dialog, {200, 100});
    // A right-button press during a drag leaves the flag alone; its release ends the drag.
    PressAt(&dialog, {50, 10});
    PressAt(&dialog, {50, 10}, Qt::RightButton);
    EXPECT_TRUE(dragged);
    ReleaseAt(&dialog, {50, 10}, Qt::RightButton);
    EXPECT_FALSE(dragged);
}

// The busy dialogs have no way out for the person: the window system's close
// (Alt+F4, here the window's own close) leaves them up while the work runs, and their owner's close ends
// them. A question closed that way is answered by no button.
TEST(DialogFrame, TheWindowSystemsCloseLeavesBusyDialogsToTheirOwner)
{
    WidgetTestState state;
    const std::function<FramelessDialog*()> busy[] = {[] { return new FileMask; },
                                                       [] { return new SwitchToDeepScanDialog; },
                                                       [] { return new ProgressDlg; }};
    for (const auto& make : busy) {
        std::unique_ptr<FramelessDialog> dialog(make());
        dialog->show();
        QCoreApplication::processEvents();
        // Closing through the window handle arrives as a close from outside, which a busy dialog
        // refuses. The widget's own close further down is the owner's way and must work.
        dialog->windowHandle()->close();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible()) << dialog->objectName().toStdString();
        dialog->close();
        EXPECT_FALSE(dialog->isVisible()) << dialog->objectName().toStdString();
    }

    DeepScanInfoDlg question;
    // Queued before exec, which does not return until the dialog has ended.
    AnswerNextModal([](QDialog* shown) {
        shown->windowHandle()->close();
    });
    EXPECT_EQ(question.exec(), QDialog::Rejected);
    EXPECT_FALSE(question.YesButton->isChecked());
}

// Escape aside, no key ends a question: Return presses none of its buttons.
TEST(DialogFrame, NoKeyEndsTheDialogOnlyItsButtons)
{
    WidgetTestState state;
    ExtendedMessageDlg dialog(1);
    ShowOnlyButtons(dialog, {dialog.YesButton, dialog.NoButton});
    // Starts as false, so the test fails if the queued answer never runs.
    bool stillOpenAfterKeys = false;
    AnswerNextModal([&](QDialog* shown) {
        // The keys go straight to the dialog, not to a focused button, so this covers the dialog's
        // own key handling. Keys sent to the focus are covered by the test of Tab and Return.
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_A})
            QTest::keyClick(shown, Qt::Key(key));
        stillOpenAfterKeys = shown->isVisible();
        dialog.NoButton->click();
    });
    // Pressing No also gives Accepted. The result just says that a button was used; which one must
    // be read from the checked state.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(stillOpenAfterKeys);
    EXPECT_TRUE(dialog.NoButton->isChecked());
    EXPECT_FALSE(dialog.YesButton->isChecked());
}

TEST(DialogFrame, LanguageChangeReappliesTextsCaptionAndGeometry)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    LabServiceDlg dialog;
    EXPECT_EQ(dialog.width(), 550);
    EXPECT_GE(dialog.height(), 254);
    // In English the number follows "or call" on its line.
    EXPECT_EQ(dialog.CallUsNoLabel->y(), dialog.RightWebRequestLabel->y());
    EXPECT_GT(dialog.CallUsNoLabel->x(), dialog.RightWebRequestLabel->geometry().right());
    SetLanguage(LanguageGerman);
    // The event is sent by hand, and sendEvent delivers it before returning, so the new layout can
    // be checked at once.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&dialog, &change);
    EXPECT_EQ(dialog.width(), 570);
    EXPECT_GE(dialog.height(), 285);
    // In German the number stands on a line of its own.
    EXPECT_EQ(dialog.CallUsNoLabel->x(), 94);
    // Strictly below the bottom of the label before it, so the two lines cannot overlap.
    EXPECT_GT(dialog.CallUsNoLabel->y(), dialog.RightWebRequestLabel->geometry().bottom());
    EXPECT_EQ(dialog.m_pCaptionLabel->text(), QStringLiteral("Zuderaz Laboratory Services"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Zuderaz Data Recovery"));
}

TEST(DialogFrame, CentringPutsTheDialogInTheMiddleOfTheDesktop)
{
    WidgetTestState state;
    ExtendedMediumMessageDlg dialog(2);
    dialog.MoveCenter();
    const QRect desktop = QApplication::desktop()->geometry();
    // The dialog is 470 by 203 and sits 25 pixels above the true middle. On a 1920 by 1080 desktop
    // that gives x = 725 and y = 438 - 25 = 413, the half pixel being dropped by integer division.
    EXPECT_EQ(dialog.pos(), QPoint((desktop.width() - 470) / 2, (desktop.height() - 203) / 2 - 25));
}

// Escape does what the window system's close does, on every question and
// notice: the dialog goes with the same result and no button pressed, so its
// owner takes it as it takes that close. A busy dialog stays, as it does for
// that close.
TEST(DialogFrame, EscapeClosesAsTheWindowSystemsCloseDoes)
{
    WidgetTestState state;
    struct Case
    {
        const char* name;
        std::function<FramelessDialog*()> make;
    };
    // Builds a factory for a question with or without Cancel. The choice is captured by value
    // because the factory is called after this lambda has returned.
    const auto question = [](bool withCancel) {
        return [withCancel]() -> FramelessDialog* {
            auto* dialog = new ExtendedMessageDlg(1);
            WriteHeadedMessage(dialog->textEdit, QStringLiteral("Save Scan Information?"),
                               QStringLiteral("Click Yes if you wish to resume recovery at a later stage."));
            if (withCancel)
                ShowOnlyButtons(*dialog, {dialog->YesButton, dialog->NoButton, dialog->CancelButton});
            else
                ShowOnlyButtons(*dialog, {dialog->YesButton, dialog->NoButton});
            return dialog;
        };
    };
    const Case cases[] = {
        {"yes/no question", question(false)},
        {"yes/no/cancel question", question(true)},
        {"medium notice", [] { return new ExtendedMediumMessageDlg(2); }},
        {"small notice", [] { return new ExtendedSmallMessageDlg(2); }},
        {"deep scan offer", [] { return new DeepScanInfoDlg; }},
    };
    // The result and the pressed buttons the dialog was left with.
    const auto leave = [](FramelessDialog* dialog, const std::function<void(QDialog*)>& way) {
        bool closed = false;
        AnswerNextModal([&closed, way](QDialog* shown) {
            way(shown);
            QCoreApplication::processEvents();
            closed = !shown->isVisible();
            // Ends a dialog that refused to close, since exec would otherwise keep the test
            // waiting. The -1 differs from both Accepted and Rejected.
            if (!closed)
                shown->done(-1);
        });
        QStringList outcome{QString::number(dialog->exec())};
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isChecked())
                outcome << button->objectName();
        }
        outcome << (closed ? QStringLiteral("closed") : QStringLiteral("open"));
        return outcome;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each way out gets a dialog of its own, so nothing left by the first attempt can affect
        // the second.
        const std::unique_ptr<FramelessDialog> byWindowSystem(c.make());
        const QStringList closedBySystem =
            leave(byWindowSystem.get(), [](QDialog* shown) { shown->windowHandle()->close(); });
        const std::unique_ptr<FramelessDialog> byEscape(c.make());
        const QStringList closedByEscape =
            leave(byEscape.get(), [](QDialog* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
        EXPECT_EQ(closedByEscape, closedBySystem);
        // Needed beside the comparison, because two dialogs that both stayed open would also give
        // equal lists.
        EXPECT_EQ(closedByEscape.last(), QStringLiteral("closed"));
    }
    const std::function<FramelessDialog*()> busy[] = {[] { return new FileMask; },
                                                       [] { return new SwitchToDeepScanDialog; },
                                                       [] { return new ProgressDlg; }};
    for (const auto& make : busy) {
        std::unique_ptr<FramelessDialog> dialog(make());
        dialog->show();
        QCoreApplication::processEvents();
        // Busy dialogs are shown without exec, so the key can be sent directly and no queued
        // answer is needed.
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible()) << dialog->objectName().toStdString();
        dialog->close();
    }
}

// Keys pressed where the keyboard focus is, as a person presses them. As a
// dialog comes up no button has the focus, so Return, Enter and Space answer
// nothing; Tab reaches a button, and Return presses that one and no other.
TEST(DialogFrame, ReturnPressesOnlyTheButtonTabReached)
{
    WidgetTestState state;
    // Collects links of these schemes so that a pressed button cannot open a browser or mail
    // program. The list must still be empty at the end.
    UrlCatcher links({"https", "http", "mailto"});
    const struct
    {
        const char* what;
        std::function<FramelessDialog*()> make;
    } cases[] = {
        {"deep-scan question", [] { return new DeepScanInfoDlg; }},
        {"laboratory offer", [] { return new LabServiceDlg; }},
        {"Yes/No question",
         [] {
             auto* dialog = new ExtendedMessageDlg(1);
             ShowOnlyButtons(*dialog, {dialog->YesButton, dialog->NoButton});
             return dialog;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<FramelessDialog> dialog(c.make());
        QStringList clicked;
        // Clicks are recorded by object name in the order they come, whatever caused them.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            QObject::connect(button, &QPushButton::clicked, [&clicked, button] { clicked << button->objectName(); });
        bool openAfterKeys = false;
        QStringList clickedByKeys;
        QString reached;
        AnswerNextModal([&](QDialog* shown) {
            shown->activateWindow();
            // Keyboard focus belongs to the active window; before activation focusWidget could be
            // null and Tab would have nothing to start from.
            ASSERT_TRUE(QTest::qWaitForWindowActive(shown, 5000));
            // Asked anew for each key, because Tab moves the focus. With no focused widget the key
            // goes to the dialog itself.
            const auto focused = [shown] {
                QWidget* focus = QApplication::focusWidget();
                return focus ? focus : static_cast<QWidget*>(shown);
            };
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
                QTest::keyClick(focused(), key);
            openAfterKeys = shown->isVisible();
            // A copy taken before Tab, so the later, intended click is not counted against Return,
            // Enter and Space.
            clickedByKeys = clicked;
            // If those keys already closed the dialog, the remaining steps are skipped; reached
            // then stays empty and the checks after exec report it.
            if (!shown->isVisible())
                return;
            QTest::keyClick(focused(), Qt::Key_Tab);
            // Recorded only for a button, so a Tab that lands on some other widget counts as
            // reaching none.
            if (qobject_cast<QPushButton*>(focused()))
                reached = focused()->objectName();
            QTest::keyClick(focused(), Qt::Key_Return);
            // The button reached may leave its dialog open, so it is closed here to let exec
            // return.
            if (shown->isVisible())
                shown->close();
        });
        dialog->exec();
        EXPECT_TRUE(openAfterKeys);
        EXPECT_TRUE(clickedByKeys.isEmpty()) << clickedByKeys.join(QLatin1Char(' ')).toStdString();
        // Without this check, no button reached and no click made would compare as equal below.
        EXPECT_FALSE(reached.isEmpty()) << "Tab reaches a button";
        // The joined list must be exactly one name: a second click would add a space and another
        // name and fail the comparison.
        EXPECT_EQ(clicked.join(QLatin1Char(' ')).toStdString(), reached.toStdString());
    }
    EXPECT_TRUE(links.urls.isEmpty());
}
