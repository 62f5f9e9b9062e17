/*
 * Builds the small boxes that tell the user something or ask a Yes/No question, all on the same
 * base dialog. Each constructor creates the child widgets first, then sets the fixed size, drops
 * the frame, fills in the texts and connects the buttons, an order that matters because the texts
 * and positions refer to the children. GeometryFor gives the position of each child for a
 * language, and Retranslate writes the texts again. The question box leaves its answer in
 * bYesBtnClicked and in its own answered flag, which the caller reads after the box closes.
 */
#include "videorepair/workflow/NoticeBoxes.h"

#include "videorepair/workflow/VideoRepairWindow.h"
#include "videorepair/workflow/WorkflowGlobals.h"

#include <QBitmap>
#include <QFrame>
#include <QLabel>
#include <QEvent>
#include <QPainter>
#include <QPushButton>

namespace {
QFrame* makeFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    return frame;
}

// Creates a child that the parent owns and deletes, and gives it an object name. The name is
// passed as Latin-1, so it must stay plain text.
template <typename T> T* named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

DemoDlgClass::DemoDlgClass(QWidget* parent) : WorkflowDialog(parent, 498, 174)
{
    setObjectName(QStringLiteral("DemoDlg"));
    frame = makeFrame(this);
    label = named<QLabel>(this, "label");
    OkBtn = named<QPushButton>(this, "OkBtn");
    label_2 = named<QLabel>(this, "label_2");
    label_2->setWordWrap(true);
    QFont messageFont(QStringLiteral("Segoe UI Semibold"), 13, 75);
    label_2->setFont(messageFont);
    label_5 = named<QLabel>(this, "label_5");
    label_3 = named<QLabel>(this, "label_3");
    // All children exist from here on. Retranslate and GeometryFor use them through their
    // pointers, so a new child must be created above this line.
    SetFixedSizeWidget();
    MakeFrameless();
    Retranslate();
    StyleInfo(label_5);
    connect(OkBtn, &QPushButton::clicked, this, &DemoDlgClass::OnOk);
}

// Empties the message as well as setting the fixed texts, so a caller must set label_2 after
// construction and again after any later call of this method.
void DemoDlgClass::Retranslate()
{
    setWindowTitle(tr("Zuderaz Repair for Video"));
    label->clear();
    label_2->clear();
    StyleTitleStrip(label_3, tr("Zuderaz Repair for Video"));
    StyleStandardButton(OkBtn, tr("OK"));
}

QList<QPair<QWidget*, QRect>> DemoDlgClass::GeometryFor(Language language) const
{
    // These are the English values, and a language changes just what differs. Japanese keeps the
    // 90 by 26 button and moves the message down to y 45; German changes both.
    QRect ok(394, 140, 90, 26), message(130, 10, 321, 121);
    switch (language) {
    case German:
    case Italian: ok = QRect(394, 140, 88, 25); message = QRect(130, 45, 351, 81); break;
    case French: ok = QRect(392, 138, 88, 25); message = QRect(130, 45, 351, 81); break;
    case Spanish: ok = QRect(392, 140, 88, 25); message = QRect(130, 45, 361, 61); break;
    case Chinese:
    case Japanese: message = QRect(130, 45, 321, 61); break;
    case English: break;
    }
    return {{frame, QRect(0, 0, 501, 174)}, {label_3, QRect(0, 0, 501, 29)}, {label_5, QRect(20, 50, 66, 66)},
            {label, QRect(90, 40, 351, 41)},  {OkBtn, ok},                       {label_2, message}};
}

void DemoDlgClass::OnOk()
{
    // The main page may be unset, and then the button simply closes the box.
    if (m_MainPage)
        m_MainPage->EnableUpdateButton();
    close();
}

DemoMsgClass::DemoMsgClass(QWidget* parent) : WorkflowDialog(parent, 498, 174)
{
    setObjectName(QStringLiteral("DemoMsgDlg"));
    frame = makeFrame(this);
    label = named<QLabel>(this, "label");
    label->setWordWrap(true);
    CancelBtn = named<QPushButton>(this, "CancelBtn");
    label_5 = named<QLabel>(this, "label_5");
    YesBtn = named<QPushButton>(this, "YesBtn");
    label_2 = named<QLabel>(this, "label_2");
    SetFixedSizeWidget();
    MakeFrameless();
    Retranslate();
    // Set after Retranslate, which empties the label but does not touch its font, so this face
    // lasts through later changes of text.
    label->setFont(DialogFont());
    StyleInfo(label_5);
    connect(YesBtn, &QPushButton::clicked, this, &DemoMsgClass::OnYesBtn);
    connect(CancelBtn, &QPushButton::clicked, this, &DemoMsgClass::CloseApplication);
}

void DemoMsgClass::Retranslate()
{
    setWindowTitle(tr("Zuderaz Repair for Video"));
    label->clear();
    StyleTitleStrip(label_2, tr("Zuderaz Repair for Video"));
    StyleStandardButton(YesBtn, tr("Yes"));
    StyleStandardButton(CancelBtn, tr("No"));
}

// The base class handles the event first, so the fonts set here are the last ones applied. In the
// other order, any restyling by the base would undo them.
void DemoMsgClass::changeEvent(QEvent* event)
{
    WorkflowDialog::changeEvent(event);
    // Once the language changes the answers are set in the smaller bold face.
    if (event->type() == QEvent::LanguageChange) {
        const QFont answers(QStringLiteral("Segoe UI Semibold"), 10, QFont::Bold);
        YesBtn->setFont(answers);
        CancelBtn->setFont(answers);
    }
}

// The language is left unnamed because SelectedLanguage of this class answers English every time;
// there is one layout.
QList<QPair<QWidget*, QRect>> DemoMsgClass::GeometryFor(Language) const
{
    return {{frame, QRect(0, 0, 497, 174)},    {label_2, QRect(0, 0, 501, 29)},     {label_5, QRect(10, 40, 66, 66)},
            {label, QRect(120, 40, 361, 81)}, {YesBtn, QRect(290, 140, 88, 25)}, {CancelBtn, QRect(390, 140, 88, 25)}};
}

// Must run before the box is shown again, or Answered() would still report the press from the last
// time. It also lowers the shared Yes flag, so closing with Escape cannot pass for an earlier Yes.
void DemoMsgClass::ClearAnswer()
{
    m_bAnswered = false;
    bYesBtnClicked = false;
}

// Both flags are set before close(), so whoever waits for the box to close finds the answer in
// place.
void DemoMsgClass::OnYesBtn()
{
    bYesBtnClicked = true;
    m_bAnswered = true;
    close();
}

// This is the No button, and it closes just this box. No differs from Escape in that m_bAnswered
// is true while bYesBtnClicked is false.
void DemoMsgClass::CloseApplication()
{
    bYesBtnClicked = false;
    m_bAnswered = true;
    close();
}

ReferenceRepairedDlg::ReferenceRepairedDlg(QWidget* parent) : WorkflowDialog(parent, 498, 174)
{
    setObjectName(QStringLiteral("RefDialog"));
    frame = makeFrame(this);
    OkBtn = named<QPushButton>(this, "OkBtn");
    label_2 = named<QLabel>(this, "label_2");
    label_2->setWordWrap(true);
    label_3 = named<QLabel>(this, "label_3");
    label_5 = named<QLabel>(this, "label_5");
    SetFixedSizeWidget();
    MakeFrameless();
    Retranslate();
    StyleTick(label_5);
    connect(OkBtn, &QPushButton::clicked, this, &ReferenceRepairedDlg::OnOk);
}

// Unlike the other two message boxes this one has a fixed message, so a change of language writes
// it anew and the caller has nothing to set.
void ReferenceRepairedDlg::Retranslate()
{
    setWindowTitle(tr("Zuderaz Repair for Video"));
    StyleTitleStrip(label_3, tr("Zuderaz Repair for Video"));
    label_2->setFont(DialogFont());
    label_2->setText(tr("Video file repaired successfully!"));
    StyleStandardButton(OkBtn, tr("OK"));
}

QList<QPair<QWidget*, QRect>> ReferenceRepairedDlg::GeometryFor(Language language) const
{
    // The button and the message are adjusted in two separate steps, and Italian takes part in
    // both: its button becomes 88 by 26 and its message 361 wide. German changes the button and
    // keeps the width of 321.
    QRect ok(390, 140, 90, 26), message(130, 60, 321, 61);
    if (language == German)
        ok = QRect(390, 140, 88, 25);
    else if (language == French || language == Italian)
        ok = QRect(390, 140, 88, 26);
    if (language == Italian || language == Spanish)
        message.setWidth(361);
    return {{frame, QRect(0, 0, 497, 173)},
            {OkBtn, ok},
            {label_2, message},
            {label_3, QRect(0, 0, 501, 29)},
            {label_5, QRect(30, 45, 66, 66)}};
}

void ReferenceRepairedDlg::OnOk()
{
    close();
}

repairFinishDialog::repairFinishDialog(QWidget* parent, int repairedCount, int failedCount, int partCount)
    : WorkflowDialog(parent, 498, 174, false)
{
    // These three fields must be set before Retranslate runs, since it picks the sentence from
    // them. A run with no repaired and no failed file does not count as "nothing repaired": 0 and
    // 0 give the tick, 0 and 2 give the information picture.
    m_bNothingRepaired = repairedCount == 0 && failedCount > 0;
    m_nPartCount = partCount;
    m_nFailedCount = failedCount;
    setObjectName(QStringLiteral("repairFinishDialog"));
    frame = makeFrame(this);
    OkBtn = named<QPushButton>(this, "OkBtn");
    label_2 = named<QLabel>(this, "label_2");
    label_3 = named<QLabel>(this, "label_3");
    repairedLabl = named<QLabel>(this, "repairedLabl");
    repairedLabl->setWordWrap(true);
    SetFixedSizeWidget();
    MakeFrameless();
    Retranslate();
    if (m_bNothingRepaired)
        StyleInfo(label_2);
    else
        StyleTick(label_2);
    connect(OkBtn, &QPushButton::clicked, this, &repairFinishDialog::OnOK);
}

void repairFinishDialog::Retranslate()
{
    setWindowTitle(tr("Zuderaz Repair for Video"));
    StyleTitleStrip(label_3, tr("Zuderaz Repair for Video"));
    StyleStandardButton(OkBtn, tr("OK"));
    repairedLabl->setFont(DialogFont());
    // A video the run could not rebuild by itself needs a sample video, the
    // one thing its row's Advance Repair asks for.
    QString text;
    // The worst news comes first. With 3 repaired, 2 failed and 1 partial file the box says one
    // file came back in part and then that two need a sample video; %n is replaced by the count.
    if (m_bNothingRepaired)
        text = tr(" No file was repaired: a sample video is needed (Advance Repair).");
    else if (m_nPartCount > 0)
        text = tr(" Repair process completed: %n file(s) came back only in part, as the list shows.", nullptr,
                  m_nPartCount);
    else
        text = tr(" Repair process completed.");
    // Left out when nothing was repaired, because that sentence already asks for the sample video.
    if (!m_bNothingRepaired && m_nFailedCount > 0)
        text += tr(" %n file(s) need a sample video (Advance Repair).", nullptr, m_nFailedCount);
    repairedLabl->setText(text);
}

QList<QPair<QWidget*, QRect>> repairFinishDialog::GeometryFor(Language language) const
{
    QRect ok(395, 140, 90, 26), text(130, 70, 261, 21);
    // Languages without a case of their own keep the English rectangles. French alone gets a
    // message 41 high instead of 21, with room for a second line.
    switch (language) {
    case German: ok = QRect(395, 140, 88, 25); text = QRect(130, 70, 351, 21); break;
    case French: ok = QRect(395, 140, 88, 25); text = QRect(130, 60, 341, 41); break;
    case Italian: text = QRect(130, 70, 361, 21); break;
    case Spanish: ok = QRect(395, 140, 88, 26); text = QRect(130, 70, 361, 21); break;
    default: break;
    }
    return {{frame, QRect(1, 0, 497, 173)}, {OkBtn, ok}, {label_2, QRect(20, 50, 66, 66)},
            {label_3, QRect(0, 0, 501, 29)}, {repairedLabl, text}};
}

void repairFinishDialog::OnOK()
{
    close();
}

// Cuts the window to a plain rectangle of its full size. Pixels of color0 are hidden and those of
// color1 are shown, so the bitmap starts all hidden and the filled rectangle opens it.
void repairFinishDialog::resizeEvent(QResizeEvent*)
{
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setBrush(Qt::color1);
    painter.drawRect(0, 0, width(), height());
    // Painting has to end before the bitmap is used as a mask.
    painter.end();
    setMask(mask);
}
