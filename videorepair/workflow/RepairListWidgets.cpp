/*
 * Holds the look shared by the file lists and the two widgets that change how key and mouse input
 * travels through them. The font and the style sheet are built anew on each call, and a button's
 * width is measured from the font it has at that moment, so set font and text before asking for
 * it.
 */
#include "videorepair/workflow/RepairListWidgets.h"

#include <cmath>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>

QFont RepairListFont(bool underline)
{
    QFont font(QStringLiteral("Helvetica neue Medium"));
    font.setPixelSize(13);
    font.setUnderline(underline);
    return font;
}

QString RepairListStyleSheet()
{
    return QStringLiteral(
        "QHeaderView::section{background-color: rgb(185,185,185); height: 20px; margin: 1px; border: none;"
        "padding-left: 2px; color: rgb(30,30,30);}"
        "QHeaderView::section:disabled{color: rgb(80,80,80);}"
        "QHeaderView::down-arrow{image: url(:/images/img_down_arrow.png); width: 12px; height: 8px;"
        "subcontrol-position: center right;}"
        "QHeaderView::up-arrow{image: url(:/images/img_up_arrow.png); width: 12px; height: 8px;"
        "subcontrol-position: center right;}"
        "QTreeView::indicator{width: 14px; height: 14px;}"
        "QTreeView::indicator:checked{image: url(\":/images/Mark select.png\");}"
        "QTreeView::indicator:unchecked{image: url(:/images/U-Mark.png);}"
        "QTreeView::indicator:indeterminate{image: url(:/images/img_PartiallyCheckBox.png);}"
        "QTreeView::item:pressed, QTreeView::item:selected{background-color: #3399ff;}"
        "QScrollBar:vertical{width: 16px; background: rgb(232,232,236); margin: 0px;}"
        "QScrollBar:horizontal{height: 16px; background: rgb(232,232,236); margin: 0px;}"
        "QScrollBar::handle{background: rgb(184,184,192); border-radius: 4px; margin: 3px;}"
        "QScrollBar::handle:vertical{min-height: 20px;}"
        "QScrollBar::handle:horizontal{min-width: 20px;}"
        "QScrollBar::add-line, QScrollBar::sub-line{width: 0px; height: 0px;}");
}

int RowButtonWidth(const QPushButton* button)
{
    // Rounded up so that the last letter is not clipped: a text 41.2 pixels wide gives 42 + 16 =
    // 58.
    return int(std::ceil(QFontMetricsF(button->font()).horizontalAdvance(button->text()))) + 16;
}

void MyTreeWidget::keyPressEvent(QKeyEvent* event)
{
    // Qt's item views toggle the check box of the current row on Space. Ignoring the key keeps it
    // from the base class and offers it to the parent widget instead.
    if (event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// The empty body takes the event without opening a menu.
void MyTreeWidget::contextMenuEvent(QContextMenuEvent*)
{
}

CustomButton::CustomButton(QWidget* parent) : QPushButton(parent)
{
    setFlat(true);
    setMouseTracking(true);
}

void CustomButton::mousePressEvent(QMouseEvent* event)
{
    // The base class runs first because it accepts a left press. Ignoring the event has to come
    // last, or the press would stop at the button and not reach the list around it.
    QPushButton::mousePressEvent(event);
    emit MousePressed(m_nId);
    event->ignore();
}
