#pragma once

class QEvent;
class QWidget;

// An imaging window on a language change: the frameless window shows its own
// caption, so its system title is left empty. True when `event` is that
// change, for the window to set its page texts again.
bool EmptyTitleOnLanguageChange(QWidget* window, const QEvent* event);
