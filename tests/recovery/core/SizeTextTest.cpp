#include "recovery/core/GlobalApp.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase
{
    long long bytes;
    const char* text;
};

constexpr long long kTB = 1LL << 40;

} // namespace

TEST(GetSizeString, OneValueCutsTwoDecimalsAndKeepsThePatternBlank)
{
    const SizeCase cases[] = {
        {1, "0.00 KB"},
        {1048575, "1023.99 KB"},
        {1234567890, "1.14 GB"},
        {0, "0  KB"},
        {1536, "1.5  KB"},
        {1048576, "1  MB"},
        {kTB, "1  TB"},
        {kTB + kTB / 4, "1.25 TB"},
        {(1LL << 30) * 3 / 2, "1.5  GB"},
        {999, "0.97 KB"},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(pApp.GetSizeString(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(GetSizeString, SummaryHasOneBlankBeforeUnitsBelowTerabytes)
{
    const struct
    {
        long long bytes;
        unsigned long files;
        unsigned long folders;
        const char* text;
    } cases[] = {
        {0, 0, 0, "Total 0 KB in 0 files in 0 folders"},
        {1536, 1, 0, "Total 1.5 KB in 1 files in 0 folders"},
        {1048576, 2, 1, "Total 1 MB in 2 files in 1 folders"},
        {(1LL << 30) * 3 / 2, 120, 8, "Total 1.5 GB in 120 files in 8 folders"},
        {1234567890, 7, 3, "Total 1.14 GB in 7 files in 3 folders"},
        {kTB, 5, 5, "Total 1  TB in 5 files in 5 folders"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pApp.GetSizeString(c.bytes, c.files, c.folders), QString::fromLatin1(c.text)) << c.bytes;
}
