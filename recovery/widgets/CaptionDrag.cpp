/*
 * Moves a frameless window by its caption: Press records the pointer's offset from the frame
 * corner, Move subtracts it from each new pointer position, and Release ends the drag.
 */
#include "recovery/widgets/CaptionDrag.h"

#include <QMouseEvent>
#include <QWidget>

bool dragged = false;

namespace CaptionDrag {

void Press(QWidget* window, QMouseEvent* event, const QRect& caption, QPoint* dragOffset)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press outside the caption thus also ends a drag left over.
    dragged = false;
    const QPoint local = event->pos();
    const QPoint global = event->globalPos();
    if (caption.contains(local)) {
        dragged = true;
        *dragOffset = global - window->frameGeometry().topLeft();
    }
}

bool Move(QWidget* window, QMouseEvent* event, const QPoint& dragOffset)
{
    if (!dragged || !(event->buttons() & Qt::LeftButton))
        return false;
    window->move(event->globalPos() - dragOffset);
    event->accept();
    return true;
}

void Release()
{
    dragged = false;
}

} // namespace CaptionDrag
