/*
 * Holds the font, language lookup and mouse dragging shared by the repair dialogs. A press stores
 * the distance from the window's corner to the cursor in the caller's Drag, moves subtract it from
 * the cursor position, and a release ends the drag.
 */
#include "common/dialogs/RepairDialogStyle.h"

#include <QFont>
#include <QMouseEvent>
#include <QWidget>

namespace RepairDialogStyle {

QFont DialogFont()
{
    QFont font(QStringLiteral("Helvetica neue Medium"));
    font.setPointSize(13);
    return font;
}

RepairLanguageFlags ReadFlags(const RepairLanguageSource& source)
{
    // An empty std::function would throw if called, so it is answered with English.
    if (source)
        return source();
    RepairLanguageFlags english;
    english.bEnLocale = true;
    return english;
}

void PressInStrip(QWidget* dialog, QMouseEvent* event, const QRect& strip, Drag* drag)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A left press outside the strip also ends a drag still marked as running.
    drag->m_bDragging = false;
    if (strip.contains(event->pos())) {
        drag->m_bDragging = true;
        // With the corner at (450, 290), a press at (500, 300) stores (50, 10); moving to (520,
        // 310) then puts the corner at (470, 300).
        drag->m_DragOffset = event->globalPos() - dialog->frameGeometry().topLeft();
    }
}

void MoveWhileDragging(QWidget* dialog, QMouseEvent* event, const Drag& drag)
{
    if (!drag.m_bDragging || !(event->buttons() & Qt::LeftButton))
        return;
    dialog->move(event->globalPos() - drag.m_DragOffset);
    event->accept();
}

void ReleaseStrip(Drag* drag)
{
    drag->m_bDragging = false;
}

void PressAnywhere(QWidget* dialog, QMouseEvent* event, Drag* drag)
{
    if (event->button() != Qt::LeftButton)
        return;
    drag->m_bDragging = true;
    drag->m_DragOffset = event->globalPos() - dialog->frameGeometry().topLeft();
    event->accept();
}

void MoveAnywhere(QWidget* dialog, QMouseEvent* event, const Drag& drag)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    dialog->move(event->globalPos() - drag.m_DragOffset);
    event->accept();
}

void ReleaseAnywhere(QWidget* dialog, QMouseEvent* event, Drag* drag)
{
    if (event->button() != Qt::LeftButton || !drag->m_bDragging)
        return;
    // event->pos() is relative to the dialog, so a release at the offset point adds nothing to the
    // position.
    dialog->move(dialog->pos() + event->pos() - drag->m_DragOffset);
    drag->m_DragOffset = event->pos();
    drag->m_bDragging = false;
}

} // namespace RepairDialogStyle
