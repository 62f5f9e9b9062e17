#pragma once

#include <functional>

class QWidget;

// Runs `done` once the window system has exposed `window`: at once when it is
// hidden or already exposed since it was last shown, else after its next
// expose event, or after a second at most should the window system never
// show it (an iconified owner). For a modal window the program closes
// itself: one closed before the X server mapped it is activated by Qt when
// the map arrives, and the server refuses the focus of a window no longer
// viewable (Qt then prints an X BadMatch error). Nothing runs when the window
// is deleted meanwhile.
void WhenExposed(QWidget* window, std::function<void()> done);

// Whether the widget is shown and its window exposed since it was last shown.
// Under X a window shown again before the server's word of its last hiding
// has come in still reads as exposed, though its new map is not on the
// screen yet.
bool OnScreen(const QWidget* window);

// Starts keeping which windows were shown and are not yet exposed since.
// WhenExposed starts it too; a program starts it before its first window
// shows so that every window's shows are seen.
void WatchExposures();
