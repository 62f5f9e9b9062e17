/*
 * Opens message dialogs through pApp.ShowMessage and checks their icon, lines and font.
 * ShowMessage returns once the dialog is closed, so each test first calls AnswerNextDialog, which
 * queues a reader that fills a SeenDialog and presses OK. The checks run on that record after the
 * dialog has gone.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/ExtendedMessageDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// blocks has one entry per paragraph of the text, with an empty string for an empty line, so
// spacing can be compared too.
struct SeenDialog
{
    bool shown = false;
    bool hasIcon = false;
    QStringList blocks;
    QString firstTextFont;
};

// Reads the open message dialog once it is shown, then presses OK.
void AnswerNextDialog(SeenDialog& seen)
{
    // The record is held by reference, also when the reader queues itself again, so it must
    // outlive the dialog.
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<MessageDlgBase*>(QApplication::activeModalWidget());
        if (!dialog)
            return AnswerNextDialog(seen);
        seen.shown = true;
        // A label without a picture yields a null pixmap, which counts as no icon.
        seen.hasIcon = !dialog->PixmapLabel->pixmap(Qt::ReturnByValue).isNull();
        for (QTextBlock b = dialog->textEdit->document()->begin(); b.isValid(); b = b.next()) {
            seen.blocks << b.text();
            // An empty block has no fragment to take a font from, so the first block with text is
            // used.
            if (seen.firstTextFont.isEmpty() && !b.text().isEmpty())
                seen.firstTextFont = b.begin().fragment().charFormat().fontFamily();
        }
        dialog->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
}

} // namespace

TEST(ShowMessage, ShortTextsGetTwoEmptyLinesAboveThemLongerOnesOne)
{
    for (int layout : {1, 2}) {
        SeenDialog seen;
        AnswerNextDialog(seen);
        pApp.ShowMessage(2, QStringLiteral("The scan has finished."), layout);
        ASSERT_TRUE(seen.shown);
        EXPECT_TRUE(seen.hasIcon);
        // Layout 1 expects two empty blocks before the text, layout 2 expects one.
        const QStringList expected = layout < 2
            ? QStringList{QString(), QString(), QStringLiteral("The scan has finished.")}
            : QStringList{QString(), QStringLiteral("The scan has finished.")};
        EXPECT_EQ(seen.blocks, expected) << layout;
        EXPECT_EQ(seen.firstTextFont, QStringLiteral("Helvetica Neue"));
    }
}

TEST(ShowMessage, KindZeroHasNoIcon)
{
    SeenDialog seen;
    AnswerNextDialog(seen);
    pApp.ShowMessage(0, QStringLiteral("No icon here."), 1);
    ASSERT_TRUE(seen.shown);
    EXPECT_FALSE(seen.hasIcon);
}

TEST(ShowMessage, LongFormShowsHeadingThenText)
{
    SeenDialog seen;
    AnswerNextDialog(seen);
    // This overload takes a heading and a text, and sets an empty line before each.
    pApp.ShowMessage(3, QStringLiteral("Not enough space"), QStringLiteral("Choose another destination."));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.blocks, (QStringList{QString(), QStringLiteral("Not enough space"), QString(),
                                        QStringLiteral("Choose another destination.")}));
}
