/*
 * Checks the byte-order helpers on small hand-written buffers, then the in-place conversion of
 * whole HFS+ and HFS headers. The conversion tests write big-endian bytes at fixed offsets,
 * convert once, and read the fields back as host integers, so their expected values hold on a
 * little-endian host. Signatures at the start, names and Finder info must come through unchanged.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/HfsHeaderConversion.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

// The first byte weighs most: 00 00 01 02 is 1 * 256 + 2 = 258, and the eight bytes give 2^32 + 2.
// A null pointer reads as 0.
TEST(ByteOrder, BigEndianReadersAreHostIndependent)
{
    unsigned char dword[] = {0x00, 0x00, 0x01, 0x02};
    unsigned char word[] = {0x01, 0x02};
    unsigned char large[] = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02};
    EXPECT_EQ(GetDword(dword), 258u);
    EXPECT_EQ(GetWord(word), 258);
    EXPECT_EQ(GetLargeInteger(large), 4294967298LL);
    EXPECT_EQ(GetDword(nullptr), 0u);
    EXPECT_EQ(GetWord(nullptr), 0);
    EXPECT_EQ(GetLargeInteger(nullptr), 0);
}

TEST(ByteOrder, ReadersToldTheStoredOrder)
{
    // The expectations below are for a little-endian host, so the test stops here on another one.
    ASSERT_EQ(ProgramRunningOnPowerPc, 0);
    unsigned char bytes[] = {0x12, 0x34};
    unsigned char negative[] = {0x80, 0x01};
    // The second argument tells the stored order: 1 is big-endian, 0 little-endian. The result is
    // signed, so 0x8001 becomes 32769 - 65536 = -32767.
    EXPECT_EQ(GetWordValue(bytes, 1), 0x1234);
    EXPECT_EQ(GetWordValue(bytes, 0), 0x3412);
    EXPECT_EQ(GetWordValue(negative, 1), -32767);
    unsigned char little[] = {0x02, 0, 0, 0, 0x01, 0, 0, 0};
    unsigned char big[] = {0, 0, 0, 0x01, 0, 0, 0, 0x02};
    EXPECT_EQ(GetLargeInteger(little, 0), 4294967298LL);
    EXPECT_EQ(GetLargeInteger(big, 1), 4294967298LL);
    EXPECT_EQ(GetWordValue(nullptr, 1), 0);
}

TEST(ByteOrder, UnicodeSwapAndRelativeSector)
{
    unsigned char text[] = {0x00, 0x41, 0x00, 0x42};
    // The length counts bytes, not characters: 0 leaves the text alone, and 4 swaps both UTF-16
    // units in place.
    GetUnicodeStringForPowerPC(text, 0);
    EXPECT_EQ(text[1], 0x41);
    GetUnicodeStringForPowerPC(text, 4);
    const unsigned char expected[] = {0x41, 0x00, 0x42, 0x00};
    EXPECT_EQ(memcmp(text, expected, 4), 0);
    GetUnicodeStringForPowerPC(nullptr, 4);

    // The start sector of a partition entry lies at bytes 8 to 11, little-endian: 00 08 00 00 is
    // 0x800, or 2048.
    unsigned char entry[16] = {0, 0, 0, 0, 0x07, 0, 0, 0, 0x00, 0x08, 0x00, 0x00};
    EXPECT_EQ(ReturnRelativeSector(entry), 2048u);
}

TEST(HfsConversion, VolumeHeaderFieldsSwapInTheirOwnWidths)
{
    unsigned char header[512] = {};
    memcpy(header, "H+\x00\x04", 4);
    const unsigned char blockSize[] = {0x00, 0x00, 0x10, 0x00};
    memcpy(header + 40, blockSize, 4);
    // A 64-bit field must be reversed as a whole; swapping its two halves separately would leave
    // 0x81 in the upper half.
    const unsigned char encodings[] = {0, 0, 0, 0, 0, 0, 0, 0x81};
    memcpy(header + 72, encodings, 8);
    memset(header + 80, 0x5A, 32); // finderInfo
    const unsigned char logicalSize[] = {0, 0, 0, 0, 0, 0, 0x20, 0};
    // The five fork records start at 112 and take 80 bytes each; the catalog file is the third,
    // hence 2 * 80.
    memcpy(header + 112 + 2 * 80, logicalSize, 8); // catalogFile.logicalSize
    const unsigned char lastExtent[] = {0, 0, 0, 9};
    memcpy(header + 508, lastExtent, 4); // startupFile extent 7 blockCount
    Convert_Vib(header);
    EXPECT_EQ(memcmp(header, "H+\x00\x04", 4), 0);
    // Fields are copied out with memcpy, as a byte buffer need not be aligned for wider types.
    uint32_t value32;
    memcpy(&value32, header + 40, 4);
    EXPECT_EQ(value32, 4096u);
    uint64_t value64;
    memcpy(&value64, header + 72, 8);
    EXPECT_EQ(value64, 0x81u);
    for (int i = 80; i < 112; ++i)
        EXPECT_EQ(header[i], 0x5A);
    memcpy(&value64, header + 112 + 160, 8);
    EXPECT_EQ(value64, 0x2000u);
    memcpy(&value32, header + 508, 4);
    EXPECT_EQ(value32, 9u);
}

TEST(HfsConversion, MasterDirectoryBlockKeepsNameAndFinderInfo)
{
    unsigned char mdb[kMdbConvertedSize] = {};
    memcpy(mdb, "BD", 2);
    const unsigned char allocationBlock[] = {0x00, 0x00, 0x02, 0x00};
    memcpy(mdb + 20, allocationBlock, 4);
    memcpy(mdb + 36, "\x07Wrapper", 8);
    memset(mdb + 92, 0x33, 32);
    // This inner signature is converted as a 16-bit number, unlike the "BD" at offset 0, so it
    // reads back as 0x482B.
    memcpy(mdb + 124, "H+", 2);
    const unsigned char embeddedStart[] = {0x01, 0x02};
    memcpy(mdb + 126, embeddedStart, 2);
    const unsigned char catalogExtent[] = {0x00, 0x07};
    memcpy(mdb + 160, catalogExtent, 2);
    Convert_MDB(mdb);
    EXPECT_EQ(memcmp(mdb, "BD", 2), 0);
    EXPECT_EQ(memcmp(mdb + 36, "\x07Wrapper", 8), 0);
    for (int i = 92; i < 124; ++i)
        EXPECT_EQ(mdb[i], 0x33);
    uint32_t value32;
    memcpy(&value32, mdb + 20, 4);
    EXPECT_EQ(value32, 512u);
    uint16_t value16;
    memcpy(&value16, mdb + 124, 2);
    EXPECT_EQ(value16, ('H' << 8) | '+');
    memcpy(&value16, mdb + 126, 2);
    EXPECT_EQ(value16, 0x0102);
    memcpy(&value16, mdb + 160, 2);
    EXPECT_EQ(value16, 7);
}

} // namespace
