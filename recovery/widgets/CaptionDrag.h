#pragma once

#include <QPoint>
#include <QRect>

class QMouseEvent;
class QWidget;

// True from a left-button press inside the caption of any frameless window or
// dialog until the next mouse release seen by one of them. Only one window
// takes mouse input at a time, so one flag serves them all.
extern bool dragged;

// The caption drag that every frameless window and dialog carries. The
// handlers call these around their base class's own handling.
namespace CaptionDrag {

// Left-button press: starts a drag when the press lies in `caption` and stores
// the offset of the pointer from the window's frame corner.
void Press(QWidget* window, QMouseEvent* event, const QRect& caption, QPoint* dragOffset);
// While a drag runs and the left button is held, moves the window so that the
// grabbed point stays under the pointer; true when it moved.
bool Move(QWidget* window, QMouseEvent* event, const QPoint& dragOffset);
void Release();

} // namespace CaptionDrag
