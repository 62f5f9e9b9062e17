/*
 * Forwards press, enter and leave events on a flat button as signals, so the owner can react
 * without subclassing.
 */
#include "recovery/widgets/TitleBarButtons.h"

TitleBarButton::TitleBarButton(QWidget* parent) : QPushButton(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    setFlat(true);
    setStyleSheet(QStringLiteral("QPushButton:pressed{border:none;}"));
    setIconSize(QSize(12, 12));
}

void TitleBarButton::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, so the button is already down when listeners hear of the press.
    QPushButton::mousePressEvent(event);
    emit MousePressed();
}

void TitleBarButton::enterEvent(QEvent* event)
{
    QPushButton::enterEvent(event);
    emit MouseEnter();
}

void TitleBarButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    emit MouseLeave();
}
