#include "platform/desktop/WhenExposed.h"

#include <QCoreApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kExposeWaitMs = 1000;

// Sees every window's show and expose events, before the windows' own
// filters do. A window gets its show event before the window system is asked
// to map it, so an expose that follows is the new map's; the late word of an
// earlier hiding comes as an expose of nothing. Only addresses are kept: a
// window freed and another made at its address is shown before it counts.
class ShownWindows : public QObject
{
public:
    explicit ShownWindows(QCoreApplication* application) : QObject(application)
    {
        application->installEventFilter(this);
    }

    bool Waiting(const QWindow* window) const { return m_waiting.contains(window); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWindowType())
            m_waiting.insert(watched);
        else if (event->type() == QEvent::Expose && !static_cast<QExposeEvent*>(event)->region().isEmpty())
            m_waiting.remove(watched);
        return false;
    }

private:
    QSet<const QObject*> m_waiting;
};

ShownWindows* s_shown = nullptr;

bool ExposedSinceShown(const QWindow* window)
{
    return window->isExposed() && !(s_shown && s_shown->Waiting(window));
}

// Lives on the window's handle, so it goes when the window goes.
class ExposeWatch : public QObject
{
public:
    ExposeWatch(QWindow* window, std::function<void()> done) : QObject(window), m_done(std::move(done))
    {
        window->installEventFilter(this);
        QTimer::singleShot(kExposeWaitMs, this, [this] { Finish(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // By its expose event Qt has handled the map and asked for the focus.
        auto* window = static_cast<QWindow*>(parent());
        if (watched == window && event->type() == QEvent::Expose && ExposedSinceShown(window))
            QMetaObject::invokeMethod(this, [this] { Finish(); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    void Finish()
    {
        if (!m_done)
            return;
        const std::function<void()> done = std::move(m_done);
        m_done = nullptr;
        parent()->removeEventFilter(this);
        deleteLater();
        done();
    }

    std::function<void()> m_done;
};

} // namespace

void WatchExposures()
{
    // Ends with the application, which takes its filters with it.
    if (!s_shown && QCoreApplication::instance()) {
        s_shown = new ShownWindows(QCoreApplication::instance());
        QObject::connect(s_shown, &QObject::destroyed, [] { s_shown = nullptr; });
    }
}

bool OnScreen(const QWidget* window)
{
    return window && window->isVisible() && window->windowHandle() && ExposedSinceShown(window->windowHandle());
}

void WhenExposed(QWidget* window, std::function<void()> done)
{
    WatchExposures();
    QWindow* handle = window->windowHandle();
    if (!window->isVisible() || !handle || ExposedSinceShown(handle)) {
        done();
        return;
    }
    new ExposeWatch(handle, std::move(done));
}
