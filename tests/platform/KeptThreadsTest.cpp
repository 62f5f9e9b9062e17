// Tasks given to the kept threads all start at once, and a later burst is run
// by the threads the first one left.

#include "platform/KeptThreads.h"

#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

int ThreadsOfThisProcess()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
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
    const int afterFirst = ThreadsOfThisProcess();
    for (int burst = 0; burst < 3; ++burst)
        ASSERT_TRUE(BurstAllBegin(12));
    EXPECT_EQ(ThreadsOfThisProcess(), afterFirst);
    // A larger burst than any before begins whole too.
    EXPECT_TRUE(BurstAllBegin(20));
}
