/*
 * Shows a message with an icon and an OK button, in a box that grows with its text. ShowInfo goes
 * through SetInfo, which breaks the text to the message width and lays the box out again, and then
 * through the shared runner, which by default blocks in exec(). The width depends on the language,
 * and text breaking and layout both take it from MessageWidth so that they agree. The mouse
 * handlers share one drag state.
 */
#include "photorepair/results/MessageBox.h"

#include "photorepair/shell/ZuderazTalwickApp.h"
#include "platform/desktop/TextFit.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

// The base class gets an empty QRect; the mouse handlers below use the whole box instead.
MessageBox::MessageBox(QWidget* parent, ZuderazTalwickApp& app)
    : SaveDialogFrame(parent, app, QRect())
{
    setObjectName(QStringLiteral("MessageBoxDlg"));
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setScaledContents(true);
    label_5 = new QLabel(this);
    label_5->setObjectName(QStringLiteral("label_5"));
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setWordWrap(true);
    label_2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    YesBtn = new QPushButton(this);
    YesBtn->setObjectName(QStringLiteral("YesBtn"));
    NoBtn = new QPushButton(this);
    NoBtn->setObjectName(QStringLiteral("NoBtn"));
    SetFixedSizeWidget();
    frame->setStyleSheet(QStringLiteral("background-color:white"));
    StyleCaption(label);
    for (QPushButton* button : {YesBtn, NoBtn}) {
        button->setStyleSheet(ButtonStyle());
        button->setFont(RepairDialogStyle::DialogFont());
    }
    // Only OK is offered. NoBtn still exists, because SetTexts and the layout use it.
    NoBtn->hide();
    label_2->setFont(RepairDialogStyle::DialogFont());
    SetTexts();
    // SetTexts has just put in the default question; a new box starts without a message.
    label_2->clear();
    // From here on, SetTexts also removes the icon, which belonged to the message it replaces.
    m_bConstructed = true;
    connect(YesBtn, &QPushButton::clicked, this, &MessageBox::CloseApplication);
    connect(NoBtn, &QPushButton::clicked, this, &MessageBox::CloseApplication);
}

std::function<void(MessageBox*)>& MessageBox::Runner()
{
    // One runner serves the whole program and is handed out by reference, so a replacement holds
    // for every box until it is set back.
    static std::function<void(MessageBox*)> runner = [](MessageBox* box) { box->exec(); };
    return runner;
}

void MessageBox::SetInfo(const QString& text)
{
    label_5->clear();
    label_5->setPixmap(QPixmap(QStringLiteral(":/res/info.png")));
    // Measured with the label's own font, which the constructor has set by now; another font would
    // put the breaks in the wrong places.
    label_2->setText(BreakableText(text, label_2->fontMetrics(), MessageWidth()));
    // Has to follow the new text, because the growth is measured from it.
    SetFixedSizeWidget();
}

void MessageBox::ShowInfo(const QString& text)
{
    SetInfo(text);
    Runner()(this);
}

void MessageBox::SetTexts()
{
    // The box tells, it asks nothing: named after the program, not "Exit".
    setWindowTitle(tr("Zuderaz Repair for Photo"));
    label->setText(tr("Zuderaz Repair for Photo"));
    YesBtn->setText(tr("OK"));
    NoBtn->setText(tr("No"));
    // A language change leaves the box with its default question, as the
    // callers set their own text before every use.
    label_2->setText(tr("Are you sure you want to exit?"));
    if (m_bConstructed)
        label_5->clear();
}

int MessageBox::MessageWidth() const
{
    const RepairLanguageFlags flags = PhotoLanguage(m_app);
    const bool english = !(flags.bGermanLocale || flags.bFrenchLocale || flags.bItalian ||
                           flags.bSpanish || flags.bChinese || flags.bJapanese);
    // SetFixedSizeWidget recognises English by the value 331, so a change here must be made there
    // too.
    return english ? 331 : 261;
}

void MessageBox::SetFixedSizeWidget()
{
    const bool english = MessageWidth() == 331;
    // A message longer than its place grows downwards, the buttons and the
    // box with it.
    QRect message(150, 40, MessageWidth(), 75);
    // The message gets at least 75. A text that needs 120 gives a growth of 45: the box becomes
    // 221 high and the buttons move from 140 to 185. A short text gives 0, so the box is never
    // lower than 176.
    const int grow = std::max(0, label_2->heightForWidth(message.width()) - message.height());
    message.setHeight(message.height() + grow);
    setFixedSize(494, 176 + grow);
    label->setGeometry(0, 0, 497, 27);
    frame->setGeometry(english ? QRect(0, 0, 496, 179 + grow) : QRect(0, 0, 493, 176 + grow));
    NoBtn->setGeometry(english ? QRect(270, 140 + grow, 88, 25) : QRect(389, 140 + grow, 88, 25));
    YesBtn->setGeometry(380, 140 + grow, 88, 25);
    label_2->setGeometry(message);
    label_5->setGeometry(20, 40, 66, 66);
}

void MessageBox::CloseApplication()
{
    // Closes this box only, whichever button was pressed.
    close();
}

// The box drags from anywhere that no button covers.
void MessageBox::mousePressEvent(QMouseEvent* event)
{
    // Passing rect() makes the whole box the place to drag by. m_drag is handed to the press, then
    // read by each move and given back on release.
    RepairDialogStyle::PressInStrip(this, event, rect(), &m_drag);
}

void MessageBox::mouseMoveEvent(QMouseEvent* event)
{
    RepairDialogStyle::MoveWhileDragging(this, event, m_drag);
}

void MessageBox::mouseReleaseEvent(QMouseEvent*)
{
    RepairDialogStyle::ReleaseStrip(&m_drag);
}
