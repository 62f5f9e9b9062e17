#include "recovery/core/ZeroedBlockSupply.h"
#include "recovery/core/ZeroedPages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr size_t kSmall = 64 * 1024;
constexpr size_t kLarge = 256 * 1024;

std::atomic<bool> g_failMaking{false};
std::atomic<int> g_counted{0};

void* MakeForTest(size_t bytes)
{
    if (g_failMaking)
        return nullptr;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    return block;
}

// Counts what it makes, for the one supply that uses it.
void* MakeCounted(size_t bytes)
{
    ++g_counted;
    return MakeForTest(bytes);
}

// A block as a person's scan would get it: ready, or made on the spot.
void* Take(ZeroedBlockSupply& supply, size_t bytes)
{
    void* block = supply.TryTake(bytes);
    return block ? block : MakeForTest(bytes);
}

bool AllZero(const void* block, size_t bytes)
{
    const auto* words = static_cast<const uint64_t*>(block);
    for (size_t i = 0; i < bytes / sizeof(uint64_t); ++i)
        if (words[i] != 0)
            return false;
    return true;
}

// Every block handed out, of whichever size and from however many threads at
// once, is its own, whole and zero-filled: each is then filled with its own
// number, and no number is found overwritten afterwards.
TEST(ZeroedBlockSupply, EveryBlockIsItsOwnAndZeroFilled)
{
    ZeroedBlockSupply supply({kLarge, kSmall}, 4, MakeForTest);
    std::mutex mutex;
    std::vector<std::pair<void*, size_t>> taken;
    std::vector<std::thread> takers;
    for (int t = 0; t < 4; ++t)
        takers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const size_t bytes = (i + t) % 3 == 0 ? kSmall : kLarge;
                void* block = Take(supply, bytes);
                ASSERT_NE(block, nullptr);
                EXPECT_TRUE(AllZero(block, bytes));
                std::lock_guard<std::mutex> lock(mutex);
                std::memset(block, static_cast<int>(taken.size() % 251) + 1, bytes);
                taken.emplace_back(block, bytes);
            }
        });
    for (std::thread& taker : takers)
        taker.join();
    ASSERT_EQ(taken.size(), 200u);
    std::set<void*> distinct;
    for (size_t n = 0; n < taken.size(); ++n) {
        distinct.insert(taken[n].first);
        const auto* bytes = static_cast<const unsigned char*>(taken[n].first);
        const auto expected = static_cast<unsigned char>(n % 251 + 1);
        EXPECT_EQ(bytes[0], expected) << "block " << n;
        EXPECT_EQ(bytes[taken[n].second - 1], expected) << "block " << n;
        GiveBackZeroedPages(taken[n].first, taken[n].second);
    }
    EXPECT_EQ(distinct.size(), taken.size());
}

// Blocks are made ahead only for sizes asked for, and only up to the number
// kept; a size not supplied is never handed out.
TEST(ZeroedBlockSupply, MakesAheadOnlyWhatWasAskedForUpToTheNumberKept)
{
    g_counted = 0;
    ZeroedBlockSupply supply({kLarge, kSmall}, 4, MakeCounted);
    EXPECT_EQ(supply.TryTake(kLarge + 4096), nullptr);
    EXPECT_EQ(supply.TryTake(kSmall), nullptr);   // nothing made before the first ask
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_counted < 4 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(g_counted, 4);   // four of the size asked for, none of the other
    std::vector<void*> ready;
    for (int i = 0; i < 4; ++i) {
        void* block = supply.TryTake(kSmall);
        ASSERT_NE(block, nullptr) << i;
        ready.push_back(block);
    }
    for (void* block : ready)
        GiveBackZeroedPages(block, kSmall);
}

// When no block can be made the taker is told so (it then makes its own and
// meets the failure itself); once memory is back the supply fills again.
TEST(ZeroedBlockSupply, ABlockThatCannotBeMadeIsLeftToTheTaker)
{
    g_failMaking = true;
    ZeroedBlockSupply supply({kSmall}, 4, MakeForTest);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(supply.TryTake(kSmall), nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    g_failMaking = false;
    void* block = nullptr;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!block && std::chrono::steady_clock::now() < until) {
        block = supply.TryTake(kSmall);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllZero(block, kSmall));
    GiveBackZeroedPages(block, kSmall);
}

}  // namespace
