#include "tests/support/OnScreen.h"

#include <QApplication>
#include <QExposeEvent>
#include <QWidget>
#include <QWindow>

QSet<const QObject*> ExposureWatch::s_waiting;

ExposureWatch::ExposureWatch()
{
    qApp->installEventFilter(this);
}

ExposureWatch::~ExposureWatch()
{
    s_waiting.clear();
}

bool ExposureWatch::eventFilter(QObject* watched, QEvent* event)
{
    // A window gets its show event before the window system is asked to map
    // it, so an expose that follows is the new map's; the late word of an
    // earlier hiding comes as an expose of nothing. Only addresses are kept:
    // a window freed and another made in its place is shown before it counts.
    if (event->type() == QEvent::Show && watched->isWindowType())
        s_waiting.insert(watched);
    else if (event->type() == QEvent::Expose && !static_cast<QExposeEvent*>(event)->region().isEmpty())
        s_waiting.remove(watched);
    return false;
}

bool ExposureWatch::ExposedSinceShown(const QWindow* window)
{
    return window->isExposed() && !s_waiting.contains(window);
}

bool OnScreen(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->windowHandle() &&
           ExposureWatch::ExposedSinceShown(widget->windowHandle());
}
