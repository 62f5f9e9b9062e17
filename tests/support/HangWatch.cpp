/*
 * Watches a test program from a second thread and reports where it stands once it has run too
 * long. A gtest listener keeps the name of the test in hand, while the thread sleeps on a
 * condition variable until the object is destroyed or the time is up. On a timeout it prints the
 * name and has gdb print the stacks; it does not end the program. The object has to live around
 * the whole test run, because its destructor calls the watch off.
 */
#include "tests/support/HangWatch.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kDefaultSeconds = 300;
// The longest wait for gdb, in milliseconds: two minutes.
constexpr int kStackDumpMs = 120000;

// Guards g_testInHand, which the test thread writes and the watching thread reads.
std::mutex g_nameLock;
std::string g_testInHand;

// Remembers the test that started last; the name stays after that test ends, until the next one
// starts.
class TestInHand : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        std::lock_guard<std::mutex> hold(g_nameLock);
        g_testInHand = std::string(test.test_suite_name()) + '.' + test.name();
    }
};

// An unset variable, a text that is no number, 0 and negative values all give the default.
int WatchSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("TEST_HANG_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : kDefaultSeconds;
}

// Runs gdb as a child that attaches to this very process, prints up to 40 frames of each thread
// and detaches as its batch ends.
void PrintStacks()
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty()) {
        std::fprintf(stderr, "no gdb here to print the threads' stacks\n");
        return;
    }
    // Where the kernel lets a process be traced only by its ancestors, the
    // debugger (a child) may still look at this one.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    QProcess debugger;
    // gdb writes straight to this process's own output. Through a pipe it could block, since this
    // process stands still while gdb is attached and could not empty the pipe.
    debugger.setProcessChannelMode(QProcess::ForwardedChannels);
    debugger.start(gdb, {QStringLiteral("-p"), QString::number(::getpid()), QStringLiteral("-batch"), QStringLiteral("-nx"),
                         QStringLiteral("-ex"), QStringLiteral("thread apply all bt 40")});
    // A debugger that hangs must not keep the watching thread, and with it the destructor's join,
    // waiting forever.
    if (!debugger.waitForFinished(kStackDumpMs))
        debugger.kill();
}

} // namespace

HangWatch::HangWatch()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestInHand);
    // Started after the listener is in place. gtest owns the listener from Append() on, so it is
    // not deleted here.
    m_thread = std::thread(&HangWatch::Watch, this, WatchSeconds());
}

HangWatch::~HangWatch()
{
    {
        // Set under the lock so that the change cannot fall between the waiter's test of m_done
        // and its going to sleep, where the notification would be lost.
        std::lock_guard<std::mutex> hold(m_lock);
        m_done = true;
    }
    m_ended.notify_one();
    // If the time ran out just before, this waits until the stacks are printed.
    m_thread.join();
}

void HangWatch::Watch(int seconds)
{
    {
        std::unique_lock<std::mutex> hold(m_lock);
        // Returns the value of m_done: true means the program ended in time. The predicate is
        // tested before sleeping, so an end that came before the wait began counts as well.
        if (m_ended.wait_for(hold, std::chrono::seconds(seconds), [this] { return m_done; }))
            return;
    }
    {
        std::lock_guard<std::mutex> hold(g_nameLock);
        std::fprintf(stderr, "\nStill running after %d s; the test in hand: %s\n", seconds, g_testInHand.c_str());
    }
    // Puts the message out ahead of gdb's own output.
    std::fflush(stderr);
    PrintStacks();
    std::fflush(stderr);
}
