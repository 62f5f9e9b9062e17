/*
 * Builds the program's message boxes in three sizes on a common base that holds a picture, a text
 * box and a frame for buttons. The base constructor makes only the shared widgets; each derived
 * constructor adds its buttons, sets their texts and then applies frame, styles and layouts.
 * Callers write the text with WriteNotice or WriteHeadedMessage, choose buttons with
 * ShowOnlyButtons where there are several, and then run exec(). In the large box all the buttons
 * accept the dialog, so the checked one is the answer.
 */
#include "recovery/widgets/ExtendedMessageDlg.h"

#include "platform/desktop/TextFit.h"

#include <QFrame>
#include <algorithm>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Any kind other than 1, 2 or 3 gives an empty path, and the dialog then shows no picture.
QString PictureOfKind(unsigned int kind)
{
    switch (kind) {
    case 1: return QStringLiteral(":/images/Resources/img_Question.png");
    case 2: return QStringLiteral(":/images/Resources/img_Information.png");
    case 3: return QStringLiteral(":/images/Resources/img_Warning.png");
    default: return QString();
    }
}

QTextCharFormat MessageFormat(int points, bool bold)
{
    QTextCharFormat format;
    format.setFontFamily(QStringLiteral("Helvetica Neue"));
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

// With `fixed` the button is pinned to 103 by 20. The others get their size later, Proceed for one
// from PlaceExtras, because its width differs by language. `checkable` lets the caller read from
// the button whether it was clicked.
QPushButton* MakeButton(QWidget* parent, const char* name, bool checkable, bool fixed)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(checkable);
    if (fixed) {
        button->setMinimumSize(103, 20);
        button->setMaximumSize(103, 20);
    }
    DressDialogButton(button);
    return button;
}

} // namespace

// Calls neither retranslateUi nor the layout steps: the buttons of the derived classes do not
// exist yet, and a virtual call from here would not reach their overrides.
MessageDlgBase::MessageDlgBase(const char* formName, unsigned int kind, QWidget* parent)
    : FramelessDialog(formName, "", parent),
      textEdit(new QTextEdit(m_pBackgroundFrame)),
      frame(new QFrame(m_pBackgroundFrame)),
      PixmapLabel(new QLabel(m_pBackgroundFrame))
{
    SetDialogShade(250);

    textEdit->setObjectName(QStringLiteral("textEdit"));
    DressMessageTextBox(textEdit);

    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);

    PixmapLabel->setObjectName(QStringLiteral("PixmapLabel"));
    PixmapLabel->setAlignment(Qt::AlignCenter);
    const QString picture = PictureOfKind(kind);
    if (!picture.isEmpty())
        PixmapLabel->setPixmap(QPixmap(picture));
}

// Overrides that add fitting of their own have to call this too, or the text box keeps its height
// from the table.
void MessageDlgBase::FitTexts()
{
    FitTextBoxHeight(textEdit);
}

ExtendedSmallMessageDlg::ExtendedSmallMessageDlg(unsigned int kind, QWidget* parent)
    : MessageDlgBase("ExtendedSmallMsg", kind, parent),
      OkButton(MakeButton(frame, "OkButton", false, false))
{
    frame->setMinimumSize(492, 40);
    frame->setMaximumSize(492, 40);
    OkButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // OK closes the dialog instead of accepting it, so callers should not wait for an Accepted
    // result from this box.
    connect(OkButton, &QPushButton::clicked, this, &QDialog::close);
    retranslateUi();
    ApplyFrame();
    OkButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_ActiveSmall.png")));
    ApplyLayouts();
}

// Rectangles follow the order of PlacedWidgets, and each is relative to the widget's parent. The
// button frame is wider than the dialog, but OK still fits: 5 + 286 + 103 = 394 of 402, and in
// German 2 + 302 + 103 = 407 of 420.
DialogGeometry ExtendedSmallMessageDlg::GeometryFor(LanguageType language) const
{
    if (language == LanguageGerman)
        return MakeGeometry(420, 190, {{0, 30, 420, 162}, {18, 20, 70, 70}, {2, 120, 492, 40},
                                       {302, 9, 103, 20}, {90, 4, 317, 114}, {0, 0, 420, 30}});
    return MakeGeometry(402, 177, {{0, 30, 404, 148}, {18, 20, 70, 70}, {5, 108, 492, 40},
                                   {286, 9, 103, 20}, {90, 4, 304, 100}, {0, 0, 404, 30}});
}

QList<QWidget*> ExtendedSmallMessageDlg::PlacedWidgets() const
{
    return {m_pBackgroundFrame, PixmapLabel, frame, OkButton, textEdit, m_pTitleLabel};
}

void ExtendedSmallMessageDlg::retranslateUi()
{
    OkButton->setText(Translated("OK"));
}

ExtendedMediumMessageDlg::ExtendedMediumMessageDlg(unsigned int kind, QWidget* parent)
    : MessageDlgBase("ExtendedMediumMsg", kind, parent),
      OkButton(MakeButton(frame, "OkButton", true, true))
{
    // Unlike the small box, this one ends with Accepted when OK is clicked.
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    retranslateUi();
    ApplyFrame();
    OkButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_ActiveSmall.png")));
    ApplyLayouts();
}

// German, French, Italian and Spanish share the larger size; every other language, Japanese
// included, takes the default.
DialogGeometry ExtendedMediumMessageDlg::GeometryFor(LanguageType language) const
{
    switch (language) {
    case LanguageGerman:
    case LanguageFrench:
    case LanguageItalian:
    case LanguageSpanish:
        return MakeGeometry(480, 220, {{0, 30, 480, 190}, {18, 20, 70, 70}, {5, 149, 470, 40},
                                       {359, 10, 103, 20}, {90, 6, 379, 136}, {0, 0, 480, 30}});
    default:
        return MakeGeometry(470, 203, {{0, 30, 470, 173}, {18, 20, 70, 70}, {5, 133, 470, 40},
                                       {344, 10, 103, 20}, {90, 6, 365, 125}, {0, 0, 470, 30}});
    }
}

QList<QWidget*> ExtendedMediumMessageDlg::PlacedWidgets() const
{
    return {m_pBackgroundFrame, PixmapLabel, frame, OkButton, textEdit, m_pTitleLabel};
}

void ExtendedMediumMessageDlg::retranslateUi()
{
    OkButton->setText(Translated("OK"));
}

void ExtendedMediumMessageDlg::CreateCentralExtras()
{
    // A layout constructed with a widget becomes that widget's layout and belongs to it. A widget
    // holds only one, so this may run once per dialog.
    auto* grid = new QGridLayout(frame);
    grid->addWidget(OkButton, 0, 1);
    // Column 0 takes all spare width and pushes OK to the right; the empty column 2 and the right
    // margin keep it off the edge.
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(2, 10);
    grid->setColumnStretch(2, 0);
    grid->setContentsMargins(0, 0, 10, 0);
    grid->setSpacing(5);
}

// The buttons are children of `frame`, which the base constructor has already made. Only Proceed
// is left without a fixed size.
ExtendedMessageDlg::ExtendedMessageDlg(unsigned int kind, QWidget* parent)
    : MessageDlgBase("ExtendedMsg", kind, parent),
      ProceedButton(MakeButton(frame, "ProceedButton", true, false)),
      YesButton(MakeButton(frame, "YesButton", true, true)),
      NoButton(MakeButton(frame, "NoButton", true, true)),
      CancelButton(MakeButton(frame, "CancelButton", true, true))
{
    frame->setMaximumSize(492, 40);
    // Whichever button is clicked, exec() returns Accepted; only the checked state tells the
    // answers apart. A dialog dismissed without a click leaves all four unchecked, which callers
    // have to handle as well.
    for (QPushButton* button : {ProceedButton, YesButton, NoButton, CancelButton})
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
    retranslateUi();
    ApplyFrame();
    const QString small = ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveSmall.png"));
    YesButton->setStyleSheet(small);
    NoButton->setStyleSheet(small);
    CancelButton->setStyleSheet(small);
    ProceedButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveMedium.png")));
    ApplyLayouts();
}

// The rectangles of the buttons cannot all serve as final positions: in German, Proceed ends at 14
// + 161 = 175 while Yes starts at 142. The grid from CreateCentralExtras sets the buttons side by
// side, and PlaceExtras takes the sizes of Cancel and Proceed from here.
DialogGeometry ExtendedMessageDlg::GeometryFor(LanguageType language) const
{
    // Order: background, picture, button frame, Cancel, No, Proceed, Yes, text box, strip.
    const QRect icon(18, 20, 70, 70);
    switch (language) {
    case LanguageGerman:
        return MakeGeometry(480, 220, {{0, 30, 480, 190}, icon, {5, 150, 480, 40}, {360, 8, 103, 20},
                                       {252, 8, 103, 20}, {14, 8, 161, 20}, {142, 8, 103, 20},
                                       {90, 6, 379, 140}, {0, 0, 480, 30}});
    case LanguageFrench:
        return MakeGeometry(480, 220, {{0, 30, 480, 191}, icon, {5, 150, 480, 40}, {310, 8, 150, 20},
                                       {252, 8, 103, 20}, {10, 8, 185, 20}, {142, 8, 103, 20},
                                       {90, 6, 379, 140}, {0, 0, 480, 30}});
    case LanguageItalian:
        return MakeGeometry(480, 220, {{0, 30, 480, 191}, icon, {5, 150, 480, 40}, {328, 8, 135, 20},
                                       {252, 8, 103, 20}, {14, 8, 161, 20}, {142, 8, 103, 20},
                                       {90, 6, 379, 140}, {0, 0, 480, 30}});
    case LanguageSpanish:
        return MakeGeometry(480, 220, {{0, 30, 480, 191}, icon, {5, 150, 480, 40}, {334, 8, 131, 20},
                                       {252, 8, 103, 20}, {14, 8, 185, 20}, {142, 8, 103, 20},
                                       {90, 6, 379, 140}, {0, 0, 480, 30}});
    case LanguageJapanese:
        return MakeGeometry(470, 203, {{0, 30, 470, 173}, icon, {5, 133, 470, 40}, {352, 8, 130, 20},
                                       {244, 8, 103, 20}, {6, 8, 150, 20}, {134, 8, 103, 20},
                                       {90, 6, 375, 125}, {0, 0, 470, 30}});
    default:
        return MakeGeometry(470, 203, {{0, 30, 470, 173}, icon, {5, 133, 470, 40}, {352, 8, 103, 20},
                                       {244, 8, 103, 20}, {6, 8, 122, 20}, {134, 8, 103, 20},
                                       {90, 6, 375, 125}, {0, 0, 470, 30}});
    }
}

// The order has to match GeometryFor, and PlaceExtras also relies on Cancel being entry 3 and
// Proceed entry 5, counted from zero.
QList<QWidget*> ExtendedMessageDlg::PlacedWidgets() const
{
    return {m_pBackgroundFrame, PixmapLabel, frame, CancelButton, NoButton, ProceedButton, YesButton,
            textEdit, m_pTitleLabel};
}

void ExtendedMessageDlg::retranslateUi()
{
    YesButton->setText(Translated("Yes"));
    NoButton->setText(Translated("No"));
    CancelButton->setText(Translated("Cancel"));
    // Proceed keeps the caller's text.
}

void ExtendedMessageDlg::PlaceExtras()
{
    // Replaces the 103 by 20 that MakeButton pinned, because Cancel is wider in some languages:
    // 150 in French, 135 in Italian, 131 in Spanish, 130 in Japanese.
    CancelButton->setFixedSize(m_geometry.rects[3].size());
    ProceedButton->setFixedSize(m_geometry.rects[5].size());
}

void ExtendedMessageDlg::FitTexts()
{
    // The caller can set the text of Proceed only after the constructor has run, so its width is
    // right only if the fitting happens after that. Without a text the button keeps the width from
    // the table.
    MessageDlgBase::FitTexts();
    // The caller's text, "Proceed Anyway" say, is wider than the table's button.
    if (!ProceedButton->text().isEmpty())
        FitWidthToText(ProceedButton);
}

void ExtendedMessageDlg::CreateCentralExtras()
{
    // The grid gives no room to hidden buttons, so those left visible by ShowOnlyButtons close up
    // at the right, behind the stretching column 0. Their order stays Proceed, Yes, No, Cancel.
    auto* grid = new QGridLayout(frame);
    grid->addWidget(ProceedButton, 0, 1);
    grid->addWidget(YesButton, 0, 2);
    grid->addWidget(NoButton, 0, 3);
    grid->addWidget(CancelButton, 0, 4);
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(5, 10);
    grid->setColumnStretch(5, 0);
    grid->setContentsMargins(0, 0, 10, 0);
    grid->setSpacing(20);
}

// Turns a text edit into a plain display: white text on the box colour, no frame, no editing and
// no selection. The background is set for all three colour groups, so it stays the same when the
// box is inactive or disabled; only the text turns grey when disabled.
void DressMessageTextBox(QTextEdit* textEdit)
{
    textEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPalette text = textEdit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        text.setColor(group, QPalette::WindowText, Qt::white);
        text.setColor(group, QPalette::Text, Qt::white);
    }
    text.setColor(QPalette::Disabled, QPalette::WindowText, QColor(69, 69, 69));
    text.setColor(QPalette::Disabled, QPalette::Text, QColor(69, 69, 69));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        text.setColor(group, QPalette::Base, QColor(96, 96, 109));
        text.setColor(group, QPalette::Window, QColor(96, 96, 109));
    }
    textEdit->setPalette(text);
    textEdit->setFont(QFont(QStringLiteral("Helvetica Neue"), 13));
    textEdit->setFocusPolicy(Qt::StrongFocus);
    textEdit->setAutoFillBackground(true);
    textEdit->setFrameShape(QFrame::NoFrame);
    textEdit->setFrameShadow(QFrame::Plain);
    textEdit->setReadOnly(true);
    // Has to follow setReadOnly, which sets interaction flags of its own and would make the text
    // selectable again.
    textEdit->setTextInteractionFlags(Qt::NoTextInteraction);
}

// Replaces the whole content. With two empty lines the text starts on the third line; with zero or
// a negative number it starts on the first.
void WriteNotice(QTextEdit* textEdit, const QString& text, int emptyLines, int points)
{
    QTextCursor cursor = textEdit->textCursor();
    cursor.movePosition(QTextCursor::Start);
    textEdit->clear();
    textEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Each new block takes over the format of the current one, so the alignment set above holds
    // for the text as well.
    for (int i = 0; i < emptyLines; ++i)
        cursor.insertBlock();
    // The format given here overrides the 13-point font of the text box.
    cursor.insertText(text, MessageFormat(points, false));
}

// Replaces the content with an empty line, the bold heading, another empty line and the text,
// which is one point smaller than the heading.
void WriteHeadedMessage(QTextEdit* textEdit, const QString& heading, const QString& text)
{
    QTextCursor cursor = textEdit->textCursor();
    cursor.movePosition(QTextCursor::Start);
    textEdit->clear();
    textEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cursor.insertBlock();
    cursor.insertText(heading, MessageFormat(13, true));
    // The first block ends the heading line, the second leaves the empty line before the text.
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText(text, MessageFormat(12, false));
}

// Blocks until the user closes the box. Layouts below 2 put two empty lines above the text, 2 and
// higher put one, which leaves a longer text more room.
void ShowSmallMessage(unsigned int kind, const QString& text, int layout)
{
    ExtendedSmallMessageDlg dialog(kind, nullptr);
    WriteNotice(dialog.textEdit, text, layout < 2 ? 2 : 1);
    dialog.exec();
}

// Sets all four buttons on each call, so an earlier choice does not linger: a button missing from
// `shown` is hidden, and an empty list hides them all.
void ShowOnlyButtons(ExtendedMessageDlg& dialog, std::initializer_list<QPushButton*> shown)
{
    // Calling this before exec() is fine: a button marked visible appears only together with its
    // dialog.
    for (QPushButton* button : {dialog.ProceedButton, dialog.YesButton, dialog.NoButton, dialog.CancelButton})
        button->setVisible(std::find(shown.begin(), shown.end(), button) != shown.end());
}
