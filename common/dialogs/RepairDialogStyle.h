#pragma once

#include <QPoint>
#include <QRect>

#include <functional>

class QFont;
class QMouseEvent;
class QWidget;

// Which program a shared repair dialog belongs to: the two programs give the
// same dialog their own look, language choice and dragging.
enum class RepairProgram { Photo, Video };

// The seven interface-language flags of a repair program, in the order the
// dialogs test them.
struct RepairLanguageFlags
{
    bool bEnLocale = false;
    bool bGermanLocale = false;
    bool bFrenchLocale = false;
    bool bItalian = false;
    bool bSpanish = false;
    bool bChinese = false;
    bool bJapanese = false;
};

// Reads the program's current flags; asked every time a dialog lays itself
// out, so a language switch is followed at once. An empty source reads as
// English.
using RepairLanguageSource = std::function<RepairLanguageFlags()>;

namespace RepairDialogStyle {

QFont DialogFont();
RepairLanguageFlags ReadFlags(const RepairLanguageSource& source);

// The drag state of one frameless dialog.
struct Drag
{
    QPoint m_DragOffset;
    bool m_bDragging = false;
};

// Photo program: a left press inside `strip` starts the drag.
void PressInStrip(QWidget* dialog, QMouseEvent* event, const QRect& strip, Drag* drag);
void MoveWhileDragging(QWidget* dialog, QMouseEvent* event, const Drag& drag);
void ReleaseStrip(Drag* drag);

// Video program: a left press anywhere starts it; a move with the left button
// held moves by the last offset; the release lands the dialog where the last
// move put it and keeps the release point as the offset.
void PressAnywhere(QWidget* dialog, QMouseEvent* event, Drag* drag);
void MoveAnywhere(QWidget* dialog, QMouseEvent* event, const Drag& drag);
void ReleaseAnywhere(QWidget* dialog, QMouseEvent* event, Drag* drag);

} // namespace RepairDialogStyle
