#include "recovery/filesystems/apfs/ApfsNameStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string Text(const char16_t* name)
{
    return name ? std::u16string(name) : std::u16string(u"(none)");
}

// Every name comes back whole and ended by a zero, beside its neighbours,
// whatever its length: one longer than a chunk has a chunk of its own.
TEST(ApfsNameStore, NamesAreKeptWhole)
{
    const std::vector<std::u16string> names = {
        u"", u"a", u"photo.jpg", u"caf\u00e9 \u65e5\u672c", u"\U0001F600 smile", std::u16string(40000, u'x'),
        u"after the long one",
    };
    ApfsNameStore store;
    std::vector<char16_t*> taken;
    for (const std::u16string& name : names)
        taken.push_back(store.Take(name.data(), name.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_NE(taken[i], nullptr) << i;
        EXPECT_EQ(Text(taken[i]), names[i]) << i;
        EXPECT_TRUE(store.Owns(taken[i])) << i;
    }
    const char16_t elsewhere[] = u"elsewhere";
    EXPECT_FALSE(store.Owns(elsewhere));
    EXPECT_FALSE(store.Owns(nullptr));
}

// A chunk goes back with the last of its names, not before, and the chunk
// being filled stays even when all its names are back.
TEST(ApfsNameStore, AChunkGoesWithItsLastName)
{
    ApfsNameStore store;
    const std::u16string name(100, u'n');
    std::vector<char16_t*> taken;
    for (int i = 0; i < 2000; ++i)   // some 400 KiB: several chunks
        taken.push_back(store.Take(name.data(), name.size()));
    const char16_t* first = taken.front();
    const char16_t* middle = taken[taken.size() / 2];
    const char16_t* newest = taken.back();

    for (size_t i = 1; i < taken.size(); ++i)
        store.GiveBack(taken[i]);
    // The first chunk still holds a name; one in the middle holds none.
    EXPECT_TRUE(store.Owns(first));
    EXPECT_EQ(Text(first), name);
    EXPECT_FALSE(store.Owns(middle));
    // The chunk being filled stays, and takes the next name.
    EXPECT_TRUE(store.Owns(newest));
    const char16_t* next = store.Take(name.data(), name.size());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Text(next), name);

    store.GiveBack(first);
    EXPECT_FALSE(store.Owns(first));
}

// Swapped stores hand their names over whole; a release lets go of them all.
TEST(ApfsNameStore, SwapAndRelease)
{
    ApfsNameStore store;
    ApfsNameStore other;
    const std::u16string name = u"kept";
    const char16_t* taken = store.Take(name.data(), name.size());
    store.Swap(other);
    EXPECT_FALSE(store.Owns(taken));
    EXPECT_TRUE(other.Owns(taken));
    EXPECT_EQ(Text(taken), name);
    other.Release();
    EXPECT_FALSE(other.Owns(taken));
}

}  // namespace
