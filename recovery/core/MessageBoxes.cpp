#include "recovery/core/GlobalApp.h"

#include "recovery/widgets/ExtendedMessageDlg.h"

#include <QTextCursor>
#include <QTextEdit>

namespace {

QTextCharFormat MessageFont(int points, bool bold)
{
    QTextCharFormat format;
    format.setFontFamily(QStringLiteral("Helvetica Neue"));
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

} // namespace

void GlobalApp::ShowMessage(unsigned int kind, QString text, int layout)
{
    ExtendedSmallMessageDlg dialog(kind, nullptr);
    dialog.textEdit->clear();
    dialog.textEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QTextCursor cursor = dialog.textEdit->textCursor();
    // Callers pass the number of text lines they expect; a short text gets
    // more space above it so it stands in the middle.
    const int emptyLines = layout < 2 ? 2 : 1;
    for (int i = 0; i < emptyLines; ++i)
        cursor.insertBlock();
    cursor.insertText(text, MessageFont(12, false));
    dialog.exec();
}

void GlobalApp::ShowMessage(unsigned int kind, QString heading, QString text)
{
    ExtendedMediumMessageDlg dialog(kind, nullptr);
    dialog.textEdit->clear();
    dialog.textEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QTextCursor cursor = dialog.textEdit->textCursor();
    cursor.insertBlock();
    cursor.insertText(heading, MessageFont(13, true));
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText(text, MessageFont(12, false));
    dialog.exec();
}
