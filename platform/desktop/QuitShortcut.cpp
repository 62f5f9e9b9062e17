#include "platform/desktop/QuitShortcut.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

QShortcut* AddQuitShortcut(QWidget* window, std::function<void()> close)
{
    // Spelled out: the standard Quit binding is empty under key schemes other
    // than the X11 and Mac ones (the offscreen platform's, Windows'). Ctrl is
    // the Command key on a Mac.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window);
    shortcut->setObjectName(QStringLiteral("QuitShortcut"));
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, std::move(close));
    return shortcut;
}
