/*
 * Builds each message, question, password and progress dialog with the texts its callers use and
 * checks that the texts fit. A table pairs a name with a function that makes the filled dialog,
 * and one test runs the whole table in each language. For every dialog it collects the visible
 * widgets that carry text, measures each by the rule for its kind, then compares their rectangles
 * within the background frame. The language has to be set before a dialog is built, and the dialog
 * has to be shown before it is measured.
 */
#include "recovery/widgets/DeepScanInfoDlg.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/PasswordDialogs.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/widgets/SmallDialogs.h"
#include "platform/desktop/TextFit.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One row of the table: a dialog as a particular caller would present it. The same dialog class
// may appear in several rows with different texts.
struct TextCase
{
    // Goes into failure messages and, with other characters replaced, into screenshot file names.
    const char* name;
    // Builds the dialog and writes into it what its callers write.
    std::function<FramelessDialog*()> make;
};

// Makes a question box with only the named buttons visible. The names are Qt object names looked
// up with findChild(); one that matches nothing yields a null entry, and the button meant by it
// stays hidden. The caller owns the returned dialog.
ExtendedMessageDlg* Question(unsigned int kind, const QString& heading, const QString& text,
                             std::initializer_list<const char*> shown, const QString& proceed = QString())
{
    auto* dialog = new ExtendedMessageDlg(kind);
    WriteHeadedMessage(dialog->textEdit, heading, text);
    // Without a proceed text this empties the button's caption, which does not matter as long as
    // "ProceedButton" is not among the shown names.
    dialog->ProceedButton->setText(proceed);
    QList<QPushButton*> buttons;
    for (const char* name : shown)
        buttons << dialog->findChild<QPushButton*>(QLatin1String(name));
    // Sets all four buttons either way, so the result does not depend on which ones the dialog
    // shows by default.
    for (QPushButton* button : {dialog->ProceedButton, dialog->YesButton, dialog->NoButton, dialog->CancelButton})
        button->setVisible(buttons.contains(button));
    return dialog;
}

// The functions capture nothing and run anew for each language, so no dialog or text is carried
// from one language to the next.
const TextCase kCases[] = {
    {"scan finished",
     [] {
         auto* dialog = new MsgInfoDlg;
         dialog->DataFoundLabel->setText(QStringLiteral("123456 files found in 7890 folders. 1.23 TB of Data Recoverable."));
         // Font and texts are both in place before FitToTexts() is called, so that the fit can
         // take this face and these lines into account.
         dialog->DeepScanInfoLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 11, QFont::Normal, true));
         dialog->DeepScanInfoLabel->setText(QStringLiteral(
             "In case you do not find what you are looking for, please click on 'Deep Scan' at the bottom of the "
             "results window for better results."));
         dialog->FitToTexts();
         return dialog;
     }},
    {"deleted list steps",
     [] {
         auto* dialog = new FileMask;
         dialog->SearchLabel->setText(QStringLiteral("Removing duplicate entries..."));
         return dialog;
     }},
    {"switch to deep scan",
     [] {
         auto* dialog = new SwitchToDeepScanDialog;
         // The line break is part of the text, so the label needs room for at least two lines.
         dialog->DetailsLabel->setText(QStringLiteral("No data found in quick scan!\nSwitching to deep scan to find data in selected drive."));
         return dialog;
     }},
    {"deep scan question", [] { return new DeepScanInfoDlg; }},
    {"small notice",
     [] {
         auto* dialog = new ExtendedSmallMessageDlg(2);
         WriteNotice(dialog->textEdit, QStringLiteral("Choose the location before clicking the 'Scan' button."), 2);
         return dialog;
     }},
    {"medium notice",
     [] {
         auto* dialog = new ExtendedMediumMessageDlg(2);
         WriteHeadedMessage(dialog->textEdit, QStringLiteral("Unable to scan the drive for lost data."),
                            QStringLiteral("You have not allowed the macOS to load the required extension. To scan the "
                                           "drive for recovery of lost data, you need to follow the steps mentioned in "
                                           "the \u2018Allow Extension\u2019 dialog shown."));
         return dialog;
     }},
    {"yes/no/cancel question",
     [] {
         return Question(1, QStringLiteral("Do you want to save the scan information?"),
                         QStringLiteral("You can load the saved scan information later to recover files without "
                                        "scanning the drive again."),
                         {"YesButton", "NoButton", "CancelButton"});
     }},
    {"proceed/cancel question",
     [] {
         return Question(2, QStringLiteral("Destination is on the source drive."),
                         QStringLiteral("Saving to the drive being recovered may overwrite the data you want back."),
                         {"ProceedButton", "CancelButton"}, QStringLiteral("Proceed Anyway"));
     }},
    {"image created",
     [] {
         auto* dialog = new ImageCreatedMessageDlg;
         WriteNotice(dialog->textEdit, QStringLiteral("Image Created Successfully."), 2, 13);
         return dialog;
     }},
    {"core storage password", [] { return new EFSPasswordDlg; }},
    {"apfs password", [] { return new APFSPasswordDlg; }},
    {"large preview", [] { return new FullVersionDlg; }},
    {"progress: cleaning",
     [] {
         auto* dialog = new ProgressDlg;
         dialog->InfoLabel->setText(QStringLiteral("Cleaning temporary list, Please wait..."));
         return dialog;
     }},
    {"progress: saving scan",
     [] {
         auto* dialog = new ProgressDlg;
         dialog->InfoLabel->setText(QStringLiteral("Saving scan information, Please wait..."));
         return dialog;
     }},
    {"progress: html",
     [] {
         auto* dialog = new ProgressDlg;
         dialog->InfoLabel->setText(QStringLiteral("Saving Tree in HTML format. Please wait..."));
         return dialog;
     }},
};

// Where a widget's text lies in the body: a top-aligned wrapped label uses
// only the lines its text needs.
QRect TextRect(QWidget* widget, QWidget* body)
{
    // Starts from the widget's full size and only ever shrinks the height. A wrapped, top-aligned
    // label 60 pixels high whose text needs 32 at its width counts as 32; if the text needed 70,
    // qMin keeps 60, and the separate height check reports the overflow.
    QSize size = widget->size();
    auto* label = qobject_cast<QLabel*>(widget);
    if (label && label->wordWrap() && (label->alignment() & Qt::AlignTop))
        size.setHeight(qMin(size.height(), label->heightForWidth(size.width())));
    // Mapped into the body's coordinates, because widgets nested in different frames could not be
    // compared by their own geometry.
    return QRect(widget->mapTo(body, QPoint(0, 0)), size);
}

// QLabel and the button classes expose their caption as the Qt property "text", so one lookup
// serves both. QTextEdit has no such property and is asked for its plain text instead. A widget
// with neither gives an empty string.
QString TextOf(QWidget* widget)
{
    if (auto* edit = qobject_cast<QTextEdit*>(widget))
        return edit->toPlainText();
    return widget->property("text").toString();
}

} // namespace

// Every dialog of the kit shows the texts its callers write whole, in every
// language's geometry, on this desktop's wider face: no one-line text is
// cut, no wrapped text needs more lines than its box has, no message scrolls,
// and nothing leaves the body or covers another text.
TEST(KitDialogTexts, EveryDialogShowsItsCallersTextsWhole)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    for (const TextCase& textCase : kCases) {
        for (int language = 0; language < LanguageCount; ++language) {
            // Comes before make(), so that the dialog is constructed under this language.
            SetLanguage(LanguageType(language));
            // Takes ownership from make(); the dialog is gone before the next one is built.
            std::unique_ptr<FramelessDialog> dialog(textCase.make());
            dialog->show();
            // Lets pending show and layout events run, since sizes read earlier might not be
            // final.
            QCoreApplication::processEvents();
            const std::string where = std::string(textCase.name) + " language " + std::to_string(language);
            // Saves pictures only when SUITE_SHOTS_DIR is set. Each run of characters outside a to
            // z becomes one dash: "yes/no/cancel question" in language 2 is saved as
            // kit-yes-no-cancel-question-2.png.
            if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
                dialog->grab().save(QStringLiteral("%1/kit-%2-%3.png")
                                         .arg(shots, QString::fromLatin1(textCase.name).replace(QRegularExpression(QStringLiteral("[^a-z]+")), QStringLiteral("-")))
                                         .arg(language));
            QWidget* body = dialog->m_pBackgroundFrame;
            QList<QWidget*> texts;
            for (QWidget* widget : body->findChildren<QWidget*>()) {
                // Buttons hidden by Question() drop out here; their old positions would otherwise
                // count as overlaps.
                if (!widget->isVisible())
                    continue;
                if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                    qobject_cast<QTextEdit*>(widget)) {
                    // Labels that hold only a picture or an animation have no text and are not
                    // measured.
                    if (!TextOf(widget).isEmpty())
                        texts << widget;
                }
            }
            for (QWidget* widget : texts) {
                const std::string text = where + " \"" + TextOf(widget).left(40).toStdString() + "\"";
                auto* label = qobject_cast<QLabel*>(widget);
                if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
                    // A text edit is held to two conditions: nothing to scroll, and a document no
                    // higher than the visible area. The second also catches text that is too tall
                    // while scrolling is switched off.
                    EXPECT_FALSE(edit->verticalScrollBar()->maximum() > 0) << text;
                    EXPECT_LE(edit->document()->size().height(), edit->viewport()->height()) << text;
                } else if (label && label->wordWrap()) {
                    // For wrapped labels the width is given and the height is what may run out.
                    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << text;
                } else {
                    // One-line labels and buttons cannot wrap, so here the width is the limit.
                    EXPECT_LE(TextFitWidth(widget), widget->width()) << text;
                }
                const QRect inBody = TextRect(widget, body);
                EXPECT_TRUE(body->rect().contains(inBody)) << text;
                for (QWidget* other : texts) {
                    // A parent's rectangle covers its children by nature, so only unrelated
                    // widgets are compared.
                    if (other == widget || other->isAncestorOf(widget) || widget->isAncestorOf(other))
                        continue;
                    const QRect otherInBody = TextRect(other, body);
                    EXPECT_FALSE(inBody.intersects(otherInBody)) << text << " / " << TextOf(other).left(40).toStdString();
                }
            }
        }
    }
}
