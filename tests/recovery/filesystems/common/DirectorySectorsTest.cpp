// Runs read around their unreadable sectors: a search's chunk with bad
// sectors in it loses those sectors only, and asks a bad sector for a few
// times only, however long the run.
#include "recovery/filesystems/common/DirectorySectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

constexpr unsigned int kSectorBytes = 512;

TEST(ReadSectorsAround, LosesOnlyTheUnreadableSectorsAndAsksEachOfThemAFewTimes)
{
    struct Case
    {
        const char* name;
        unsigned long count;
        // Sector numbers within the run, which starts at sector 0, so they also index the buffer
        // and the result flags.
        std::set<long long> bad;
    };
    const std::vector<Case> cases = {
        {"none", 16384, {}},
        {"the first sector", 16384, {0}},
        {"the last sector", 16384, {16383}},
        {"two in one piece", 16384, {300, 301}},
        {"one in each of two pieces", 16384, {5, 9000}},
        {"a short run", 200, {199}},
        {"every sector", 4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> asked(c.count, 0);
        // Stands in for the drive: a read fails as a whole if any sector in it is bad, and every
        // sector it covers counts as asked, however large the read.
        const DirectorySectorRead read = [&](long long sector, unsigned long count, unsigned char* into) {
            bool whole = true;
            for (unsigned long s = 0; s < count; ++s) {
                const long long at = sector + static_cast<long long>(s);
                ++asked[static_cast<size_t>(at)];
                whole = whole && !c.bad.count(at);
                // The fill is 1 to 251, never 0, and runs out of step with powers of two: sector 0
                // gives 1, sector 256 gives 6, so data put 256 sectors off shows up. Bad sectors
                // are filled too, so the zeros expected for them cannot come from this callback.
                std::fill_n(into + s * kSectorBytes, kSectorBytes, static_cast<unsigned char>(at % 251 + 1));
            }
            return whole;
        };
        // A non-zero start value makes a bad sector that was never cleared fail the zero check.
        std::vector<unsigned char> buffer(c.count * kSectorBytes, 0xEE);
        std::vector<bool> unreadable;
        const bool any = ReadSectorsAround(read, 0, c.count, kReadAroundPieceSectors, kSectorBytes, buffer.data(),
                                           unreadable);
        EXPECT_EQ(any, c.bad.size() < c.count);
        // Must stop the test on a mismatch, as the loop below indexes up to the run's length.
        ASSERT_EQ(unreadable.size(), c.count);
        for (unsigned long s = 0; s < c.count; ++s) {
            const bool bad = c.bad.count(static_cast<long long>(s)) != 0;
            ASSERT_EQ(unreadable[s], bad) << s;
            const unsigned char expected = bad ? 0 : static_cast<unsigned char>(s % 251 + 1);
            ASSERT_TRUE(std::all_of(buffer.begin() + static_cast<long>(s * kSectorBytes),
                                    buffer.begin() + static_cast<long>((s + 1) * kSectorBytes),
                                    [expected](unsigned char b) { return b == expected; }))
                << s;
            if (bad)
                EXPECT_LE(asked[s], 3) << s;
        }
    }
}

}  // namespace
