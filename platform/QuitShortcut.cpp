/*
 * Binds the platform's quit keys to a callback while the given window is active; the shortcut and
 * its connection end with that window.
 */
#include "platform/QuitShortcut.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

QShortcut* AddQuitShortcut(QWidget* window, std::function<void()> close)
{
    auto* shortcut = new QShortcut(QKeySequence::Quit, window);
    shortcut->setObjectName(QStringLiteral("QuitShortcut"));
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, std::move(close));
    return shortcut;
}
