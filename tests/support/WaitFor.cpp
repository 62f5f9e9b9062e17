#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

bool WaitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        // Sleeps between rounds: a spinning window thread starves the scan
        // threads of a small machine.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

bool WaitForThread(QThread& thread, int ms)
{
    return WaitFor([&thread] { return thread.isFinished() || !thread.isRunning(); }, ms) && thread.wait(ms);
}
