/*
 * Pins the name and block primitives that the APFS scanner shares to known answers: the CRC behind
 * name hashes, UTF-8 decoding, normalization with optional case folding, comparison, and the small
 * byte helpers. The name tests run in the order the data takes, from UTF-8 to code points to
 * decomposed and folded code points, and then to a comparison or a hash. The tests share no state
 * of their own, so each can run alone.
 */
#include "recovery/filesystems/apfs/ApfsBlock.h"
#include "recovery/filesystems/apfs/ApfsNames.h"
#include "recovery/filesystems/apfs/Crc32.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The result of the decoding is not looked at: malformed input would yield the code points decoded
// before the bad byte, so callers pass well-formed text.
std::vector<char32_t> Normal(const char* utf8, bool fold)
{
    std::vector<char32_t> in;
    std::vector<char32_t> out;
    Utf8toUtf32(in, utf8);
    NormalizeFoldString(out, in, fold);
    return out;
}

TEST(ApfsNames, Crc32cCheckValue)
{
    // The published CRC-32C check value, with all ones both as the start value and as the final
    // XOR.
    EXPECT_EQ(g_nameCrc.GetDataCRC("123456789", 9, 0xFFFFFFFFu, 0xFFFFFFFFu), 0xE3069283u);
}

struct NameCase
{
    const char* a;
    const char* b;
    bool fold;
    int expected;   // StrCmpUtf8NormalizedFolded(a, b, fold)
};

class NameComparisons : public ::testing::TestWithParam<NameCase>
{
};

// Composed and decomposed forms compare and hash alike; case matters only
// without folding.
TEST_P(NameComparisons, CompareAndHashAlike)
{
    const NameCase c = GetParam();
    EXPECT_EQ(StrCmpUtf8NormalizedFolded(c.a, c.b, c.fold), c.expected) << c.a << " / " << c.b;
    if (c.expected == 0) {
        // The low ten bits of the hash word carry the name length, so the shift leaves the hash
        // alone to be compared.
        EXPECT_EQ(HashFilename(c.a, 1, c.fold) >> 10, HashFilename(c.b, 1, c.fold) >> 10);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameComparisons,
    ::testing::Values(NameCase{"caf\xC3\xA9", "cafe\xCC\x81", false, 0}, NameCase{"caf\xC3\xA9", "cafe\xCC\x81", true, 0},
                      NameCase{"CAF\xC3\x89", "cafe\xCC\x81", true, 0}, NameCase{"A", "a", false, -1},
                      NameCase{"A", "a", true, 0}, NameCase{"b", "a", true, 1},
                      NameCase{"\xC3\x85ngstr\xC3\xB6m", "\xE2\x84\xAB" "ngstro\xCC\x88m", false, 0},
                      NameCase{"\xCE\x91\xCC\x93", "\xE1\xBC\x88", false, 0},
                      NameCase{"\xE1\xBC\x88", "\xE1\xBC\x80", true, 0}));

TEST(ApfsNames, YpogegrammeniFoldsToIotaWithItsClass)
{
    // U+1FB3 (alpha with ypogegrammeni) decomposes to U+03B1 U+0345.
    EXPECT_EQ(Normal("\xE1\xBE\xB3", false), (std::vector<char32_t>{0x3B1, 0x345}));
    // U+03B9 by itself is a starter of class 0; if the folded mark took that class, the acute
    // below could not move ahead of it.
    EXPECT_EQ(Normal("\xE1\xBE\xB3", true), (std::vector<char32_t>{0x3B1, 0x3B9}));
    // Class 240 sorts after an acute accent (230) that follows it.
    EXPECT_EQ(Normal("\xE1\xBE\xB3\xCC\x81", true), (std::vector<char32_t>{0x3B1, 0x301, 0x3B9}));
}

TEST(ApfsNames, HangulByRule)
{
    // Syllables decompose by arithmetic: 0xD7A3 is index 11171 = 18 * 588 + 20 * 28 + 27, so its
    // final consonant is 0x11A7 + 27 = 0x11C2.
    char32_t out[4];
    uint8_t classes[4];
    EXPECT_EQ(normalizeOptFoldU32Char(0xAC00, false, out, classes), 2);   // GA: no final consonant
    EXPECT_EQ(out[0], 0x1100u);
    EXPECT_EQ(out[1], 0x1161u);
    EXPECT_EQ(normalizeOptFoldU32Char(0xD7A3, false, out, classes), 3);   // HIH: with final consonant
    EXPECT_EQ(out[2], 0x11C2u);
    EXPECT_EQ(normalizeOptFoldU32Char(0xAC01, true, out, classes), 3);
}

TEST(ApfsNames, InvalidInput)
{
    std::vector<char32_t> cps;
    // The literal is split because c is a hex digit and would join the escape. A stray
    // continuation byte ends the decoding, and what came before it stays in the output.
    EXPECT_FALSE(Utf8toUtf32(cps, "ab\x80" "c"));
    EXPECT_EQ(cps, (std::vector<char32_t>{'a', 'b'}));
    cps.clear();
    EXPECT_FALSE(Utf8toUtf32(cps, "a\xC3" "b"));
    cps.clear();
    EXPECT_TRUE(Utf8toUtf32(cps, "\xF0\x9F\x98\x80"));
    EXPECT_EQ(cps, (std::vector<char32_t>{0x1F600}));
    char32_t out[4];
    uint8_t classes[4];
    EXPECT_EQ(normalizeOptFoldU32Char(0x0378, false, out, classes), -1);   // unassigned
    EXPECT_EQ(normalizeOptFoldU32Char(0x10FFFF, false, out, classes), -1);
    // The sum is 0x80000, inside the Unicode range but in a plane with no assigned characters.
    EXPECT_EQ(normalizeOptFoldU32Char(0x30000 + 0x50000, false, out, classes), -1);
}

TEST(ApfsNames, ByteComparisonAndLog2)
{
    EXPECT_EQ(apfs_strncmp("abc", 3, "abcd", 4), -1);
    EXPECT_EQ(apfs_strncmp("abcd", 4, "abc", 3), 1);
    // A zero byte ends the comparison even though both lengths go on past it.
    EXPECT_EQ(apfs_strncmp("ab\0x", 4, "ab\0y", 4), 0);
    EXPECT_EQ(apfs_strncmp("abd", 3, "abc", 3), 1);
    EXPECT_EQ(log2(0u), 0u);
    EXPECT_EQ(log2(1u), 0u);
    EXPECT_EQ(log2(4096u), 12u);
    EXPECT_EQ(log2(0x80000000u), 31u);
    const unsigned char uuid[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(uuidstr(uuid).toStdString(), "12345678-9ABC-DEF0-0001-020304050607");
    EXPECT_EQ(hexstr(uuid, 2).toStdString(), "1234");
    const unsigned char some[9] = {0, 0, 0, 0, 0, 0, 0, 0, 1};
    // The only set byte is the ninth: IsEmptyBlock is expected to pass over it, IsZero to see it.
    EXPECT_TRUE(IsEmptyBlock(some, 9));
    EXPECT_FALSE(IsZero(some, 9));
}

TEST(ApfsBlock, ChecksumFieldZeroOrAllOnesIsRejected)
{
    std::vector<unsigned char> block(4096, 0x5A);
    std::memset(block.data(), 0, 8);
    EXPECT_FALSE(VerifyBlock(block.data(), block.size()));
    std::memset(block.data(), 0xFF, 8);
    EXPECT_FALSE(VerifyBlock(block.data(), block.size()));
}

} // namespace
