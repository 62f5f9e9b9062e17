#pragma once

class QMenuBar;
class QWidget;

// The process's one menu bar (About, Help), made by the first page, carried
// in a window's title strip where the desktop shows no global menu: beside
// the window buttons, in the title's colour. None where the desktop shows
// the menu bar itself, or before a page has made it.
QMenuBar* PlaceMenuBarStandIn(QWidget* strip);
// The same for a window that is no page: the stand-in is placed in `strip`
// when `window` is shown, once the menu bar is there.
void CarryMenuBarStandIn(QWidget* window, QWidget* strip);
