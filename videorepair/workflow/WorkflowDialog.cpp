/*
 * Lays out, styles and moves the workflow's dialogs. A derived class supplies rectangles per
 * language; SetFixedSizeWidget stores and applies those of the current language, then FitTexts
 * enlarges what the texts overflow. Showing a dialog centres it and fits the texts again, and a
 * language change runs translation and layout once more. The static helpers give buttons, labels
 * and path boxes a common look, and the mouse handlers share m_DragOffset to drag the window.
 */
#include "videorepair/workflow/WorkflowDialog.h"

#include "platform/desktop/TextFit.h"
#include "videorepair/workflow/VideoImages.h"
#include "videorepair/workflow/WorkflowGlobals.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

WorkflowDialog::WorkflowDialog(QWidget* parent, int width, int height, bool hasRelease)
    : QDialog(parent), m_nFixedWidth(width), m_nFixedHeight(height), m_bHasRelease(hasRelease)
{
    InitVideoImages();
}

void WorkflowDialog::showEvent(QShowEvent* event)
{
    // Most dialogs are made without a parent: the program's main window is
    // the one shown window that is not a dialog.
    QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    // MakeFrameless gives dialogs the plain Qt::Window type too, so the type test alone would let
    // this dialog, already visible here, be picked as the window to centre over. The cast rules
    // dialogs out.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!over && top->isVisible() && top->windowType() == Qt::Window && !qobject_cast<QDialog*>(top))
            over = top;
    }
    if (over && over->isVisible())
        move(over->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    // Callers set their texts after the rectangles.
    FitTexts();
    QDialog::showEvent(event);
}

void WorkflowDialog::MakeFrameless()
{
    // This replaces all window flags, including the dialog type. Qt hides a widget whose flags
    // change, so call it before the dialog is shown.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

void WorkflowDialog::SetFixedSizeWidget()
{
    // GeometryFor and SelectedLanguage are pure virtual, so this method must not run from the base
    // constructor; a derived constructor may call it once its widgets exist.
    StoreGeometry(SelectedLanguage());
    setFixedSize(m_nFixedWidth, m_nFixedHeight);
    // Going back to the stored rectangles first undoes earlier growth and shifts. FitTexts never
    // narrows a choice label, so without this a long text's width would outlast a change of
    // language.
    for (const auto& placed : m_Geometry)
        placed.first->setGeometry(placed.second);
    FitTexts();
}

namespace {
// The title strip's height and a little room below it.
constexpr int kBelowTitleStrip = 33;
// Room kept free at the dialog's right edge.
constexpr int kRightRoom = 11;
} // namespace

// Safe to repeat on fitted widgets, as each step acts only on a text that still lacks room; it
// reads the current texts, so set those first.
void WorkflowDialog::FitTexts()
{
    // The rectangles were drawn for a narrower face at a finer resolution: a
    // radio button or check box label they cut gets the room it needs, up to
    // the dialog's edge, and a message its height.
    for (const auto& placed : m_Geometry) {
        QWidget* widget = placed.first;
        if (qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget)) {
            // The position is mapped to the dialog because the widget may sit inside a container.
            // In a dialog 400 wide, a label at x 300 with width 60 that needs 130 gets min(100,
            // max(60, 130)) = 100.
            const int edge = width() - widget->mapTo(this, QPoint(0, 0)).x();
            widget->resize(qMin(edge, qMax(widget->width(), TextFitWidth(widget))), widget->height());
        } else if (auto* label = qobject_cast<QLabel*>(widget); label && label->wordWrap()) {
            // Taller than its rectangle: it takes the width to the dialog's
            // edge first, then the height it needs.
            if (label->heightForWidth(label->width()) > label->height())
                label->resize(width() - kRightRoom - label->x(), label->height());
            FitHeightToText(label);
            // A message that has grown down onto the buttons moves up, to
            // below the title strip at most.
            int buttonsTop = height();
            // Only buttons starting lower than the label count, and the highest of them sets the
            // limit. With none, the limit is the dialog's bottom edge.
            for (const QPushButton* button : findChildren<QPushButton*>())
                if (button->y() > label->y())
                    buttonsTop = qMin(buttonsTop, button->y());
            // QRect::bottom() is the last row inside the rectangle, hence the + 1. A label at y 60
            // grown to height 90 ends at 150; with a button at 130 the overflow is 20 and it moves
            // up to 40. An overflow of 40 would give 20, so it stops at 33.
            const int overflow = label->geometry().bottom() + 1 - buttonsTop;
            if (overflow > 0)
                label->move(label->x(), qMax(kBelowTitleStrip, label->y() - overflow));
        }
    }
}

// With withChineseJapanese false, a set Chinese or Japanese flag is ignored and the result is
// English.
WorkflowDialog::Language WorkflowDialog::ChainLanguage(bool withChineseJapanese)
{
    if (bGermanLocale)
        return German;
    if (bFrenchLocale)
        return French;
    if (bItalian)
        return Italian;
    if (bSpanish)
        return Spanish;
    if (withChineseJapanese && bChinese)
        return Chinese;
    if (withChineseJapanese && bJapanese)
        return Japanese;
    return English;
}

// If German and Spanish were both set, this returns Spanish where ChainLanguage returns German.
// With one flag set the two agree, except for the Asian languages ChainLanguage may leave out.
WorkflowDialog::Language WorkflowDialog::LastSetLanguage(bool japaneseBeforeChinese)
{
    Language chosen = English;
    const QList<QPair<bool, Language>> order{
        {bEnLocale, English}, {bGermanLocale, German}, {bFrenchLocale, French}, {bItalian, Italian},
        {bSpanish, Spanish},  {japaneseBeforeChinese ? bJapanese : bChinese, japaneseBeforeChinese ? Japanese : Chinese},
        {japaneseBeforeChinese ? bChinese : bJapanese, japaneseBeforeChinese ? Chinese : Japanese}};
    for (const auto& flag : order)
        if (flag.first)
            chosen = flag.second;
    return chosen;
}

QFont WorkflowDialog::DialogFont()
{
    QFont font(QStringLiteral("Helvetica neue Medium"));
    font.setPointSize(13);
    return font;
}

void WorkflowDialog::SetButtonTextColour(QPushButton* button, const QColor& colour)
{
    // palette() hands back a palette to edit; nothing changes on the button until setPalette. The
    // disabled group is included, so a greyed button keeps the same text colour.
    QPalette palette = button->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::ButtonText, QBrush(colour, Qt::SolidPattern));
    button->setPalette(palette);
}

void WorkflowDialog::StyleStandardButton(QPushButton* button, const QString& text)
{
    // The hover and pressed rules must follow the enabled one: an enabled button matches them all,
    // and among equally specific rules the last wins.
    button->setStyleSheet(QStringLiteral(
        "QPushButton:enabled {border-image: url(:/images/all Small-2.png);}QPushButton:hover { border-image: "
        "url(:/images/all Small-1.png);}QPushButton:pressed { border-image: url(:/images/all Small-1.png);}"));
    button->setFont(DialogFont());
    SetButtonTextColour(button, Qt::black);
    button->setText(text);
}

void WorkflowDialog::StyleActionButton(QPushButton* button, const QString& text)
{
    button->setStyleSheet(QStringLiteral("QPushButton:enabled {border-image: url(:/images/nextNew.png);}"
                                         "QPushButton:disabled { border-image: url(:/images/nextD.png);}"));
    button->setFont(DialogFont());
    SetButtonTextColour(button, Qt::white);
    button->setText(text);
}

void WorkflowDialog::StyleTitleStrip(QLabel* strip, const QString& text)
{
    strip->setFont(DialogFont());
    strip->setAlignment(Qt::AlignCenter);
    strip->setText(text);
    strip->setStyleSheet(QStringLiteral("background-color:lightgray;"));
}

void WorkflowDialog::StyleTick(QLabel* picture)
{
    picture->setStyleSheet(QStringLiteral("border-image:url(:/images/Mark.png);"));
}

void WorkflowDialog::StyleInfo(QLabel* picture)
{
    picture->setStyleSheet(QStringLiteral("border-image:url(:/images/Info.png);"));
}

void WorkflowDialog::StylePathLine(QTextEdit* edit)
{
    // With wrapping and both scroll bars off, the visible part follows the text cursor, which
    // ShowPath places at the end.
    edit->setReadOnly(true);
    edit->setOverwriteMode(true);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setLineWrapMode(QTextEdit::NoWrap);
}

void WorkflowDialog::ShowPath(QTextEdit* edit, const QString& path)
{
    // Setting the text puts the cursor back at the start, so it is moved to the end afterwards.
    edit->setPlainText(path);
    edit->moveCursor(QTextCursor::End);
    edit->ensureCursorVisible();
}

void WorkflowDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_bHasRelease)
        m_bDragging = true;
    // The grip point relative to the window's corner: a press at (500, 300) on a window at (400,
    // 250) stores (100, 50). Moving the mouse to (520, 310) then places the window at (420, 260).
    m_DragOffset = event->globalPos() - frameGeometry().topLeft();
    event->accept();
}

void WorkflowDialog::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging depends on the held button, not on m_bDragging, so it also works for dialogs made
    // without release handling.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    move(event->globalPos() - m_DragOffset);
    event->accept();
}

void WorkflowDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bHasRelease || event->button() != Qt::LeftButton || !m_bDragging)
        return;
    // Catches up with any movement since the last move event. With the pointer still at the grip
    // point the shift is zero; released at (103, 50) after a grip at (100, 50), the window moves 3
    // pixels right.
    move(pos() + event->pos() - m_DragOffset);
    m_DragOffset = event->pos();
    m_bDragging = false;
}

void WorkflowDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // New texts must be in place before the layout, because FitTexts measures them.
        Retranslate();
        SetFixedSizeWidget();
    }
    QDialog::changeEvent(event);
}
