#include "recovery/core/MultiIndex.h"

#include <QHash>
#include <QList>

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <vector>

namespace {

// Pairs walked from the index, key by key as met.
std::vector<std::pair<unsigned long, int>> Walked(const MultiIndex<unsigned long, int>& index)
{
    std::vector<std::pair<unsigned long, int>> pairs;
    for (auto it = index.constBegin(); it != index.constEnd(); ++it)
        pairs.emplace_back(it.key(), it.value());
    return pairs;
}

} // namespace

// Every pair is kept through growth, the newest value of a key first, as the
// indexes of the found entries were kept before.
TEST(MultiIndex, KeepsEveryPairNewestFirstThroughGrowth)
{
    MultiIndex<unsigned long, int> index;
    std::map<unsigned long, QList<int>> expected;
    // Ids that follow each other, ids far apart and keys holding thousands.
    for (int n = 0; n < 50000; ++n) {
        const unsigned long key = n % 3 == 0 ? static_cast<unsigned long>(n) : n % 3 == 1 ? 7UL : (1UL << 40) + n * 4096UL;
        index.insertMulti(key, n);
        expected[key].prepend(n);
    }
    EXPECT_EQ(index.size(), 50000);
    for (const auto& [key, values] : expected) {
        ASSERT_EQ(index.values(key), values) << key;
        EXPECT_EQ(index.value(key), values.first());
    }
    EXPECT_TRUE(index.values(5).isEmpty());
    EXPECT_EQ(index.value(5, -1), -1);

    // A walk meets each value once, those of one key together and newest first.
    const auto pairs = Walked(index);
    ASSERT_EQ(pairs.size(), 50000u);
    std::map<unsigned long, QList<int>> met;
    unsigned long last = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0 && pairs[i].first != last)
            EXPECT_EQ(met.count(pairs[i].first), 0u) << "the values of key " << pairs[i].first << " lie apart";
        met[pairs[i].first].append(pairs[i].second);
        last = pairs[i].first;
    }
    EXPECT_EQ(met, expected);

    long long sum = 0;
    for (int value : qAsConst(index))
        sum += value;
    EXPECT_EQ(sum, 50000LL * 49999 / 2);
}

// Values taken out during a walk are gone from the key and the count, the
// walk going on with the rest; a key left without values is walked past.
TEST(MultiIndex, EraseDuringWalk)
{
    MultiIndex<unsigned long, int> index;
    for (int n = 0; n < 200; ++n)
        index.insertMulti(static_cast<unsigned long>(n % 10), n);
    for (auto it = index.begin(); it != index.end();)
        it = it.value() % 2 == 0 || it.key() == 3 ? index.erase(it) : std::next(it);
    EXPECT_EQ(index.size(), 80);
    EXPECT_TRUE(index.values(3).isEmpty());
    EXPECT_EQ(index.value(3, -1), -1);
    EXPECT_EQ(index.values(5), (QList<int>{195, 185, 175, 165, 155, 145, 135, 125, 115, 105, 95, 85, 75, 65, 55, 45,
                                           35, 25, 15, 5}));
    EXPECT_EQ(Walked(index).size(), 80u);
    // A key met again after its values went takes new ones.
    index.insertMulti(3UL, 1000);
    EXPECT_EQ(index.values(3), QList<int>{1000});
}

// Room made for further keys, before any and among those held, keeps every
// pair and takes the keys that follow as before.
TEST(MultiIndex, RoomForFurtherKeysKeepsEveryPair)
{
    MultiIndex<unsigned long, int> index;
    index.reserveFurtherKeys(1000);
    for (int n = 0; n < 3000; ++n) {
        index.insertMulti(static_cast<unsigned long>(n), n);
        if (n % 2 == 0)
            index.insertMulti(static_cast<unsigned long>(n), -n);
        if (n == 999)
            index.reserveFurtherKeys(200000);
        if (n == 1999)
            index.reserveFurtherKeys(10);   // no smaller than it is
    }
    EXPECT_EQ(index.size(), 4500);
    for (int n = 0; n < 3000; ++n)
        ASSERT_EQ(index.values(static_cast<unsigned long>(n)), n % 2 == 0 ? (QList<int>{-n, n}) : QList<int>{n}) << n;
    EXPECT_EQ(Walked(index).size(), 4500u);
}

TEST(MultiIndex, SwapClearAndReserve)
{
    MultiIndex<long long, unsigned long> a;
    MultiIndex<long long, unsigned long> b;
    a.reserve(100);
    for (long long n = -50; n < 50; ++n)
        a.insertMulti(n, static_cast<unsigned long>(n + 50));
    a.swap(b);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_TRUE(a.begin() == a.end());
    EXPECT_EQ(b.size(), 100);
    EXPECT_EQ(b.value(-50), 0UL);
    EXPECT_EQ(b.value(49), 99UL);
    b.clear();
    EXPECT_TRUE(b.isEmpty());
    EXPECT_TRUE(b.values(1).isEmpty());
    b.insertMulti(1, 2UL);
    EXPECT_EQ(b.value(1), 2UL);
}
