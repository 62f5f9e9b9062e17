/*
 * Drives the modal dialogs through their clicks and checks what a caller can read afterwards: the
 * result of exec(), which button is checked, the password handed over, the stored setting and the
 * links opened. AnswerNextModal() is always armed before the call that opens a dialog, because
 * that call blocks until the dialog closes. The busy dialogs are not run modally but stepped
 * through their start, progress and finish calls. Language, edition and plist path are set in
 * shared state before the dialogs that depend on them are used.
 */
#include "recovery/widgets/DeepScanInfoDlg.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/LabServiceDialogs.h"
#include "recovery/widgets/PasswordDialogs.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/widgets/SmallDialogs.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"
#include "recovery/core/SettingsStores.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

TEST(MessageDialogs, SmallBoxEndsWithZeroMediumWithOne)
{
    WidgetTestState state;
    ExtendedSmallMessageDlg small(2);
    AnswerNextModal([&](QDialog*) { small.OkButton->click(); });
    // The small box returns 0, the value of QDialog::Rejected, even though OK was clicked; the
    // medium box returns 1, QDialog::Accepted. A caller must not read the small box's 0 as a
    // refusal.
    EXPECT_EQ(small.exec(), 0);
    ExtendedMediumMessageDlg medium(3);
    AnswerNextModal([&](QDialog*) { medium.OkButton->click(); });
    EXPECT_EQ(medium.exec(), 1);
    EXPECT_TRUE(medium.OkButton->isChecked());
}

TEST(MessageDialogs, KindChoosesOnlyThePicture)
{
    WidgetTestState state;
    for (unsigned int kind : {0u, 1u, 2u, 3u, 4u}) {
        ExtendedMessageDlg dialog(kind);
        const QPixmap picture = dialog.PixmapLabel->pixmap(Qt::ReturnByValue);
        // Kinds 1 to 3 have a picture; 0 and 4, just outside that range, leave the label empty and
        // still give a usable dialog.
        EXPECT_EQ(!picture.isNull(), kind >= 1 && kind <= 3) << kind;
        if (!picture.isNull()) {
            EXPECT_EQ(picture.size(), QSize(66, 66));
        }
    }
}

TEST(MessageDialogs, QuestionBoxChecksTheClickedButtonAndLinesUpTheShownOnes)
{
    WidgetTestState state;
    for (int answer = 0; answer < 3; ++answer) {
        // A new dialog per answer, so that a button checked in one round cannot influence the
        // next.
        ExtendedMessageDlg dialog(1);
        ShowOnlyButtons(dialog, {dialog.YesButton, dialog.NoButton, dialog.CancelButton});
        QPushButton* buttons[] = {dialog.YesButton, dialog.NoButton, dialog.CancelButton};
        AnswerNextModal([&](QDialog*) {
            // Hidden buttons take no room: the shown ones end at the right of the button frame.
            EXPECT_LT(dialog.YesButton->x(), dialog.NoButton->x());
            EXPECT_LT(dialog.NoButton->x(), dialog.CancelButton->x());
            // QRect::right() is x + width - 1, hence the extra 1 beside the margin of 20: in a
            // frame 400 wide the button's right edge is 379.
            EXPECT_EQ(dialog.CancelButton->geometry().right(), dialog.frame->width() - 20 - 1);
            buttons[answer]->click();
        });
        // Yes, No and Cancel all end with Accepted, so the answer can only be read from the
        // checked button.
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(buttons[i]->isChecked(), i == answer);
        EXPECT_FALSE(dialog.ProceedButton->isChecked());
    }
}

TEST(MessageDialogs, MessagesAreWrittenAsParagraphs)
{
    WidgetTestState state;
    ExtendedMediumMessageDlg dialog(2);
    WriteHeadedMessage(dialog.textEdit, QStringLiteral("Heading"), QStringLiteral("Body"));
    // Plain text puts one line break between paragraphs: an empty one, the heading, an empty one,
    // the body.
    EXPECT_EQ(dialog.textEdit->toPlainText(), QStringLiteral("\nHeading\n\nBody"));
    WriteNotice(dialog.textEdit, QStringLiteral("Only"), 2);
    // The notice replaces the earlier message instead of following it, and the 2 shows up as two
    // empty paragraphs in front.
    EXPECT_EQ(dialog.textEdit->toPlainText(), QStringLiteral("\n\nOnly"));
}

TEST(PasswordDialogs, HandTheTypedTextOnceAndKeepNoCopy)
{
    WidgetTestState state;
    // Spaces at both ends and inside make sure the password is passed on exactly as typed, without
    // trimming.
    const QString typed = QStringLiteral("  pass word! ");
    APFSPasswordDlg dialog;
    EXPECT_EQ(dialog.PasswordLineEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.ContinueButton->focusPolicy(), Qt::NoFocus);
    AnswerNextModal([&](QDialog*) {
        QTest::keyClicks(dialog.PasswordLineEdit, typed);
        QTest::keyClick(&dialog, Qt::Key_Return);
        // Return must not close the dialog; only the click that follows does.
        EXPECT_TRUE(dialog.isVisible());
        dialog.ContinueButton->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(dialog.ContinueButton->isChecked());
    EXPECT_FALSE(dialog.CancelButton->isChecked());
    // The field is already empty when exec() returns, so the text can be had only from
    // TakePassword(), and only from its first call.
    EXPECT_TRUE(dialog.PasswordLineEdit->text().isEmpty());
    EXPECT_EQ(dialog.TakePassword(), typed);
    EXPECT_TRUE(dialog.TakePassword().isEmpty());

    EFSPasswordDlg empty;
    AnswerNextModal([&](QDialog*) { empty.UnlockButton->click(); });
    // An empty password is accepted like any other; a caller has to check for it.
    EXPECT_EQ(empty.exec(), QDialog::Accepted);
    EXPECT_TRUE(empty.UnlockButton->isChecked());
    EXPECT_TRUE(empty.TakePassword().isEmpty());
}

TEST(PasswordDialogs, FrenchRectanglesDifferPerDialog)
{
    WidgetTestState state;
    SetLanguage(LanguageFrench);
    EFSPasswordDlg efs;
    APFSPasswordDlg apfs;
    EXPECT_EQ(efs.PasswordLineEdit->geometry(), QRect(210, 50, 231, 21));
    // The APFS field gives up what "Password:" needs beyond its French 85
    // pixels here, its right edge staying in place.
    EXPECT_EQ(apfs.Geometry().rects.at(4), QRect(200, 50, 240, 21));
    // The right edge is 200 + 240 - 1 = 439. Only the left edge may move, so a wider label narrows
    // the field instead of pushing it out.
    EXPECT_EQ(apfs.PasswordLineEdit->geometry().right(), QRect(200, 50, 240, 21).right());
    EXPECT_GE(apfs.PasswordLineEdit->x(), apfs.label_2->geometry().right());
    // The prompt's table rectangle; the label grows down where this desktop's
    // face needs a few pixels more for the two lines.
    EXPECT_EQ(apfs.Geometry().rects.at(7), QRect(110, 6, 341, 40));
    EXPECT_EQ(apfs.label->pos(), QPoint(110, 6));
    EXPECT_GE(apfs.label->height(), 40);
    EXPECT_EQ(efs.UnlockButton->geometry(), QRect(337, 100, 103, 20));
}

TEST(LargePreview, AsksOnlyBetweenTheLimitsAndStoresOnlyOnProceed)
{
    WidgetTestState state;
    pApp.m_nEdition = 32;
    const auto store = OpenSettingsStore(QStringLiteral("Zuderaz"), QStringLiteral("RiduzErivodezIduv"));
    QSettings& options = *store;
    // A setting left by an earlier run would suppress the question and upset the counts below.
    options.remove(QStringLiteral("FullDonotAskAgain"));
    int asked = 0;
    // Arms the answer to the next question. The tick and the button are copied because the inner
    // function runs after this one has returned; the counter is shared by reference so that every
    // question shown is counted.
    auto answer = [&asked](bool tick, bool proceed) {
        AnswerNextModal([&asked, tick, proceed](QDialog* shown) {
            auto* dialog = qobject_cast<FullVersionDlg*>(shown);
            ASSERT_NE(dialog, nullptr);
            ++asked;
            dialog->MessageCheck->setChecked(tick);
            (proceed ? dialog->ProceedButton : dialog->CancelButton)->click();
        });
    };
    // 26214400 is exactly 25 MiB and still passes without a question; one byte more asks.
    // 104857599, one byte below 100 MiB, is the largest size that asks.
    EXPECT_TRUE(ConfirmLargePreview(26214400));
    EXPECT_EQ(asked, 0);

    answer(true, false);
    EXPECT_FALSE(ConfirmLargePreview(26214401));
    EXPECT_EQ(asked, 1);
    // Brings this object up to date with what was written to the store through another one.
    options.sync();
    // The box was ticked but the dialog cancelled: the tick is not kept.
    EXPECT_FALSE(options.contains(QStringLiteral("FullDonotAskAgain")));

    answer(false, true);
    EXPECT_TRUE(ConfirmLargePreview(104857599));
    EXPECT_EQ(asked, 2);
    options.sync();
    // Holds whether the setting is stored as false or not stored at all, since a missing value
    // also converts to false.
    EXPECT_FALSE(options.value(QStringLiteral("FullDonotAskAgain")).toBool());

    answer(true, true);
    EXPECT_TRUE(ConfirmLargePreview(30000000));
    EXPECT_EQ(asked, 3);
    // No answer is armed this time: the stored tick must let the call return without opening a
    // dialog.
    EXPECT_TRUE(ConfirmLargePreview(30000000));
    EXPECT_EQ(asked, 3);

    // From 100 MiB on only the refusal shows, whatever the setting says.
    bool refused = false;
    AnswerNextModal([&refused](QDialog* shown) {
        refused = qobject_cast<ExtendedSmallMessageDlg*>(shown) != nullptr;
        shown->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
    EXPECT_FALSE(ConfirmLargePreview(104857600));
    EXPECT_TRUE(refused);
    EXPECT_EQ(asked, 3);
}

TEST(BusyDialogs, FinishClearsTheLabelsAndStartRunsAFreshAnimation)
{
    WidgetTestState state;
    ProgressDlg progress;
    // Finishing before any start has to be harmless.
    progress.OnFinish();
    progress.InfoLabel->setText(QStringLiteral("Cleaning temporary list, Please wait..."));
    progress.OnStart();
    ASSERT_NE(progress.MovieLabel->movie(), nullptr);
    EXPECT_TRUE(progress.MovieLabel->movie()->isValid());
    progress.OnFinish();
    EXPECT_EQ(progress.MovieLabel->movie(), nullptr);
    EXPECT_TRUE(progress.InfoLabel->text().isEmpty());
    EXPECT_FALSE(progress.progressBar->isTextVisible());

    FileMask mask;
    mask.OnScanningStart();
    QMovie* first = mask.MovieLabel->movie();
    mask.OnScanningStart();
    EXPECT_NE(mask.MovieLabel->movie(), nullptr);
    // A second start without a finish in between begins again at the first frame.
    EXPECT_EQ(mask.MovieLabel->movie()->currentFrameNumber(), 0);
    Q_UNUSED(first);
    mask.SearchLabel->setText(QStringLiteral("Filtering files..."));
    mask.OnScanningFinish();
    EXPECT_TRUE(mask.SearchLabel->text().isEmpty());
}

// Values given within a frame of the last one drawn wait for the frame's end,
// when only the latest is drawn; a new piece of work draws its first at once.
TEST(BusyDialogs, ProgressWithinAFrameDrawsTheLatestAtItsEnd)
{
    WidgetTestState state;
    ProgressDlg progress;
    QProgressBar* bar = progress.progressBar;
    bar->setMaximum(100);
    progress.OnStart();
    progress.SetProgress(10);
    EXPECT_EQ(bar->value(), 10);
    progress.SetProgress(20);
    progress.SetProgress(30);
    // No events are processed between these calls, so 20 and 30 are only remembered. The wait
    // below runs the event loop, and 30 appears without 20 having to be drawn.
    EXPECT_EQ(bar->value(), 10);
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->value() == 30; }));

    progress.SetProgress(40);
    progress.SetProgress(50);
    // 40 and 50 follow right after 30 was drawn and may still be waiting; finishing has to discard
    // them, or 50 would later overwrite the 5 of the new work.
    progress.OnFinish();
    bar->reset();
    progress.OnStart();
    progress.SetProgress(5);
    EXPECT_EQ(bar->value(), 5);
    QTest::qWait(100);   // what the finished work left pending is not drawn
    EXPECT_EQ(bar->value(), 5);
    progress.OnFinish();
}

TEST(DeepScanQuestion, NoLeavesYesUnchecked)
{
    WidgetTestState state;
    DeepScanInfoDlg dialog;
    AnswerNextModal([&](QDialog*) { dialog.NoButton->click(); });
    // No also ends with Accepted, so callers have to look at YesButton.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(dialog.YesButton->isChecked());
    EXPECT_TRUE(dialog.label->text().contains(QStringLiteral("deep scan mode for deleted data?")));
}

TEST(LabDialogs, LinksOfTheInterfaceLanguageOpenEachClickAndTheDialogStays)
{
    WidgetTestState state;
    TestTree tree;
    // Each key carries a language suffix. The German link exists without a German phone number,
    // and the English entries lack the OutsideUS link, so both kinds of gap are covered.
    pApp.m_strAppPlistPath = tree.Write(QStringLiteral("Vuvazove.plist"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>CallUsNo_EN</key><string>+1 555 0100</string>"
        "<key>WebRequestFormLink_EN</key><string>https://example.com/lab form?x=1</string>"
        "<key>OutsideUSLink_DE</key><string>https://example.com/de</string>"
        "</dict>\n</plist>\n");
    UrlCatcher catcher({"https"});
    {
        LabServiceDlg dialog;
        EXPECT_EQ(dialog.CallUsNoLabel->text(), QStringLiteral("+1 555 0100"));
        dialog.WebRequestFormBtn->click();
        dialog.WebRequestFormBtn->click();
        dialog.OutsideUSButton->click();   // no OutsideUSLink_EN: nothing opens
        ASSERT_EQ(catcher.urls.size(), 2);
        // The link contains a space; TolerantMode lets QUrl accept and encode it, as the expected
        // value is built the same way.
        EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("https://example.com/lab form?x=1"), QUrl::TolerantMode));
    }
    SetLanguage(LanguageGerman);
    LabConsultDlg consult;
    // There is no CallUsNo_DE, and the English number is not used in its place.
    EXPECT_TRUE(consult.CallUsNoLabel->text().isEmpty());
    consult.OutsideUSButton->click();
    ASSERT_EQ(catcher.urls.size(), 3);
    EXPECT_EQ(catcher.urls[2].toString(), QStringLiteral("https://example.com/de"));
    AnswerNextModal([&](QDialog*) { consult.CloseButton->click(); });
    EXPECT_EQ(consult.exec(), QDialog::Accepted);
    EXPECT_TRUE(consult.CloseButton->isChecked());
    pApp.m_strAppPlistPath.clear();
}
