#include "videorepair/workflow/RepairListWidgets.h"

#include <QKeyEvent>
#include <QMouseEvent>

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
