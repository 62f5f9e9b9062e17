#include "recovery/core/BackgroundFree.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QList>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Notes the thread that destroys it.
struct Probe
{
    explicit Probe(std::thread::id* destroyedOn) : where(destroyedOn) {}
    ~Probe() { *where = std::this_thread::get_id(); }
    std::thread::id* where;
};

TEST(BackgroundFree, JobsRunInOrderOnAThreadOfTheirOwn)
{
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 20; ++i)
        FreeInBackground([&, i] {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    WaitForBackgroundFrees();
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
        EXPECT_NE(threads[static_cast<size_t>(i)], std::this_thread::get_id());
    }
}

// The containers are empty on return; what they held goes on the freeing
// thread, and only once the jobs before it are done.
TEST(BackgroundFree, ContentsAreTakenAtOnceAndFreedThere)
{
    std::thread::id hashProbe;
    std::thread::id listProbe;
    QHash<int, std::shared_ptr<Probe>> hash;
    QList<std::shared_ptr<Probe>> list;
    for (int i = 0; i < 1000; ++i)
        hash.insert(i, i == 500 ? std::make_shared<Probe>(&hashProbe) : nullptr);
    list.append(std::make_shared<Probe>(&listProbe));

    std::mutex gate;
    gate.lock();
    FreeInBackground([&gate] { std::lock_guard<std::mutex> wait(gate); });
    FreeContentsInBackground(hash, list);
    EXPECT_TRUE(hash.isEmpty());
    EXPECT_TRUE(list.isEmpty());
    hash.insert(1, nullptr);   // the emptied container serves again meanwhile
    gate.unlock();
    WaitForBackgroundFrees();

    EXPECT_NE(hashProbe, std::thread::id());
    EXPECT_NE(hashProbe, std::this_thread::get_id());
    EXPECT_EQ(listProbe, hashProbe);
    EXPECT_EQ(hash.size(), 1);
}

// The program's end does not wait for the frees still to come: what they
// hold goes back with the process. Here a job outlasting the end would end
// the process with a code of its own, had the end waited for it.
TEST(BackgroundFreeDeathTest, TheProgramsEndLeavesTheFreesToTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FreeInBackground([] {
                std::this_thread::sleep_for(std::chrono::seconds(5));
                std::_Exit(3);
            });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
