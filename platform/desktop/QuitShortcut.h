#pragma once

#include <functional>

class QShortcut;
class QWidget;

// The Quit key (Ctrl+Q, Command-Q on a Mac) on a window runs
// what the window's own close control runs, questions included. It acts while
// the window or one of its children has the focus; an open modal dialog keeps
// it from the window below.
QShortcut* AddQuitShortcut(QWidget* window, std::function<void()> close);
