/*
 * Asks whether to exit and hands the answer back as the object name of the clicked button, written
 * to a string the caller owns. The constructor builds the form, places it for the current
 * language, then sets styles and fonts. Showing the dialog empties the answer; a click or Escape
 * fills it before the dialog closes. The program kind chosen at construction decides the look and
 * which set of drag helpers the mouse handlers use. A language change runs the texts, fonts and
 * layout again.
 */
#include "common/dialogs/CloseApplicationDlg.h"

#include "common/dialogs/DialogImages.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int kWidth = 494;
constexpr int kHeight = 176;
// The photo program drags by the caption only.
const QRect kCaption(QPoint(0, 0), QPoint(496, 26));

} // namespace

CloseApplicationDlg::CloseApplicationDlg(QWidget* parent, QString* answer, RepairProgram program,
                                         RepairLanguageSource language)
    : QDialog(parent), m_answer(answer), m_program(program), m_language(std::move(language))
{
    // The style sheets below name pictures under ":/res/", so the resource is registered before
    // they are set.
    InitDialogImages();
    ui.setupUi(this, program == RepairProgram::Photo ? "Exit" : "Zuderaz Repair for Video");
    // Without a window frame there is no system title bar to drag, which is why the mouse handlers
    // move the dialog themselves.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    SetFixedSizeWidget();
    SetStyles();
    SetFonts(RepairDialogStyle::DialogFont());
    // Both buttons share one slot, which tells them apart by sender().
    connect(ui.YesBtn, &QPushButton::clicked, this, &CloseApplicationDlg::CloseApplication);
    connect(ui.NoBtn, &QPushButton::clicked, this, &CloseApplicationDlg::CloseApplication);
}

void CloseApplicationDlg::SetStyles()
{
    const bool photo = m_program == RepairProgram::Photo;
    setStyleSheet(photo ? QStringLiteral("background-color:white;")
                        : QStringLiteral("background-color:lightgray;"));
    ui.label->setAlignment(Qt::AlignCenter);
    ui.label->setStyleSheet(QStringLiteral("border-image:url(:/res/smallStrips.png);"));
    ui.label_5->setStyleSheet(photo ? QStringLiteral("border-image:url(:/res/Help.png);")
                                    : QStringLiteral("border-image:url(:/images/Help.png);"));
    // Only the video program's buttons change their picture under the mouse or when pressed; the
    // photo program has a single picture for enabled buttons.
    const QString buttons =
        photo ? QStringLiteral("QPushButton:enabled {border-image: url(:/res/all Small-2.png);}")
              : QStringLiteral("QPushButton:enabled {border-image: url(:/images/all Small-2.png);}"
                               "QPushButton:hover { border-image: url(:/images/all Small-1.png);}"
                               "QPushButton:pressed { border-image: url(:/images/all Small-1.png);}");
    ui.YesBtn->setStyleSheet(buttons);
    ui.NoBtn->setStyleSheet(buttons);
}

void CloseApplicationDlg::SetFonts(const QFont& font)
{
    for (QWidget* widget : {static_cast<QWidget*>(ui.label), static_cast<QWidget*>(ui.label_2),
                            static_cast<QWidget*>(ui.YesBtn), static_cast<QWidget*>(ui.NoBtn)})
        widget->setFont(font);
}

// Fills the table without touching a widget. Only the message's rectangle varies: top 50 and
// height 41 end at 91, top 45 and height 61 end at 106, both above the buttons at 135.
void CloseApplicationDlg::StoreGeometry(int messageTop, int messageHeight)
{
    m_rects[0] = QRect(0, 0, kWidth, kHeight);
    m_rects[1] = QRect(0, 0, kWidth, 31);
    m_rects[2] = QRect(20, 45, 66, 66);
    m_rects[3] = QRect(120, messageTop, 351, messageHeight);
    m_rects[4] = QRect(280, 135, 90, 26);
    m_rects[5] = QRect(380, 135, 90, 26);
}

// Longer translations of the message get more height in the same place.
void CloseApplicationDlg::SetEnglishGeometry() { StoreGeometry(50, 41); }
void CloseApplicationDlg::SetGermanGeometry() { StoreGeometry(45, 61); }
void CloseApplicationDlg::SetFrenchGeometry() { StoreGeometry(45, 61); }
void CloseApplicationDlg::SetItalianGeometry() { StoreGeometry(45, 61); }
void CloseApplicationDlg::SetSpanishGeometry() { StoreGeometry(45, 61); }
void CloseApplicationDlg::SetJapaneseGeometry() { StoreGeometry(50, 41); }
void CloseApplicationDlg::SetChianesGeometry() { StoreGeometry(50, 41); }

void CloseApplicationDlg::SetFixedSizeWidget()
{
    // Every set flag stores its rectangles, so the last one in this order
    // wins; with none set the English layout holds.
    const RepairLanguageFlags flags = RepairDialogStyle::ReadFlags(m_language);
    SetEnglishGeometry();
    if (flags.bGermanLocale)
        SetGermanGeometry();
    if (flags.bFrenchLocale)
        SetFrenchGeometry();
    if (flags.bItalian)
        SetItalianGeometry();
    if (flags.bSpanish)
        SetSpanishGeometry();
    if (flags.bJapanese)
        SetJapaneseGeometry();
    if (flags.bChinese)
        SetChianesGeometry();
    setFixedSize(kWidth, kHeight);
    // This order must match the indexes in StoreGeometry: entry 3 is the message, 4 is Yes and 5
    // is No. Swapping two entries on one side would swap their places on screen.
    QWidget* const placed[6] = {ui.frame, ui.label, ui.label_5, ui.label_2, ui.YesBtn, ui.NoBtn};
    for (int i = 0; i < 6; ++i)
        placed[i]->setGeometry(m_rects[i]);
}

void CloseApplicationDlg::CloseApplication()
{
    // sender() is null when the slot is called directly; the dialog then closes and the answer
    // stays as it was. The button names given in the form are therefore part of the contract with
    // the caller.
    if (m_answer && sender())
        *m_answer = sender()->objectName();
    close();
}

// An answer exists only for the question shown now: until a button is
// clicked, however the dialog goes (Escape, the window manager, the
// program), the answer is none, which every caller takes for No.
void CloseApplicationDlg::showEvent(QShowEvent* event)
{
    if (m_answer)
        m_answer->clear();
    QDialog::showEvent(event);
}

// Escape must not leave an earlier "YesBtn" in force: it answers No.
void CloseApplicationDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_answer)
        *m_answer = QStringLiteral("NoBtn");
    // The base class rejects the dialog on Escape, which ends exec(), so the answer has to be
    // stored before this call.
    QDialog::keyPressEvent(event);
}

void CloseApplicationDlg::mousePressEvent(QMouseEvent* event)
{
    // The caption rectangle is built from two corner points and includes both, so a press at y =
    // 26 starts a drag and one at y = 27 doesn't.
    if (m_program == RepairProgram::Photo)
        RepairDialogStyle::PressInStrip(this, event, kCaption, &m_drag);
    else
        RepairDialogStyle::PressAnywhere(this, event, &m_drag);
}

void CloseApplicationDlg::mouseMoveEvent(QMouseEvent* event)
{
    // The photo program moves only after a press in the caption, while the video program's helper
    // checks just that the left button is held.
    if (m_program == RepairProgram::Photo)
        RepairDialogStyle::MoveWhileDragging(this, event, m_drag);
    else
        RepairDialogStyle::MoveAnywhere(this, event, m_drag);
}

void CloseApplicationDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_program == RepairProgram::Photo)
        RepairDialogStyle::ReleaseStrip(&m_drag);
    else
        RepairDialogStyle::ReleaseAnywhere(this, event, &m_drag);
}

void CloseApplicationDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui.retranslateUi(this);
        if (m_program == RepairProgram::Photo) {
            SetFonts(RepairDialogStyle::DialogFont());
        } else {
            // The constructor gives both programs DialogFont(); after a language change the video
            // program goes over to this font.
            QFont font(QStringLiteral("Segoe UI Semibold"));
            font.setPointSize(13);
            SetFonts(font);
        }
        // The flags are read again here, so the message gets the height its new translation needs.
        SetFixedSizeWidget();
    }
    QWidget::changeEvent(event);
}
