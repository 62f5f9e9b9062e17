/*
 * Checks the size texts of pApp.GetSizeString, both for a lone size and for the summary with file
 * and folder counts. Units step by 1024, and zeros at the end of the decimals are dropped.
 */
#include "recovery/core/GlobalApp.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase
{
    long long bytes;
    const char* text;
};

// The shift needs a 64-bit operand; a 32-bit int cannot hold 2 to the power of 40.
constexpr long long kTB = 1LL << 40;

} // namespace

TEST(GetSizeString, OneValueRoundsToTwoDecimalsOneBlankFromTheUnit)
{
    // Sizes of 1 to 5 bytes would round to 0.00 but show as 0.01 KB. 15 bytes are 0.0146 KB and
    // give 0.01, 16 are 0.0156 and give 0.02. The unit follows from the bytes before rounding, so
    // 1048575 reads 1024 KB and not 1 MB.
    const SizeCase cases[] = {
        {0, "0 KB"},
        {1, "0.01 KB"},
        {4, "0.01 KB"},
        {5, "0.01 KB"},
        {15, "0.01 KB"},
        {16, "0.02 KB"},
        {999, "0.98 KB"},
        {1536, "1.5 KB"},
        {10240, "10 KB"},
        {384335, "375.33 KB"},
        {1048575, "1024 KB"},
        {1048576, "1 MB"},
        {64LL << 20, "64 MB"},
        {1234567890, "1.15 GB"},
        {(1LL << 30) * 3 / 2, "1.5 GB"},
        {500107862016LL, "465.76 GB"},
        {kTB, "1 TB"},
        {kTB + kTB / 4, "1.25 TB"},
        {2000 * kTB, "2000 TB"},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(pApp.GetSizeString(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(GetSizeString, SummaryHasOneBlankBeforeEveryUnit)
{
    // The nouns do not change with the count, so one file reads "1 files".
    const struct
    {
        long long bytes;
        unsigned long files;
        unsigned long folders;
        const char* text;
    } cases[] = {
        {0, 0, 0, "Total 0 KB in 0 files in 0 folders"},
        {4, 1, 0, "Total 0.01 KB in 1 files in 0 folders"},
        {384335, 1, 0, "Total 375.33 KB in 1 files in 0 folders"},
        {1536, 1, 0, "Total 1.5 KB in 1 files in 0 folders"},
        {1048576, 2, 1, "Total 1 MB in 2 files in 1 folders"},
        {(1LL << 30) * 3 / 2, 120, 8, "Total 1.5 GB in 120 files in 8 folders"},
        {1234567890, 7, 3, "Total 1.15 GB in 7 files in 3 folders"},
        {kTB, 5, 5, "Total 1 TB in 5 files in 5 folders"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pApp.GetSizeString(c.bytes, c.files, c.folders), QString::fromLatin1(c.text)) << c.bytes;
}
