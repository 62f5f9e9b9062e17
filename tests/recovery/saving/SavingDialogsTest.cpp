// The five saving dialogs in the suite's dialog frame, and what a person can
// do with each of them.
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/saving/QAbortSaving.h"
#include "recovery/saving/QFileExistDlg.h"
#include "recovery/saving/QInfoDlg.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/saving/QSavingProgress.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QTextEdit>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// One row for each dialog, walked by the geometry test and by the text-fit test, so a new row is
// covered by both.
struct DialogCase
{
    const char* name;
    // Returns a new dialog that the caller owns. The tests set the language before calling it,
    // since they check the dialog as it was constructed and never translate an existing one.
    std::function<FramelessDialog*()> make;
    QSize size;
    // The widget whose rectangle depends on the language, with its rectangle
    // in English and in German.
    const char* placed;
    // Expected in Chinese too. For languages other than English, Chinese and German the rectangle
    // is not compared.
    QRect english;
    QRect german;
};

// Targets for the pointers that the table's dialogs receive. They live at file level because a
// dialog outlives the lambda that makes it, so a local there would be gone before the dialog could
// write its answer.
int g_answer = -1;
int g_forAll = -1;
QString g_newName;

// The German rectangles make room for longer words: FileNameLabel grows from 84 to 108 pixels to
// the left, so its right edge stays at 134 (50 + 84 and 26 + 108). AT_FDCWD lets the name-clash
// dialog be made without opening a folder.
const DialogCase kDialogs[] = {
    {"SavingDlg", [] { return new QSavingMainWindow; }, {503, 203}, "DestinationLineEdit", {95, 56, 286, 16},
     {95, 56, 286, 19}},
    {"SavingProgressDlg", [] { return new QSavingProgress; }, {503, 229}, "stopBtn", {368, 165, 103, 20},
     {368, 165, 103, 20}},
    {"QAbortSaving", [] { return new QAbortSaving(QStringLiteral("report.pdf"), &g_answer); }, {503, 203},
     "AbortNowBtn", {356, 86, 122, 20}, {335, 86, 155, 20}},
    {"FileExistDlg", [] { return new QFileExistDlg(&g_newName, QStringLiteral("a.jpg"), AT_FDCWD); }, {503, 203},
     "FileNameLabel", {50, 22, 84, 16}, {26, 22, 108, 16}},
    {"QInfoDlg", [] { return new QInfoDlg(&g_answer, &g_forAll, QStringLiteral("Read error.")); }, {475, 206},
     "label_Msg", {90, 14, 371, 102}, {90, 14, 371, 102}},
};

}

TEST(SavingDialogs, TakeTheFrameTheirSizeCaptionTitleAndLanguageGeometry)
{
    WidgetTestState state;
    for (const DialogCase& c : kDialogs) {
        for (unsigned char edition : {32, 16}) {
            pApp.m_nEdition = edition;
            for (int language = 0; language < LanguageCount; ++language) {
                SetLanguage(LanguageType(language));
                std::unique_ptr<FramelessDialog> dialog(c.make());
                const std::string where = QStringLiteral("%1 edition %2 language %3")
                                              .arg(QLatin1String(c.name)).arg(edition).arg(language).toStdString();
                EXPECT_EQ(dialog->objectName(), QLatin1String(c.name)) << where;
                EXPECT_EQ(dialog->size(), c.size) << where;
                // Equal limits mean that the dialog cannot be resized.
                EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << where;
                EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint) << where;
                EXPECT_EQ(dialog->windowTitle(), edition == 32 ? QStringLiteral("Zuderaz Photo Recovery")
                                                               : QStringLiteral("Zuderaz Data Recovery"))
                    << where;
                // ASSERT, because the next check dereferences the pointer.
                ASSERT_NE(dialog->m_pCaptionLabel, nullptr) << where;
                EXPECT_EQ(dialog->m_pCaptionLabel->text(), QStringLiteral("Recover")) << where;
                auto* placed = dialog->findChild<QWidget*>(QLatin1String(c.placed));
                ASSERT_NE(placed, nullptr) << where;
                if (language == LanguageGerman) {
                    EXPECT_EQ(placed->geometry(), c.german) << where;
                } else if (language == LanguageEnglish || language == LanguageChinese) {
                    EXPECT_EQ(placed->geometry(), c.english) << where;
                }
                // Return ends no saving dialog; Escape does what the window
                // system's close does.
                dialog->show();
                QTest::keyClick(dialog.get(), Qt::Key_Return);
                EXPECT_TRUE(dialog->isVisible()) << where;
                QTest::keyClick(dialog.get(), Qt::Key_Escape);
                // Remembered rather than compared with a fixed outcome: the dialogs may differ in
                // whether they close, but for each one Escape and the window's close must agree.
                // The dialog is shown again so that the second way also starts from a visible
                // window.
                const bool escapeClosed = !dialog->isVisible();
                dialog->show();
                QCoreApplication::processEvents();
                // Closing the QWindow takes the path of a close from the window system, not that
                // of a direct call to the widget. The handle exists because the dialog has been
                // shown.
                dialog->windowHandle()->close();
                QCoreApplication::processEvents();
                EXPECT_EQ(escapeClosed, !dialog->isVisible()) << where;
            }
        }
    }
    // The language is global, so it is put back for the tests that follow.
    SetLanguage(LanguageEnglish);
}

namespace {

// The text as drawn: "&&" shows one ampersand, a single one marks a mnemonic.
QString Shown(QString text)
{
    // The order matters. Each "&&" is first parked as \x01, so that removing the single ampersands
    // cannot take it: "Save File && Abort" ends as "Save File & Abort", and "&Stop" as "Stop".
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The programs draw at 72 dots per inch (a point is a pixel), whatever the
// test platform's resolution.
QFontMetrics AtProgramResolution(const QWidget* widget)
{
    // A font set in pixels reports a point size of -1 and is kept as it is. A 9-point font is
    // measured at 9 pixels, where a 96-dpi platform would make it 12.
    QFont font = widget->font();
    if (font.pointSizeF() > 0)
        font.setPixelSize(qRound(font.pointSizeF()));
    return QFontMetrics(font);
}

// Pixels by which a text of `widget` does not fit; 0 when it fits.
int Overflow(const QWidget* widget, const QString& text)
{
    const QFontMetrics metrics = AtProgramResolution(widget);
    const int margin = 4;   // on each side of a button's text, clear of its border image
    // Both margins count: a text of 98 pixels on a button 103 wide overflows by 98 + 8 - 103 = 3.
    if (qobject_cast<const QPushButton*>(widget))
        return qMax(0, metrics.horizontalAdvance(text) + 2 * margin - widget->width());
    // A check box has less room for its text than its width, as the indicator and the gap after it
    // come first.
    if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
        const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)
                              + box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        return qMax(0, indicator + metrics.horizontalAdvance(text) - widget->width());
    }
    const auto* label = qobject_cast<const QLabel*>(widget);
    // A wrapping label fails in height, not in width. The text is laid out at the label's width in
    // a rectangle tall enough not to limit it, and the result is the number of pixels missing
    // below.
    if (label && label->wordWrap()) {
        const QRect needed = metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, text);
        return qMax(0, needed.height() - label->height());
    }
    return qMax(0, metrics.horizontalAdvance(text) - widget->width());
}

}

// Every fixed text of the saving dialogs fits its label or button in every
// language's layout, at the programs' font resolution.
TEST(SavingDialogs, TextsFitTheirLabelsAndButtonsInEveryLanguage)
{
    WidgetTestState state;
    for (const DialogCase& c : kDialogs) {
        for (int language = 0; language < LanguageCount; ++language) {
            SetLanguage(LanguageType(language));
            std::unique_ptr<FramelessDialog> dialog(c.make());
            // Counts the texts measured, so that a dialog whose children were not found cannot
            // pass with nothing checked.
            int checked = 0;
            for (QWidget* widget : dialog->findChildren<QWidget*>()) {
                QString text;
                // Covers push buttons and check boxes alike. Only button texts go through Shown; a
                // label's text is measured as it stands.
                if (auto* button = qobject_cast<QAbstractButton*>(widget))
                    text = Shown(button->text());
                else if (auto* label = qobject_cast<QLabel*>(widget))
                    text = label->text();
                if (text.isEmpty())
                    continue;
                ++checked;
                EXPECT_EQ(Overflow(widget, text), 0)
                    << c.name << " language " << language << ": \"" << text.toStdString() << "\" in "
                    << widget->objectName().toStdString() << " " << widget->width() << "x" << widget->height();
            }
            EXPECT_GE(checked, 2) << c.name;
        }
    }
    SetLanguage(LanguageEnglish);
}

TEST(SavingDialogs, DestinationDialogOffersSaveOnlyWhileAFolderIsChosen)
{
    WidgetTestState state;
    QTemporaryDir folder;
    QString next = folder.path();
    // Takes the place of the folder dialog. The lambda holds next by reference, so each click on
    // Browse gets whatever the test wrote there last, and an empty string plays the cancelled
    // choice.
    QSavingMainWindow::SetChooser([&next](QWidget*, const QString&) { return next; });
    QSavingMainWindow dialog;
    EXPECT_TRUE(dialog.DestinationLineEdit->text().isEmpty());
    EXPECT_TRUE(dialog.DestinationLineEdit->isReadOnly());
    EXPECT_FALSE(dialog.StartRecoveryButton->isEnabled());

    QTest::mouseClick(dialog.BrowseButton, Qt::LeftButton);
    EXPECT_EQ(dialog.DestinationLineEdit->text(), folder.path());
    EXPECT_EQ(dialog.DestinationLineEdit->toolTip(), folder.path());
    EXPECT_TRUE(dialog.StartRecoveryButton->isEnabled());

    // A cancelled second choice forgets the first.
    next.clear();
    QTest::mouseClick(dialog.BrowseButton, Qt::LeftButton);
    EXPECT_TRUE(dialog.DestinationLineEdit->text().isEmpty());
    EXPECT_FALSE(dialog.StartRecoveryButton->isEnabled());

    // On a recovery system a mount root itself is dropped; a folder below it is taken.
    const unsigned char boot = pApp.m_nBootMode;
    // The boot mode is shared by the whole program, so the old value is kept and put back below.
    // The accepted case needs the temporary folder to lie more than one level below the root.
    pApp.m_nBootMode = 32;
    next = QStringLiteral("/tmp");
    QTest::mouseClick(dialog.BrowseButton, Qt::LeftButton);
    EXPECT_TRUE(dialog.DestinationLineEdit->text().isEmpty()) << "a folder directly below / was taken";
    next = folder.path();
    QTest::mouseClick(dialog.BrowseButton, Qt::LeftButton);
    EXPECT_EQ(dialog.DestinationLineEdit->text(), folder.path());
    pApp.m_nBootMode = boot;

    // exec() blocks in its own event loop, so the click is queued first and delivered once that
    // loop runs. The question dialogs below are answered in the same way.
    QTimer::singleShot(0, [&dialog] { QTest::mouseClick(dialog.StartRecoveryButton, Qt::LeftButton); });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_TRUE(dialog.StartRecoveryButton->isChecked());
    // The chooser is static and refers to the local next, so it must be removed before this test
    // returns.
    QSavingMainWindow::SetChooser(nullptr);
}

TEST(SavingDialogs, QuestionsWriteTheirAnswers)
{
    WidgetTestState state;
    // The abort question: the name, two blanks, then the sentence.
    const struct
    {
        // A pointer to member, so that a row can name a button before its dialog exists;
        // dialog.*a.button finds it in the dialog at hand.
        QPushButton* QAbortSaving::*button;
        int answer;
    } aborts[] = {{&QAbortSaving::continueSaveBtn, 0}, {&QAbortSaving::saveAbortBtn, 1},
                  {&QAbortSaving::AbortNowBtn, 2}};
    for (const auto& a : aborts) {
        // No button writes -1, so a click that stores nothing fails the comparison.
        int answer = -1;
        QAbortSaving dialog(QStringLiteral("report.pdf"), &answer);
        EXPECT_EQ(dialog.labelAbortMsg->text(),
                  QStringLiteral("report.pdf is not saved completely. Click appropriate button to proceed."));
        EXPECT_EQ(dialog.saveAbortBtn->text(), QStringLiteral("Save File && Abort"));
        QTimer::singleShot(0, [&] { QTest::mouseClick(dialog.*a.button, Qt::LeftButton); });
        dialog.exec();
        EXPECT_EQ(answer, a.answer);
    }

    // The read-error question: 10/20 with the box's bit.
    const struct
    {
        bool forAll;
        bool ignore;
        // Continue gives 10 and Ignore 20, plus 1 when the box is checked: Ignore for all is 20 +
        // 1 = 21. The box is also reported by itself in forAll.
        int answer;
    } reads[] = {{false, false, 10}, {true, false, 11}, {false, true, 20}, {true, true, 21}};
    for (const auto& r : reads) {
        int answer = -1;
        int forAll = -1;
        QInfoDlg dialog(&answer, &forAll, QStringLiteral("Sector 16 cannot be read."));
        EXPECT_EQ(dialog.label_Msg->text(), QStringLiteral("Sector 16 cannot be read."));
        dialog.CheckForAll->setChecked(r.forAll);
        QTimer::singleShot(0, [&] { QTest::mouseClick(r.ignore ? dialog.IgnoreBtn : dialog.ContinueBtn, Qt::LeftButton); });
        dialog.exec();
        EXPECT_EQ(answer, r.answer);
        EXPECT_EQ(forAll, r.forAll ? 1 : 0);
    }

    // The name clash: the first free Copy<n>_ name is proposed; Skip All
    // clears an earlier Overwrite All.
    QTemporaryDir folder;
    // Empty files are enough, as only the names count. With Copy1_ and Copy2_ taken, the first
    // free proposal is Copy3_.
    for (const char* name : {"a.jpg", "Copy1_a.jpg", "Copy2_a.jpg"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The dialog looks for free names in the folder behind this descriptor. The test opened it and
    // closes it itself, after the dialog has finished.
    const int fd = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    QString newName;
    // Raised beforehand so that the check after Skip All can see it cleared; the two answers
    // exclude each other.
    pApp.m_bOverwriteAll = 1;
    QFileExistDlg clash(&newName, QStringLiteral("a.jpg"), fd);
    EXPECT_EQ(clash.FileNameValueLabel->text(), QStringLiteral("a.jpg"));
    EXPECT_EQ(clash.RenameToValueLabel->text(), QStringLiteral("Copy3_a.jpg"));
    QTimer::singleShot(0, [&] { QTest::mouseClick(clash.SkipAllBtn, Qt::LeftButton); });
    clash.exec();
    EXPECT_EQ(pApp.m_bSkipAll, 1);
    EXPECT_EQ(pApp.m_bOverwriteAll, 0);
    ::close(fd);
}

// Stop is asked about only while a save runs, and only once the save stands
// still: the job makes no step while the question is open, whatever the
// answer; No lets it go on, Yes raises the abort flag.
TEST(SavingDialogs, StopAsksOnceTheSaveStandsStillAndOnlyWhileItRuns)
{
    WidgetTestState state;
    QSavingProgress progress;
    progress.show();
    pApp.m_bStopProcess = 0;
    pApp.m_bThreadBusy = 0;
    QTest::mouseClick(progress.stopBtn, Qt::LeftButton);
    // Gives a question that was merely queued the time to appear before its absence is checked.
    QTest::qWait(50);
    EXPECT_EQ(pApp.m_bStopProcess, 0) << "Stop without a running save set the flag";
    EXPECT_EQ(QApplication::activeModalWidget(), &progress) << "Stop without a running save asked";

    // A job that steps on until told to end, pausable between steps as a
    // save is between its reads.
    std::atomic<bool> end{false};
    // Written by the job thread and read by this one, hence atomic, like end.
    std::atomic<long> steps{0};
    std::thread job([&] {
        const JobPause::Job pausable;
        while (!end) {
            // The job can be held here, before the count goes up, so a held job shows as a count
            // that stands still.
            JobPause::Instance().Point();
            ++steps;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Set by hand: no real save runs, and this flag is what tells Stop that one does.
    pApp.m_bThreadBusy = 1;
    // No comes first because Yes leaves the abort flag raised, and the flag must still be 0 when
    // the answer No is checked.
    for (bool yes : {false, true}) {
        bool asked = false;
        // These start at values that fail the checks below: if the question never came,
        // progressWithQuestion would still be true, and -1 and -2 would differ.
        bool progressWithQuestion = true;
        long atQuestion = -1;
        long afterAWhile = -2;
        // The question, when it comes, is answered from the event loop.
        std::function<void()> answer = [&] {
            // Until the question is up, the active modal widget may still be the progress dialog;
            // the cast then gives null and the look is repeated 10 ms later.
            auto* question = qobject_cast<ExtendedMessageDlg*>(QApplication::activeModalWidget());
            if (!question || !question->isVisible()) {
                QTimer::singleShot(10, answer);
                return;
            }
            asked = true;
            progressWithQuestion = progress.isVisible();
            EXPECT_TRUE(question->textEdit->toPlainText().contains(QStringLiteral("Do you wish to abort the recovery?")));
            atQuestion = steps;
            // A running job would take many of its 1 ms steps in this time, so an unchanged count
            // means that it is held and not just slow.
            QTest::qWait(200);
            afterAWhile = steps;
            QTest::mouseClick(yes ? question->YesButton : question->NoButton, Qt::LeftButton);
        };
        // Queued before the click, since the click may not return until the question is answered.
        // The loop after it covers the other case, a click that returns at once.
        QTimer::singleShot(10, answer);
        QTest::mouseClick(progress.stopBtn, Qt::LeftButton);
        QElapsedTimer timer;
        timer.start();
        while (!asked && timer.elapsed() < 5000)
            QTest::qWait(10);
        EXPECT_TRUE(asked);
        EXPECT_EQ(atQuestion, afterAWhile) << "the save went on behind the question";
        // Any step beyond this count shows the job released. That is expected after Yes as well: a
        // job still held could never notice the abort flag.
        const long answered = steps;
        timer.restart();
        while (steps == answered && timer.elapsed() < 5000)
            QTest::qWait(10);
        EXPECT_GT(steps, answered) << "the save stayed held after the answer";
        EXPECT_EQ(pApp.m_bStopProcess, yes ? 1 : 0);
        EXPECT_TRUE(progress.isVisible()) << "only the results window closes the progress";
        EXPECT_FALSE(progressWithQuestion) << "the progress dialog stayed up with the question";
        EXPECT_TRUE(progress.stopBtn->isEnabled());
    }
    // Must come before join(), which would otherwise wait for ever. The checks since the thread
    // started are EXPECTs, which carry on after a failure; leaving the test with the thread
    // unjoined would terminate the program.
    end = true;
    job.join();
    pApp.m_bThreadBusy = 0;
    pApp.m_bStopProcess = 0;
}
