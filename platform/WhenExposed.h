#pragma once

#include <functional>

class QWidget;

// Runs `done` once the window system has exposed `window`: at once when it is
// hidden or already exposed, else after its first expose event, or after a
// second at most should the window system never show it (an iconified
// owner). For a modal window the program closes itself: one closed before
// the X server mapped it is activated by Qt when the map arrives, and the
// server refuses the focus of a window no longer viewable (Qt then prints an
// X BadMatch error). Nothing runs when the window is deleted meanwhile.
void WhenExposed(QWidget* window, std::function<void()> done);
