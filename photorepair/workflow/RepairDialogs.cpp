#include "photorepair/workflow/RepairDialogs.h"

#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/NamedWidget.h"
#include "platform/desktop/TextFit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// The width of the summary's message in every language.
constexpr int kMessageWidth = 341;

} // namespace

CompletionMsg::CompletionMsg(QWidget* parent, ZuderazTalwickApp& app)
    : SaveDialogFrame(parent, app, QRect(0, 0, 500, 27))
{
    setObjectName(QStringLiteral("CompletionMsg"));
    label_3 = Make<QLabel>(this, "label_3");
    label_5 = Make<QLabel>(this, "label_5");
    label_2 = Make<QLabel>(this, "label_2");
    OkBtn_2 = Make<QPushButton>(this, "OkBtn_2");
    label_2->setWordWrap(true);
    StyleCaption(label_3);
    label_5->setStyleSheet(QStringLiteral("border-image:url(:/res/Mark.png);"));
    label_2->setFont(RepairDialogStyle::DialogFont());
    OkBtn_2->setFont(RepairDialogStyle::DialogFont());
    OkBtn_2->setStyleSheet(ButtonStyle());
    SetFixedSizeWidget();
    SetTexts();
    connect(OkBtn_2, &QPushButton::clicked, this, &QDialog::close);
}

void CompletionMsg::SetTexts()
{
    setWindowTitle(tr("Repair Complete"));
    label_3->setText(tr("Repair Complete"));
    QString message = tr("Repair process completed.\n\nThumbnails are listed as 'filename_Tx' if available.\n"
                         "Thumbnails are small sized images of large JPEGs.");
    // "Completed" alone would read as success for every photo: what became
    // of each follows the first line.
    if (!m_summary.isEmpty()) {
        const int lineEnd = message.indexOf('\n');
        message.insert(lineEnd < 0 ? message.size() : lineEnd, '\n' + m_summary);
    }
    // The summary names photos, whose names may be wider than the message.
    label_2->setText(BreakableText(message, label_2->fontMetrics(), kMessageWidth));
    OkBtn_2->setText(tr("OK"));
}

void CompletionMsg::SetSummary(const QString& summary, bool allRepaired)
{
    m_summary = summary;
    label_5->setStyleSheet(allRepaired ? QStringLiteral("border-image:url(:/res/Mark.png);")
                                       : QStringLiteral("border-image:url(:/res/info.png);"));
    SetTexts();
    SetFixedSizeWidget();
}

void CompletionMsg::SetFixedSizeWidget()
{
    const RepairLanguageFlags flags = PhotoLanguage(m_app);
    QRect message(120, 20, kMessageWidth, 107);
    if (flags.bFrenchLocale)
        message = QRect(120, 25, kMessageWidth, 112);
    if (flags.bItalian || flags.bSpanish)
        message = QRect(120, 30, kMessageWidth, 107);
    if (flags.bJapanese)
        message = QRect(120, 35, kMessageWidth, 107);
    // The lines are centred in their rectangle. A message that would reach
    // up under the caption strip so starts below it and grows downwards; the
    // OK button stays below its last line, and the dialog grows with them.
    constexpr int kBelowCaption = 38;
    constexpr int kButtonTop = 140;
    constexpr int kAboveButton = 6;
    const int needed = label_2->heightForWidth(message.width());
    if (message.top() + (message.height() - needed) / 2 < kBelowCaption) {
        message.setTop(kBelowCaption);
        message.setHeight(std::max(needed, message.height()));
    }
    const int lastLine = message.top() + (message.height() + needed) / 2;
    const int grow = std::max(0, lastLine + kAboveButton - kButtonTop);
    setFixedSize(498, 176 + grow);
    label_3->setGeometry(0, 0, 500, 31);
    label_5->setGeometry(20, 40, 66, 66);
    label_2->setGeometry(message);
    OkBtn_2->setGeometry(390, kButtonTop + grow, 88, 25);
    // The message reaches up into the caption strip; its white ground must
    // not hide the caption.
    label_3->raise();
}

BackApplicationDlg::BackApplicationDlg(QWidget* parent, ZuderazTalwickApp& app)
    : SaveDialogFrame(parent, app, QRect(QPoint(0, 0), QPoint(492, 26)))
{
    setObjectName(QStringLiteral("BackDlg"));
    label = Make<QLabel>(this, "label");
    label_2 = Make<QLabel>(this, "label_2");
    label_5 = Make<QLabel>(this, "label_5");
    YesBtn = Make<QPushButton>(this, "YesBtn");
    NoBtn = Make<QPushButton>(this, "NoBtn");
    label_2->setWordWrap(true);
    StyleCaption(label);
    label_5->setStyleSheet(QStringLiteral("border-image:url(:/res/16.png);"));
    label_2->setFont(RepairDialogStyle::DialogFont());
    for (QPushButton* button : {YesBtn, NoBtn}) {
        button->setFont(RepairDialogStyle::DialogFont());
        button->setStyleSheet(
            QStringLiteral("QPushButton{min-height: 20px;min-width: 20px; border-image: url(:/res/Normal.png)}"));
        connect(button, &QPushButton::clicked, this, &BackApplicationDlg::CloseApplication);
    }
    SetFixedSizeWidget();
    SetTexts();
}

void BackApplicationDlg::SetTexts()
{
    setWindowTitle(tr("Zuderaz Repair for Photo"));
    label->setText(tr("Back"));
    label_2->setText(tr("This action will clear repair results.\nDo you want to go back to previous screen?"));
    YesBtn->setText(tr("Yes"));
    NoBtn->setText(tr("No"));
}

void BackApplicationDlg::SetFixedSizeWidget()
{
    setFixedSize(494, 176);
    label->setGeometry(0, 0, 494, 31);
    label_5->setGeometry(20, 45, 66, 66);
    label_2->setGeometry(120, 45, 351, 61);
    YesBtn->setGeometry(280, 135, 90, 26);
    NoBtn->setGeometry(380, 135, 90, 26);
}

void BackApplicationDlg::CloseApplication()
{
    if (sender())
        m_app.m_CloseButtonName = sender()->objectName();
    close();
}

// As the exit question: shown, it has no answer until a button is clicked.
void BackApplicationDlg::showEvent(QShowEvent* event)
{
    m_app.m_CloseButtonName.clear();
    SaveDialogFrame::showEvent(event);
}

void BackApplicationDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        m_app.m_CloseButtonName = QStringLiteral("NoBtn");
    SaveDialogFrame::keyPressEvent(event);
}
