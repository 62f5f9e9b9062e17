// Tasks given to the kept threads all start at once, and a later burst is run
// by the threads the first one left.

#include "platform/system/KeptThreads.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QStringList TasksOfThisProcess()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

int ThreadsOfThisProcess()
{
    return static_cast<int>(TasksOfThisProcess().size());
}

// Waits until every other thread sleeps: a kept thread whose task has ended
// takes a moment to wait for the next, and a task given before it does gets a
// thread of its own, as it should.
void UntilTheOthersSleep()
{
    const QString own = QString::number(static_cast<long>(::syscall(SYS_gettid)));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        bool sleeping = true;
        for (const QString& task : TasksOfThisProcess()) {
            QFile stat(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/stat"));
            if (task == own || !stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const int state = line.lastIndexOf(')') + 2;
            sleeping &= state < 2 || state >= line.size() || line[state] != 'R';
        }
        if (sleeping)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Gives `tasks` tasks that each wait until all have begun (a disk that answers
// only late holds its thread): true when every task saw all begun.
bool BurstAllBegin(int tasks)
{
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0;
    int ended = 0;
    int sawAll = 0;
    for (int i = 0; i < tasks; ++i) {
        KeptThreads::Instance().Run([&] {
            std::unique_lock<std::mutex> lock(mutex);
            ++begun;
            changed.notify_all();
            sawAll += changed.wait_for(lock, std::chrono::seconds(5), [&] { return begun == tasks; });
            ++ended;
            changed.notify_all();
        });
    }
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return ended == tasks; });
    return sawAll == tasks;
}

} // namespace

TEST(KeptThreads, EveryTaskBeginsAtOnceAndTheThreadsStay)
{
    ASSERT_TRUE(BurstAllBegin(12));
    UntilTheOthersSleep();
    const int afterFirst = ThreadsOfThisProcess();
    for (int burst = 0; burst < 3; ++burst) {
        ASSERT_TRUE(BurstAllBegin(12));
        UntilTheOthersSleep();
    }
    EXPECT_EQ(ThreadsOfThisProcess(), afterFirst);
    // A larger burst than any before begins whole too.
    EXPECT_TRUE(BurstAllBegin(20));
}
