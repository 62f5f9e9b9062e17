/*
 * Shows the stop question in the look of the photo or the video program; m_program is set once and
 * consulted wherever the two differ. The constructor creates the form's widgets, places them by
 * the language flags, then sets texts, pictures and fonts. A language change runs the text and
 * layout steps again on the live dialog. Mouse events go to the drag helpers of the program in
 * use, with m_drag carrying the state from press to release.
 */
#include "common/dialogs/StopDlg.h"

#include "common/dialogs/DialogImages.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPalette>

namespace {

// The photo program drags by the title strip only.
const QRect kTitleStrip(0, 0, 500, 27);

const char kPhotoButtonStyle[] = "QPushButton:enabled {border-image: url(:/res/all Small-2.png);}";
// The hover and pressed rules weigh the same as the enabled one, and a style sheet lets the last
// of equal rules win, so they must stay after it or an enabled button would keep its normal
// picture.
const char kVideoButtonStyle[] =
    "QPushButton:enabled {border-image: url(:/images/all Small-2.png);}"
    "QPushButton:hover { border-image: url(:/images/all Small-1.png);}"
    "QPushButton:pressed { border-image: url(:/images/all Small-1.png);}";

// The rectangles have no names: index i belongs to placed[i] in SetFixedSizeWidget, so both orders
// must change together.
struct StopGeometry
{
    QRect rects[8];
};

// Photo program: the last set flag in the order English, German, French,
// Italian, Spanish, Chinese, Japanese chooses; English when none is set.
StopGeometry PhotoGeometry(const RepairLanguageFlags& flags)
{
    // The frame runs from x -1 to 499 and down to y 175, one pixel past the 498 by 174 dialog on
    // the left, right and bottom, so those edges are clipped.
    const StopGeometry english{{QRect(-1, 0, 500, 175), QRect(0, 0, 500, 31), QRect(20, 35, 66, 66),
                                QRect(130, 30, 341, 41), QRect(130, 80, 341, 41), QRect(130, 110, 341, 20),
                                QRect(290, 140, 90, 26), QRect(390, 140, 90, 26)}};
    auto other = [](int questionHeight) {
        return StopGeometry{{QRect(0, 1, 497, 173), QRect(0, 0, 500, 31), QRect(20, 35, 66, 66),
                             QRect(130, 30, 301, questionHeight), QRect(130, 80, 341, 41),
                             QRect(130, 110, 341, 20), QRect(290, 135, 90, 26), QRect(390, 135, 90, 26)}};
    };
    StopGeometry chosen = english;
    if (flags.bEnLocale)
        chosen = english;
    if (flags.bGermanLocale)
        chosen = other(41);
    // Tested after German, so with German and French both set the question is 61 high, not 41.
    if (flags.bFrenchLocale || flags.bItalian || flags.bSpanish || flags.bChinese || flags.bJapanese)
        chosen = other(61);
    return chosen;
}

// Video program: the first of German, French, Italian, Spanish that is set
// chooses; every other language shares the English layout.
StopGeometry VideoGeometry(const RepairLanguageFlags& flags)
{
    const bool european = flags.bGermanLocale || flags.bFrenchLocale || flags.bItalian || flags.bSpanish;
    // German goes first: with German and French both set this is false and the widths are 281, 301
    // and 341 instead of 320, 350 and 361; the buttons are 88 by 25 either way.
    const bool french = !flags.bGermanLocale && flags.bFrenchLocale;
    const QSize button = european ? QSize(88, 25) : QSize(90, 26);
    const int labelWidth = french ? 320 : 281;
    const int questionWidth = french ? 350 : 301;
    const int warningWidth = french ? 361 : 341;
    return StopGeometry{{QRect(0, 1, 497, 173), QRect(0, 0, 501, 29), QRect(20, 35, 66, 66),
                         QRect(130, 30, questionWidth, 41), QRect(130, 80, warningWidth, 41),
                         QRect(130, 100, labelWidth, 41), QRect(QPoint(290, 135), button),
                         QRect(QPoint(390, 135), button)}};
}

void SetButtonTextBlack(QPushButton* button)
{
    QPalette palette = button->palette();
    palette.setBrush(QPalette::All, QPalette::ButtonText, QBrush(Qt::black));
    button->setPalette(palette);
}

} // namespace

// Placing and filling the widgets must follow setupUi, which creates them; the pictures are
// registered first because the style sheets refer to them by resource path.
StopDlg::StopDlg(QWidget* parent, RepairProgram program, RepairLanguageSource language)
    : QDialog(parent), m_program(program), m_language(std::move(language))
{
    InitDialogImages();
    ui.setupUi(this);
    SetFixedSizeWidget();
    // Qt::Window keeps the dialog a window of its own even with a parent; without a system title
    // bar it is moved through the mouse handlers below.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    if (m_program == RepairProgram::Video)
        setWindowModality(Qt::ApplicationModal);
    SetTexts();
}

void StopDlg::SetTexts()
{
    const bool photo = m_program == RepairProgram::Photo;
    ui.label_3->setText(photo ? tr("Stop Repair") : tr("Zuderaz Repair for Video"));
    ui.label_3->setAlignment(Qt::AlignCenter);
    ui.label_3->setStyleSheet(photo ? QStringLiteral("border-image:url(:/res/smallStrips.png);")
                                    : QStringLiteral("background-color:lightgray;"));
    if (photo)
        ui.frame->setStyleSheet(QStringLiteral("background-color:white;"));
    ui.label_5->setStyleSheet(photo ? QStringLiteral("border-image:url(:/res/Help.png);")
                                    : QStringLiteral("border-image:url(:/images/Help.png);"));
    ui.label_2->setText(tr("Do you want to stop the current process?"));
    ui.label_6->setText(tr("You can't resume the process from this point. All the changes will be discarded. "));
    ui.label->clear();
    ui.OkBtn_2->setText(tr("Yes"));
    ui.OkBtn->setText(tr("No"));
    const QString buttonStyle = QLatin1String(photo ? kPhotoButtonStyle : kVideoButtonStyle);
    ui.OkBtn_2->setStyleSheet(buttonStyle);
    ui.OkBtn->setStyleSheet(buttonStyle);
    const QFont font = RepairDialogStyle::DialogFont();
    for (QWidget* widget : {static_cast<QWidget*>(ui.label_3), static_cast<QWidget*>(ui.label_2),
                            static_cast<QWidget*>(ui.label_6), static_cast<QWidget*>(ui.OkBtn_2),
                            static_cast<QWidget*>(ui.OkBtn)})
        widget->setFont(font);
}

void StopDlg::SetFixedSizeWidget()
{
    // Read anew on each call, so a call after a language change picks the matching layout.
    const RepairLanguageFlags flags = RepairDialogStyle::ReadFlags(m_language);
    const StopGeometry geometry =
        m_program == RepairProgram::Photo ? PhotoGeometry(flags) : VideoGeometry(flags);
    for (int i = 0; i < 8; ++i)
        m_rects[i] = geometry.rects[i];
    setFixedSize(m_nWidth, m_nHeight);
    QWidget* const placed[8] = {ui.frame, ui.label_3, ui.label_5, ui.label_2,
                                ui.label_6, ui.label, ui.OkBtn_2, ui.OkBtn};
    for (int i = 0; i < 8; ++i)
        placed[i]->setGeometry(m_rects[i]);
}

void StopDlg::OnCancle()
{
    // Closing a visible QDialog rejects it, so a running exec() returns QDialog::Rejected.
    close();
}

void StopDlg::mousePressEvent(QMouseEvent* event)
{
    // Press, move and release must choose by the same test, since their helpers share m_drag.
    if (m_program == RepairProgram::Photo)
        RepairDialogStyle::PressInStrip(this, event, kTitleStrip, &m_drag);
    else
        RepairDialogStyle::PressAnywhere(this, event, &m_drag);
}

void StopDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (m_program == RepairProgram::Photo)
        RepairDialogStyle::MoveWhileDragging(this, event, m_drag);
    else
        RepairDialogStyle::MoveAnywhere(this, event, m_drag);
}

void StopDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_program == RepairProgram::Photo)
        RepairDialogStyle::ReleaseStrip(&m_drag);
    else
        RepairDialogStyle::ReleaseAnywhere(this, event, &m_drag);
}

void StopDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui.retranslateUi(this);
        // Follows retranslateUi so that the program's own texts replace whatever the form puts
        // back.
        SetTexts();
        if (m_program == RepairProgram::Video) {
            SetButtonTextBlack(ui.OkBtn_2);
            SetButtonTextBlack(ui.OkBtn);
        }
        SetFixedSizeWidget();
    }
    // Passed on for every event type, so that QWidget still handles font, style and other changes.
    QWidget::changeEvent(event);
}
