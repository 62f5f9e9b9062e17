#pragma once

#include <QString>

class QMenuBar;
class QWidget;

// A menu bar without a parent is the application's menu bar where the
// desktop shows one (macOS, Linux desktops with a global menu). Elsewhere no
// one ever sees it: the stand-in carries the same menus in a small bar inside
// a window.

// A bar with the menus of `menuBar`, a child of `parent` placed at its top
// left; none when there is no menu bar or the desktop shows it itself. A menu
// without a title is named after the application (`applicationName`, else
// its display name), as macOS names its application menu. The menus are
// shared, so retitling them retitles both.
QMenuBar* MenuBarStandIn(QMenuBar* menuBar, QWidget* parent, const QString& applicationName = QString());
