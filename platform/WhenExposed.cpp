#include "platform/WhenExposed.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kExposeWaitMs = 1000;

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
        if (watched == window && event->type() == QEvent::Expose && window->isExposed())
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

void WhenExposed(QWidget* window, std::function<void()> done)
{
    QWindow* handle = window->windowHandle();
    if (!window->isVisible() || !handle || handle->isExposed()) {
        done();
        return;
    }
    new ExposeWatch(handle, std::move(done));
}
