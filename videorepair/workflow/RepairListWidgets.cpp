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

int RowButtonWidth(const QPushButton* button)
{
    return int(std::ceil(QFontMetricsF(button->font()).horizontalAdvance(button->text()))) + 16;
}

void MyTreeWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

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
    QPushButton::mousePressEvent(event);
    emit MousePressed(m_nId);
    event->ignore();
}
